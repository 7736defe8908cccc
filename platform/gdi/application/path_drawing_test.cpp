/*
 * Draws through the public GDI calls and compares the driver calls that result, which drawn
 * returns as a log of text lines, with expected strings or with named golden logs. The tests go
 * from shapes, mapping modes and pens through MIX, saved state and brush realisation to PatBlt,
 * bad input and the ways taken when the driver refuses or lacks a call. They share the fixture's
 * dc, so a test that makes a pen or brush puts a stock object back or restores the DC before it
 * deletes its own. Exact strings make the tests depend on the log's format as well as on the
 * drawing.
 */
#include "drawing_fixture.h"

#include "win/errors.h"
#include "win/gdi.h"
#include "win/winddi.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>

using namespace dxgdi_test;

namespace {

// In the compatible mode the box loses its right and bottom pixel, so 30,40 gives corners at
// 29,39. Three lines are listed and the fourth side comes from closing the figure. Colours are
// logged as 0x00bbggrr, which makes the red pen ff and the blue brush ff0000.
TEST_F(DrawingTest, ARectangleIsTheClosedFigureRightTopFirst) {
    HPEN pen = CreatePen(PS_SOLID, 0, RGB(255, 0, 0));
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    SelectObject(dc, pen);
    SelectObject(dc, brush);
    Log log = drawn([&] { EXPECT_TRUE(Rectangle(dc, 10, 20, 30, 40)); });
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0],
              "StrokeAndFillPath pdev1 path[curves=3] BCE 29,20 10,20 10,39 29,39; clip=0 uniq=set xform=0[1 0 0 1 0 0] "
              "stroke:brush=ff line=0 join=0 cap=0 width=1 miter=10 style= fill:brush=ff0000 org=0,0 mix=d0d fill=1");
    // The stock objects take the place of the test's own, which must not be selected in a DC when
    // they are deleted.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(pen);
    DeleteObject(brush);
}

// Every shape call, drawn at once and into a path, in both graphics modes.
void drawEveryShape(HDC dc) {
    const POINT zigzag[] = {{10, 10}, {20, 30}, {30, 10}, {40, 30}};
    // Seven points make two Béziers: a start, then three points for each curve. PolyBezierTo below
    // takes three, because it starts from the current position.
    const POINT curve[] = {{10, 50}, {20, 40}, {30, 60}, {40, 50}, {50, 40}, {60, 60}, {70, 50}};
    const POINT polygons[] = {{0, 0}, {20, 0}, {10, 20}, {30, 30}, {50, 30}, {40, 50}};
    // The counts split the six points above into two triangles, and their sum has to match the
    // array.
    const INT sizes[] = {3, 3};
    const POINT drawn[] = {{5, 5}, {15, 5}, {15, 15}, {25, 5}, {25, 15}, {35, 15}, {45, 5}};
    // The PT_BEZIERTO entries must come in threes, and PT_CLOSEFIGURE is added to the last point
    // of the figure it closes.
    const BYTE types[] = {PT_MOVETO, PT_LINETO, PT_LINETO | PT_CLOSEFIGURE, PT_MOVETO, PT_BEZIERTO, PT_BEZIERTO, PT_BEZIERTO};
    EXPECT_TRUE(Rectangle(dc, 10, 20, 30, 40));
    EXPECT_TRUE(Rectangle(dc, 30, 40, 10, 20));  // the same box given the other way round
    EXPECT_TRUE(Ellipse(dc, 10, 20, 50, 40));
    EXPECT_TRUE(RoundRect(dc, 10, 20, 50, 40, 8, 6));
    EXPECT_TRUE(Arc(dc, 0, 0, 40, 40, 40, 20, 20, 0));     // a quarter, counter-clockwise
    EXPECT_TRUE(Arc(dc, 0, 0, 40, 40, 40, 20, 0, 30));     // 90 + 90 + a bit
    EXPECT_TRUE(Pie(dc, 0, 0, 40, 40, 40, 20, 20, 40));    // three quarters
    EXPECT_TRUE(Chord(dc, 0, 0, 40, 40, 0, 20, 40, 20));   // the lower half
    EXPECT_TRUE(Polygon(dc, zigzag, 4));
    EXPECT_TRUE(PolyPolygon(dc, polygons, sizes, 2));
    EXPECT_TRUE(Polyline(dc, zigzag, 4));
    EXPECT_TRUE(PolyBezier(dc, curve, 7));
    // The order from here on matters: LineTo, PolylineTo and PolyBezierTo each start where the
    // call before them ended, first at 100,100 and then at 110,120.
    EXPECT_TRUE(MoveToEx(dc, 100, 100, nullptr));
    EXPECT_TRUE(LineTo(dc, 110, 120));
    EXPECT_TRUE(PolylineTo(dc, zigzag, 2));
    EXPECT_TRUE(PolyBezierTo(dc, curve, 3));
    EXPECT_TRUE(PolyDraw(dc, drawn, types, 7));
    SetArcDirection(dc, AD_CLOCKWISE);
    EXPECT_TRUE(Arc(dc, 0, 0, 40, 40, 40, 20, 20, 0));  // three quarters the other way
    // The direction is put back because the function runs four times on the same DC, and the arcs
    // above expect counter-clockwise.
    SetArcDirection(dc, AD_COUNTERCLOCKWISE);
}

TEST_F(DrawingTest, EveryShapeInBothGraphicsModes) {
    for (int mode : {GM_COMPATIBLE, GM_ADVANCED}) {
        SetGraphicsMode(dc, mode);
        std::string name = mode == GM_COMPATIBLE ? "shapes_compatible" : "shapes_advanced";
        expectGolden(name, drawn([&] { drawEveryShape(dc); }));
        // The same shapes are recorded between BeginPath and EndPath, so the driver must see
        // nothing until StrokeAndFillPath draws them in one go.
        Log path = drawn([&] {
            EXPECT_TRUE(BeginPath(dc));
            drawEveryShape(dc);
            EXPECT_TRUE(EndPath(dc));
        });
        EXPECT_EQ(path, Log{}) << "a path bracket draws nothing";
        // Drawing the path also uses it up, so the next mode begins without one.
        expectGolden(name + "_path", drawn([&] { EXPECT_TRUE(StrokeAndFillPath(dc)); }));
    }
}

TEST_F(DrawingTest, MappingModesAgainstHandComputedDevicePoints) {
    // The path member is the expected start of the log line, up to the semicolon; pen, brush and
    // mix are left out of the comparison.
    struct Case {
        const char* name;
        int mode;
        std::function<void()> setUp;
        std::function<void()> draw;
        std::string path;
    };
    const POINT thirds[] = {{0, 0}, {1, 1}, {2, -1}};
    // In the twips case 1440 units are an inch, or 300 pixels. The x of 2880 less the window
    // origin of 1440 is 300 pixels, plus 100 gives 400; the y of -720 is 150 pixels down, plus 200
    // gives 350. The line starts at logical 0,0, which is 300 pixels left of 100, at -200.
    const Case cases[] = {
        // 100 units an inch at 300 dpi, y up; the box loses its right and bottom pixel.
        {"loenglish rectangle", MM_LOENGLISH, [] {}, [&] { Rectangle(dc, 0, 0, 100, -50); },
         "StrokeAndFillPath pdev1 path[curves=3] BCE 299,0 0,0 0,149 299,149;"},
        // GM_ADVANCED orders the box in logical units: its top is -50, low on the page.
        {"loenglish rectangle advanced", MM_LOENGLISH, [&] { SetGraphicsMode(dc, GM_ADVANCED); },
         [&] { Rectangle(dc, 0, 0, 100, -50); }, "StrokeAndFillPath pdev1 path[curves=3] BCE 300,150 0,150 0,0 300,0;"},
        // 0.1 mm: 10 mm is 118.11 pixels, 28.4 keeps 118.125.
        {"lometric line", MM_LOMETRIC, [] {}, [&] { LineTo(dc, 100, -100); }, "StrokePath pdev1 path[curves=1] BE 0,0 118.125,118.125;"},
        {"twips with origins", MM_TWIPS, [&] { SetViewportOrgEx(dc, 100, 200, nullptr); SetWindowOrgEx(dc, 1440, 0, nullptr); },
         [&] { LineTo(dc, 2880, -720); }, "StrokePath pdev1 path[curves=1] BE -200,200 400,350;"},
        // A third of a pixel: 16/3 = 5.33 sixteenths round to 5.
        {"anisotropic thirds", MM_ANISOTROPIC,
         [&] {
             // The scale is 1/3, so two units are 10.67 sixteenths of a pixel, which round to 11,
             // or 0.6875.
             SetWindowExtEx(dc, 3, 3, nullptr);
             SetViewportExtEx(dc, 1, 1, nullptr);
         },
         [&] { Polyline(dc, thirds, 3); }, "StrokePath pdev1 path[curves=2] BE 0,0 0.3125,0.3125 0.6875,-0.3125;"},
        {"isotropic", MM_ISOTROPIC,
         [&] {
             // In the isotropic mode the window extent is set before the viewport extent, whose
             // setting adjusts the scales to match. Of 3 and 6 pixels a unit the smaller stays, so
             // 10 units are 30 pixels.
             SetWindowExtEx(dc, 100, 100, nullptr);
             SetViewportExtEx(dc, 300, -600, nullptr);  // y shrinks to -300
         },
         [&] { LineTo(dc, 10, 10); }, "StrokePath pdev1 path[curves=1] BE 0,0 30,-30;"},
    };
    for (const Case& c : cases) {
        // Saving the DC keeps the cases apart: the graphics mode, the origins and the position
        // LineTo leaves behind all go back, and the next line starts at 0,0 again.
        int saved = SaveDC(dc);
        // The mapping mode comes before setUp, because the extents set there take effect only in
        // the isotropic and anisotropic modes.
        SetMapMode(dc, c.mode);
        c.setUp();
        Log log = drawn(c.draw);
        ASSERT_EQ(log.size(), 1u) << c.name;
        EXPECT_EQ(pathPart(log[0]), c.path) << c.name;
        RestoreDC(dc, saved);
    }
}

// A geometric pen with user dashes under a 30 degree turn, stroked and
// filled: the path in device points, the pen in world units, the turn in
// the XFORMOBJ.
TEST_F(DrawingTest, AUserStyledGeometricPenUnderAThirtyDegreeWorldTransform) {
    // A world transform can be set only in the advanced mode, so the mode comes first.
    SetGraphicsMode(dc, GM_ADVANCED);
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    XFORM turn{static_cast<FLOAT>(c), static_cast<FLOAT>(s), static_cast<FLOAT>(-s), static_cast<FLOAT>(c), 200, 100};
    ASSERT_TRUE(SetWorldTransform(dc, &turn));
    // Lengths of dash and gap in turn: 30 drawn, 10 left out, 5 drawn, 10 left out. For a
    // geometric pen they are world units, like its width of 12.
    const DWORD dashes[] = {30, 10, 5, 10};
    LOGBRUSH green{BS_SOLID, RGB(0, 128, 0), 0};
    HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT | PS_JOIN_MITER, 12, &green, 4, dashes);
    ASSERT_NE(pen, nullptr);
    HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(200, 0, 0));
    SelectObject(dc, pen);
    SelectObject(dc, hatch);
    // A limit other than the default of 10 shows that the logged value comes from the DC.
    SetMiterLimit(dc, 3.0f, nullptr);
    expectGolden("turned_styled_pen", drawn([&] {
                     EXPECT_TRUE(Rectangle(dc, 0, 0, 100, 50));
                     EXPECT_TRUE(Ellipse(dc, 0, 0, 100, 50));
                     EXPECT_TRUE(MoveToEx(dc, 0, 0, nullptr));
                     EXPECT_TRUE(LineTo(dc, 100, 0));
                 }));
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(pen);
    DeleteObject(hatch);
}

// A geometric pen hands the driver the join of its join bits and the cap
// of its cap bits, each pair in every combination, so that neither is
// ever taken from the other's bits.
TEST_F(DrawingTest, AGeometricPensJoinAndCapComeFromTheirOwnStyleBits) {
    const std::pair<DWORD, ULONG> joins[] = {{PS_JOIN_ROUND, JOIN_ROUND}, {PS_JOIN_BEVEL, JOIN_BEVEL}, {PS_JOIN_MITER, JOIN_MITER}};
    // The names differ for one pair: the flat cap of a GDI pen is the driver's ENDCAP_BUTT.
    const std::pair<DWORD, ULONG> caps[] = {
        {PS_ENDCAP_ROUND, ENDCAP_ROUND}, {PS_ENDCAP_SQUARE, ENDCAP_SQUARE}, {PS_ENDCAP_FLAT, ENDCAP_BUTT}};
    LOGBRUSH black{BS_SOLID, RGB(0, 0, 0), 0};
    for (const auto& [joinBits, join] : joins) {
        for (const auto& [capBits, cap] : caps) {
            HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | joinBits | capBits, 10, &black, 0, nullptr);
            ASSERT_NE(pen, nullptr);
            SelectObject(dc, pen);
            const POINT zigzag[] = {{10, 10}, {50, 40}, {90, 10}};
            Log log = drawn([&] { EXPECT_TRUE(Polyline(dc, zigzag, 3)); });
            ASSERT_EQ(log.size(), 1u);
            // The spaces at both ends make the search match whole fields, so a width of 100 would
            // not pass for 10.
            const std::string fields = " join=" + std::to_string(join) + " cap=" + std::to_string(cap) + " width=10 ";
            EXPECT_NE(log[0].find(fields), std::string::npos) << log[0] << " wants" << fields;
            // Each round makes its own pen, so the stock pen has to go back before this one is
            // deleted.
            SelectObject(dc, GetStockObject(BLACK_PEN));
            DeleteObject(pen);
        }
    }
}

TEST_F(DrawingTest, MixIsTheRop2OverItsBackgroundMode) {
    for (int rop2 : {R2_COPYPEN, R2_XORPEN, R2_NOP, R2_WHITE, R2_BLACK}) {
        for (int mode : {OPAQUE, TRANSPARENT}) {
            SetROP2(dc, rop2);
            SetBkMode(dc, mode);
            // The first line ends at 5,5 and the later ones start there, so they have no length;
            // each must still reach the driver once, even with R2_NOP.
            Log log = drawn([&] { LineTo(dc, 5, 5); });
            ASSERT_EQ(log.size(), 1u);
            char mix[16];
            // Worked by hand, R2_XORPEN (7) gives 707 when opaque and b07 when transparent, while
            // R2_NOP (0x0b) gives b0b in both modes.
            std::snprintf(mix, sizeof(mix), " mix=%x", rop2 | ((mode == TRANSPARENT ? R2_NOP : rop2) << 8));
            EXPECT_NE(log[0].find(mix), std::string::npos) << log[0] << " wants" << mix;
        }
    }
}

TEST_F(DrawingTest, RestoreDcBringsBackWhatDrawingUses) {
    Log before = drawn([&] { Rectangle(dc, 1, 2, 3, 4); });
    // The first save on this DC is level 1, the number that RestoreDC is given below.
    EXPECT_EQ(SaveDC(dc), 1);
    HPEN pen = CreatePen(PS_DOT, 0, RGB(9, 9, 9));
    SelectObject(dc, pen);
    SelectObject(dc, GetStockObject(GRAY_BRUSH));
    SetROP2(dc, R2_MERGEPEN);
    SetBkMode(dc, TRANSPARENT);
    SetPolyFillMode(dc, WINDING);
    SetBrushOrgEx(dc, 3, 4, nullptr);
    SetMapMode(dc, MM_LOMETRIC);
    SetViewportOrgEx(dc, 0, 100, nullptr);
    Log changed = drawn([&] { Rectangle(dc, 1, 2, 3, 4); });
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_NE(changed, before);
    // The fields follow the settings above: the dotted pen gives the style 1,1, GRAY_BRUSH gives
    // 808080, R2_MERGEPEN (0x0f) under a transparent background gives b0f, and WINDING gives
    // fill=2.
    EXPECT_NE(changed[0].find("line=8 join=0 cap=0 width=1 miter=10 style=1,1 fill:brush=808080 org=3,4 mix=b0f fill=2"),
              std::string::npos)
        << changed[0];
    EXPECT_TRUE(RestoreDC(dc, 1));
    EXPECT_EQ(drawn([&] { Rectangle(dc, 1, 2, 3, 4); }), before);
    // The delete can succeed because restoring the DC has taken the pen out of it.
    EXPECT_TRUE(DeleteObject(pen));
}

// One realisation per brush, PDEV and pair of colours; a new background
// colour makes a new one for a hatch, the old colour finds the old one.
TEST_F(DrawingTest, HatchRealisationsAreKeptPerPdevAndColours) {
    HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(255, 0, 0));
    SelectObject(dc, hatch);
    // Without a pen each rectangle is a single FillPath, so three lines mean one realisation and
    // two fills that share it.
    SelectObject(dc, GetStockObject(NULL_PEN));
    Log first = drawn([&] {
        Rectangle(dc, 0, 0, 10, 10);
        Rectangle(dc, 20, 0, 30, 10);
    });
    ASSERT_EQ(first.size(), 3u);
    // The rows are hexadecimal bits: 8 is one pixel of the vertical line and ff the whole
    // horizontal one. The two xlate entries are the background, then the hatch colour.
    EXPECT_EQ(first[0], "RealizeBrush pdev1 hatch=4 pattern=8x8 format=1 rows=8.8.8.8.8.8.8.ff xlate=ffffff,ff");
    EXPECT_NE(first[1].find("FillPath pdev1"), std::string::npos);
    EXPECT_NE(first[1].find("brush=hatch4(ffffff,ff)"), std::string::npos) << first[1];
    EXPECT_NE(first[2].find("brush=hatch4(ffffff,ff)"), std::string::npos) << first[2];

    SetBkColor(dc, RGB(0, 0, 255));
    Log blue = drawn([&] { Rectangle(dc, 0, 0, 10, 10); });
    EXPECT_EQ(countOf(blue, "RealizeBrush"), 1);
    EXPECT_EQ(blue[0], "RealizeBrush pdev1 hatch=4 pattern=8x8 format=1 rows=8.8.8.8.8.8.8.ff xlate=ff0000,ff");
    // Going back to white must ask for nothing, which shows that the blue realisation was added
    // beside the first and did not replace it.
    SetBkColor(dc, RGB(255, 255, 255));
    EXPECT_EQ(countOf(drawn([&] { Rectangle(dc, 0, 0, 10, 10); }), "RealizeBrush"), 0);
    // A transparent background leaves the gaps to the MIX; the realisation stays.
    SetBkMode(dc, TRANSPARENT);
    Log transparent = drawn([&] { Rectangle(dc, 0, 0, 10, 10); });
    EXPECT_EQ(countOf(transparent, "RealizeBrush"), 0);
    EXPECT_NE(transparent[0].find("mix=b0d"), std::string::npos);

    // Another DC is another PDEV.
    HDC other = CreateDCW(nullptr, kPrinterName.c_str(), nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    SelectObject(other, hatch);
    // A printer DC draws on a page, so the second DC needs its own document and page before the
    // rectangle.
    DOCINFOW doc{sizeof(DOCINFOW), u"Other", nullptr, nullptr, 0};
    StartDocW(other, &doc);
    StartPage(other);
    EXPECT_EQ(countOf(drawn([&] { Rectangle(other, 0, 0, 10, 10); }), "RealizeBrush pdev2"), 1);
    EndPage(other);
    EndDoc(other);
    // The hatch is selected in both DCs and has to leave each of them before DeleteObject at the
    // end can succeed.
    SelectObject(other, GetStockObject(WHITE_BRUSH));
    DeleteDC(other);
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    EXPECT_TRUE(DeleteObject(hatch));
}

TEST_F(DrawingTest, ARefusedRealisationIsAskedForAgain) {
    refuseDriverCall(INDEX_DrvRealizeBrush);
    HBRUSH hatch = CreateHatchBrush(HS_HORIZONTAL, RGB(0, 0, 0));
    SelectObject(dc, hatch);
    // The refusal holds for both rounds. Had the failure been kept, the second round would log the
    // fill alone instead of two lines.
    for (int i = 0; i < 2; ++i) {
        Log log = drawn([&] { Rectangle(dc, 0, 0, 10, 10); });
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[0], "RealizeBrush pdev1 hatch=0 pattern=8x8 format=1 rows=0.0.0.0.0.0.0.ff xlate=ffffff,0 refused");
        // The drawing call still goes to the driver, with a brush that has no realisation.
        EXPECT_NE(log[1].find("fill:brush=unrealized"), std::string::npos) << log[1];
    }
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(hatch);
}

// A packed DIB: the header, the colour table, the rows.
template <int Colors, int RowBytes, int Rows>
struct PackedDib {
    // The three parts must follow one another without gaps, as the brush calls find the table and
    // rows by their offset from the header. RowBytes is a multiple of 4 because DIB rows are
    // padded to that: 8 pixels of 1 bit take 4 bytes, 2 pixels of 24 bits take 8.
    BITMAPINFOHEADER header;
    RGBQUAD colors[Colors];
    BYTE rows[RowBytes * Rows];
};

TEST_F(DrawingTest, PatternBrushesAreRealisedInTheDibsOwnFormat) {
    PackedDib<2, 4, 8> checker{{40, 8, 8, 1, 1, BI_RGB, 32, 0, 0, 2, 0}, {{255, 255, 255, 0}, {0, 100, 0, 0}}, {}};
    // Pairs of rows alternate between cc and 33, and the first byte of each row holds its 8
    // pixels. Rows 0 and 1 are cc, 2 and 3 are 33; read from the last row up, with row 7 replaced
    // below, they give 1.33.cc.cc.33.33.cc.cc.
    for (int y = 0; y < 8; ++y) checker.rows[y * 4] = (y / 2) % 2 ? 0x33 : 0xcc;
    checker.rows[7 * 4] = 0x01;  // the DIB's last row is the top one
    HBRUSH pattern = CreateDIBPatternBrushPt(&checker, DIB_RGB_COLORS);
    ASSERT_NE(pattern, nullptr);
    SelectObject(dc, pattern);
    Log log = drawn([&] {
        Rectangle(dc, 0, 0, 10, 10);
        Rectangle(dc, 0, 0, 10, 10);
    });
    ASSERT_EQ(log.size(), 3u);
    // The second table entry has a green of 100, which is 0x64 in the middle byte of the colour
    // and so appears as 6400.
    EXPECT_EQ(log[0], "RealizeBrush pdev1 hatch=7 pattern=8x8 format=1 rows=1.33.cc.cc.33.33.cc.cc xlate=ffffff,6400");
    EXPECT_NE(log[1].find("fill:brush=hatch7(ffffff,6400)"), std::string::npos) << log[1];
    SetBkColor(dc, RGB(1, 2, 3));  // a pattern has its own colours
    EXPECT_EQ(countOf(drawn([&] { Rectangle(dc, 0, 0, 10, 10); }), "RealizeBrush"), 0);

    // 24 bits: two pixels a row, top-down, no table.
    PackedDib<1, 8, 2> colour{{40, 2, -2, 1, 24, BI_RGB, 16, 0, 0, 0, 0}, {}, {}};
    // A LOGBRUSH of this style carries the table's usage in its colour field and the DIB's address
    // in its hatch field.
    LOGBRUSH logical{BS_DIBPATTERNPT, DIB_RGB_COLORS, reinterpret_cast<ULONG_PTR>(&colour)};
    HBRUSH rgb = CreateBrushIndirect(&logical);
    ASSERT_NE(rgb, nullptr);
    SelectObject(dc, rgb);
    Log second = drawn([&] { Rectangle(dc, 0, 0, 10, 10); });
    ASSERT_EQ(second.size(), 2u);
    // Format 5 is BMF_24BPP, as 1 above is BMF_1BPP; with no colour table there is no xlate to
    // log.
    EXPECT_EQ(second[0], "RealizeBrush pdev1 hatch=7 pattern=2x2 format=5");
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    EXPECT_TRUE(DeleteObject(pattern));
    EXPECT_TRUE(DeleteObject(rgb));
}

TEST_F(DrawingTest, AnImpossibleDibHeaderMakesNoBrush) {
    struct Case {
        const char* name;
        BITMAPINFOHEADER header;
        UINT usage;
    };
    // Each case spoils one thing in a valid 8 x 8 header of 40 bytes, one plane and one bit. One
    // bit allows two colours, so a table of 3 is refused; the last case keeps the header whole and
    // passes a usage beyond DIB_PAL_COLORS.
    const Case cases[] = {
        {"header size", {7, 8, 8, 1, 1, BI_RGB, 0, 0, 0, 0, 0}, DIB_RGB_COLORS},
        {"bit count", {40, 8, 8, 1, 3, BI_RGB, 0, 0, 0, 0, 0}, DIB_RGB_COLORS},
        {"no width", {40, 0, 8, 1, 1, BI_RGB, 0, 0, 0, 0, 0}, DIB_RGB_COLORS},
        {"planes", {40, 8, 8, 2, 1, BI_RGB, 0, 0, 0, 0, 0}, DIB_RGB_COLORS},
        {"colour table larger than the bits allow", {40, 8, 8, 1, 1, BI_RGB, 0, 0, 0, 3, 0}, DIB_RGB_COLORS},
        {"unknown usage", {40, 8, 8, 1, 1, BI_RGB, 0, 0, 0, 0, 0}, 2},
    };
    for (const Case& c : cases) {
        PackedDib<2, 4, 8> dib{c.header, {}, {}};
        // Clearing the error first keeps the value left by the previous case from satisfying the
        // check.
        SetLastError(0);
        EXPECT_EQ(CreateDIBPatternBrushPt(&dib, c.usage), nullptr) << c.name;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER)) << c.name;
    }
    EXPECT_EQ(CreateDIBPatternBrushPt(nullptr, DIB_RGB_COLORS), nullptr);
}

TEST_F(DrawingTest, PatBltIsABitBltWithThePatternRop) {
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    SelectObject(dc, brush);
    SetBrushOrgEx(dc, 5, 6, nullptr);
    EXPECT_EQ(drawn([&] { EXPECT_TRUE(PatBlt(dc, 10, 20, 30, 40, PATCOPY)); }),
              (Log{"BitBlt pdev1 src=none mask=none clip=0 uniq=set xlate=none rect=10,20-40,60 brush=30201 org=5,6 rop4=f0f0"}));
    // The negative extents run from 40,60 back to 10,20 and cover the same box as before.
    // DSTINVERT ignores the pattern, so the driver gets no brush although one is selected.
    EXPECT_EQ(drawn([&] { EXPECT_TRUE(PatBlt(dc, 40, 60, -30, -40, DSTINVERT)); }),
              (Log{"BitBlt pdev1 src=none mask=none clip=0 uniq=set xlate=none rect=10,20-40,60 brush=none org=5,6 rop4=5555"}));
    // Cut to the page (2480 x 3508).
    EXPECT_EQ(drawn([&] { EXPECT_TRUE(PatBlt(dc, 2470, -5, 100, 10, PATINVERT)); }),
              (Log{"BitBlt pdev1 src=none mask=none clip=0 uniq=set xlate=none rect=2470,0-2480,5 brush=30201 org=5,6 rop4=5a5a"}));
    // A rectangle wholly off the page succeeds and draws nothing.
    EXPECT_EQ(drawn([&] { EXPECT_TRUE(PatBlt(dc, 5000, 5000, 10, 10, PATCOPY)); }), Log{});
    EXPECT_FALSE(PatBlt(dc, 0, 0, 10, 10, 0x00cc0020));  // SRCCOPY reads a source
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    SetMapMode(dc, MM_LOENGLISH);
    // 100 units are an inch, or 300 pixels, and y points up, so a height of -100 goes down the
    // page. Unlike Rectangle, PatBlt keeps the full 300 pixels.
    EXPECT_EQ(drawn([&] { EXPECT_TRUE(PatBlt(dc, 0, 0, 100, -100, BLACKNESS)); }),
              (Log{"BitBlt pdev1 src=none mask=none clip=0 uniq=set xlate=none rect=0,0-300,300 brush=none org=5,6 rop4=0"}));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(brush);
}

// Bad input fails with ERROR_INVALID_PARAMETER and leaves the path as it was.
TEST_F(DrawingTest, BadInputLeavesThePathUnchanged) {
    const POINT points[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};
    // The curve has two of its three points when the PT_LINETO comes.
    const BYTE beziersCut[] = {PT_MOVETO, PT_BEZIERTO, PT_BEZIERTO, PT_LINETO};
    const BYTE closedMove[] = {PT_MOVETO | PT_CLOSEFIGURE, PT_LINETO};
    const BYTE unknown[] = {PT_MOVETO, 0x03 | 0x08};
    // A figure can be closed at the third point of a curve, not at its first.
    const BYTE closedInside[] = {PT_MOVETO, PT_BEZIERTO | PT_CLOSEFIGURE, PT_BEZIERTO, PT_BEZIERTO};
    const INT oneSided[] = {2, 1};
    // The sum of the two counts does not fit an int, so it must be refused before it is used as a
    // number of points.
    const INT overflowing[] = {INT_MAX, INT_MAX};
    struct Case {
        const char* name;
        std::function<BOOL()> call;
    };
    const Case cases[] = {
        {"polyline of none", [&] { return Polyline(dc, points, 0); }},
        {"polyline of minus one", [&] { return Polyline(dc, points, -1); }},
        {"polylineto beyond int", [&] { return PolylineTo(dc, points, 0x80000000u); }},
        {"polybezier of five", [&] { return PolyBezier(dc, points, 5); }},
        {"polybezierto of four", [&] { return PolyBezierTo(dc, points, 4); }},
        {"polydraw cut bezier", [&] { return PolyDraw(dc, points, beziersCut, 4); }},
        {"polydraw closed move", [&] { return PolyDraw(dc, points, closedMove, 2); }},
        {"polydraw unknown type", [&] { return PolyDraw(dc, points, unknown, 2); }},
        {"polydraw close inside a bezier", [&] { return PolyDraw(dc, points, closedInside, 4); }},
        {"polypolygon of a point", [&] { return PolyPolygon(dc, points, oneSided, 2); }},
        {"polypolygon overflowing", [&] { return PolyPolygon(dc, points, overflowing, 2); }},
        {"polygon of one", [&] { return Polygon(dc, points, 1); }},
        {"null points", [&] { return Polyline(dc, nullptr, 2); }},
    };
    // The bracket opens with one valid polyline, so that there is a path for the failing calls to
    // damage.
    ASSERT_TRUE(BeginPath(dc));
    ASSERT_TRUE(Polyline(dc, points, 2));
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_FALSE(c.call()) << c.name;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER)) << c.name;
    }
    // A point beyond 2^27 device units fails the call whole, after others were added.
    SetMapMode(dc, MM_ANISOTROPIC);
    // With one million pixels a unit, 1,1 still fits, but 200 units are 200,000,000 pixels, beyond
    // 2^27 (134,217,728). The third point fails after two have been accepted.
    SetViewportExtEx(dc, 1000000, 1000000, nullptr);
    const POINT far[] = {{0, 0}, {1, 1}, {200, 200}};
    EXPECT_FALSE(Polyline(dc, far, 3));
    EXPECT_FALSE(Ellipse(dc, 0, 0, 200, 200));
    EXPECT_FALSE(Rectangle(dc, 0, 0, 200, 200));
    SetMapMode(dc, MM_TEXT);
    ASSERT_TRUE(EndPath(dc));
    EXPECT_EQ(drawn([&] { EXPECT_TRUE(StrokePath(dc)); }).size(), 1u);
    EXPECT_FALSE(StrokePath(dc));  // the path is gone
    // The bracket is closed and the path used up, so there is nothing left to end or to close.
    EXPECT_FALSE(EndPath(dc));
    EXPECT_FALSE(CloseFigure(dc));
}

TEST_F(DrawingTest, TheBadPathIsTheOneBeforeTheCall) {
    const POINT points[] = {{1, 1}, {2, 2}};
    ASSERT_TRUE(BeginPath(dc));
    ASSERT_TRUE(Polyline(dc, points, 2));
    ASSERT_TRUE(EndPath(dc));
    // The log of the two point line alone is the reference for the second path, which sees the
    // same line and then two failing calls.
    Log good = drawn([&] { StrokePath(dc); });
    ASSERT_TRUE(BeginPath(dc));
    ASSERT_TRUE(Polyline(dc, points, 2));
    // The first entry is valid on its own and the second starts a curve without its other points,
    // so the test fails if the first point stays in the path.
    const BYTE bad[] = {PT_LINETO, PT_BEZIERTO};
    EXPECT_FALSE(PolyDraw(dc, points, bad, 2));
    SetMapMode(dc, MM_ANISOTROPIC);
    // Five units become 500,000,000 pixels, again beyond 2^27, so LineTo fails on range and not on
    // its arguments.
    SetViewportExtEx(dc, 100000000, 1, nullptr);
    EXPECT_FALSE(LineTo(dc, 5, 0));
    SetMapMode(dc, MM_TEXT);
    ASSERT_TRUE(EndPath(dc));
    // Comparing whole logs shows that neither failing call left a point behind, which a count of
    // lines could not.
    EXPECT_EQ(drawn([&] { StrokePath(dc); }), good);
}

TEST_F(DrawingTest, NullPensAndBrushesLeaveOutTheirPart) {
    SelectObject(dc, GetStockObject(NULL_PEN));
    Log fill = drawn([&] { Rectangle(dc, 0, 0, 5, 5); });
    ASSERT_EQ(fill.size(), 1u);
    // rfind with position 0 looks at the start of the line alone, so a result of 0 means the line
    // begins with that name.
    EXPECT_EQ(fill[0].rfind("FillPath", 0), 0u);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Log stroke = drawn([&] { Rectangle(dc, 0, 0, 5, 5); });
    ASSERT_EQ(stroke.size(), 1u);
    EXPECT_EQ(stroke[0].rfind("StrokePath", 0), 0u);
    SelectObject(dc, GetStockObject(NULL_PEN));
    EXPECT_EQ(drawn([&] { EXPECT_TRUE(Rectangle(dc, 0, 0, 5, 5)); }), Log{});
    // PatBlt uses the brush and not the pen, so the null brush alone makes it succeed without a
    // driver call.
    EXPECT_EQ(drawn([&] { EXPECT_TRUE(PatBlt(dc, 0, 0, 5, 5, PATCOPY)); }), Log{});
}

TEST_F(DrawingTest, ARefusedStrokeAndFillIsTheFillThenTheStroke) {
    refuseDriverCall(INDEX_DrvStrokeAndFillPath);
    Log log = drawn([&] { EXPECT_TRUE(Rectangle(dc, 0, 0, 5, 5)); });
    // The refused attempt stays in the log as the first line. Rectangle still returns true because
    // the driver then takes both the fill and the stroke.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].rfind("StrokeAndFillPath", 0), 0u);
    EXPECT_NE(log[0].find(" refused"), std::string::npos);
    EXPECT_EQ(log[1].rfind("FillPath", 0), 0u);
    EXPECT_EQ(log[2].rfind("StrokePath", 0), 0u);
}

// Without a fill hook the engine paints the path's pixels: DrvPaint with
// the region as clip; a wide geometric stroke becomes its outline, filled.
TEST_F(DrawingTest, TheBreakdownOfUnhookedFillsAndWideStrokes) {
    // The DC is opened with these two hooks, so none of the path calls is offered to the driver.
    open(HOOK_PAINT | HOOK_BITBLT);
    SelectObject(dc, GetStockObject(NULL_PEN));
    Log fill = drawn([&] { EXPECT_TRUE(Rectangle(dc, 10, 10, 20, 20)); });
    ASSERT_EQ(fill.size(), 1u);
    EXPECT_EQ(fill[0].rfind("Paint pdev1 clip=", 0), 0u) << fill[0];
    LOGBRUSH red{BS_SOLID, RGB(255, 0, 0), 0};
    HPEN wide = ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_FLAT, 6, &red, 0, nullptr);
    SelectObject(dc, wide);
    Log stroke = drawn([&] {
        MoveToEx(dc, 10, 50, nullptr);
        EXPECT_TRUE(LineTo(dc, 100, 50));
    });
    ASSERT_EQ(stroke.size(), 1u);
    // The line at y = 50 with a width of 6 covers 47 to 53, and its flat caps end it exactly at 10
    // and 100. The outline is therefore one rectangle; a round or square cap would lengthen it by
    // 3 at each end.
    EXPECT_EQ(stroke[0], "Paint pdev1 clip=1 uniq=0 bounds=10,47-100,53 rects=1 brush=ff org=0,0 mix=d0d");
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(wide);
}

}  // namespace
