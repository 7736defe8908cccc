// Any bytes through the journal reader: the first byte picks the walker (a
// whole journal), the record reader over a stream with a size table, or one
// of the decoders; every bitmap the walker meets is decoded as well.
#include <journal/bitmap_code.h>
#include <journal/path_code.h>
#include <journal/records.h>
#include <journal/walker.h>

#include <cstdint>
#include <vector>

namespace {

using namespace journal;

// Decodes a bitmap when its size is plausible for its coded bytes.
void decode(const TileLayout& layout, std::span<const BYTE> coded) {
    if (!isTiledDepth(layout.bitsPerPixel) || layout.rows > (1u << 16) || layout.width > (1u << 16)) return;
    const std::size_t bytes = layout.stride() * layout.rows;
    if (bytes > (1u << 22)) return;
    std::vector<BYTE> bits(bytes);
    decodeBitmap(layout, coded, bits);
}

void decodeBitmapOf(const Bitmap& b) {
    if (b.header.runLength != kBitmapTiled) return;
    const std::int64_t height = b.header.height;
    decode({static_cast<DWORD>(b.header.width), static_cast<DWORD>(height < 0 ? -height : height), b.header.bitsPerPixel},
           b.data);
}

void decodeBitmaps(const Record& r) {
    if (const auto* blit = std::get_if<Blit>(&r)) {
        if (blit->head.flags & kBlitSource) decodeBitmapOf(blit->source);
        if (blit->head.flags & kBlitMask) decodeBitmapOf(blit->mask);
    } else if (const auto* brush = std::get_if<Brush>(&r)) {
        if (brush->head.kind == kBrushPattern) decodeBitmapOf(brush->pattern);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::span<const BYTE> in(data + 1, size - 1);
    switch (data[0] % 5) {
    case 0:
        walkJournal(in, [](DWORD, DWORD, const Record& r) {
            decodeBitmaps(r);
            return true;
        });
        break;
    case 1: {
        const std::vector<DWORD> sizes = {0, 1, 20, 300, 4096};
        ByteReader reader(in);
        Record r;
        while (!reader.atEnd() && readRecord(reader, {sizes}, r)) decodeBitmaps(r);
        break;
    }
    case 2: {
        if (in.size() < 6) return 0;
        const TileLayout layout{static_cast<DWORD>(in[0] | in[1] << 8), static_cast<DWORD>(in[2] | in[3] << 8),
                                in[4]};
        decode(layout, in.subspan(6));
        break;
    }
    case 3: {
        std::vector<PathRecord> records;
        readPathGroups(in, records);
        break;
    }
    default: {
        if (in.empty()) return 0;
        std::vector<BYTE> row(in[0] * 3u);
        ByteReader a(in.subspan(1));
        decodeXorRuns(a, row);
        ByteReader b(in.subspan(1));
        decodeNibbleDelta(b, row);
        break;
    }
    }
    return 0;
}
