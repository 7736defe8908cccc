// What a font driver answers a glyph's outline with (DrvQueryFontData,
// QFD_GLYPHANDOUTLINE): the engine's path services that fill the path it is
// handed, and the glyph of a query that asks for none (QFD_MAXEXTENTS).
#pragma once

#include "win/winddi.h"

#define HGLYPH_INVALID (~static_cast<HGLYPH>(0))

// A new figure, lines and Bézier segments (three points each) from the
// current point, and the figure closed; FALSE for no path or no memory.
DX_API BOOL PATHOBJ_bMoveTo(PATHOBJ* ppo, POINTFIX ptfx) noexcept;
DX_API BOOL PATHOBJ_bPolyLineTo(PATHOBJ* ppo, POINTFIX* pptfx, ULONG cptfx) noexcept;
DX_API BOOL PATHOBJ_bPolyBezierTo(PATHOBJ* ppo, POINTFIX* pptfx, ULONG cptfx) noexcept;
DX_API BOOL PATHOBJ_bCloseFigure(PATHOBJ* ppo) noexcept;
