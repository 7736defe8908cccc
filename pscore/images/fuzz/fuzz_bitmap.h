// Bitmaps from fuzz input for the image and brush fuzz targets: any format,
// size, stride, bits size and direction an engine could hand the generator.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "images/image_test_support.h"
#include <win/winddi.h>

namespace pscore::fuzzing {

// The input's bytes in order; 0 once they run out.
struct Input {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t byte() { return at < size ? data[at++] : 0; }
    LONG signedByte() { return static_cast<int8_t>(byte()); }
    std::vector<BYTE> rest() { return {data + std::min(at, size), data + size}; }
};

constexpr ULONG kFormats[] = {BMF_1BPP, BMF_4BPP, BMF_8BPP, BMF_16BPP, BMF_24BPP, BMF_32BPP, BMF_8RLE, 0, 77};
constexpr LONG kBits[] = {1, 4, 8, 16, 24, 32, 8, 8, 8};
constexpr ULONG kPaletteModes[] = {PAL_INDEXED, PAL_BITFIELDS, PAL_RGB, PAL_BGR};

// A bitmap over the input's remaining bytes, its stride and bits size
// perhaps not what its format and width need.
struct FuzzBitmap {
    std::vector<BYTE> bits;
    SURFOBJ so{};

    FuzzBitmap(Input& in, ULONG format, LONG bits) {
        const LONG width = in.byte() % 48, height = in.byte() % 48;
        const uint8_t shape = in.byte();
        LONG stride = ((width * bits + 31) / 32) * 4;
        if (shape & 2) stride += 4 * ((shape >> 4) % 3) - 4;  // wider, or too narrow
        const bool topDown = shape & 1;
        this->bits = in.rest();
        this->bits.resize(std::max<size_t>(this->bits.size(), 1));
        // The stated size: what the bits hold, or what stride and height ask.
        const size_t stated = (shape & 4) ? this->bits.size() : static_cast<size_t>(std::abs(stride)) * height;
        if (stated > this->bits.size()) this->bits.resize(stated);
        so.sizlBitmap = SIZEL{width, height};
        so.iBitmapFormat = format;
        so.iType = STYPE_BITMAP;
        so.pvBits = this->bits.data();
        so.cjBits = static_cast<ULONG>(stated);
        so.fjBitmap = topDown ? BMF_TOPDOWN : 0;
        so.lDelta = topDown ? stride : -stride;
        const size_t last = height > 0 ? static_cast<size_t>(std::abs(stride)) * (height - 1) : 0;
        so.pvScan0 = topDown || last >= this->bits.size() ? this->bits.data() : this->bits.data() + last;
    }
};

// The page and the bitmap's format from one byte, then its translation:
// none, or a palette of the input's mode and colours.
struct FuzzSource {
    size_t format = 0;
    bool colourPage = false;
    std::unique_ptr<testing::TestXlate> xlate;

    explicit FuzzSource(Input& in) {
        const uint8_t kind = in.byte();
        format = kind % std::size(kFormats);
        colourPage = kind & 0x80;
        const uint8_t palette = in.byte();
        std::vector<ULONG> colours(palette % 20);
        for (ULONG& c : colours) c = static_cast<ULONG>(in.byte()) * 0x010203u;
        if (palette & 0x80)
            xlate = std::make_unique<testing::TestXlate>(kPaletteModes[(palette >> 5) % 4], colours, 0xF800, 0x07E0, 0x001F);
    }
    XLATEOBJ* xo() const { return xlate ? xlate->xo() : nullptr; }
    ULONG bitmapFormat() const { return kFormats[format]; }
    LONG bits() const { return kBits[format]; }
};

}  // namespace pscore::fuzzing
