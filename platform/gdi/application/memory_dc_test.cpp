// Memory DCs drawing the vector calls through the engine: cosmetic lines
// by the diamond rule, wide lines by their outline, fills by pixel centres,
// brushes tiled from the brush origin, ROP2s on pixel values.
#include "dxtest/memory_canvas.h"
#include "win/errors.h"
#include "win/gdi.h"
#include "win/gdi_blits.h"
#include "win/regions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A memory DC holding a white 32-bit bitmap.
using Canvas = dx::test::MemoryCanvas;
constexpr DWORD kWhite = Canvas::kWhite;

TEST(MemoryDcDrawing, CosmeticLinesLightThePixelsWhoseDiamondTheyLeaveButNotTheLast) {
    struct Case {
        POINT from, to;
        const char* picture;
    } cases[] = {
        {{0, 0}, {5, 2}, "##....\n..##..\n....#.\n"},
        {{0, 1}, {4, 1}, "......\n####..\n......\n"},
        {{5, 0}, {0, 0}, ".#####\n......\n......\n"},
        {{1, 0}, {1, 3}, ".#....\n.#....\n.#....\n"},
        {{0, 0}, {2, 2}, "#.....\n.#....\n......\n"},
    };
    for (const Case& c : cases) {
        Canvas canvas(6, 3);
        ASSERT_TRUE(MoveToEx(canvas.dc(), c.from.x, c.from.y, nullptr));
        ASSERT_TRUE(LineTo(canvas.dc(), c.to.x, c.to.y));
        EXPECT_EQ(canvas.picture(), c.picture) << c.from.x << "," << c.from.y << " to " << c.to.x << "," << c.to.y;
    }
    // A polyline lights each joint once and leaves its last point.
    Canvas canvas(6, 3);
    const POINT corner[] = {{0, 0}, {3, 0}, {3, 2}};
    ASSERT_TRUE(Polyline(canvas.dc(), corner, 3));
    EXPECT_EQ(canvas.picture(), "####..\n...#..\n......\n");
}

// A polyline meets each pixel as often as its segments cross it: inverting
// twice where it crosses itself leaves that pixel as it was.
TEST(MemoryDcDrawing, APolylineCrossingItselfInvertsTheCrossingTwice) {
    Canvas canvas(6, 4);
    SetROP2(canvas.dc(), R2_NOT);
    const POINT eight[] = {{0, 2}, {5, 2}, {5, 0}, {2, 0}, {2, 4}};
    ASSERT_TRUE(Polyline(canvas.dc(), eight, 5));
    EXPECT_EQ(canvas.picture(), "..####\n..#..#\n##.###\n..#...\n");
}

TEST(MemoryDcDrawing, StyledCosmeticLinesLeaveTheirGaps) {
    LOGBRUSH black{BS_SOLID, 0, 0};
    struct Case {
        HPEN pen;
        int length;
        const char* picture;
    } cases[] = {
        {CreatePen(PS_DOT, 0, 0), 12, "###...###...\n"},  // a style step is three pixels
        {CreatePen(PS_DASH, 0, 0), 24, "##################......\n"},
        {ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &black, 0, nullptr), 12, "#.#.#.#.#.#.\n"},
    };
    for (const Case& c : cases) {
        Canvas canvas(c.length, 1);
        SelectObject(canvas.dc(), c.pen);
        SetBkMode(canvas.dc(), TRANSPARENT);
        ASSERT_TRUE(MoveToEx(canvas.dc(), 0, 0, nullptr));
        ASSERT_TRUE(LineTo(canvas.dc(), c.length, 0));
        EXPECT_EQ(canvas.picture(), c.picture);
        SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
        DeleteObject(c.pen);
    }
}

TEST(MemoryDcDrawing, AnOpaqueStyledLineFillsItsGapsWithTheBackgroundColour) {
    Canvas canvas(12, 1);
    HPEN dots = CreatePen(PS_DOT, 0, RGB(0, 0, 255));
    SelectObject(canvas.dc(), dots);
    SetBkColor(canvas.dc(), RGB(255, 0, 0));
    ASSERT_TRUE(MoveToEx(canvas.dc(), 0, 0, nullptr));
    ASSERT_TRUE(LineTo(canvas.dc(), 12, 0));
    EXPECT_EQ(canvas.at(1, 0), 0x0000ffu);
    EXPECT_EQ(canvas.at(4, 0), 0xff0000u);
    SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
    DeleteObject(dots);
}

TEST(MemoryDcDrawing, FillsTakeThePixelsWhoseCentreTheShapeHoldsWithTheBrushAndRop2) {
    Canvas canvas(6, 4);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    SelectObject(canvas.dc(), red);
    SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
    ASSERT_TRUE(Rectangle(canvas.dc(), 1, 1, 5, 4));
    EXPECT_EQ(canvas.picture(), "......\n.###..\n.###..\n......\n");
    EXPECT_EQ(canvas.at(1, 1), 0xff0000u);
    // R2_NOT turns every value it touches: twice leaves the picture as it was.
    SetROP2(canvas.dc(), R2_NOT);
    ASSERT_TRUE(Rectangle(canvas.dc(), 0, 0, 3, 3));
    EXPECT_EQ(canvas.at(0, 0), 0u);
    EXPECT_EQ(canvas.at(1, 1), 0x00ffffu);
    ASSERT_TRUE(Rectangle(canvas.dc(), 0, 0, 3, 3));
    EXPECT_EQ(canvas.at(0, 0), kWhite);
    EXPECT_EQ(canvas.at(1, 1), 0xff0000u);
    SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
}

TEST(MemoryDcDrawing, DrawingKeepsInsideTheClip) {
    Canvas canvas(6, 3);
    ASSERT_NE(IntersectClipRect(canvas.dc(), 1, 1, 4, 3), ERROR);
    SelectObject(canvas.dc(), GetStockObject(BLACK_BRUSH));
    ASSERT_TRUE(Rectangle(canvas.dc(), 0, 0, 6, 3));
    EXPECT_EQ(canvas.picture(), "......\n.###..\n.###..\n");
    SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH));
}

TEST(MemoryDcDrawing, WideLinesAreTheirOutlineFilled) {
    Canvas canvas(10, 7);
    LOGBRUSH black{BS_SOLID, 0, 0};
    HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_FLAT, 2, &black, 0, nullptr);
    SelectObject(canvas.dc(), pen);
    ASSERT_TRUE(MoveToEx(canvas.dc(), 1, 3, nullptr));
    ASSERT_TRUE(LineTo(canvas.dc(), 9, 3));
    // Two pixels wide from y = 2 to 4, one to nine along x.
    EXPECT_EQ(canvas.picture(), "..........\n..........\n.########.\n.########.\n..........\n..........\n..........\n");
    SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
    DeleteObject(pen);

    // An odd width lies centred on the row a cosmetic line lights.
    Canvas odd(10, 7);
    pen = ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_FLAT, 3, &black, 0, nullptr);
    SelectObject(odd.dc(), pen);
    ASSERT_TRUE(MoveToEx(odd.dc(), 1, 3, nullptr));
    ASSERT_TRUE(LineTo(odd.dc(), 9, 3));
    EXPECT_EQ(odd.picture(), "..........\n..........\n.########.\n.########.\n.########.\n..........\n..........\n");
    SelectObject(odd.dc(), GetStockObject(BLACK_PEN));
    DeleteObject(pen);
}

// An inside-frame pen's rectangle lies within the box's pixels and fills
// them to the last column and row, as each width lights its own band.
TEST(MemoryDcDrawing, AnInsideFrameRectangleFillsItsBoxToTheLastPixel) {
    struct Case {
        int width;
        const char* picture;
    };
    const Case cases[] = {
        {2, "............\n.##########.\n.##########.\n.##......##.\n.##......##.\n.##......##.\n"
            ".##########.\n.##########.\n............\n"},
        {3, "............\n.##########.\n.##########.\n.##########.\n.###....###.\n.##########.\n"
            ".##########.\n.##########.\n............\n"},
    };
    for (const Case& c : cases) {
        Canvas canvas(12, 9);
        HPEN pen = CreatePen(PS_INSIDEFRAME, c.width, RGB(0, 0, 0));
        SelectObject(canvas.dc(), pen);
        SelectObject(canvas.dc(), GetStockObject(NULL_BRUSH));
        ASSERT_TRUE(Rectangle(canvas.dc(), 1, 1, 11, 8));
        EXPECT_EQ(canvas.picture(), c.picture) << "width " << c.width;
        SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
        DeleteObject(pen);
    }
}

// Fills and cosmetic lines share their pixel centres: a filled polygon meets
// its outline with no gap and nothing outside it.
TEST(MemoryDcDrawing, AFillMeetsItsOutline) {
    const POINT triangle[] = {{1, 1}, {10, 1}, {1, 10}};
    Canvas outlined(12, 12), filled(12, 12);
    SelectObject(outlined.dc(), GetStockObject(BLACK_BRUSH));
    ASSERT_TRUE(Polygon(outlined.dc(), triangle, 3));
    SelectObject(filled.dc(), GetStockObject(BLACK_BRUSH));
    SelectObject(filled.dc(), GetStockObject(NULL_PEN));
    ASSERT_TRUE(Polygon(filled.dc(), triangle, 3));
    std::string withOutline = outlined.picture(), fillOnly = filled.picture();
    for (int y = 0; y < 12; ++y) {
        std::string row = withOutline.substr(static_cast<size_t>(y) * 13, 12);
        size_t first = row.find('#'), last = row.rfind('#');
        if (first != std::string::npos) {
            EXPECT_EQ(row.find('.', first), row.find('.', last)) << "row " << y << ": " << row;
        }
    }
    for (size_t i = 0; i < fillOnly.size(); ++i) {
        if (fillOnly[i] == '#') {
            EXPECT_EQ(withOutline[i], '#') << "pixel " << i % 13 << "," << i / 13;
        }
    }
    // The slanted edge is a right edge: its centres stay out of the fill.
    EXPECT_EQ(fillOnly.substr(13, 12), ".#########..");
    EXPECT_EQ(withOutline.substr(13, 12), ".##########.");
}

TEST(MemoryDcDrawing, HatchesTileFromTheBrushOriginAndTheirGapsFollowTheBackgroundMode) {
    Canvas canvas(8, 2);
    HBRUSH hatch = CreateHatchBrush(HS_VERTICAL, RGB(0, 0, 255));
    SelectObject(canvas.dc(), hatch);
    SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
    SetBkColor(canvas.dc(), RGB(0, 255, 0));
    ASSERT_TRUE(PatBlt(canvas.dc(), 0, 0, 8, 1, PATCOPY));
    EXPECT_EQ(canvas.at(4, 0), 0x0000ffu);  // the hatch line at its fifth column
    EXPECT_EQ(canvas.at(3, 0), 0x00ff00u);  // the background colour between
    SetBrushOrgEx(canvas.dc(), 2, 0, nullptr);
    SetBkMode(canvas.dc(), TRANSPARENT);
    ASSERT_TRUE(Rectangle(canvas.dc(), 0, 1, 9, 3));
    EXPECT_EQ(canvas.at(6, 1), 0x0000ffu);
    EXPECT_EQ(canvas.at(4, 1), kWhite);  // a transparent gap leaves the page
    SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH));
    DeleteObject(hatch);
}

TEST(MemoryDcDrawing, PatternBrushesTileTheirBitmap) {
    Canvas canvas(4, 2);
    const DWORD cells[4] = {0x000000, 0xffffff, 0xffffff, 0x000000};  // a 2 x 2 checker
    HBITMAP checker = CreateBitmap(2, 2, 1, 32, cells);
    HBRUSH brush = CreatePatternBrush(checker);
    SelectObject(canvas.dc(), brush);
    SetBrushOrgEx(canvas.dc(), 1, 0, nullptr);
    ASSERT_TRUE(PatBlt(canvas.dc(), 0, 0, 4, 2, PATCOPY));
    EXPECT_EQ(canvas.picture(), ".#.#\n#.#.\n");
    SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH));
    DeleteObject(brush);
    DeleteObject(checker);
}

TEST(MemoryDcDrawing, DeviceCapsAreThoseOfAScreenWithoutADc) {
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASDISPLAY);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1024);
    EXPECT_EQ(GetDeviceCaps(dc, NUMCOLORS), -1);
    EXPECT_NE(GetDeviceCaps(dc, RASTERCAPS) & RC_BITBLT, 0);
    DeleteDC(dc);
}

}  // namespace
