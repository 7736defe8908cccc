// Realised brushes: the hatch style and the translation's palette, and for a
// pattern its rows, deep ones translated to red, green, blue.
#include "brushes/realized_brush.h"

#include "images/image_writer.h"

#include <cstring>
#include <limits>

namespace pscore {
namespace {

// The value that winddi.h names DCR_HALFTONE: it leaves the approximation of the colour to the
// engine, so pdlDitherColor writes no pattern through its last argument.
constexpr ULONG kDitherHalftone = 2;
// A palette beyond this is no palette a brush can carry.
constexpr ULONG kMaxPaletteEntries = 1u << 16;

// Only a table translation carries a palette. For any other the record has no entries, and
// pdlBrushColour answers with the caller's fallback.
bool tableXlate(const XLATEOBJ* xlate) { return xlate && (xlate->flXlate & XO_TABLE) && xlate->pulXlate; }

// Puts the low byte first, so the bytes 00 F8 give 0xF800. Reading exactly the pixel's own bytes
// keeps the last 24-bit pixel of a row from touching the byte after it.
ULONG readPixel(const BYTE* p, LONG bytes) {
    ULONG v = 0;
    for (LONG k = 0; k < bytes; ++k) v |= static_cast<ULONG>(p[k]) << (8 * k);
    return v;
}

// A pattern's rows from the top, in its own format or translated to RGB.
void copyRows(const SURFOBJ& pattern, LONG sourceBits, bool translate, XLATEOBJ* xlate, BYTE* out, LONG stride) {
    const LONG w = pattern.sizlBitmap.cx;
    const BYTE* row = static_cast<const BYTE*>(pattern.pvScan0);
    const size_t used = static_cast<size_t>((static_cast<LONGLONG>(w) * sourceBits + 7) / 8);
    // pvScan0 is the top row and lDelta is negative for a bottom-up bitmap, so the walk goes down
    // the picture in either case.
    for (LONG y = 0; y < pattern.sizlBitmap.cy; ++y, row += pattern.lDelta, out += stride) {
        // Clears the padding that the pixels do not reach, such as the last 3 of 12 bytes for
        // three RGB pixels.
        std::memset(out, 0, static_cast<size_t>(stride));
        if (!translate) {
            std::memcpy(out, row, used);
            continue;
        }
        const LONG step = sourceBits / 8;
        for (LONG x = 0; x < w; ++x) {
            const ULONG c = XLATEOBJ_iXlate(xlate, readPixel(row + x * step, step));
            out[3 * x] = static_cast<BYTE>(c);
            out[3 * x + 1] = static_cast<BYTE>(c >> 8);
            out[3 * x + 2] = static_cast<BYTE>(c >> 16);
        }
    }
}

// The width of a pixel in the source, which differs from the stored one for 16 and 32 bits. An
// unsupported format gives 0 here too.
LONG sourceBitsOf(ULONG format) {
    switch (format) {
        case BMF_16BPP: return 16;
        case BMF_24BPP: return 24;
        case BMF_32BPP: return 32;
        default: return pdlBrushBits(format);
    }
}

}  // namespace

// The width of a pixel as stored; 0 marks a format that no pattern may have, and pdlRealizeBrush
// refuses it.
LONG pdlBrushBits(ULONG format) noexcept {
    switch (format) {
        case BMF_1BPP: return 1;
        case BMF_4BPP: return 4;
        case BMF_8BPP: return 8;
        case BMF_16BPP:
        case BMF_24BPP:
        case BMF_32BPP: return 24;
        default: return 0;
    }
}

// Rounds a row up to whole 32-bit words: 9 pixels of 1 bit take 4 bytes, 3 pixels of 24 bits take
// 12. The product is formed in 64 bits because it can exceed a LONG.
LONG pdlBrushStride(LONG width, LONG bits) noexcept {
    return static_cast<LONG>((static_cast<LONGLONG>(width) * bits + 31) / 32 * 4);
}

const BYTE* pdlBrushRows(const RealizedBrush& brush) noexcept {
    return reinterpret_cast<const BYTE*>(&brush) + sizeof(RealizedBrush);
}

// y counts from the top and must lie between 0 and height - 1, as nothing is checked here.
const BYTE* pdlBrushRow(const RealizedBrush& brush, LONG y) noexcept {
    const LONG stride = pdlBrushStride(brush.width, pdlBrushBits(brush.format));
    const LONG stored = (brush.flags & BMF_TOPDOWN) ? y : brush.height - 1 - y;
    return pdlBrushRows(brush) + static_cast<size_t>(stride) * stored;
}

// The mask drops the entry's high byte, so a palette colour can never equal kNoSolidColour.
COLORREF pdlBrushColour(const RealizedBrush& brush, ULONG index, COLORREF fallback) noexcept {
    if (index >= brush.paletteCount) return fallback;
    ULONG entry;
    std::memcpy(&entry, reinterpret_cast<const BYTE*>(&brush) + brush.paletteOffset + 4 * index, sizeof entry);
    return entry & 0xFFFFFF;
}

// Everything that can be refused is checked before the allocation. The record is one block:
// header, rows, then palette. A hatch has no rows and its pattern is not looked at.
extern "C" BOOL pdlRealizeBrush(BRUSHOBJ* pbo, SURFOBJ*, SURFOBJ* pattern, SURFOBJ*, XLATEOBJ* xlate,
                                ULONG iHatch) noexcept {
    if (!pbo) return FALSE;
    const bool isPattern = iHatch >= kBrushSolidType;
    LONG bits = 0, sourceBits = 0, stride = 0;
    ULONGLONG bitsSize = 0;
    if (isPattern) {
        if (!pattern || !pattern->pvScan0) return FALSE;
        bits = pdlBrushBits(pattern->iBitmapFormat);
        sourceBits = sourceBitsOf(pattern->iBitmapFormat);
        const LONG w = pattern->sizlBitmap.cx, h = pattern->sizlBitmap.cy;
        if (bits == 0 || w <= 0 || h <= 0) return FALSE;
        const LONGLONG rowBytes = (static_cast<LONGLONG>(w) * sourceBits + 7) / 8;
        // Widened before the sign changes, since the smallest LONG has no positive counterpart.
        const LONGLONG delta = pattern->lDelta < 0 ? -static_cast<LONGLONG>(pattern->lDelta) : pattern->lDelta;
        if (delta < rowBytes || rowBytes > std::numeric_limits<LONG>::max()) return FALSE;
        if (!pdlRowsInsideBits(*pattern, static_cast<const BYTE*>(pattern->pvScan0), static_cast<LONG>(rowBytes), h))
            return FALSE;
        stride = pdlBrushStride(w, bits);
        bitsSize = static_cast<ULONGLONG>(stride) * static_cast<ULONGLONG>(h);
    }
    const ULONG count = tableXlate(xlate) ? xlate->cEntries : 0;
    if (count > kMaxPaletteEntries) return FALSE;
    // Summed in 64 bits and compared with the ULONG limit, because the allocation takes a ULONG
    // and a wrapped size would be too small for the copies below.
    const ULONGLONG size = bitsSize + 4ull * count + sizeof(RealizedBrush);
    if (size > std::numeric_limits<ULONG>::max()) return FALSE;
    auto* record = static_cast<BYTE*>(BRUSHOBJ_pvAllocRbrush(pbo, static_cast<ULONG>(size)));
    if (!record) return FALSE;
    RealizedBrush header{};
    header.type = iHatch;
    header.paletteCount = count;
    header.paletteOffset = static_cast<ULONG>(bitsSize + sizeof(RealizedBrush));
    if (count) std::memcpy(record + header.paletteOffset, xlate->pulXlate, 4ull * count);
    if (isPattern) {
        header.width = pattern->sizlBitmap.cx;
        header.height = pattern->sizlBitmap.cy;
        // Deep pixels, 24-bit ones too, become red, green, blue through the
        // translation: a DIB's blue, green, red would print with red and blue
        // exchanged.
        const bool translate = sourceBits >= 16 && (xlate || sourceBits != 24);
        header.format = bits == 24 ? static_cast<ULONG>(BMF_24BPP) : pattern->iBitmapFormat;
        // The rows are stored from the top whatever the source's direction, so the flag is set
        // even for a bottom-up pattern; pdlBrushRow would otherwise turn the tile upside down.
        header.flags = pattern->fjBitmap | BMF_TOPDOWN;
        copyRows(*pattern, sourceBits, translate, xlate, record + sizeof(RealizedBrush), stride);
    }
    std::memcpy(record, &header, sizeof header);
    return TRUE;
}

extern "C" ULONG pdlDitherColor(DHPDEV, ULONG, ULONG, ULONG*) noexcept { return kDitherHalftone; }

}  // namespace pscore
