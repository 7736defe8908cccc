// The brush fill every area fill ends in: path fills, stroke-and-fill, blit
// rectangles and the fills of text output.
#pragma once

#include "pdev/pdl_pdev.h"
#include <win/winddi.h>

namespace pscore {

inline constexpr ULONG kNoSolidColour = 0xFFFFFFFFu;

// Paints the area with the brush. ropPair: the foreground ROP3 in the low
// byte, the background ROP3 in the next. pathFlag: the area is the current
// PostScript path, written just before; otherwise it is the bounds
// rectangle. invert exchanges a hatch's colours and inverts pattern bits.
BOOL pdlBrushFill(PdlPdev* pdev, SURFOBJ* surface, FLONG fillOptions, BRUSHOBJ* brush, const POINTL* brushOrigin,
                  ULONG ropPair, const RECTL* bounds, BOOL invert, BOOL pathFlag) noexcept;

}  // namespace pscore
