// BI_RLE8 and BI_RLE4 data expanded into plain rows before a turn. The data
// comes from the journal: every pixel it places is clipped to the bitmap,
// and every read to the data.
#include "drawing/turning.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace player {
namespace {

class RleRows {
public:
    RleRows(std::span<BYTE> destination, const BITMAPINFOHEADER& h, std::size_t stride)
        : destination_(destination), stride_(stride), nibbles_(h.biCompression == BI_RLE4) {
        if (h.biWidth > 0 && h.biHeight != 0 && h.biHeight != INT_MIN) {
            width_ = static_cast<DWORD>(h.biWidth);
            rows_ = static_cast<DWORD>(h.biHeight < 0 ? -h.biHeight : h.biHeight);
        }
    }

    bool nibbles() const { return nibbles_; }
    bool past() const { return row_ >= rows_; }
    void put(std::uint64_t offset, BYTE value) {
        const std::uint64_t x = x_ + offset;
        if (row_ >= rows_ || x >= width_) return;
        const std::uint64_t at = row_ * stride_ + (nibbles_ ? x / 2 : x);
        if (at >= destination_.size()) return;
        BYTE& b = destination_[static_cast<std::size_t>(at)];
        if (!nibbles_) b = value;
        else if (x % 2 == 0) b = static_cast<BYTE>((b & 0x0F) | (value << 4));
        else b = static_cast<BYTE>((b & 0xF0) | (value & 0x0F));
    }
    void advance(std::uint64_t pixels) { x_ += pixels; }
    void endLine() { x_ = 0, ++row_; }
    void move(BYTE dx, BYTE dy) { x_ += dx, row_ += dy; }

private:
    std::span<BYTE> destination_;
    std::size_t stride_;
    bool nibbles_;
    DWORD width_ = 0, rows_ = 0;
    std::uint64_t x_ = 0, row_ = 0;
};

// An encoded run: the value repeated, for RLE4 its two nibbles in turn.
void repeat(RleRows& out, BYTE count, BYTE value) {
    for (unsigned i = 0; i < count; ++i)
        out.put(i, out.nibbles() ? static_cast<BYTE>(i % 2 ? value & 0x0F : value >> 4) : value);
    out.advance(count);
}

// n absolute pixels, padded to a 16-bit boundary; answers the bytes they take.
std::size_t copy(RleRows& out, std::span<const BYTE> data, BYTE n) {
    const std::size_t bytes = out.nibbles() ? (n + 1u) / 2u : n;
    for (unsigned i = 0; i < n; ++i) {
        const std::size_t at = out.nibbles() ? i / 2 : i;
        if (at >= data.size()) break;
        out.put(i, out.nibbles() ? static_cast<BYTE>(i % 2 ? data[at] & 0x0F : data[at] >> 4) : data[at]);
    }
    out.advance(n);
    return std::min(data.size(), bytes + bytes % 2);
}

}  // namespace

void jpExpandRle(std::span<BYTE> destination, std::span<const BYTE> rle, const BITMAPINFOHEADER& header,
                 std::size_t stride) {
    std::fill(destination.begin(), destination.end(), BYTE{0xFF});
    RleRows out(destination, header, stride);
    std::size_t at = 0;
    while (rle.size() - at >= 2 && !out.past()) {
        const BYTE count = rle[at], value = rle[at + 1];
        at += 2;
        if (count != 0) {
            repeat(out, count, value);
            continue;
        }
        switch (value) {
        case 0: out.endLine(); break;
        case 1: return;
        case 2:
            if (rle.size() - at < 2) return;
            out.move(rle[at], rle[at + 1]);
            at += 2;
            break;
        default: at += copy(out, rle.subspan(at), value); break;
        }
    }
}

}  // namespace player
