// Bitmaps of blits and pattern brushes: a JournalBitmapHeader, then its data
// (band-coded tiles, or RLE8/RLE4 data as a DIB holds it). Every size comes
// from the journal and is checked before anything is allocated.
#include "drawing/journal_bitmaps.h"
#include "reader/journal_reader.h"
#include "drawing/turning.h"

#include <journal/bitmap_code.h>
#include <journal/record_parts.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

namespace player {
namespace {

DWORD colorCountOf(WORD bitsPerPixel) {
    switch (bitsPerPixel) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    case 16:
    case 32: return 3;
    default: return 0;
    }
}

// A coded byte gives at most 64.5 bytes of rows (an XOR or nibble run),
// and each row of each tile takes one: the most a band-coded bitmap of
// that many coded bytes can fill, padding included.
constexpr std::uint64_t kMaxRowBytesPerCodedByte = 68;

struct BitmapSizes {
    DWORD rows = 0;
    DWORD stride = 0;
    DWORD imageBytes = 0;
};

bool sizesOf(const journal::BitmapHeader& h, DWORD coded, BitmapSizes& s) {
    if (h.width <= 0 || h.height == 0 || h.height == INT_MIN || h.runLength > journal::kBitmapRle4) return false;
    s.rows = static_cast<DWORD>(h.height < 0 ? -h.height : h.height);
    s.stride = jpDibStride(h.width, h.bitsPerPixel);
    if (s.stride == 0) return false;
    if (h.runLength != journal::kBitmapTiled) {
        s.imageBytes = coded;
        return true;
    }
    const std::uint64_t image = std::uint64_t{s.rows} * s.stride;
    if (!journal::isTiledDepth(h.bitsPerPixel) || image > 0xFFFFFFFFu || image > kMaxRowBytesPerCodedByte * coded)
        return false;
    s.imageBytes = static_cast<DWORD>(image);
    return true;
}

void fillHeader(const journal::BitmapHeader& h, const ColorTableNode* table, const BitmapSizes& s, DWORD colors,
                BITMAPINFOHEADER& out) {
    out.biSize = sizeof(BITMAPINFOHEADER);
    out.biWidth = h.width;
    out.biHeight = h.height;
    out.biPlanes = 1;
    out.biBitCount = h.bitsPerPixel;
    // Masks belong to 16- and 32-bit bitmaps only: a paletted bitmap whose
    // table says bitfields reads it as its palette, or GDI would look for
    // masks ahead of a palette the header does not hold room for.
    const bool masks = table && table->bitfields && (h.bitsPerPixel == 16 || h.bitsPerPixel == 32);
    out.biCompression = masks ? BI_BITFIELDS : h.runLength;
    out.biSizeImage = s.imageBytes;
    out.biClrUsed = out.biClrImportant = colors;
}

// The table's entries, or without a table a grey ramp from black to white.
void fillColors(const ColorTableNode* table, DWORD count, RGBQUAD* entries) {
    for (DWORD i = 0; i < count; ++i) {
        if (table) {
            const DWORD v = i < table->entries.size() ? table->entries[i] : 0;
            entries[i] = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16), 0};
        } else {
            const auto grey = static_cast<BYTE>(i * 255 / (count - 1));
            entries[i] = {grey, grey, grey, 0};
        }
    }
}

bool readBits(PlayerContext& ctx, const journal::BitmapHeader& h, DWORD coded, const BitmapSizes& s,
              std::vector<BYTE>& bits) {
    if (h.runLength != journal::kBitmapTiled) return jpReadBytes(ctx, coded, bits);
    std::vector<BYTE> work;
    if (!jpReadBytes(ctx, coded, work)) return false;
    try {
        bits.assign(s.imageBytes, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const journal::TileLayout layout{static_cast<DWORD>(h.width), s.rows, h.bitsPerPixel};
    return journal::decodeBitmap(layout, work, bits);
}

}  // namespace

int jpReadBitmap(PlayerContext& ctx, JournalBitmap& bitmap) {
    jpFreeBitmap(bitmap);
    journal::BitmapHeader h;
    if (!jpReadPart(ctx, h)) return ctx.fail();
    // A size the table does not hold cannot be found past: the record is lost.
    if (h.sizeIndex >= ctx.sizeTable.size()) return ctx.fail();
    const DWORD coded = ctx.sizeTable[h.sizeIndex];
    const ColorTableNode* table = nullptr;
    if (h.colorTable != 0 && !(table = jpLoadColorTable(h.colorTable, ctx))) return ctx.fail();
    BitmapSizes sizes;
    if (!sizesOf(h, coded, sizes)) return ctx.fail();
    const DWORD colors = colorCountOf(h.bitsPerPixel);
    try {
        bitmap.info.assign(sizeof(BITMAPINFOHEADER) + colors * sizeof(RGBQUAD), 0);
    } catch (const std::bad_alloc&) {
        return ctx.fail();
    }
    fillHeader(h, table, sizes, colors, bitmap.header());
    fillColors(table, colors, reinterpret_cast<RGBQUAD*>(bitmap.info.data() + sizeof(BITMAPINFOHEADER)));
    if (!readBits(ctx, h, coded, sizes, bitmap.bits)) {
        jpFreeBitmap(bitmap);
        return ctx.fail();
    }
    // Turned pages always get bottom-up bitmaps (RLE bitmaps are already).
    if (h.runLength == journal::kBitmapTiled && jpPageTurned(ctx) && h.height < 0) {
        bitmap.header().biHeight = -h.height;
        jpFlipRows(sizes.rows, sizes.stride, bitmap.bits.data());
    }
    bitmap.source = {0, 0, h.width, static_cast<LONG>(sizes.rows)};
    return ctx.error();
}

void jpFlipRows(DWORD rows, std::size_t stride, BYTE* bits) {
    for (DWORD top = 0, bottom = rows ? rows - 1 : 0; top < bottom; ++top, --bottom)
        std::swap_ranges(bits + top * stride, bits + (top + 1) * stride, bits + bottom * stride);
}

void jpFreeBitmap(JournalBitmap& bitmap) {
    bitmap.info.clear();
    bitmap.info.shrink_to_fit();
    bitmap.bits.clear();
    bitmap.bits.shrink_to_fit();
    bitmap.source = {};
}

}  // namespace player
