// The image page's table: a checker DIB of each depth and row order,
// stretched by StretchDIBits at scale 1 and 2.5, one cut by the page's edge.
#include "sample_document.h"
#include "sample_pages.h"

#include <win/gdi_blits.h>

#include <cstring>
#include <vector>

namespace dorvax {
namespace {

constexpr WORD kDepths[] = {1, 4, 8, 16, 24, 32};
constexpr COLORREF kColours[4] = {RGB(255, 0, 0), RGB(0, 128, 255), RGB(0, 128, 0), RGB(255, 255, 0)};
// Sides at scale 1 large enough that the 16-bit and deeper DIBs go out
// DCT-coded by default, and at scale 2.5 small enough to go out RunLength.
constexpr int kLargeSide = 128, kSmallSide = 32;

BYTE red(COLORREF c) { return static_cast<BYTE>(c); }
BYTE green(COLORREF c) { return static_cast<BYTE>(c >> 8); }
BYTE blue(COLORREF c) { return static_cast<BYTE>(c >> 16); }

int colourIndex(WORD bitCount, int column, int row) { return bitCount == 1 ? (column + row) % 2 : (column + row) % 4; }

// A DIB's header, colour table and bits, written from its top row whatever its row order.
struct CheckerDib {
    CheckerDib(WORD bitCount, bool topDown, int side) {
        const DWORD used = bitCount <= 8 ? (bitCount == 1 ? 2 : 4) : 0;
        BITMAPINFOHEADER header{static_cast<DWORD>(sizeof(BITMAPINFOHEADER)), side, topDown ? -side : side, 1, bitCount,
                                BI_RGB, 0, 0, 0, used, 0};
        info.resize(sizeof header + used * sizeof(RGBQUAD));
        std::memcpy(info.data(), &header, sizeof header);
        for (DWORD i = 0; i < used; ++i) {
            const COLORREF c = bitCount == 1 ? (i ? RGB(0, 0, 0) : RGB(255, 255, 255)) : kColours[i];
            const RGBQUAD q{blue(c), green(c), red(c), 0};
            std::memcpy(info.data() + sizeof header + i * sizeof q, &q, sizeof q);
        }
        const size_t stride = (static_cast<size_t>(side) * bitCount + 31) / 32 * 4;
        bits.assign(stride * side, 0);
        const int block = side / kSampleImageBlocks;
        for (int y = 0; y < side; ++y) {
            BYTE* row = bits.data() + stride * (topDown ? y : side - 1 - y);
            for (int x = 0; x < side; ++x) put(row, bitCount, x, colourIndex(bitCount, x / block, y / block));
        }
    }
    static void put(BYTE* row, WORD bitCount, int x, int index) {
        const COLORREF c = kColours[index];
        const BYTE r = red(c), g = green(c), b = blue(c);
        switch (bitCount) {
            case 1: row[x / 8] |= static_cast<BYTE>(index << (7 - x % 8)); break;
            case 4: row[x / 2] |= static_cast<BYTE>(index << (x % 2 ? 0 : 4)); break;
            case 8: row[x] = static_cast<BYTE>(index); break;
            case 16: {
                const WORD v = static_cast<WORD>((r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
                std::memcpy(row + 2 * x, &v, 2);
                break;
            }
            default: {
                BYTE* p = row + (bitCount / 8) * x;
                p[0] = b, p[1] = g, p[2] = r;
            }
        }
    }
    const BITMAPINFO* bmi() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
    std::vector<BYTE> info;
    std::vector<BYTE> bits;
};

}  // namespace

COLORREF sampleImageColour(WORD bitCount, int column, int row) {
    const int index = colourIndex(bitCount, column, row);
    if (bitCount == 1) return index ? RGB(0, 0, 0) : RGB(255, 255, 255);
    return kColours[index];
}

// Rows from six inches down: every depth bottom-up, then top-down, at
// scale 1; then every depth at scale 2.5 and a DIB half past the right edge.
std::vector<SampleImage> sampleImageTable(int width, int dpi) {
    std::vector<SampleImage> table;
    const int kTop = 6 * dpi, kLeft = dpi;
    constexpr int kStep = kLargeSide + 64;
    for (int i = 0; i < 6; ++i) {
        table.push_back({kDepths[i], false, kLeft + kStep * i, kTop, kLargeSide, kLargeSide});
        table.push_back({kDepths[i], true, kLeft + kStep * i, kTop + kStep, kLargeSide, kLargeSide});
        table.push_back({kDepths[i], i % 2 == 1, kLeft + kStep * i, kTop + 2 * kStep, kSmallSide, kSmallSide * 5 / 2});
    }
    table.push_back({24, false, width - kLargeSide / 2, kTop, kLargeSide, kLargeSide});
    return table;
}

void drawImageTable(HDC dc) {
    SaveDC(dc);
    SetMapMode(dc, MM_TEXT);
    SetStretchBltMode(dc, COLORONCOLOR);
    for (const SampleImage& image : sampleImageTable(GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, LOGPIXELSY))) {
        const CheckerDib dib(image.bitCount, image.topDown, image.side);
        StretchDIBits(dc, image.x, image.y, image.drawnSide, image.drawnSide, 0, 0, image.side, image.side, dib.bits.data(),
                      dib.bmi(), DIB_RGB_COLORS, SRCCOPY);
    }
    RestoreDC(dc, -1);
}

}  // namespace dorvax
