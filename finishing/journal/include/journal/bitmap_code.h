// The coded data of a journal bitmap: rows cut into tiles, each tile row one
// chunk; 1, 4 and 8 bits per pixel XOR their tile's previous row and go
// through the byte run-length code, 24 bits per pixel through the plane
// delta and the nibble run-length code, 16 and 32 bits as they are.
#pragma once

#include <journal/byte_io.h>
#include <win/types.h>

#include <algorithm>
#include <cstddef>
#include <span>

namespace journal {

// Where the tiles of a bitmap lie.
struct TileLayout {
    DWORD width = 0;
    DWORD rows = 0;  // |height|
    DWORD bitsPerPixel = 0;

    DWORD tileSize() const { return bitsPerPixel == 1 ? 512 : 256; }
    DWORD tilesAcross() const { return (width + tileSize() - 1) / tileSize(); }
    DWORD tilesDown() const { return (rows + tileSize() - 1) / tileSize(); }
    DWORD tileWidth(DWORD column) const { return std::min(tileSize(), width - column * tileSize()); }
    DWORD tileRows(DWORD band) const { return std::min(tileSize(), rows - band * tileSize()); }
    // The bytes of one chunk: a row of the tile.
    std::size_t chunkBytes(DWORD column) const { return (std::size_t{tileWidth(column)} * bitsPerPixel + 7) / 8; }
    // The first byte of a tile column in a row.
    std::size_t columnByte(DWORD column) const { return std::size_t{column} * ((std::size_t{tileSize()} * bitsPerPixel + 7) / 8); }
    // The DWORD-aligned row length of the bitmap's bits.
    std::size_t stride() const { return ((std::size_t{width} * bitsPerPixel + 7) / 8 + 3) & ~std::size_t{3}; }
};

// The depths a tiled bitmap may have.
bool isTiledDepth(DWORD bitsPerPixel);

// The order in which a 24-bit pixel's bytes become planes. The decoder
// always gives plane p back as byte p; coding in the reversed order is a
// colour conversion (red and blue change places).
enum class PlaneOrder { kByteOrder, kReversed };

// Byte run-length code of one chunk.
void encodeByteRuns(std::span<const BYTE> chunk, ByteWriter& out);
// XORs a decoded chunk into row (its previous contents); false when a run
// passes the row's end or the coded bytes end.
bool decodeXorRuns(ByteReader& in, std::span<BYTE> row);

// Nibble run-length code of one chunk of stored (delta) bytes.
void encodeNibbleRuns(std::span<const BYTE> chunk, ByteWriter& out);
// Adds the decoded running values to row, a chunk in plane layout; false when
// a run passes the row's end or the coded bytes end.
bool decodeNibbleDelta(ByteReader& in, std::span<BYTE> row);

// Codes one chunk (a row of a tile) as its depth does. previous is the
// tile's row before it (null for the tile's first row); work holds at least
// the chunk's bytes.
void encodeChunk(DWORD bitsPerPixel, std::span<const BYTE> chunk, const BYTE* previous, PlaneOrder order,
                 std::span<BYTE> work, ByteWriter& out);
// The most bytes the code of one chunk can take.
std::size_t maxChunkCodeBytes(DWORD bitsPerPixel, std::size_t chunkBytes);

// Codes a whole bitmap: rows in storage order, stride bytes apart in bits.
bool encodeBitmap(const TileLayout& layout, std::span<const BYTE> bits, std::size_t stride, PlaneOrder order,
                  ByteWriter& out);
// Decodes coded data into bits laid out with the layout's stride (stride() x
// rows bytes). False when the coded data are malformed, short, or the layout
// is not a tiled depth; bytes of coded data left over are not an error.
bool decodeBitmap(const TileLayout& layout, std::span<const BYTE> coded, std::span<BYTE> bits);

// The most bytes the code of a bitmap can take.
std::size_t maxCodedBytes(const TileLayout& layout);

}  // namespace journal
