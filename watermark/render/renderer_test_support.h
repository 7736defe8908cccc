// What the renderer's tests share: a drawing record of the machine's
// DejaVu faces, a white page to draw it on, the ink read back as a mask,
// and the pictures every case leaves under test-output/watermark_renderer/.
#pragma once

#include "render/text_drawing.h"
#include "render/watermark_math.h"

#include <dx/window_system.h>
#include <dxtest/memory_canvas.h>
#include <dxtest/root.h>
#include <win/gdi_text.h>
#include <win/strings.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace wmtest {

inline std::filesystem::path pictureDir() {
    const std::filesystem::path dir = dxtest::binaryBuildDirectory().parent_path() / "test-output" / "watermark_renderer";
    std::filesystem::create_directories(dir);
    return dir;
}

inline void savePicture(HBITMAP bitmap, const std::string& name) {
    EXPECT_TRUE(dx::saveBitmapPng(bitmap, (pictureDir() / (name + ".png")).string())) << name;
}

// A record of `size` points at `angle` tenths, in units of 1/100 inch.
inline wm::WatermarkLayout makeLayout(const std::u16string& text, LONG size, LONG angle, LONG style = wm::kStyleOpaqueFilled,
                                      const std::u16string& face = u"DejaVu Sans", LONG weight = FW_NORMAL) {
    wm::WatermarkLayout layout{};
    for (size_t i = 0; i < text.size() && i < 99; ++i) layout.szText[i] = text[i];
    layout.lf.lfHeight = size;
    layout.lf.lfEscapement = layout.lf.lfOrientation = angle;
    layout.lf.lfWeight = weight;
    layout.lf.lfCharSet = DEFAULT_CHARSET;
    layout.lf.lfOutPrecision = 4;
    for (size_t i = 0; i < face.size() && i < 31; ++i) layout.lf.lfFaceName[i] = face[i];
    layout.crColour = RGB(40, 60, 200);
    layout.iPenWidth = 1;
    layout.iUnitsPerInch = 100;
    layout.iStyle = style;
    return layout;
}

// The ink of a page: one flag a pixel.
struct Ink {
    int width = 0, height = 0;
    std::vector<bool> set;

    explicit Ink(const dx::test::MemoryCanvas& canvas) : width(canvas.width()), height(canvas.height()) {
        set.resize(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) set[size_t(y) * size_t(width) + size_t(x)] = canvas.at(x, y) != dx::test::MemoryCanvas::kWhite;
    }
    bool at(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && set[size_t(y) * size_t(width) + size_t(x)]; }
    int count() const {
        int n = 0;
        for (bool b : set) n += b ? 1 : 0;
        return n;
    }
    // Whether some ink lies within `r` pixels of (x, y).
    bool near(int x, int y, int r) const {
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
                if (at(x + dx, y + dy)) return true;
        return false;
    }
    // Whether every pixel within `r` of (x, y) is ink.
    bool deep(int x, int y, int r) const {
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
                if (!at(x + dx, y + dy)) return false;
        return true;
    }
};

// The text box on the page: its centre in device pixels, its half sizes,
// the angle it is turned by counter-clockwise.
struct TextBox {
    double cx = 0, cy = 0, hw = 0, hh = 0, degrees = 0;

    // A device point in the box's own frame (u along the text, v down).
    void frame(double x, double y, double& u, double& v) const {
        const double a = degrees * M_PI / 180, dx = x - cx, dy = y - cy;
        u = dx * std::cos(a) - dy * std::sin(a);
        v = dx * std::sin(a) + dy * std::cos(a);
    }
};

// The box a record's text has on a page of `width` x `height` pixels at
// `resolution`: the extent GetTextExtentPoint32W gives its font there.
inline TextBox textBox(const wm::WatermarkLayout& layout, int width, int height, int resolution) {
    HDC dc = CreateCompatibleDC(nullptr);
    LOGFONTW lf = layout.lf;
    lf.lfHeight = MulDiv(lf.lfHeight, resolution, 72);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    int length = 0;
    while (length < 99 && layout.szText[length]) ++length;
    SIZE extent{};
    GetTextExtentPoint32W(dc, layout.szText, length, &extent);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    TextBox box;
    box.cx = width / 2 + MulDiv(layout.x, resolution, layout.iUnitsPerInch);
    box.cy = height / 2 + MulDiv(layout.y, resolution, layout.iUnitsPerInch);
    box.hw = extent.cx / 2.0;
    box.hh = extent.cy / 2.0 - tm.tmExternalLeading / 2.0;
    box.degrees = layout.lf.lfEscapement / 10;
    return box;
}

// Draws a record on a white page as the preview of a printed page does
// (device flag 1: no greeking), at 96 pixels an inch.
inline void drawOn(dx::test::MemoryCanvas& canvas, wm::WatermarkLayout layout, LONG method, LONG deviceFlag = 1) {
    canvas.clear();
    ASSERT_TRUE(wm::wmDrawRecord(canvas.dc(), canvas.width(), canvas.height(), layout.iUnitsPerInch, 96, layout, deviceFlag, nullptr,
                                 method));
}

}  // namespace wmtest
