// The path slots of the function table (25-28): strokes, fills, stroke and
// fill, and paint, written as PostScript paths in device units.
#pragma once

#include "pdev/pdl_pdev.h"
#include <win/winddi.h>

namespace pscore {

inline constexpr MIX kMixNop = 0x0B0B;  // R2_NOP for both: only the path is wanted

// Slot 25: the clip region filled with the brush.
extern "C" BOOL pdlPaint(SURFOBJ* surface, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix) noexcept;
// Slot 26.
extern "C" BOOL pdlStrokePath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
                              POINTL* brushOrigin, LINEATTRS* attrs, MIX mix) noexcept;
// Slot 27.
extern "C" BOOL pdlFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin,
                            MIX mix, FLONG options) noexcept;
// Slot 28.
extern "C" BOOL pdlStrokeAndFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform,
                                     BRUSHOBJ* strokeBrush, LINEATTRS* attrs, BRUSHOBJ* fillBrush,
                                     POINTL* brushOrigin, MIX fillMix, FLONG options) noexcept;

// The brush fill's ROP pair from a MIX: the foreground ROP3 in the low byte,
// the background ROP3 in the next.
ULONG pdlMixToRop3(MIX mix) noexcept;

// What a drawing call may do on this PDEV: fail (the job writes nothing),
// succeed without output (drawing is suppressed), or draw.
enum class DrawingEntry { Fail, Suppressed, Draw };
DrawingEntry pdlDrawingEntry(const PdlPdev* pdev) noexcept;

}  // namespace pscore
