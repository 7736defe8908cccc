// The generator's realisation of a GDI brush: the record the engine keeps
// for a hatch or pattern brush, made by pdlRealizeBrush (slot 20) and found
// again with BRUSHOBJ_pvGetRbrush when a fill uses the brush.
#pragma once

#include "pdev/pdl_pdev.h"
#include <win/winddi.h>

namespace pscore {

// Brush types below this are the GDI hatch styles (HS_HORIZONTAL ...
// HS_DIAGCROSS); 6 is painted solid; above it, a pattern.
inline constexpr ULONG kBrushSolidType = 6;
inline constexpr ULONG kBrushFirstPattern = 7;

// The record header; the pattern's bits follow it (rows from the top, each
// padded to four bytes), then the palette (u32 colours, low byte red).
struct RealizedBrush {
    LONG width;
    LONG height;
    ULONG format;         // BMF_1BPP, BMF_4BPP, BMF_8BPP or BMF_24BPP
    ULONG flags;          // the pattern's fjBitmap, with BMF_TOPDOWN
    ULONG paletteCount;
    ULONG paletteOffset;  // from the record's start: the bits' size plus the header's
    ULONG type;           // the iHatch the brush was realised with
    ULONG reserved;
};
static_assert(sizeof(RealizedBrush) == 32);

// The bits per pixel a pattern of format is kept at (16 and 32 bits become
// 24), 0 for a format no pattern can have.
LONG pdlBrushBits(ULONG format) noexcept;
// The bytes of one kept row.
LONG pdlBrushStride(LONG width, LONG bits) noexcept;

const BYTE* pdlBrushRows(const RealizedBrush& brush) noexcept;
// Palette entry index, or fallback when the palette has no such entry.
COLORREF pdlBrushColour(const RealizedBrush& brush, ULONG index, COLORREF fallback) noexcept;
// The row y counted from the top.
const BYTE* pdlBrushRow(const RealizedBrush& brush, LONG y) noexcept;

// Slot 20: the record in pbo's pvRbrush; FALSE when the pattern's format,
// size or stride disagree or the record cannot be had.
extern "C" BOOL pdlRealizeBrush(BRUSHOBJ* pbo, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate,
                                ULONG iHatch) noexcept;
// Slot 21: every colour is left to halftoning (DCR_HALFTONE).
extern "C" ULONG pdlDitherColor(DHPDEV pdev, ULONG mode, ULONG rgb, ULONG* out) noexcept;

}  // namespace pscore
