// The brush fill: a solid colour, or the realised brush the engine keeps,
// painted as a hatch, a solid colour or a pattern.
#include "brushes/brush_fill.h"

#include "brushes/brush_parts.h"
#include "gstate/graphics_state.h"
#include "gstate/path_text.h"
#include "output/ps_formatter.h"

namespace pscore {
namespace {

BOOL solid(PdlPdev* pdev, FLONG fillOptions, COLORREF colour) {
    return pdlSetColor(pdev, &colour) && pdlFillOp(pdev, fillOptions);
}

}  // namespace

BOOL pdlBrushFill(PdlPdev* pdev, SURFOBJ*, FLONG fillOptions, BRUSHOBJ* brush, const POINTL* brushOrigin,
                  ULONG ropPair, const RECTL* bounds, BOOL invert, BOOL pathFlag) noexcept {
    if (!pdev || !brush) return FALSE;
    if (brush->iSolidColor != kNoSolidColour) return solid(pdev, fillOptions, brush->iSolidColor);
    const auto* realized = static_cast<const RealizedBrush*>(BRUSHOBJ_pvGetRbrush(brush));
    if (!realized || !bounds) return FALSE;
    const POINTL origin = brushOrigin ? *brushOrigin : POINTL{0, 0};
    if (realized->type < kBrushSolidType)
        return pdlHatchFill(pdev, fillOptions, *realized, origin, ropPair, *bounds, invert);
    if (realized->type == kBrushSolidType) {
        // A blit's rectangle brings no path for a brush of this type.
        if (!pathFlag && (pdlFormat(pdev, "n\n") < 0 || !pdlRectPath(pdev, bounds, FALSE))) return FALSE;
        return solid(pdev, fillOptions, pdlBrushColour(*realized, 1, kMissingForeground));
    }
    return pdlPatternFill(pdev, fillOptions, *realized, origin, ropPair, *bounds, invert, pathFlag);
}

}  // namespace pscore
