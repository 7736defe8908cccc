// Turning the hatch of a brush with its page. Patterns turn as packed DIBs
// (turning_dib.cpp).
#include "drawing/turning.h"

#include <win/gdi_drawing.h>

namespace player {

int jpTurnHatchStyle(int style, int realisedAngle, int wantedAngle) {
    const int difference = ((wantedAngle - realisedAngle) % 360 + 360) % 360;
    if (difference == 0 || difference == 180) return style;
    switch (style) {
    case HS_HORIZONTAL: return HS_VERTICAL;
    case HS_VERTICAL: return HS_HORIZONTAL;
    case HS_FDIAGONAL: return HS_BDIAGONAL;
    case HS_BDIAGONAL: return HS_FDIAGONAL;
    default: return style;  // the crosses look the same either way
    }
}

}  // namespace player
