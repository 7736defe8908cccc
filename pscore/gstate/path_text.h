// A PATHOBJ written as PostScript path text in device units (28.4 shifted
// right by 4), and the rectangle and segment writers the drawing calls share.
#pragma once

#include "pdev/pdl_pdev.h"
#include <win/winddi.h>

namespace pscore {

inline constexpr LONG kDefaultStrokeSplit = 1500;

// Writes the path. split: cut a long stroke into parts (outside path
// collection only). wrote, when given, tells whether any segment or
// rectangle was written. FALSE on a Bezier run whose count is not a
// multiple of 3 (ERROR_INVALID_PARAMETER) or when output fails.
BOOL pdlEmitPath(PdlPdev* pdev, PATHOBJ* path, BOOL split, BOOL* wrote, XFORMOBJ* xform, const LINEATTRS* attrs) noexcept;

// The device pixels a path touches: its FIX bounds shifted to device units,
// right and bottom one past the last pixel (for strokes and fills alike).
RECTL pdlPathBounds(PATHOBJ* path) noexcept;

// "w h x y B\n", or " CB\n" when clip is 1.
BOOL pdlRectPath(PdlPdev* pdev, const RECTL* rect, BOOL clip) noexcept;

// The world transform of a geometric line, the stroke text ("s\n", or
// "a\ns\nM\n" for a cut) and the "SM\n" the transform owes.
BOOL pdlWriteStroke(PdlPdev* pdev, const LINEATTRS* attrs, XFORMOBJ* xform, const char* stroke) noexcept;

BOOL pdlMoveTo(PdlPdev* pdev, POINTL point) noexcept;
BOOL pdlLineTo(PdlPdev* pdev, POINTL point) noexcept;
BOOL pdlCurveTo(PdlPdev* pdev, const POINTL (&points)[3]) noexcept;

}  // namespace pscore
