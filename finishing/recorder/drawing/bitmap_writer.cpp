// The bitmap writer: the part of a surface, its header, its rows coded tile
// by tile through a memory stream, and its size entry.
#include "drawing/bitmap_writer.h"

#include "job/journal_output.h"

#include <finishing/private_heap.h>
#include <journal/bitmap_code.h>
#include <journal/record_parts.h>
#include <win/errors.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

namespace jf {
namespace {

// Turns a GDI surface into a bitmap header, its coded rows and an entry in the job's size list.
// writeBitmap checks the surface, picks the part to write and puts the header into the caller's
// stream or straight into the journal, then sends the rows through RowCoder, which counts the
// coded bytes. The header carries the size list's count as its index before the entry exists, and
// the entry is appended last, so nothing else may add to the list in between. Without a caller's
// stream the rows pass through a local one that is handed on after each chunk.
constexpr DWORD kSizeListStep = 1024;
// The widest chunk: a 256-pixel tile row at 32 bits per pixel.
constexpr std::size_t kMaxChunkBytes = 256 * 32 / 8;

}  // namespace

DWORD bitsPerPixelOf(ULONG format) noexcept {
    switch (format) {
    case BMF_1BPP: return 1;
    case BMF_4BPP:
    case BMF_4RLE: return 4;
    case BMF_8BPP:
    case BMF_8RLE: return 8;
    case BMF_16BPP: return 16;
    case BMF_24BPP: return 24;
    case BMF_32BPP: return 32;
    default: return 0;
    }
}

namespace {

WORD runLengthOf(ULONG format) {
    return format == BMF_8RLE ? journal::kBitmapRle8 : format == BMF_4RLE ? journal::kBitmapRle4 : journal::kBitmapTiled;
}

// The surface's sizes hold together: its rows lie inside its bits.
bool holdsTogether(const SURFOBJ& s) {
    const DWORD bits = bitsPerPixelOf(s.iBitmapFormat);
    // Negative sizes are refused before the casts to DWORD below, which would turn -1 into
    // 4294967295.
    if (bits == 0 || s.sizlBitmap.cx < 0 || s.sizlBitmap.cy < 0) return false;
    // Run-length coded rows vary in length, so there is no stride to check and only the presence
    // of bits counts.
    if (isRunLengthCoded(s)) return s.pvBits != nullptr && s.cjBits != 0;
    // With no pixels no row is read, so a null pvScan0 is accepted. It also keeps cy - 1 below
    // from wrapping at zero.
    if (s.sizlBitmap.cx == 0 || s.sizlBitmap.cy == 0) return true;
    if (s.pvScan0 == nullptr) return false;
    // Rounded up to whole bytes: 17 pixels at 1 bit give (17 + 7) / 8 = 3. The 64-bit product
    // cannot overflow for a width near the LONG limit.
    const std::uint64_t rowBytes = (std::uint64_t{static_cast<DWORD>(s.sizlBitmap.cx)} * bits + 7) / 8;
    // A bottom-up surface has a negative lDelta; only the distance between rows matters for the
    // size.
    const std::uint64_t stride = static_cast<std::uint64_t>(std::llabs(s.lDelta));
    if (rowBytes > stride) return false;
    // The last row needs just its own bytes, not a full stride: 5 rows of 3 bytes at stride 4 need
    // 4 * 4 + 3 = 19.
    return (std::uint64_t{static_cast<DWORD>(s.sizlBitmap.cy)} - 1) * stride + rowBytes <= s.cjBits;
}

// The order of a 24-bit pixel's bytes as planes: reversed when the
// translation keeps 255 as 255 (the source has red in its low byte, as the
// device has), so that every bitmap decodes to blue, green, red.
journal::PlaneOrder planeOrderOf(XLATEOBJ* translation) {
    return XLATEOBJ_iXlate(translation, 0xFF) == 0xFF ? journal::PlaneOrder::kReversed : journal::PlaneOrder::kByteOrder;
}

// Codes rows into the stream; without a caller's stream each chunk's code
// goes on to the journal at once.
class RowCoder {
public:
    // The recording and the stream are held by reference, so both must outlive the coder.
    RowCoder(const Recording& r, MemoryStream& stream, bool flushEachChunk)
        : r_(r), stream_(stream), flush_(flushEachChunk) {}

    bool chunk(DWORD bits, std::span<const BYTE> row, const BYTE* previous, journal::PlaneOrder order) {
        // The coded length is known only after coding, so room for the worst case is taken first
        // and only what was written is committed.
        const std::span<BYTE> room = stream_.room(journal::maxChunkCodeBytes(bits, row.size()));
        if (room.empty()) return false;
        journal::ByteWriter w(room);
        journal::encodeChunk(bits, row, previous, order, work_, w);
        stream_.commit(w.position());
        coded_ += w.position();
        // A flush that fails ends the coding, as a failed append does; appendTo gives 0 on
        // success.
        return !flush_ || stream_.appendTo(r_) == 0;
    }
    bool raw(std::span<const BYTE> bytes) {
        coded_ += bytes.size();
        // The bytes go into the stream in one piece, so a run-length coded bitmap is held there
        // whole, unlike the tiled rows.
        return stream_.append(bytes) && (!flush_ || stream_.appendTo(r_) == 0);
    }
    std::uint64_t coded() const { return coded_; }

private:
    const Recording& r_;
    MemoryStream& stream_;
    bool flush_;
    std::uint64_t coded_ = 0;
    std::array<BYTE, kMaxChunkBytes> work_{};
};

// The part's rows in storage order, tile by tile.
bool codeTiles(RowCoder& coder, const SURFOBJ& s, const BitmapPart& part, journal::PlaneOrder order) {
    const DWORD bits = bitsPerPixelOf(s.iBitmapFormat);
    const journal::TileLayout layout{static_cast<DWORD>(part.width()), static_cast<DWORD>(part.height()), bits};
    const bool topDown = s.lDelta >= 0;
    // The division is exact, because bitmapPart has moved left to a byte boundary at 1 and 4 bits:
    // left = 8 at 1 bit gives byte 1.
    const std::size_t firstByte = static_cast<std::size_t>(part.left) * bits / 8;
    const auto* scan0 = static_cast<const BYTE*>(s.pvScan0);
    auto rowAt = [&](DWORD stored) {
        // Stored row 0 is the top row of a top-down surface but the bottom row of a bottom-up one:
        // for rows 0 to 4 (exclusive) it is y = 3.
        const LONG y = topDown ? part.top + static_cast<LONG>(stored) : part.bottom - 1 - static_cast<LONG>(stored);
        // pvScan0 is the top row in both layouts, so the signed stride walks backwards through
        // memory when lDelta is negative.
        return scan0 + static_cast<std::ptrdiff_t>(y) * s.lDelta + firstByte;
    };
    const DWORD size = layout.tileSize();
    for (DWORD band = 0; band < layout.tilesDown(); ++band) {
        for (DWORD column = 0; column < layout.tilesAcross(); ++column) {
            const std::size_t at = layout.columnByte(column), bytes = layout.chunkBytes(column);
            // Each tile starts without a previous row, so its first row is coded without reference
            // to the tile above.
            const BYTE* previous = nullptr;
            for (DWORD k = 0; k < layout.tileRows(band); ++k) {
                const BYTE* row = rowAt(band * size + k) + at;
                if (!coder.chunk(bits, {row, bytes}, previous, order)) return false;
                previous = row;
            }
        }
    }
    return true;
}

// A stream reports failure only as false, so the cause comes from the sticky error, with out of
// memory as the fallback.
DWORD failure(const Recording& r) { return r.state->stickyError != 0 ? r.state->stickyError : ERROR_OUTOFMEMORY; }

}  // namespace

bool isRunLengthCoded(const SURFOBJ& surface) noexcept {
    return surface.iBitmapFormat == BMF_4RLE || surface.iBitmapFormat == BMF_8RLE;
}

BitmapPart bitmapPart(const SURFOBJ& surface, const RECTL* rectangle) noexcept {
    BitmapPart part{0, 0, surface.sizlBitmap.cx, surface.sizlBitmap.cy};
    if (rectangle == nullptr || isRunLengthCoded(surface)) return part;
    // The surface's sizes must not be negative here, since std::clamp needs its lower bound no
    // higher than its upper. Right and bottom are clamped from the new left and top, so an
    // inverted rectangle gives a width or height of 0, not a negative one.
    part.left = std::clamp(rectangle->left, LONG{0}, surface.sizlBitmap.cx);
    part.top = std::clamp(rectangle->top, LONG{0}, surface.sizlBitmap.cy);
    part.right = std::clamp(rectangle->right, part.left, surface.sizlBitmap.cx);
    part.bottom = std::clamp(rectangle->bottom, part.top, surface.sizlBitmap.cy);
    // Done after right is clamped, so an empty width can become positive: left = right = 13 gives
    // 8 to 13. Callers that need the true width must compare with the rectangle's own left edge.
    if (surface.iBitmapFormat == BMF_1BPP) part.left &= ~LONG{7};
    if (surface.iBitmapFormat == BMF_4BPP) part.left &= ~LONG{1};
    return part;
}

DWORD appendBitmapSize(JfJobState& state, DWORD bytes, DWORD& index) noexcept {
    if (state.bitmapSizeCount == state.bitmapSizeCapacity) {
        const DWORD capacity = state.bitmapSizeCapacity;
        // Below this limit, twice the capacity in bytes still fits in 32 bits.
        if (capacity > 0x7FFFFFFFu / sizeof(DWORD)) return setStickyError(state, ERROR_OUTOFMEMORY), ERROR_OUTOFMEMORY;
        // The list grows from 0 to 1024 entries and doubles from there: 2048, 4096 and so on.
        const DWORD grown = capacity < kSizeListStep ? capacity + kSizeListStep : capacity * 2;
        void* block = state.bitmapSizes ? jfHeapRealloc(state.bitmapSizes, std::size_t{grown} * sizeof(DWORD))
                                        : jfHeapAlloc(std::size_t{grown} * sizeof(DWORD));
        // The state's pointer and capacity are changed only once the block is there, so a failure
        // leaves the fields as they were.
        if (block == nullptr) return setStickyError(state, ERROR_OUTOFMEMORY), ERROR_OUTOFMEMORY;
        state.bitmapSizes = static_cast<DWORD*>(block);
        state.bitmapSizeCapacity = grown;
    }
    index = state.bitmapSizeCount;
    state.bitmapSizes[state.bitmapSizeCount++] = bytes;
    return 0;
}

bool bitmapWritable(const SURFOBJ& surface) noexcept { return holdsTogether(surface); }

DWORD writeBitmap(const Recording& r, const SURFOBJ& surface, XLATEOBJ* translation, DWORD colourTable,
                  MemoryStream* stream, const RECTL* rectangle) noexcept {
    if (!holdsTogether(surface)) return ERROR_INVALID_PARAMETER;
    const BitmapPart part = bitmapPart(surface, rectangle);
    const bool runLength = isRunLengthCoded(surface);
    const bool topDown = !runLength && surface.lDelta >= 0;
    LONG height = topDown ? -part.height() : part.height();
    // A single row reads the same in both directions, so it is stored with the positive height.
    if (height == -1) height = 1;
    // The index is the entry that appendBitmapSize will fill at the end of this function.
    const journal::BitmapHeader header{r.state->bitmapSizeCount, colourTable, part.width(), height,
                                       static_cast<WORD>(bitsPerPixelOf(surface.iBitmapFormat)),
                                       runLengthOf(surface.iBitmapFormat)};
    if (stream != nullptr) {
        if (!stream->write([&](journal::ByteWriter& w) { return journal::writeFixed(w, header), w.ok(); }))
            return failure(r);
    } else if (DWORD error = appendFixed(r.pdev, header)) {
        return error;
    }

    MemoryStream rows(*r.state);
    MemoryStream& into = stream != nullptr ? *stream : rows;
    RowCoder coder(r, into, stream == nullptr);
    const bool coded = runLength ? coder.raw({static_cast<const BYTE*>(surface.pvBits), surface.cjBits})
                                 : codeTiles(coder, surface, part, planeOrderOf(translation));
    if (!coded) return failure(r);
    // A size entry has 32 bits, so a longer code cannot be listed. By now the header and rows have
    // already been written, hence the sticky error.
    if (coder.coded() > 0xFFFFFFFFu) return setStickyError(*r.state, ERROR_ARITHMETIC_OVERFLOW);
    DWORD index = 0;
    return appendBitmapSize(*r.state, static_cast<DWORD>(coder.coded()), index);
}

}  // namespace jf
