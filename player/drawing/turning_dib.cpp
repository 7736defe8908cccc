// Turning whole DIBs and packed DIBs: the new header, the new block and the
// RLE expansion before a turn; the pixels move in turning_kernels.cpp.
#include "drawing/turning.h"
#include "drawing/turning_kernels.h"

#include <win/memory.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace player {
namespace {

// Turns a bitmap in memory by checking its header, giving the pixel kernels plain rows to read and
// writing the result to a locked global block. readSource either points into the caller's bits or
// expands RLE into a buffer that the TurnSource owns, so that object must outlive the kernel call.
// Packed DIBs take the same path and are then joined with their colour table in a second block.
bool turnableDepth(WORD bits) {
    switch (bits) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32: return true;
    default: return false;
    }
}

// The largest bitmap a turn takes: its bits fit a 32-bit size.
constexpr std::uint64_t kMaxDibBytes = 0xFFFFFFFFu;

// The source rows as the kernels read them: the DIB's own bits, or an RLE
// bitmap expanded (always bottom-up).
struct TurnSource {
    // Points into the caller's bits or into expanded below, so it owns nothing itself.
    const BYTE* bits = nullptr;
    DWORD width = 0;
    DWORD rows = 0;
    DWORD stride = 0;
    bool topDown = false;
    std::vector<BYTE> expanded;
};

bool rowsOf(const BITMAPINFOHEADER& h, DWORD& rows) {
    // INT_MIN has no positive counterpart in 32 bits, so negating it would overflow; refusing it
    // here lets the later code negate a height freely.
    if (h.biHeight == 0 || h.biHeight == INT_MIN) return false;
    rows = static_cast<DWORD>(h.biHeight < 0 ? -h.biHeight : h.biHeight);
    return true;
}

bool readSource(std::span<const BYTE> bits, const BITMAPINFOHEADER& h, TurnSource& s) {
    if (!turnableDepth(h.biBitCount) || h.biWidth <= 0 || !rowsOf(h, s.rows)) return false;
    s.width = static_cast<DWORD>(h.biWidth);
    s.stride = jpDibStride(h.biWidth, h.biBitCount);
    const std::uint64_t bytes = std::uint64_t{s.stride} * s.rows;
    if (s.stride == 0 || bytes > kMaxDibBytes) return false;
    switch (h.biCompression) {
    case BI_RGB:
    case BI_BITFIELDS:
        if (bits.size() < bytes) return false;
        s.bits = bits.data();
        s.topDown = h.biHeight < 0;
        return true;
    case BI_RLE8:
    case BI_RLE4:
        if (h.biBitCount != (h.biCompression == BI_RLE8 ? 8 : 4) || h.biHeight < 0) return false;
        try {
            s.expanded.resize(static_cast<std::size_t>(bytes));
        } catch (const std::bad_alloc&) {
            return false;
        }
        // Bytes after biSizeImage are not read as RLE, and a biSizeImage larger than the span is
        // cut to the span, because first() needs a count within it.
        jpExpandRle(s.expanded, bits.first(std::min<std::size_t>(bits.size(), h.biSizeImage)), h, s.stride);
        s.bits = s.expanded.data();
        return true;
    default: return false;
    }
}

BITMAPINFOHEADER turnedHeader(const BITMAPINFOHEADER& h, int angle) {
    BITMAPINFOHEADER t = h;
    if (angle != 180) {
        // The result is bottom-up even for a top-down source: width 5 and height -3 become width 3
        // and height 5.
        t.biWidth = h.biHeight < 0 ? -h.biHeight : h.biHeight;
        t.biHeight = h.biWidth;
        t.biXPelsPerMeter = h.biYPelsPerMeter;
        t.biYPelsPerMeter = h.biXPelsPerMeter;
    }
    if (t.biCompression != BI_BITFIELDS) t.biCompression = BI_RGB;
    t.biSizeImage = 0;
    return t;
}

// The kernels write every pixel; what they do not write is zeroed first:
// each row from its last partly filled byte to its end.
void zeroPadding(BYTE* bits, const BITMAPINFOHEADER& h, DWORD stride) {
    // At 1 bpp, 13 pixels give 13 / 8 = 1, so zeroing starts at the byte holding the last 5
    // pixels. Single pixels are merged into such a byte, which would otherwise keep stray padding
    // bits.
    const std::size_t pixelBytes = std::size_t{static_cast<DWORD>(h.biWidth)} * h.biBitCount / 8;
    const DWORD rows = static_cast<DWORD>(h.biHeight < 0 ? -h.biHeight : h.biHeight);
    for (DWORD r = 0; r < rows; ++r) std::memset(bits + std::size_t{r} * stride + pixelBytes, 0, stride - pixelBytes);
}

}  // namespace

DWORD jpDibStride(LONG width, WORD bitsPerPixel) {
    if (width <= 0 || bitsPerPixel == 0) return 0;
    // Bits round up to bytes, then to a multiple of four: 13 pixels at 1 bpp give 2, then 4.
    const std::uint64_t stride = ((std::uint64_t{static_cast<DWORD>(width)} * bitsPerPixel + 7) / 8 + 3) & ~std::uint64_t{3};
    return stride > 0xFFFFFFFFu ? 0 : static_cast<DWORD>(stride);
}

BYTE* jpTurnDib(std::span<const BYTE> bits, const BITMAPINFOHEADER& header, BITMAPINFOHEADER& turned,
                DWORD& turnedBytes, int angle) {
    if (angle != 90 && angle != 180 && angle != 270) return nullptr;
    TurnSource source;
    if (!readSource(bits, header, source)) return nullptr;
    const BITMAPINFOHEADER h = turnedHeader(header, angle);
    const DWORD stride = jpDibStride(h.biWidth, h.biBitCount);
    const std::uint64_t bytes = std::uint64_t{stride} * static_cast<DWORD>(h.biHeight < 0 ? -h.biHeight : h.biHeight);
    // Row padding can make the turned bitmap far larger than its source: at 1 bpp, 64 x 1 takes 8
    // bytes but turns into 64 rows of 4, or 256 bytes. jpGlobalBlock therefore checks the limit
    // again.
    BYTE* out = stride ? jpGlobalBlock(bytes) : nullptr;
    if (!out) return nullptr;
    zeroPadding(out, h, stride);
    const TurnGrid grid{source.bits, source.stride, source.width, source.rows, out, stride};
    if (angle == 180) {
        turnHalf(grid, header.biBitCount);
    } else {
        // A top-down source takes the other walk over its rows, so that the
        // picture turns the same way.
        const bool flipRows = (angle == 90) != source.topDown;
        // At 90 degrees source column 0 becomes the bottom row, which is row 0 in memory, so the
        // columns keep their order; at 270 it becomes the top row and they are reversed.
        turnQuarter(grid, header.biBitCount, angle == 270, flipRows);
    }
    // The out parameters are written only once the block exists, so a refused DIB leaves the
    // caller's values alone.
    turned = h;
    turnedBytes = static_cast<DWORD>(bytes);
    return out;
}

BYTE* jpTurnPageDib(const PlayerContext& ctx, std::span<const BYTE> bits, const BITMAPINFOHEADER& header,
                    BITMAPINFOHEADER& turned, DWORD& turnedBytes) {
    return jpTurnDib(bits, header, turned, turnedBytes, jpQuarterAngle(ctx));
}

BYTE* jpGlobalBlock(std::uint64_t bytes) {
    if (bytes > kMaxDibBytes) return nullptr;
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(bytes));
    if (!block) return nullptr;
    auto* data = static_cast<BYTE*>(GlobalLock(block));
    if (!data) GlobalFree(block);
    return data;
}

void jpGlobalFree(const void* block) {
    if (!block) return;
    const HGLOBAL handle = GlobalHandle(block);
    if (!handle) return;
    GlobalUnlock(handle);
    GlobalFree(handle);
}

BYTE* jpTurnPackedDib(std::span<const BYTE> packed, DWORD headerBytes, int angle, DWORD* packedBytes) {
    if (headerBytes < sizeof(BITMAPINFOHEADER) || packed.size() < headerBytes) return nullptr;
    BITMAPINFOHEADER header;
    std::memcpy(&header, packed.data(), sizeof header);
    BITMAPINFOHEADER turned;
    DWORD turnedBytes = 0;
    BYTE* bits = jpTurnDib(packed.subspan(headerBytes), header, turned, turnedBytes, angle);
    if (!bits) return nullptr;
    BYTE* out = jpGlobalBlock(std::uint64_t{headerBytes} + turnedBytes);
    if (out) {
        std::memcpy(out, &turned, sizeof turned);
        std::memcpy(out + sizeof turned, packed.data() + sizeof turned, headerBytes - sizeof turned);
        std::memcpy(out + headerBytes, bits, turnedBytes);
        if (packedBytes) *packedBytes = headerBytes + turnedBytes;
    }
    // The turned bits were only an intermediate block, freed whether or not the packed block could
    // be had.
    jpGlobalFree(bits);
    return out;
}

}  // namespace player
