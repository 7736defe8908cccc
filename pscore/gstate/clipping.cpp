// Clip levels from a CLIPOBJ: a rectangle with "CB", a complex region as its
// outline and "eoclip", each inside a "gs" level the drawing call closes.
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

// The region's outline as the engine gives it, clipped with the even-odd
// rule. Its bounds are those of a fill of the outline.
bool regionPath(PdlPdev* pdev, CLIPOBJ* clip, RECTL& bounds) {
    PATHOBJ* outline = CLIPOBJ_ppoGetPath(clip);
    if (!outline) return false;
    bounds = pdlPathBounds(outline);
    const bool written = pdlEmitPath(pdev, outline, FALSE, nullptr, nullptr, nullptr) != FALSE;
    EngDeletePath(outline);
    return written && pdlClipOp(pdev, FALSE);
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
