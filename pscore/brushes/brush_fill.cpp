// Solid brushes: the colour and the fill operator. A realised brush (hatch or
// pattern) cannot be painted yet and fails the fill, so that the caller
// reports the call as not done.
#include "brushes/brush_fill.h"

#include "gstate/graphics_state.h"

namespace pscore {

BOOL pdlBrushFill(PdlPdev* pdev, SURFOBJ*, FLONG fillOptions, BRUSHOBJ* brush, const POINTL*, ULONG, const RECTL*,
                  BOOL, BOOL) noexcept {
    if (!pdev || !brush || brush->iSolidColor == kNoSolidColour) return FALSE;
    const COLORREF colour = brush->iSolidColor;
    return pdlSetColor(pdev, &colour) && pdlFillOp(pdev, fillOptions);
}

}  // namespace pscore
