// Right-to-left layouts (SetLayout): x turned about the DC's bitmap, points
// pixel for pixel and rectangles edge for edge, glyphs unmirrored, blitted
// bitmaps mirrored unless their orientation is kept, clip regions from the
// right edge.
#include "dxtest/memory_canvas.h"
#include "win/errors.h"
#include "win/gdi.h"
#include "win/gdi_blits.h"
#include "win/gdi_text.h"
#include "win/regions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

namespace {

using Canvas = dx::test::MemoryCanvas;

TEST(DcLayout, SetLayoutAnswersTheOldLayoutAndRefusesUnknownFlagsAndDcs) {
    Canvas canvas(8, 2);
    EXPECT_EQ(GetLayout(canvas.dc()), 0u);
    EXPECT_EQ(GetMapMode(canvas.dc()), MM_TEXT);
    EXPECT_EQ(SetLayout(canvas.dc(), LAYOUT_RTL), 0u);
    EXPECT_EQ(GetLayout(canvas.dc()), LAYOUT_RTL);
    EXPECT_EQ(GetMapMode(canvas.dc()), MM_ISOTROPIC) << "as documented; the scale stays";
    EXPECT_EQ(SetLayout(canvas.dc(), LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED), LAYOUT_RTL);
    SetLastError(0);
    EXPECT_EQ(SetLayout(canvas.dc(), 0x2), GDI_ERROR);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(GetLayout(canvas.dc()), LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED);
    EXPECT_EQ(SetLayout(nullptr, LAYOUT_RTL), GDI_ERROR);
    EXPECT_EQ(GetLayout(nullptr), GDI_ERROR);
    // SaveDC keeps the layout with the rest of the state.
    int level = SaveDC(canvas.dc());
    SetLayout(canvas.dc(), 0);
    ASSERT_TRUE(RestoreDC(canvas.dc(), level));
    EXPECT_EQ(GetLayout(canvas.dc()), LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED);
}

// Each call draws the same thing left to right and right to left: the
// right-to-left picture is the left-to-right one read backwards.
TEST(DcLayout, DrawingInARightToLeftDcIsTheMirrorOfTheSameDrawing) {
    struct Case {
        const char* name;
        void (*draw)(HDC);
        const char* picture;  // left to right
    } cases[] = {
        {"SetPixel", [](HDC dc) { SetPixel(dc, 1, 0, 0); }, ".#......\n"},
        {"LineTo",
         [](HDC dc) {
             MoveToEx(dc, 0, 0, nullptr);
             LineTo(dc, 3, 0);
         },
         "###.....\n"},
        {"PatBlt", [](HDC dc) { PatBlt(dc, 1, 0, 3, 1, BLACKNESS); }, ".###....\n"},
        {"ExcludeClipRect",
         [](HDC dc) {
             ExcludeClipRect(dc, 2, 0, 8, 1);
             PatBlt(dc, 0, 0, 8, 1, BLACKNESS);
         },
         "##......\n"},
        {"Rectangle", [](HDC dc) { Rectangle(dc, 2, 0, 5, 1); }, "..###...\n"},
        {"GradientFill",
         [](HDC dc) {
             TRIVERTEX v[2] = {{1, 0, 0, 0, 0, 0}, {4, 1, 0, 0, 0, 0}};
             GRADIENT_RECT r{0, 1};
             GradientFill(dc, v, 2, &r, 1, GRADIENT_FILL_RECT_H);
         },
         ".###....\n"},
        {"IntersectClipRect",
         [](HDC dc) {
             IntersectClipRect(dc, 0, 0, 3, 1);
             PatBlt(dc, 0, 0, 8, 1, BLACKNESS);
         },
         "###.....\n"},
        {"SelectClipRgn",
         [](HDC dc) {
             HRGN region = CreateRectRgn(1, 0, 2, 1);  // device units, from the right edge
             SelectClipRgn(dc, region);
             DeleteObject(region);
             PatBlt(dc, 0, 0, 8, 1, BLACKNESS);
         },
         ".#......\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas ltr(8, 1), rtl(8, 1);
        SelectObject(ltr.dc(), GetStockObject(BLACK_BRUSH));
        SelectObject(rtl.dc(), GetStockObject(BLACK_BRUSH));
        ASSERT_EQ(SetLayout(rtl.dc(), LAYOUT_RTL), 0u);
        c.draw(ltr.dc());
        c.draw(rtl.dc());
        std::string mirrored(c.picture);
        std::reverse(mirrored.begin(), mirrored.end() - 1);
        EXPECT_EQ(ltr.picture(), c.picture);
        EXPECT_EQ(rtl.picture(), mirrored);
    }
}

TEST(DcLayout, PointsMapFromTheRightEdgeOfTheSelectedBitmap) {
    Canvas canvas(20, 4);
    SetLayout(canvas.dc(), LAYOUT_RTL);
    POINT p[2] = {{0, 1}, {5, 2}};
    ASSERT_TRUE(LPtoDP(canvas.dc(), p, 2));
    EXPECT_EQ(p[0].x, 19);
    EXPECT_EQ(p[1].x, 14);
    EXPECT_EQ(p[1].y, 2);
    ASSERT_TRUE(DPtoLP(canvas.dc(), p, 2));
    EXPECT_EQ(p[0].x, 0);
    EXPECT_EQ(p[1].x, 5);
    RECT box;
    ASSERT_NE(GetClipBox(canvas.dc(), &box), ERROR);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 20);
    // Another bitmap, another width to turn about.
    Canvas wide(30, 1);
    HGDIOBJ old = SelectObject(canvas.dc(), CreateCompatibleBitmap(wide.dc(), 30, 1));
    POINT q{0, 0};
    LPtoDP(canvas.dc(), &q, 1);
    EXPECT_EQ(q.x, 29);
    DeleteObject(SelectObject(canvas.dc(), old));
}

// A bitmap blitted into a right-to-left DC is mirrored, unless the layout
// or the raster operation keeps its orientation; between two such DCs the
// mirrorings cancel.
TEST(DcLayout, BlitsMirrorTheBitmapUnlessItsOrientationIsKept) {
    Canvas source(4, 1);
    SetPixel(source.dc(), 0, 0, 0);  // "#..." marks the bitmap's left
    struct Case {
        const char* name;
        DWORD destLayout, sourceLayout, rop;
        const char* picture;
        int stretchedMark;  // where the mark lands stretched to twice the width
    } cases[] = {
        {"plain", 0, 0, SRCCOPY, "#.......\n", 0},
        {"into right to left", LAYOUT_RTL, 0, SRCCOPY, ".......#\n", 7},
        {"kept by the layout", LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED, 0, SRCCOPY, "....#...\n", 0},
        {"kept by NOMIRRORBITMAP", LAYOUT_RTL, 0, SRCCOPY | NOMIRRORBITMAP, "....#...\n", 0},
        {"both right to left", LAYOUT_RTL, LAYOUT_RTL, SRCCOPY, "....#...\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas dest(8, 1);
        SetLayout(dest.dc(), c.destLayout);
        SetLayout(source.dc(), c.sourceLayout);
        ASSERT_TRUE(BitBlt(dest.dc(), 0, 0, 4, 1, source.dc(), 0, 0, c.rop));
        EXPECT_EQ(dest.picture(), c.picture);
        // StretchBlt the same, at twice the width.
        Canvas stretched(8, 1);
        SetLayout(stretched.dc(), c.destLayout);
        ASSERT_TRUE(StretchBlt(stretched.dc(), 0, 0, 8, 1, source.dc(), 0, 0, 4, 1, c.rop));
        EXPECT_EQ(stretched.at(c.stretchedMark, 0), 0u);
        EXPECT_EQ(stretched.count(0), 2);
    }
    SetLayout(source.dc(), 0);
    // A DIB set straight onto the device goes the same way.
    const DWORD bits[4] = {0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 4, -1, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    for (const Case& c : cases) {
        if (c.sourceLayout || c.rop != SRCCOPY) continue;
        SCOPED_TRACE(std::string("SetDIBitsToDevice ") + c.name);
        Canvas dest(8, 1);
        SetLayout(dest.dc(), c.destLayout);
        ASSERT_EQ(SetDIBitsToDevice(dest.dc(), 0, 0, 4, 1, 0, 0, 0, 1, bits, &info, DIB_RGB_COLORS), 1);
        EXPECT_EQ(dest.picture(), c.picture);
    }
}

// Text reads as it does left to right: the same glyphs, ending where a
// left-to-right run would start.
TEST(DcLayout, TextKeepsItsGlyphsAndRunsFromTheMirroredPoint) {
    LOGFONTW lf{};
    lf.lfHeight = -24;
    const char16_t face[] = u"DejaVu Sans";
    std::copy(std::begin(face), std::end(face), lf.lfFaceName);
    HFONT font = CreateFontIndirectW(&lf);
    Canvas ltr(80, 30), rtl(80, 30);
    for (HDC dc : {ltr.dc(), rtl.dc()}) {
        SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
    }
    SetLayout(rtl.dc(), LAYOUT_RTL);
    ASSERT_TRUE(TextOutW(rtl.dc(), 5, 2, u"Fp", 2));  // TA_LEFT, 5 from the right edge
    SetTextAlign(ltr.dc(), TA_RIGHT);
    ASSERT_TRUE(TextOutW(ltr.dc(), 75, 2, u"Fp", 2));
    EXPECT_GT(ltr.count(0), 20);
    EXPECT_EQ(rtl.pixels(), ltr.pixels()) << "unmirrored glyphs, ending 5 pixels from the right";
    // TA_RIGHT starts the run at the mirrored point; ETO_OPAQUE's box is mirrored.
    rtl.clear();
    ltr.clear();
    SetTextAlign(rtl.dc(), TA_RIGHT);
    SetTextAlign(ltr.dc(), TA_LEFT);
    RECT box{0, 0, 10, 30}, mirroredBox{70, 0, 80, 30};
    SetBkColor(rtl.dc(), RGB(0, 0, 255));
    SetBkColor(ltr.dc(), RGB(0, 0, 255));
    ASSERT_TRUE(ExtTextOutW(rtl.dc(), 40, 2, ETO_OPAQUE, &box, u"F", 1, nullptr));
    ASSERT_TRUE(ExtTextOutW(ltr.dc(), 40, 2, ETO_OPAQUE, &mirroredBox, u"F", 1, nullptr));
    EXPECT_EQ(rtl.pixels(), ltr.pixels());
    for (HDC dc : {ltr.dc(), rtl.dc()}) SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

}  // namespace
