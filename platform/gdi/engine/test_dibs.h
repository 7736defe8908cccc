// DIBs and BMP files made by the tests: a header as a test states it, the
// colour table or masks, and the bits, laid out byte by byte.
#pragma once

#include "win/bitmaps.h"

#include <array>
#include <cstring>
#include <random>
#include <span>
#include <vector>

namespace dxtest {

// Builds DIBs and BMP files in memory from a DibSpec. dibInfo lays out the header, masks and
// colour table; packedDib appends the bits to that, and bmpFile also puts the 14-byte file header
// in front. Spec fields are written as stated and the bits are appended as given, so nothing
// checks that sizes, counts and pixel data agree. The random helpers take a seed, so a test sees
// the same data on each run.
struct DibSpec {
    DWORD headerSize = 40;
    LONG width = 1;
    LONG height = 1;  // negative: top-down
    WORD planes = 1;
    WORD bitCount = 8;
    DWORD compression = BI_RGB;
    DWORD sizeImage = 0;
    DWORD clrUsed = 0;
    std::array<DWORD, 3> masks{};      // BI_BITFIELDS
    std::vector<COLORREF> colors;      // the colour table, 0x00BBGGRR
};

// The formats a DIB can have, uncompressed: each bit count, and bit fields.
struct DibFormat {
    WORD bitCount;
    DWORD compression;
    std::array<DWORD, 3> masks;
};
inline constexpr DibFormat kDibFormats[] = {
    {1, BI_RGB, {}}, {4, BI_RGB, {}}, {8, BI_RGB, {}}, {16, BI_RGB, {}}, {16, BI_BITFIELDS, {0xf800, 0x07e0, 0x001f}},
    {24, BI_RGB, {}}, {32, BI_RGB, {}}, {32, BI_BITFIELDS, {0x0000ff, 0x00ff00, 0xff0000}}};

// A row is rounded up to whole 32-bit units: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 = 3
// units, 12 bytes. The width must not be negative, as the sum is unsigned.
inline DWORD dibStride(LONG width, WORD bitCount) { return (static_cast<DWORD>(width) * bitCount + 31) / 32 * 4; }

inline void putU16(std::vector<BYTE>& out, size_t at, WORD v) {
    out[at] = static_cast<BYTE>(v), out[at + 1] = static_cast<BYTE>(v >> 8);
}
inline void putU32(std::vector<BYTE>& out, size_t at, DWORD v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<BYTE>(v >> (8 * i));
}

// The header, masks and colour table of a spec.
inline std::vector<BYTE> dibInfo(const DibSpec& spec) {
    // Zero-filled, so header fields a spec has no member for stay 0. The writes below use fixed
    // offsets: a size other than 12 must be at least 36.
    std::vector<BYTE> out(spec.headerSize, 0);
    putU32(out, 0, spec.headerSize);
    // The 12-byte header holds 16-bit dimensions and has no room for compression, image size or
    // colours used, so those members are not written.
    if (spec.headerSize == 12) {
        putU16(out, 4, static_cast<WORD>(spec.width));
        putU16(out, 6, static_cast<WORD>(spec.height));
        putU16(out, 8, spec.planes);
        putU16(out, 10, spec.bitCount);
    } else {
        putU32(out, 4, static_cast<DWORD>(spec.width));
        putU32(out, 8, static_cast<DWORD>(spec.height));
        putU16(out, 12, spec.planes);
        putU16(out, 14, spec.bitCount);
        putU32(out, 16, spec.compression);
        putU32(out, 20, spec.sizeImage);
        putU32(out, 32, spec.clrUsed);
    }
    if (spec.compression == BI_BITFIELDS) {
        // The masks sit at offset 40 either way: after a 40-byte header, which grows to 52 bytes
        // here, or inside a larger one, which must already reach 52.
        if (spec.headerSize == 40) out.resize(52);
        for (int i = 0; i < 3; ++i) putU32(out, 40 + 4 * i, spec.masks[i]);
    }
    size_t entry = spec.headerSize == 12 ? 3 : 4;
    for (COLORREF c : spec.colors) {
        // The table stores blue first while a COLORREF has red lowest: 0x00112233 becomes 11 22 33
        // 00. With the 12-byte header the trailing zero is dropped.
        BYTE quad[4] = {static_cast<BYTE>(c >> 16), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c), 0};
        out.insert(out.end(), quad, quad + entry);
    }
    return out;
}

inline std::vector<BYTE> packedDib(const DibSpec& spec, std::span<const BYTE> bits) {
    std::vector<BYTE> out = dibInfo(spec);
    out.insert(out.end(), bits.begin(), bits.end());
    return out;
}

inline std::vector<BYTE> bmpFile(const DibSpec& spec, std::span<const BYTE> bits) {
    std::vector<BYTE> info = dibInfo(spec);
    // Offset of the bits from the start of the file: a 40-byte header with 256 colours gives 14 +
    // 40 + 1024 = 1078.
    size_t offBits = 14 + info.size();
    std::vector<BYTE> out;
    out.reserve(offBits + bits.size());
    out.resize(14);
    out[0] = 'B', out[1] = 'M';
    putU32(out, 2, static_cast<DWORD>(offBits + bits.size()));
    putU32(out, 10, static_cast<DWORD>(offBits));
    out.insert(out.end(), info.begin(), info.end());
    out.insert(out.end(), bits.begin(), bits.end());
    return out;
}

inline std::vector<BYTE> randomBytes(size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<BYTE> out(n);
    for (BYTE& b : out) b = static_cast<BYTE>(random());
    return out;
}

inline std::vector<COLORREF> randomColors(size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<COLORREF> out(n);
    // The top byte stays 0, as in a plain 0x00BBGGRR colour.
    for (COLORREF& c : out) c = random() & 0xffffff;
    return out;
}

}  // namespace dxtest
