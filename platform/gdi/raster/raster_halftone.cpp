// HALFTONE stretching: the source's colours filtered to the destination's
// size by pixman (a box filter when shrinking, bilinear when enlarging),
// then placed in the destination's palette, dithered where it is indexed.
#include "raster_blit.h"

#include <pixman.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace dx::gdi {
namespace {

// An 8 x 8 ordered-dither matrix (values 0 .. 63).
constexpr BYTE kBayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21},
};

// The weights sum to 1000, so the result stays in 0 .. 255: white gives 255, pure red 76.
int luminance(COLORREF c) { return (299 * (c & 0xff) + 587 * ((c >> 8) & 0xff) + 114 * ((c >> 16) & 0xff)) / 1000; }

// Drops its reference at scope end. The pixels belong to vectors declared before the images, so
// they outlive them.
struct PixmanImage {
    pixman_image_t* image;
    ~PixmanImage() { pixman_image_unref(image); }
};

// A 16.16 fixed-point quotient: ratio(3, 2) is 196608 / 2 = 98304, or 1.5. The shift is done in 64
// bits because a 32-bit one would overflow from 32768 up; b must not be zero.
pixman_fixed_t ratio(LONG a, LONG b) { return static_cast<pixman_fixed_t>((static_cast<LONGLONG>(a) << 16) / b); }

}  // namespace

ULONG ditherToPalette(const Palette& palette, COLORREF rgb, LONG x, LONG y) {
    // The mask also wraps negative coordinates, so -1 reads cell 7 and the pattern runs on
    // unbroken left of and above the origin.
    int threshold = kBayer[y & 7][x & 7];  // 0 .. 63
    if (palette.colors.size() <= 2) {
        // Two colours: the lighter one where the pixel's brightness beats the threshold.
        if (palette.colors.size() < 2) return 0;
        ULONG light = luminance(palette.colors[1]) >= luminance(palette.colors[0]) ? 1 : 0;
        // Compares brightness / 255 with (2 * threshold + 1) / 256, so black never turns light and
        // white always does. Brightness 128 gives 16384, which beats thresholds 0 .. 31: half of
        // the 64 cells.
        return 128 * luminance(rgb) > (2 * threshold + 1) * 255 ? light : 1 - light;
    }
    // More colours: each channel pushed by up to half a palette step, then the nearest entry.
    int step = palette.colors.size() <= 16 ? 255 : 51;
    // Centred on zero: thresholds 0 and 63 give -125 and 125 with step 255, or -25 and 25 with
    // step 51. The clamp below keeps a pushed channel from spilling into its neighbours.
    int push = (2 * threshold + 1 - 64) * step / 128;
    auto channel = [&](int shift) { return static_cast<COLORREF>(std::clamp(static_cast<int>((rgb >> shift) & 0xff) + push, 0, 255)) << shift; };
    return colorToPalette(palette, channel(0) | channel(8) | channel(16));
}

// Reads the source into 32-bit pixels, scales the whole of it into dest, then writes only the
// clipped pixels. Clips must lie inside destRect, as their offsets index dest unchecked, and both
// rectangles need positive sizes.
void halftoneStretch(const StretchRequest& r, std::span<const RECTL> clips) {
    const Palette* sourcePalette = r.xlate ? r.xlate->source() : nullptr;
    const Palette* targetPalette = r.xlate ? r.xlate->target() : nullptr;
    if (!sourcePalette || !targetPalette) {
        // Without both palettes the colours are unknown: the nearest pixels serve.
        StretchRequest nearest = r;
        nearest.mode = COLORONCOLOR;
        rasterStretch(nearest, clips);
        return;
    }
    LONG wD = r.destRect.right - r.destRect.left, hD = r.destRect.bottom - r.destRect.top;
    LONG wS = r.sourceRect.right - r.sourceRect.left, hS = r.sourceRect.bottom - r.sourceRect.top;

    std::vector<uint32_t> source(static_cast<size_t>(wS) * hS), dest(static_cast<size_t>(wD) * hD);
    std::vector<ULONG> row(wS);
    for (LONG y = 0; y < hS; ++y) {
        readPixels(*r.source, r.sourceRect.top + y, r.sourceRect.left, wS, row.data());
        for (LONG x = 0; x < wS; ++x) {
            COLORREF c = colorFromPalette(*sourcePalette, row[x]);
            // COLORREF keeps red in the low byte while pixman's format keeps blue there, so the
            // two trade places: 0x000000ff becomes 0xffff0000.
            source[static_cast<size_t>(y) * wS + x] = 0xff000000u | (c & 0xff) << 16 | (c & 0xff00) | ((c >> 16) & 0xff);
        }
    }
    PixmanImage src{pixman_image_create_bits(PIXMAN_x8r8g8b8, wS, hS, source.data(), wS * 4)};
    PixmanImage dst{pixman_image_create_bits(PIXMAN_x8r8g8b8, wD, hD, dest.data(), wD * 4)};
    pixman_transform_t transform;
    // Pixman maps destination positions back to the source, hence source over destination:
    // shrinking 100 pixels to 50 gives 2.0.
    pixman_transform_init_scale(&transform, ratio(wS, wD), ratio(hS, hD));
    pixman_image_set_transform(src.image, &transform);
    // Samples falling past the border repeat the edge pixels instead of blending in transparent
    // black.
    pixman_image_set_repeat(src.image, PIXMAN_REPEAT_PAD);
    if (wS > wD || hS > hD) {
        int count = 0;
        // One shrinking axis selects the box filter for both; the scale of an axis that grows is
        // held at 1, so its box never gets narrower than a source pixel.
        pixman_fixed_t* params = pixman_filter_create_separable_convolution(
            &count, ratio(wS, wD) > pixman_fixed_1 ? ratio(wS, wD) : pixman_fixed_1,
            ratio(hS, hD) > pixman_fixed_1 ? ratio(hS, hD) : pixman_fixed_1, PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_IMPULSE,
            PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 1, 1);
        pixman_image_set_filter(src.image, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, count);
        // Pixman keeps its own copy of the parameters, so the array can go at once.
        std::free(params);
    } else {
        pixman_image_set_filter(src.image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    }
    pixman_image_composite32(PIXMAN_OP_SRC, src.image, nullptr, dst.image, 0, 0, 0, 0, 0, 0, wD, hD);

    bool indexed = targetPalette->mode == PAL_INDEXED;
    std::vector<ULONG> mask(wS);
    for (const RECTL& c : clips) {
        for (LONG y = c.top; y < c.bottom; ++y) {
            LONG j = y - r.destRect.top;
            // Mirroring flips the lookup after filtering, so colour and mask turn together.
            if (r.mirrorY) j = hD - 1 - j;
            // The mask row under the destination row's centre: with hS = 4 and hD = 2, rows 0 and
            // 1 read mask rows 1 and 3.
            LONG maskRow = static_cast<LONG>((2 * static_cast<LONGLONG>(j) + 1) * hS / (2 * static_cast<LONGLONG>(hD)));
            if (r.mask) readPixels(*r.mask, r.maskOrigin.y + maskRow, r.maskOrigin.x, wS, mask.data());
            for (LONG x = c.left; x < c.right; ++x) {
                LONG i = x - r.destRect.left;
                if (r.mirrorX) i = wD - 1 - i;
                // A zero mask pixel leaves the destination as it was.
                if (r.mask && !mask[(2 * static_cast<LONGLONG>(i) + 1) * wS / (2 * static_cast<LONGLONG>(wD))]) continue;
                uint32_t argb = dest[static_cast<size_t>(j) * wD + i];
                COLORREF rgb = ((argb >> 16) & 0xff) | (argb & 0xff00) | (argb & 0xff) << 16;
                // Dithering goes by the unmirrored destination position relative to
                // halftoneOrigin, so the pattern joins up across clips.
                ULONG v = indexed ? ditherToPalette(*targetPalette, rgb, x - r.halftoneOrigin.x, y - r.halftoneOrigin.y)
                                  : colorToPalette(*targetPalette, rgb);
                writePixels(r.dest, y, x, 1, &v);
            }
        }
    }
}

}  // namespace dx::gdi
