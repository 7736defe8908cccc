// The tiles of colour patterns: an image pattern's string and procedure,
// and the test and bits of a 24-bit tile of at most two colours.
#include <cstring>

#include <finishing/private_heap.h>
#include "access/settings_by_id.h"
#include "brushes/brush_parts.h"
#include "gstate/graphics_state.h"
#include "images/image_parts.h"
#include "output/output_core.h"
#include "output/ps_formatter.h"

namespace pscore {
namespace {

// The colour of tile pixel (x, y) counted from the phase.
COLORREF pixelAt(const RealizedBrush& b, LONG x, LONG y, LONG xPhase, LONG yPhase) {
    // Both phases must be zero or more, as pdlPhase gives them; a negative remainder would index
    // before the row.
    const BYTE* row = pdlBrushRow(b, (y + yPhase) % b.height);
    const LONG at = (x + xPhase) % b.width;
    switch (b.format) {
        // The even pixel is the high half of the byte: pixel 5 is the low half of byte 2.
        case BMF_4BPP: return pdlBrushColour(b, (row[at / 2] >> (at % 2 ? 0 : 4)) & 15, kMissingForeground);
        case BMF_8BPP: return pdlBrushColour(b, row[at], kMissingForeground);
        default: {
            // Both callers have checked the format, so what is left is 24-bit, with red first in
            // memory.
            const BYTE* p = row + 3 * at;
            return p[0] | static_cast<COLORREF>(p[1]) << 8 | static_cast<COLORREF>(p[2]) << 16;
        }
    }
}

// A tile of bytesPerPixel bytes a pixel, made by fill, written as hexadecimal.
template <class Fill>
bool writeTile(PdlPdev* pdev, SIZE_T size, Fill fill) {
    // An empty tile still asks for one byte, so a null means only that the heap failed.
    auto* tile = static_cast<BYTE*>(jfHeapAlloc(size ? size : 1));
    if (!tile) return false;
    // The two-colour bits are ORed in and need a zeroed start.
    std::memset(tile, 0, size);
    fill(tile);
    const bool ok = pdlWriteHex(pdev, tile, static_cast<DWORD>(size), kModeGenerator) != FALSE;
    jfHeapFree(tile);
    return ok;
}

}  // namespace

PatternWrite pdlPatternImage(PdlPdev* pdev, const RealizedBrush& b, LONG xPhase, LONG yPhase, BOOL invert) noexcept {
    // Refused before the first output, so the caller can take Unsupported as nothing written.
    if (b.format != BMF_4BPP && b.format != BMF_8BPP && b.format != BMF_24BPP) return PatternWrite::Unsupported;
    const bool colourPage = pdlColourPage(pdev);
    const SIZE_T width = colourPage ? 3 : 1;
    // An 8 by 8 tile takes 192 bytes in colour and 64 in grey.
    const SIZE_T size = width * static_cast<SIZE_T>(b.width) * static_cast<SIZE_T>(b.height);
    const BYTE flip = invert ? 0xFF : 0x00;
    const bool tiled =
        pdlFormat(pdev, "<") >= 0 && writeTile(pdev, size, [&](BYTE* tile) {
            // The pointer moved here is the lambda's own copy; writeTile keeps the start for
            // writing and freeing.
            for (LONG y = 0; y < b.height; ++y) {
                for (LONG x = 0; x < b.width; ++x, tile += width) {
                    const COLORREF c = pixelAt(b, x, y, xPhase, yPhase);
                    const BYTE r = static_cast<BYTE>(c), g = static_cast<BYTE>(c >> 8), bl = static_cast<BYTE>(c >> 16);
                    if (colourPage) {
                        tile[0] = r ^ flip;
                        tile[1] = g ^ flip;
                        tile[2] = bl ^ flip;
                    } else {
                        // Grey is taken from the plain colour, then flipped: 40 becomes 215.
                        tile[0] = pdlGreyOf(pdev, r, g, bl) ^ flip;
                    }
                }
            }
        });
    if (!tiled) return PatternWrite::Failed;
    // A failed write is kept and refuses the rest: the last one answers for all.
    pdlFormat(pdev, colourPage ? ">{colspABC setcolorspace\n" : ">{colspA setcolorspace\n");
    pdlFormat(pdev, "<</ImageType 1 /Width %d /Height %d /BitsPerComponent 8\n", b.width, b.height);
    pdlFormat(pdev, settings::fBitmapSmoothing(pdev) ? "/Interpolate true " : "/Interpolate false ");
    // Decode needs one pair for each component, so it must follow the same choice as the colour
    // space and the tile's bytes.
    const bool ok = pdlFormat(pdev, colourPage ? "/ImageMatrix _i /DataSource _s /Decode [0 1 0 1 0 1]>> image}bind\n"
                                               : "/ImageMatrix _i /DataSource _s /Decode [0 1]>> image}bind\n") >= 0;
    return ok ? PatternWrite::Written : PatternWrite::Failed;
}

BOOL pdlTwoColourPattern(PdlPdev* pdev, BOOL emit, const RealizedBrush& b, COLORREF* first, COLORREF* second,
                         LONG xPhase, LONG yPhase, BOOL invert) noexcept {
    if (b.format != BMF_24BPP || !first || !second) return FALSE;
    // Two passes share this function: a call with emit FALSE finds the colours, and a later one
    // with emit TRUE writes the bits, reading the first colour the scan left.
    if (emit) {
        const LONG rowBytes = (b.width + 7) / 8;
        return writeTile(pdev, static_cast<SIZE_T>(rowBytes) * static_cast<SIZE_T>(b.height), [&](BYTE* tile) {
                   for (LONG y = 0; y < b.height; ++y, tile += rowBytes) {
                       for (LONG x = 0; x < b.width; ++x)
                           if (pixelAt(b, x, y, xPhase, yPhase) == *first) tile[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
                       if (invert)
                           for (LONG i = 0; i < rowBytes; ++i) tile[i] = static_cast<BYTE>(~tile[i]);
                   }
               })
                   ? TRUE
                   : FALSE;
    }
    // For pixels A, A, B, A, C, first is A, second becomes B at the third pixel, and C ends the
    // scan with FALSE. A tile of one colour ends with both equal and returns TRUE.
    bool found = false, two = false;
    for (LONG y = 0; y < b.height; ++y) {
        for (LONG x = 0; x < b.width; ++x) {
            const COLORREF c = pixelAt(b, x, y, xPhase, yPhase);
            if (!found) {
                *first = *second = c;
                found = true;
            } else if (c != *first && !two) {
                *second = c;
                two = true;
            } else if (c != *first && c != *second) {
                return FALSE;
            }
        }
    }
    // Nothing is found only when the tile has no pixels.
    return found ? TRUE : FALSE;
}

}  // namespace pscore
