// Clip levels from a CLIPOBJ: a rectangle with "CB", a complex region as its
// rectangles and "eoclip", each inside a "gs" level the drawing call closes.
#include <algorithm>

#include "gstate/graphics_state.h"
#include "gstate/path_text.h"
#include "output/ps_formatter.h"

namespace pscore {
namespace {

bool inside(const RECTL& object, const RECTL& bounds) {
    return object.left >= bounds.left && object.top >= bounds.top && object.right <= bounds.right &&
           object.bottom <= bounds.bottom;
}

LONG rectangleClip(PdlPdev* pdev, const CLIPOBJ& clip, RECTL* outBounds, const RECTL* objectBounds) {
    if (objectBounds && inside(*objectBounds, clip.rclBounds)) return 0;
    if (!pdlSaveState(pdev, TRUE)) return -1;
    if (pdlFormat(pdev, "n\n") < 0 || !pdlRectPath(pdev, &clip.rclBounds, TRUE)) return 1;
    if (outBounds) *outBounds = clip.rclBounds;
    return 1;
}

// A region's rectangles as rectangle subpaths: the even-odd rule over
// disjoint rectangles is their union.
bool regionPath(PdlPdev* pdev, CLIPOBJ* clip, RECTL& bounds) {
    if (CLIPOBJ_cEnumStart(clip, TRUE, CT_RECTANGLES, CD_ANY, 0) == 0xFFFFFFFFu) return false;
    if (pdlFormat(pdev, "n\n") < 0) return false;
    struct {
        ULONG c;
        RECTL arcl[16];
    } batch;
    bool first = true, more;
    do {
        more = CLIPOBJ_bEnum(clip, sizeof batch, &batch.c) != FALSE;
        ULONG count = std::min<ULONG>(batch.c, 16);
        for (ULONG i = 0; i < count; ++i) {
            const RECTL& r = batch.arcl[i];
            if (!pdlRectPath(pdev, &r, FALSE)) return false;
            bounds = first ? r
                           : RECTL{std::min(bounds.left, r.left), std::min(bounds.top, r.top),
                                   std::max(bounds.right, r.right), std::max(bounds.bottom, r.bottom)};
            first = false;
        }
    } while (more);
    if (first) bounds = RECTL{0, 0, 0, 0};
    return pdlFormat(pdev, "eoclip\n") >= 0;
}

LONG complexClip(PdlPdev* pdev, CLIPOBJ* clip, RECTL* outBounds) {
    if (!pdlSaveState(pdev, TRUE)) return -1;
    RECTL bounds{};
    if (!regionPath(pdev, clip, bounds)) {
        pdlRestoreState(pdev, TRUE);
        return -1;
    }
    if (outBounds) *outBounds = bounds;
    return 1;
}

}  // namespace

LONG pdlSetClip(PdlPdev* pdev, CLIPOBJ* clip, RECTL* outBounds, const RECTL* objectBounds) noexcept {
    if (!pdev || !pdev->pGraphicsState || !clip || pdlCollectingPath(pdev)) return 0;
    switch (clip->iDComplexity) {
        case DC_RECT: return rectangleClip(pdev, *clip, outBounds, objectBounds);
        case DC_COMPLEX: return complexClip(pdev, clip, outBounds);
        default: return 0;
    }
}

}  // namespace pscore
