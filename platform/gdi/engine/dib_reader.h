// Reading device-independent bitmaps from outside bytes: packed DIBs (a
// header, its colour table or masks, then the bits), a header and bits
// given apart, and BMP files. Every size, count and mask is checked against
// the bytes given before anything is read; RLE streams are decoded into
// rows, their runs and deltas cut to the bitmap.
#pragma once

#include "win/bitmaps.h"
#include "win/winddi.h"

#include <optional>
#include <span>
#include <vector>

namespace dx::gdi {

// What a DIB's header and colour table say, before its bits are read.
struct DibHeader {
    ULONG headerSize = 0;   // 12 (core), 40, 52, 56, 108 or 124
    ULONG infoBytes = 0;    // the header, the masks after it and the colour table
    ULONG bitsBytes = 0;    // bytes of bits the header asks for: the rows, or the RLE stream
    ULONG format = 0;       // BMF_1BPP … BMF_32BPP of the rows (RLE decodes to 4 or 8 bits)
    ULONG bitCount = 0;
    LONG width = 0;
    LONG height = 0;        // > 0; topDown tells the order
    bool topDown = false;
    ULONG compression = BI_RGB;
    ULONG stride = 0;       // bytes a row, rounded to 4
    bool paletteIndices = false;  // colours are DIB_PAL_COLORS indices into the DC's palette
    std::vector<ULONG> colors;    // indexed formats: 0x00BBGGRR each, or the palette indices
    FLONG red = 0, green = 0, blue = 0;  // 16 and 32 bits: the channel masks, defaults filled in
};

// A DIB read whole: its header and its rows.
struct DibImage {
    DibHeader header;
    std::span<const BYTE> bits;    // uncompressed: the caller's rows, bitsBytes long
    std::span<const BYTE> stream;  // RLE: the compressed stream, biSizeImage long
    std::vector<BYTE> decoded;     // RLE: the decoded rows, bottom row first

    // The rows, stride bytes each, in the DIB's order.
    std::span<const BYTE> rows() const { return stream.empty() ? bits : std::span<const BYTE>(decoded); }
    // Row y counted from the top of the picture.
    const BYTE* rowFromTop(LONG y) const {
        LONG stored = header.topDown ? y : header.height - 1 - y;
        return rows().data() + static_cast<size_t>(stored) * header.stride;
    }
};

// The header and colour table at the start of info; nullopt for a header
// that cannot be a DIB: a bad size, planes, bit count, compression, colour
// count or masks, a width or height of 0, rows beyond 2^31 bytes,
// biSizeImage below the rows, or a table beyond the bytes given.
std::optional<DibHeader> dibReadHeader(std::span<const BYTE> info, UINT usage);

// A header (info) and bits given apart; nullopt when the header is bad or
// bits holds fewer bytes than it asks for.
std::optional<DibImage> dibRead(std::span<const BYTE> info, std::span<const BYTE> bits, UINT usage);

// A packed DIB: the bits follow the colour table.
std::optional<DibImage> dibReadPacked(std::span<const BYTE> dib, UINT usage);

// A BMP file: BITMAPFILEHEADER, then a packed DIB whose bits start at bfOffBits.
std::optional<DibImage> bmpRead(std::span<const BYTE> file);

// Decodes a BI_RLE8 (fourBit false) or BI_RLE4 stream into rows of a
// zeroed bottom-up bitmap. Pixels beyond the bitmap are dropped; a stream
// that ends early leaves the rest as it was.
void rleDecode(std::span<const BYTE> stream, bool fourBit, LONG width, LONG height, ULONG stride, BYTE* out);

// Bits a pixel of a BMF format holds (1 … 32), 0 for another format; and
// the format of a bit count (BMF_1BPP … BMF_32BPP), 0 for another count.
int formatBits(ULONG format);
ULONG formatForBits(ULONG bitCount);

}  // namespace dx::gdi
