// Unpacking and packing the pixels of engine bitmap rows.
#include "raster_bitmap.h"

#include "engine/dib_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace dx::gdi {

// Only a bitmap that owns bits, has a size and whose format has a pixel width gets a view. The
// view points straight at the surface's memory and copies nothing, so it holds only while those
// bits do.
std::optional<BitmapView> bitmapView(const SURFOBJ* so) {
    if (!so || so->iType != STYPE_BITMAP || !so->pvScan0) return std::nullopt;
    int bits = formatBits(so->iBitmapFormat);
    if (bits == 0 || so->sizlBitmap.cx <= 0 || so->sizlBitmap.cy <= 0) return std::nullopt;
    return BitmapView{static_cast<BYTE*>(so->pvScan0), so->lDelta, so->sizlBitmap.cx, so->sizlBitmap.cy, so->iBitmapFormat, bits};
}

// Formats other than RLE pass through to bitmapView and leave scratch untouched. For an RLE bitmap
// the returned view points into scratch, so the caller must keep that vector alive and unresized
// while it uses the view.
std::optional<BitmapView> readableView(const SURFOBJ* so, std::vector<BYTE>& scratch) {
    if (!so || so->iType != STYPE_BITMAP || (so->iBitmapFormat != BMF_4RLE && so->iBitmapFormat != BMF_8RLE)) return bitmapView(so);
    if (!so->pvBits || so->sizlBitmap.cx <= 0 || so->sizlBitmap.cy <= 0) return std::nullopt;
    bool fourBit = so->iBitmapFormat == BMF_4RLE;
    BitmapView v;
    v.format = fourBit ? BMF_4BPP : BMF_8BPP;
    v.bits = fourBit ? 4 : 8;
    v.width = so->sizlBitmap.cx, v.height = so->sizlBitmap.cy;
    // Rows are padded to 4 bytes: 9 pixels of 4 bits are 36 bits, (36 + 31) / 32 = 2 words, so 8
    // bytes.
    ULONGLONG stride = (static_cast<ULONGLONG>(v.width) * v.bits + 31) / 32 * 4;
    // The 64-bit product is checked before anything is allocated; below this limit the stride also
    // fits the signed delta, which is negated further down.
    if (stride * static_cast<ULONGLONG>(v.height) > 0x7fffffffu) return std::nullopt;
    // Clears whatever an earlier call left in the vector, so pixels the decoder does not write
    // read as 0.
    scratch.assign(static_cast<size_t>(stride * v.height), 0);
    rleDecode({static_cast<const BYTE*>(so->pvBits), so->cjBits}, fourBit, v.width, v.height, static_cast<ULONG>(stride), scratch.data());
    // The stream's first row is the bottom one.
    v.delta = -static_cast<LONG>(stride);
    // The top row is the last one in scratch. With the negative delta, row(height - 1) lands on
    // scratch.data().
    v.scan0 = scratch.data() + static_cast<size_t>(stride) * (v.height - 1);
    return v;
}

// A width of 0 lets the engine work out the bytes per row, and the null bits make it allocate the
// memory itself. If the lock fails, so_ stays null but the handle is kept for the destructor to
// delete.
ScratchBitmap::ScratchBitmap(SIZEL size, ULONG format) {
    handle_ = reinterpret_cast<HSURF>(EngCreateBitmap(size, 0, format, BMF_TOPDOWN, nullptr));
    so_ = handle_ ? EngLockSurface(handle_) : nullptr;
}

// The lock is released before the surface is deleted, and each step is skipped if its half of the
// constructor failed.
ScratchBitmap::~ScratchBitmap() {
    if (so_) EngUnlockSurface(so_);
    if (handle_) EngDeleteSurface(handle_);
}

// 32 bits is a case of its own because shifting a 32-bit value by its full width is undefined; 24
// bits gives 0xffffff.
ULONG formatMask(int bits) { return bits >= 32 ? 0xffffffffu : (1u << bits) - 1; }

// One switch per row keeps the format test out of the pixel loops.
void readPixels(const BitmapView& v, LONG y, LONG x, LONG n, ULONG* out) {
    const BYTE* row = v.row(y);
    switch (v.bits) {
        case 1:
            // Pixel 10 is in byte 1, where x & 7 is 2, so the byte is shifted right by 5 to bring
            // its bit down.
            for (LONG i = 0; i < n; ++i, ++x) out[i] = (row[x >> 3] >> (7 - (x & 7))) & 1;
            break;
        case 4:
            for (LONG i = 0; i < n; ++i, ++x) out[i] = (x & 1) ? row[x >> 1] & 0x0f : row[x >> 1] >> 4;
            break;
        case 8:
            for (LONG i = 0; i < n; ++i) out[i] = row[x + i];
            break;
        case 16:
            row += static_cast<size_t>(x) * 2;
            for (LONG i = 0; i < n; ++i, row += 2) out[i] = row[0] | static_cast<ULONG>(row[1]) << 8;
            break;
        case 24:
            row += static_cast<size_t>(x) * 3;
            for (LONG i = 0; i < n; ++i, row += 3) out[i] = row[0] | static_cast<ULONG>(row[1]) << 8 | static_cast<ULONG>(row[2]) << 16;
            break;
        default:
            std::memcpy(out, row + static_cast<size_t>(x) * 4, static_cast<size_t>(n) * 4);
    }
}

// The inverse of readPixels. Value bits above the format's width are dropped, and in the 1 and
// 4-bit formats the other pixels sharing a byte keep their bits.
void writePixels(const BitmapView& v, LONG y, LONG x, LONG n, const ULONG* in) {
    BYTE* row = v.row(y);
    switch (v.bits) {
        case 1:
            for (LONG i = 0; i < n; ++i, ++x) {
                BYTE bit = static_cast<BYTE>(0x80 >> (x & 7));
                row[x >> 3] = (in[i] & 1) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit);
            }
            break;
        case 4:
            for (LONG i = 0; i < n; ++i, ++x) {
                BYTE& b = row[x >> 1];
                b = (x & 1) ? static_cast<BYTE>((b & 0xf0) | (in[i] & 0x0f)) : static_cast<BYTE>((b & 0x0f) | (in[i] & 0x0f) << 4);
            }
            break;
        case 8:
            for (LONG i = 0; i < n; ++i) row[x + i] = static_cast<BYTE>(in[i]);
            break;
        case 16:
            row += static_cast<size_t>(x) * 2;
            for (LONG i = 0; i < n; ++i, row += 2) row[0] = static_cast<BYTE>(in[i]), row[1] = static_cast<BYTE>(in[i] >> 8);
            break;
        case 24: {
            row += static_cast<size_t>(x) * 3;
            // Each pixel but the last as one 4-byte store (the pixels are
            // little-endian, as the machine is), its fourth byte the next
            // pixel's first, written over in turn.
            static_assert(std::endian::native == std::endian::little);
            LONG i = 0;
            for (; i + 1 < n; ++i, row += 3) std::memcpy(row, &in[i], 4);
            // The last pixel goes byte by byte, as a 4-byte store would spill into the pixel after
            // the run or past the end of the row.
            if (i < n) row[0] = static_cast<BYTE>(in[i]), row[1] = static_cast<BYTE>(in[i] >> 8), row[2] = static_cast<BYTE>(in[i] >> 16);
            break;
        }
        default:
            std::memcpy(row + static_cast<size_t>(x) * 4, in, static_cast<size_t>(n) * 4);
    }
}

void fillPixels(const BitmapView& v, LONG y, LONG x, LONG n, ULONG value) {
    // Without this a negative count would become a huge size_t in memset, and the 24-bit case
    // would write its first pixel even for an empty run.
    if (n <= 0) return;
    BYTE* row = v.row(y);
    switch (v.bits) {
        case 8: std::memset(row + x, static_cast<BYTE>(value), static_cast<size_t>(n)); break;
        case 24: {
            // The first pixel, then the run doubled by copies of what is written.
            BYTE* first = row + static_cast<size_t>(x) * 3;
            first[0] = static_cast<BYTE>(value), first[1] = static_cast<BYTE>(value >> 8), first[2] = static_cast<BYTE>(value >> 16);
            const size_t total = static_cast<size_t>(n) * 3;
            // For 5 pixels, 15 bytes, the written part grows 3, 6, 12, 15. The min cuts the last
            // copy to what is left, and source and target never overlap because at most done bytes
            // are copied.
            for (size_t done = 3; done < total;) {
                const size_t more = std::min(done, total - done);
                std::memcpy(first + done, first, more);
                done += more;
            }
            break;
        }
        case 32:
            row += static_cast<size_t>(x) * 4;
            for (LONG i = 0; i < n; ++i, row += 4) std::memcpy(row, &value, 4);
            break;
        // 1, 4 and 16-bit runs go pixel by pixel through writePixels, which keeps the neighbours
        // in a shared byte.
        default:
            for (LONG i = 0; i < n; ++i) writePixels(v, y, x + i, 1, &value);
    }
}

// Takes x before y, the other way round from readPixels and writePixels.
ULONG readPixel(const BitmapView& v, LONG x, LONG y) {
    ULONG value = 0;
    readPixels(v, y, x, 1, &value);
    return value;
}

}  // namespace dx::gdi
