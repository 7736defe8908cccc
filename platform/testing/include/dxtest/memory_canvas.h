// A memory DC over a white 32-bit DIB section, for tests that draw and
// read the pixels back: GDI calls, metafiles played, pictures of any
// module. Header only; the test links the GDI library (dxplatform).
#pragma once

#include "win/bitmaps.h"
#include "win/gdi.h"
#include "win/gdi_blits.h"
#include "win/gdi_drawing.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace dx::test {

class MemoryCanvas {
public:
    static constexpr DWORD kWhite = 0xFFFFFF;

    MemoryCanvas(int width, int height) : width_(width), height_(height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;  // top row first
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        bits_ = static_cast<DWORD*>(bits);
        dc_ = CreateCompatibleDC(nullptr);
        old_ = SelectObject(dc_, bitmap_);
        clear();
    }
    ~MemoryCanvas() {
        SelectObject(dc_, old_);
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }
    MemoryCanvas(const MemoryCanvas&) = delete;
    MemoryCanvas& operator=(const MemoryCanvas&) = delete;

    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bitmap_; }
    int width() const { return width_; }
    int height() const { return height_; }
    bool ready() const { return dc_ && bits_; }

    void clear(DWORD colour = kWhite) {
        if (bits_) std::fill(bits_, bits_ + size(), colour);
    }
    // A pixel as 0x00RRGGBB.
    DWORD at(int x, int y) const { return bits_[static_cast<size_t>(y) * width_ + x] & 0xFFFFFF; }
    std::vector<DWORD> pixels() const {
        std::vector<DWORD> out(bits_, bits_ + size());
        for (DWORD& p : out) p &= 0xFFFFFF;
        return out;
    }
    // How many pixels have the colour.
    int count(DWORD colour) const {
        return static_cast<int>(std::count_if(bits_, bits_ + size(), [&](DWORD p) { return (p & 0xFFFFFF) == colour; }));
    }
    // The box around every pixel that is not white; empty when there is none.
    RECT ink() const {
        RECT box{width_, height_, 0, 0};
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                if (at(x, y) != kWhite)
                    box = RECT{std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x + 1),
                               std::max<LONG>(box.bottom, y + 1)};
        return box.left < box.right ? box : RECT{0, 0, 0, 0};
    }
    // The picture as rows of '#' (not white) and '.' (white), each ending in '\n'.
    std::string picture() const {
        std::string out;
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) out += at(x, y) == kWhite ? '.' : '#';
            out += '\n';
        }
        return out;
    }

private:
    size_t size() const { return static_cast<size_t>(width_) * height_; }
    int width_, height_;
    HBITMAP bitmap_ = nullptr;
    HDC dc_ = nullptr;
    HGDIOBJ old_ = nullptr;
    DWORD* bits_ = nullptr;
};

}  // namespace dx::test
