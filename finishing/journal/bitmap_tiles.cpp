// A bitmap's chunks, tile by tile, with each depth's pre-filter.
#include <journal/bitmap_code.h>

#include <vector>

namespace journal {
namespace {

// The three ways a chunk, one tile's part of one row, is coded: as it is, as byte runs after an
// XOR with the row above, or as nibble runs after a delta by colour plane.
enum class ChunkCode { kRaw, kXorRuns, kPlaneDelta };

// The default covers 16 and 32 bits but also depths that are not supported, so encodeBitmap and
// decodeBitmap check isTiledDepth before they depend on the result.
ChunkCode codeOf(DWORD bitsPerPixel) {
    switch (bitsPerPixel) {
    case 1:
    case 4:
    case 8: return ChunkCode::kXorRuns;
    case 24: return ChunkCode::kPlaneDelta;
    default: return ChunkCode::kRaw;
    }
}

// Visits every chunk in coded order: bands of tile rows, tiles left to
// right, a tile's rows in storage order.
template <class F>
bool forEachTile(const TileLayout& layout, F&& tile) {
    // The callback gets the first row, the row count, the byte offset in a row and the bytes per
    // chunk. Its first false ends the visit and becomes the result. Encoder, decoder and size
    // bound share this walk, which keeps their order the same.
    const DWORD size = layout.tileSize();
    for (DWORD band = 0; band < layout.tilesDown(); ++band)
        for (DWORD column = 0; column < layout.tilesAcross(); ++column)
            if (!tile(std::size_t{band} * size, layout.tileRows(band), layout.columnByte(column), layout.chunkBytes(column)))
                return false;
    return true;
}

// The plane delta of one 24-bit chunk: planes whole, each value the change
// against the tile's previous row, stored as the change from the value
// taken before it.
void planeDelta(std::span<const BYTE> row, const BYTE* previous, PlaneOrder order, std::span<BYTE> stored) {
    const std::size_t pixels = row.size() / 3;
    // last starts at 0 for each chunk but carries over from plane to plane. The decoder keeps one
    // running sum over the whole chunk, so a reset between planes would break the match.
    BYTE last = 0;
    std::size_t at = 0;
    for (int n = 0; n < 3; ++n) {
        const int plane = order == PlaneOrder::kByteOrder ? n : 2 - n;
        for (std::size_t i = 0; i < pixels; ++i) {
            const std::size_t k = 3 * i + static_cast<std::size_t>(plane);
            const BYTE v = static_cast<BYTE>(row[k] - (previous ? previous[k] : 0));
            // Byte arithmetic wraps without loss: a change of 3 after 5 is stored as 0xFE, and 5 +
            // 0xFE gives 3 again modulo 256.
            stored[at++] = static_cast<BYTE>(v - last);
            last = v;
        }
    }
}

void interleavePlanes(std::span<const BYTE> planes, BYTE* out) {
    const std::size_t pixels = planes.size() / 3;
    // With two pixels, entry 3 of the planes is the second value of plane 1 and goes to out[4].
    for (std::size_t p = 0; p < 3; ++p)
        for (std::size_t j = 0; j < pixels; ++j) out[3 * j + p] = planes[p * pixels + j];
}

bool spanHolds(std::size_t size, const TileLayout& layout, std::size_t stride) {
    if (layout.rows == 0 || layout.width == 0) return true;
    const std::size_t rowBytes = (std::size_t{layout.width} * layout.bitsPerPixel + 7) / 8;
    // The last row needs only its own bytes, not a full stride: three rows of 6 bytes at stride 8
    // need 2 * 8 + 6 = 22. The stride test comes first, so the division is never by zero, and a
    // size below rowBytes, where the subtraction wraps, fails the last test.
    return stride >= rowBytes && (size - rowBytes) / stride >= layout.rows - 1 && size >= rowBytes;
}

}  // namespace

bool isTiledDepth(DWORD bitsPerPixel) {
    switch (bitsPerPixel) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32: return true;
    default: return false;
    }
}

bool encodeBitmap(const TileLayout& layout, std::span<const BYTE> bits, std::size_t stride, PlaneOrder order,
                  ByteWriter& out) {
    if (!isTiledDepth(layout.bitsPerPixel) || !spanHolds(bits.size(), layout, stride)) return false;
    std::vector<BYTE> work;
    return forEachTile(layout, [&](std::size_t firstRow, DWORD rows, std::size_t columnByte, std::size_t chunk) {
        work.resize(chunk);
        // Each tile starts without a previous row, so its first row does not depend on the band
        // above.
        const BYTE* previous = nullptr;
        for (DWORD r = 0; r < rows; ++r) {
            const BYTE* row = bits.data() + (firstRow + r) * stride + columnByte;
            encodeChunk(layout.bitsPerPixel, std::span<const BYTE>(row, chunk), previous, order, work, out);
            // The next row is compared with the source pixels, not with the filtered bytes in
            // work, which the next chunk overwrites.
            previous = row;
        }
        return out.ok();
    });
}

void encodeChunk(DWORD bitsPerPixel, std::span<const BYTE> chunk, const BYTE* previous, PlaneOrder order,
                 std::span<BYTE> work, ByteWriter& out) {
    // The filtered bytes go to work, which must be at least as long as the chunk; the source stays
    // unchanged.
    const std::span<BYTE> stored = work.first(chunk.size());
    switch (codeOf(bitsPerPixel)) {
    case ChunkCode::kRaw: out.bytes(chunk); break;
    case ChunkCode::kXorRuns:
        // Bytes equal to those above become 0, so repeated rows turn into long runs.
        for (std::size_t k = 0; k < chunk.size(); ++k)
            stored[k] = static_cast<BYTE>(chunk[k] ^ (previous ? previous[k] : 0));
        encodeByteRuns(stored, out);
        break;
    case ChunkCode::kPlaneDelta:
        planeDelta(chunk, previous, order, stored);
        encodeNibbleRuns(stored, out);
        break;
    }
}

std::size_t maxChunkCodeBytes(DWORD bitsPerPixel, std::size_t chunk) {
    switch (codeOf(bitsPerPixel)) {
    case ChunkCode::kRaw: return chunk;
    // The worst case is all literals, with one control byte per 128: 129 bytes take at most 131.
    case ChunkCode::kXorRuns: return chunk + (chunk + 127) / 128;
    default: return chunk + (chunk + 31) / 32 + 2;
    }
}

bool decodeBitmap(const TileLayout& layout, std::span<const BYTE> coded, std::span<BYTE> bits) {
    if (!isTiledDepth(layout.bitsPerPixel)) return false;
    const std::size_t stride = layout.stride();
    // Dividing instead of multiplying avoids overflow with a huge row count. Unlike the encoder,
    // this asks for a full stride for the last row too.
    if (layout.rows != 0 && bits.size() / layout.rows < stride) return false;
    // Every chunk takes at least one coded byte: a count past the coded
    // bytes is refused before any work.
    if (std::size_t{layout.rows} * layout.tilesAcross() > coded.size()) return false;
    const ChunkCode code = codeOf(layout.bitsPerPixel);
    ByteReader in(coded);
    std::vector<BYTE> work;
    return forEachTile(layout, [&](std::size_t firstRow, DWORD rows, std::size_t columnByte, std::size_t chunk) {
        // Zeros stand for the missing row above, matching the null previous of the encoder.
        work.assign(chunk, 0);  // the tile's previous row
        for (DWORD r = 0; r < rows; ++r) {
            BYTE* row = bits.data() + (firstRow + r) * stride + columnByte;
            switch (code) {
            case ChunkCode::kRaw: {
                const std::span<const BYTE> data = in.bytes(chunk);
                if (!in.ok()) return false;
                std::copy(data.begin(), data.end(), row);
                break;
            }
            case ChunkCode::kXorRuns:
                // The runs are applied to work in place, turning the previous row into this one.
                // On failure, rows already copied to bits stay there.
                if (!decodeXorRuns(in, work)) return false;
                std::copy(work.begin(), work.end(), row);
                break;
            case ChunkCode::kPlaneDelta:
                if (!decodeNibbleDelta(in, work)) return false;
                // work keeps its values plane by plane, because the next row's deltas come in that
                // order; only the output is interleaved.
                interleavePlanes(work, row);
                break;
            }
        }
        return true;
    });
}

std::size_t maxCodedBytes(const TileLayout& layout) {
    std::size_t total = 0;
    forEachTile(layout, [&](std::size_t, DWORD rows, std::size_t, std::size_t chunk) {
        // The bound is per chunk, since each row of a tile is coded on its own and brings its own
        // control bytes.
        total += maxChunkCodeBytes(layout.bitsPerPixel, chunk) * rows;
        return true;
    });
    return total;
}

}  // namespace journal
