// decode(encode(x)) == x for bitmap rows and paths made from the input: the
// first byte picks which, the rest gives the layout or the points.
#include <journal/bitmap_code.h>
#include <journal/path_code.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace journal;

// One depth for each way of coding: XORed byte runs at 1, 4 and 8 bits, plane delta at 24, stored
// bytes at 16 and 32.
constexpr DWORD kDepths[] = {1, 4, 8, 16, 24, 32};

void bitmapRoundTrip(std::span<const BYTE> in) {
    if (in.size() < 4) return;
    const TileLayout layout{1u + in[0] % 600, 1u + in[1] % 40, kDepths[in[2] % 6]};
    const PlaneOrder order = in[3] & 1 ? PlaneOrder::kReversed : PlaneOrder::kByteOrder;
    // An input of exactly four bytes leaves this empty, and the bitmap is then all zeros.
    const std::span<const BYTE> pattern = in.subspan(4);
    const std::size_t stride = layout.stride();
    std::vector<BYTE> bits(stride * layout.rows);
    // Repeating the input keeps its runs and gives every row content.
    for (std::size_t i = 0; i < bits.size(); ++i) bits[i] = pattern.empty() ? 0 : pattern[i % pattern.size()];
    std::vector<BYTE> coded(maxCodedBytes(layout));
    ByteWriter w(coded);
    if (!encodeBitmap(layout, bits, stride, order, w)) std::abort();
    std::vector<BYTE> back(bits.size());
    // The decoder gets only the bytes written, so reading past them fails instead of finding the
    // buffer's zeroed slack.
    if (!decodeBitmap(layout, std::span<const BYTE>(coded).first(w.position()), back)) std::abort();
    // Row padding is not coded, so it is not compared: 3 pixels at 24 bits give 9 bytes of a
    // 12-byte stride.
    const std::size_t rowBytes = (std::size_t{layout.width} * layout.bitsPerPixel + 7) / 8;
    for (std::size_t r = 0; r < layout.rows; ++r)
        for (std::size_t k = 0; k < rowBytes; ++k) {
            std::size_t source = k;
            // Decoding does not undo the reversal, so bytes 3, 4, 5 must equal source bytes 5, 4,
            // 3.
            if (layout.bitsPerPixel == 24 && order == PlaneOrder::kReversed) source = k - k % 3 + (2 - k % 3);
            if (back[r * stride + k] != bits[r * stride + source]) std::abort();
        }
}

void pathRoundTrip(std::span<const BYTE> in) {
    std::vector<PathRecord> records;
    std::size_t at = 0;
    // Little-endian; once the input runs out, the missing high bytes are zero.
    auto take = [&](std::size_t n) -> LONG {
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < n && at < in.size(); ++k) v |= std::uint32_t{in[at++]} << (8 * k);
        return static_cast<LONG>(v);
    };
    while (at + 2 <= in.size() && records.size() < 64) {
        PathRecord record;
        record.flags = static_cast<BYTE>(take(1) & 0x1F);
        if (records.empty()) record.flags |= kPathBeginSubpath;
        // A record without a begin point gets at least one segment, so none is empty. With one,
        // zero segments leaves the begin point alone, the stored count 0xFFFFFFFF.
        const int segments = take(1) % 40 + ((record.flags & kPathBeginSubpath) ? 0 : 1);
        // Two Bezier segments with a begin point make 2 * 3 + 1 = 7 points.
        const int points = segments * ((record.flags & kPathBeziers) ? 3 : 1) + ((record.flags & kPathBeginSubpath) ? 1 : 0);
        for (int p = 0; p < points; ++p) {
            const std::size_t width = 1 + (take(1) & 3);  // 1, 2, 3 or 4 bytes: every size class
            // Braces fix the evaluation order: x is read before y.
            record.points.push_back({take(width), take(width)});
        }
        records.push_back(std::move(record));
    }
    // Without a span the writer only counts, which sizes the buffer exactly for the second pass.
    ByteWriter counter;
    if (!writePathCode(counter, records)) std::abort();
    std::vector<BYTE> coded(counter.position());
    ByteWriter w(coded);
    writePathCode(w, records);
    ByteReader r(coded);
    std::vector<PathRecord> back;
    if (!readPathCode(r, back) || back != records || !r.atEnd()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Without a selector byte, size - 1 below would wrap around.
    if (size < 1) return 0;
    const std::span<const BYTE> in(data + 1, size - 1);
    if (data[0] & 1) bitmapRoundTrip(in);
    else pathRoundTrip(in);
    return 0;
}
