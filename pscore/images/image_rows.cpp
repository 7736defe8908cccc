// Row preparation: deep pixels to red, green, blue; rows that start inside a
// byte shifted to its start; the driver-side colour adjustment; grey output.
#include <cstdint>
#include <cstring>

#include "images/image_parts.h"
#include "gstate/graphics_state.h"

namespace pscore {
namespace {

ULONG readPixel(const BYTE* p, LONG bytes) {
    ULONG v = p[0] | (static_cast<ULONG>(p[1]) << 8);
    if (bytes >= 3) v |= static_cast<ULONG>(p[2]) << 16;
    if (bytes >= 4) v |= static_cast<ULONG>(p[3]) << 24;
    return v;
}

// One table with a one-entry cache, as rows repeat their neighbours' values.
class CachedTable {
public:
    explicit CachedTable(const BYTE* table) : table_(table) {}
    BYTE operator()(BYTE v) {
        if (v != last_ || !valid_) {
            last_ = v;
            answer_ = table_[v];
            valid_ = true;
        }
        return answer_;
    }

private:
    const BYTE* table_;
    BYTE last_ = 0, answer_ = 0;
    bool valid_ = false;
};

}  // namespace

DWORD pdlPixelConversion(XLATEOBJ* xlate, LONG bitsPerPixel, LONG originX) noexcept {
    DWORD kind = kConvertNone;
    if (bitsPerPixel >= 16) {
        if (!xlate) {
            kind = bitsPerPixel == 32 ? kConvertDropFourth : kConvertNone;
        } else if (bitsPerPixel == 16) {
            kind = kConvertTranslate;
        } else {
            const ULONG a[4] = {XLATEOBJ_iXlate(xlate, 0xFF), XLATEOBJ_iXlate(xlate, 0xFF00),
                                XLATEOBJ_iXlate(xlate, 0xFF0000), XLATEOBJ_iXlate(xlate, 0xFF000000u)};
            if (a[0] == 0xFF && a[1] == 0xFF00 && a[2] == 0xFF0000 && a[3] == 0)
                kind = bitsPerPixel == 32 ? kConvertDropFourth : kConvertNone;
            else if (a[0] == 0xFF0000 && a[1] == 0xFF00 && a[2] == 0xFF && a[3] == 0)
                kind = kConvertSwap;
            else
                kind = kConvertTranslate;
        }
    }
    if ((static_cast<LONGLONG>(originX) * bitsPerPixel) % 8 != 0) kind |= kConvertShift;
    return kind;
}

void pdlConvertRow(DWORD conversion, const BYTE* source, BYTE* out, LONG pixels, LONG bitsPerPixel, XLATEOBJ* xlate,
                   const RowAdjustment* adjust) noexcept {
    const LONG step = bitsPerPixel / 8;
    ULONG lastPixel = 0, lastColour = 0;
    bool cached = false;
    for (LONG i = 0; i < pixels; ++i, source += step, out += 3) {
        if (conversion & kConvertTranslate) {
            const ULONG pixel = readPixel(source, step);
            if (!cached || pixel != lastPixel) {
                lastPixel = pixel;
                lastColour = XLATEOBJ_iXlate(xlate, pixel);
                cached = true;
            }
            out[0] = static_cast<BYTE>(lastColour);
            out[1] = static_cast<BYTE>(lastColour >> 8);
            out[2] = static_cast<BYTE>(lastColour >> 16);
        } else if (conversion & kConvertSwap) {
            out[0] = source[2];
            out[1] = source[1];
            out[2] = source[0];
        } else {
            out[0] = source[0];
            out[1] = source[1];
            out[2] = source[2];
        }
    }
    if (!adjust) return;
    out -= 3 * static_cast<LONGLONG>(pixels);
    CachedTable red(adjust->red), green(adjust->green), blue(adjust->blue);
    for (LONG i = 0; i < pixels; ++i, out += 3) {
        out[0] = red(out[0]);
        out[1] = green(out[1]);
        out[2] = blue(out[2]);
    }
}

void pdlShiftBits(BYTE* out, const BYTE* source, LONG offset, LONG bitLength) noexcept {
    if (bitLength <= 0) return;
    const LONG outBytes = (bitLength + 7) / 8;
    const LONG sourceBytes = (offset + bitLength + 7) / 8;
    for (LONG i = 0; i < outBytes; ++i) {
        const BYTE next = i + 1 < sourceBytes ? source[i + 1] : 0;
        out[i] = static_cast<BYTE>((source[i] << offset) | (next >> (8 - offset)));
    }
}

void pdlAdjustRow(const PdlPdev* pdev, BYTE* row, LONG pixels, LONG bitsPerPixel,
                  const RowAdjustment& adjust) noexcept {
    if (bitsPerPixel == 24) {
        CachedTable red(adjust.red), green(adjust.green), blue(adjust.blue);
        for (LONG i = 0; i < pixels; ++i, row += 3) {
            row[0] = red(row[0]);
            row[1] = green(row[1]);
            row[2] = blue(row[2]);
        }
        return;
    }
    auto grey = [&](BYTE v) { return pdlGreyOf(pdev, adjust.red[v], adjust.green[v], adjust.blue[v]); };
    if (bitsPerPixel == 8) {
        for (LONG i = 0; i < pixels; ++i) row[i] = grey(row[i]);
    } else if (bitsPerPixel == 4) {
        for (LONG i = 0; i < (pixels + 1) / 2; ++i) {
            const BYTE high = grey(static_cast<BYTE>(row[i] & 0xF0)) & 0xF0;
            const BYTE low = grey(static_cast<BYTE>((row[i] & 0x0F) << 4)) >> 4;
            row[i] = high | low;
        }
    }
}

namespace {

// Whether every pixel of an RGB row has its first pixel's colour, as the
// rows of a vertical gradient band have.
bool oneColour(const BYTE* rgb, LONG pixels) {
    return pixels <= 1 || std::memcmp(rgb, rgb + 3, 3 * static_cast<size_t>(pixels - 1)) == 0;
}

// Where the processor has wider vectors, the weighted sums have a version
// for them, chosen when the module loads.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define DORVAX_WIDER_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define DORVAX_WIDER_VECTORS
#endif

// The sums from the weights, a block of pixels at a time into a block of
// its own, so that the compiler sees no overlap between what is read and
// what is written, and a row converted in place is read before it is
// overwritten. Sum is the lane type: weights that add up to at most 256
// keep every sum within 16 bits and every level within 255, twice as many
// pixels a step; others need 32 bits and the clamp.
template <class Sum>
inline void weightedGreyBlocks(const BYTE* rgb, BYTE* grey, LONG pixels, Sum red, Sum green, Sum blue) noexcept {
    constexpr LONG kBlock = 64;
    BYTE block[kBlock];
    for (LONG at = 0; at < pixels; at += kBlock) {
        const LONG n = pixels - at < kBlock ? pixels - at : kBlock;
        const BYTE* p = rgb + 3 * static_cast<LONGLONG>(at);
        for (LONG i = 0; i < n; ++i) {
            const Sum level = static_cast<Sum>(red * p[3 * i] + green * p[3 * i + 1] + blue * p[3 * i + 2]) >> 8;
            block[i] = static_cast<BYTE>(level > 255 ? 255 : level);
        }
        std::memcpy(grey + at, block, static_cast<size_t>(n));
    }
}

DORVAX_WIDER_VECTORS void weightedGrey(const BYTE* rgb, BYTE* grey, LONG pixels, const DWORD (&weights)[3]) noexcept {
    if (weights[0] + weights[1] + weights[2] <= 256) {
        weightedGreyBlocks<uint16_t>(rgb, grey, pixels, static_cast<uint16_t>(weights[0]),
                                     static_cast<uint16_t>(weights[1]), static_cast<uint16_t>(weights[2]));
    } else {
        weightedGreyBlocks<DWORD>(rgb, grey, pixels, weights[0], weights[1], weights[2]);
    }
}

// Through the tables; drawn pixels repeat their neighbours, so the last
// colour's level is kept.
void tabledGrey(const PdlPdev* pdev, const BYTE* rgb, BYTE* grey, LONG pixels) noexcept {
    ULONG last = 0xFFFFFFFFu;
    BYTE level = 0;
    for (LONG i = 0; i < pixels; ++i, rgb += 3) {
        const ULONG colour = rgb[0] | static_cast<ULONG>(rgb[1]) << 8 | static_cast<ULONG>(rgb[2]) << 16;
        if (colour != last) {
            last = colour;
            level = pdlGreyOf(pdev, rgb[0], rgb[1], rgb[2]);
        }
        grey[i] = level;
    }
}

}  // namespace

GreyRows::GreyRows(const PdlPdev* pdev) noexcept : pdev_(pdev) {
    for (int c = 0; c < 3; ++c) {
        const DWORD weight = pdev->greyTables[c][1];
        for (DWORD level = 0; level < 256; ++level) {
            if (pdev->greyTables[c][level] != level * weight) return;
        }
        weights_[c] = weight;
    }
    fromWeights_ = true;
}

void GreyRows::convert(const BYTE* rgb, BYTE* grey, LONG pixels) const noexcept {
    if (pixels <= 0) return;
    if (oneColour(rgb, pixels)) {
        std::memset(grey, pdlGreyOf(pdev_, rgb[0], rgb[1], rgb[2]), static_cast<size_t>(pixels));
    } else if (fromWeights_) {
        weightedGrey(rgb, grey, pixels, weights_);
    } else {
        tabledGrey(pdev_, rgb, grey, pixels);
    }
}

}  // namespace pscore
