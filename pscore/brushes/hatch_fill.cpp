// Hatches: the background unless the raster operation leaves it, then the
// hatch lines inside the area, on a grid of resolution / 15 phased to the
// brush origin.
#include "brushes/brush_parts.h"

#include <utility>

#include "gstate/graphics_state.h"
#include "output/output_core.h"
#include "output/ps_formatter.h"
#include "pdevtemplates/pdev_template_host.h"

namespace pscore {
namespace {

// Paints a hatch in two layers: pdlHatchFill sets the line colour, fills the area with the
// background inside a save and restore of its own, then clips to the area and draws lines across
// its bounds. The grid's start comes from pdlPhase, so fills that share a brush origin line up. A
// step that fails makes the fill return FALSE.
constexpr LONG kHatchLineWidth = 147;  // 0.574 in 24.8

enum HatchStyle : ULONG { kHorizontal = 0, kVertical = 1, kForward = 2, kBackward = 3, kCross = 4, kDiagonalCross = 5 };

// The hatch procset, once per graphics state.
bool sendHatchProcset(PdlPdev* pdev) {
    PdlGraphicsState& gs = *pdev->pGraphicsState;
    if (gs.cache.flags & kStateHatchSent) return true;
    PdevTemplateHost host(*pdev);
    const TemplateSettings live{pdev->prefix.pDevmode, pdev->prefix.iSettingsSize};
    if (!host.writeProcset(8, live)) return false;
    gs.cache.flags |= kStateHatchSent;
    return true;
}

bool background(PdlPdev* pdev, FLONG fillOptions, COLORREF colour) {
    // The save keeps the line colour the caller has set; the restore runs even when the fill
    // fails, so the two stay paired.
    if (!pdlSaveState(pdev, TRUE)) return false;
    const bool ok = pdlSetColor(pdev, &colour) && pdlFillOp(pdev, fillOptions);
    return pdlRestoreState(pdev, TRUE) && ok;
}

bool lines(PdlPdev* pdev, ULONG style, const RECTL& bounds, const POINTL& origin) {
    const LONG u = pdlEffectiveResolution(pdev) / 15;
    // Below 15 dots an inch the step is 0, which the divisions below can't take.
    if (u <= 0) return false;
    // Steps back to the grid line at or before the edge: with u 40, left 105 and origin 10 the
    // phase is 15 and left becomes 90, two steps from the origin.
    const LONG left = bounds.left - pdlPhase(origin.x - bounds.left, u);
    const LONG top = bounds.top - pdlPhase(origin.y - bounds.top, u);
    // Rounded up to whole steps: from 90 to a right edge of 205 takes 3 steps, 120.
    const LONG w = u * ((bounds.right + u - left - 1) / u);
    const LONG h = u * ((bounds.bottom + u - top - 1) / u);
    const LONG bottom = top + h;
    if (style == kHorizontal || style == kVertical || style == kCross) {
        if (style != kVertical) pdlFormat(pdev, "%d %d %d %d %d htxh ", u, w, left, top, h / u);
        if (style != kHorizontal) pdlFormat(pdev, "%d %d %d %d %d htxv ", u, h, left, top, w / u);
    } else {
        if (style != kForward) pdlFormat(pdev, "%d %d %d %d htxbd ", u, left, top, (h + w) / u);
        if (style != kBackward) pdlFormat(pdev, "%d %d %d %d htxfd ", u, left, bottom, (h + w) / u);
    }
    return pdlOutputOk(pdev);
}

}  // namespace

LONG pdlPhase(LONG origin, LONG size) noexcept {
    if (size <= 0) return 0;
    // Widened before negating so the lowest LONG doesn't overflow. The remainder takes the
    // dividend's sign: origin 10 and size 40 give -10, then 30.
    const LONG r = static_cast<LONG>((-static_cast<LONGLONG>(origin)) % size);
    return r < 0 ? r + size : r;
}

BOOL pdlHatchFill(PdlPdev* pdev, FLONG fillOptions, const RealizedBrush& brush, const POINTL& origin, ULONG ropPair,
                  const RECTL& bounds, BOOL invert) noexcept {
    COLORREF back = pdlBrushColour(brush, 0, kMissingBackground);
    COLORREF fore = pdlBrushColour(brush, 1, kMissingForeground);
    if (invert) std::swap(back, fore);
    if (!pdlSetColor(pdev, &fore)) return FALSE;
    const BYTE backgroundRop = static_cast<BYTE>(ropPair >> 8);
    if (backgroundRop != kRopLeaveDestination && !background(pdev, fillOptions, back)) return FALSE;
    if (!sendHatchProcset(pdev)) return FALSE;
    if (!pdlSaveState(pdev, TRUE)) return FALSE;
    bool ok = pdlFormat(pdev, (fillOptions & FP_WINDINGMODE) ? "clip n " : "eoclip n ") >= 0 &&
              pdlSetLineWidth(pdev, kHatchLineWidth) && lines(pdev, brush.type, bounds, origin);
    ok = pdlRestoreState(pdev, TRUE) && ok;
    return ok ? TRUE : FALSE;
}

}  // namespace pscore
