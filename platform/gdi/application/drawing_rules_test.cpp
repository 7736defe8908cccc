// What the engine changes in a drawing for the device, the pen and the
// transform: curves flattened for a device without Béziers, fills it cannot
// take broken down, the arc direction of box shapes, inside-frame pens,
// turned PatBlts, clips on a reset surface.
#include "drawing_fixture.h"
#include "printer_dc.h"

#include "win/errors.h"
#include "win/regions.h"

#include <cmath>
#include <cstdio>
#include <cstring>

using namespace dxgdi_test;

namespace {

// The points of a log line's path, in pixels.
std::vector<std::pair<double, double>> pointsOf(const std::string& line) {
    std::vector<std::pair<double, double>> out;
    std::string path = pathPart(line);
    std::istringstream words(path.substr(path.find(']') + 1));
    std::string word;
    while (words >> word) {
        double x = 0, y = 0;
        if (std::sscanf(word.c_str(), "%lf,%lf", &x, &y) == 2) out.emplace_back(x, y);
    }
    return out;
}

TEST_F(DrawingTest, ADeviceWithoutBeziersIsHandedTheirLines) {
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Log curved = drawn([&] { EXPECT_TRUE(Ellipse(dc, 0, 0, 101, 61)); });
    ASSERT_EQ(curved.size(), 1u);
    EXPECT_NE(curved[0].find("beziers]"), std::string::npos) << curved[0];

    setDriverGraphicsCaps(kDriverGraphicsCaps & ~GCAPS_BEZIERS);
    open(kPathHooks);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Log flat = drawn([&] { EXPECT_TRUE(Ellipse(dc, 0, 0, 101, 61)); });
    ASSERT_EQ(flat.size(), 1u);
    const std::string& line = flat[0];
    EXPECT_EQ(line.find("beziers"), std::string::npos) << line;
    EXPECT_EQ(line.find(" BZ"), std::string::npos) << line;
    EXPECT_NE(line.find(" BCE "), std::string::npos) << "one closed figure of lines: " << line;
    // Device box 0..100 x 0..60: every point lies on the ellipse, within
    // what the four Béziers and 28.4 rounding allow.
    auto points = pointsOf(line);
    EXPECT_GT(points.size(), 16u);
    for (auto [x, y] : points) {
        double r = std::hypot((x - 50) / 50, (y - 30) / 30);
        EXPECT_NEAR(r, 1.0, 0.005) << x << "," << y;
    }
    EXPECT_EQ(points.front(), (std::pair<double, double>{100, 30}));
}

TEST_F(DrawingTest, AFillModeTheDeviceCannotTakeIsBrokenDown) {
    struct Case {
        FLONG caps;
        int fillMode;
        bool pen;
        Log calls;  // the first word of each line
    };
    const FLONG both = kDriverGraphicsCaps;
    const Case cases[] = {
        {both, ALTERNATE, false, {"FillPath"}},
        {both, WINDING, false, {"FillPath"}},
        {both & ~GCAPS_WINDINGFILL, ALTERNATE, false, {"FillPath"}},
        {both & ~GCAPS_WINDINGFILL, WINDING, false, {"Paint"}},
        {both & ~GCAPS_ALTERNATEFILL, ALTERNATE, false, {"Paint"}},
        {both & ~GCAPS_ALTERNATEFILL, ALTERNATE, true, {"Paint", "StrokePath"}},
        {both & ~GCAPS_ALTERNATEFILL, WINDING, true, {"StrokeAndFillPath"}},
    };
    for (const Case& c : cases) {
        setDriverGraphicsCaps(c.caps);
        open(kPathHooks);
        SelectObject(dc, GetStockObject(c.pen ? BLACK_PEN : NULL_PEN));
        SetPolyFillMode(dc, c.fillMode);
        Log log = drawn([&] { EXPECT_TRUE(Rectangle(dc, 10, 10, 20, 20)); });
        Log calls;
        for (const std::string& l : log) calls.push_back(l.substr(0, l.find(' ')));
        EXPECT_EQ(calls, c.calls) << std::hex << c.caps << " mode " << c.fillMode << " pen " << c.pen;
    }
}

TEST_F(DrawingTest, BoxShapesTurnByTheArcDirection) {
    struct Case {
        const char* name;
        std::function<BOOL()> draw;
        int direction;
        std::string path;
    };
    const Case cases[] = {
        {"rectangle", [&] { return Rectangle(dc, 10, 20, 30, 40); }, AD_COUNTERCLOCKWISE,
         "path[curves=3] BCE 29,20 10,20 10,39 29,39;"},
        {"rectangle", [&] { return Rectangle(dc, 10, 20, 30, 40); }, AD_CLOCKWISE, "path[curves=3] BCE 10,20 29,20 29,39 10,39;"},
        // From the right-most point up, or from the left-most point up.
        {"ellipse", [&] { return Ellipse(dc, 0, 0, 41, 21); }, AD_COUNTERCLOCKWISE,
         "path[curves=4 beziers] BZCE 40,10 40,4.5 31.0625,0 20,0 8.9375,0 0,4.5 0,10 0,15.5 8.9375,20 20,20 31.0625,20 40,15.5 "
         "40,10;"},
        {"ellipse", [&] { return Ellipse(dc, 0, 0, 41, 21); }, AD_CLOCKWISE,
         "path[curves=4 beziers] BZCE 0,10 0,4.5 8.9375,0 20,0 31.0625,0 40,4.5 40,10 40,15.5 31.0625,20 20,20 8.9375,20 0,15.5 "
         "0,10;"},
    };
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    for (const Case& c : cases) {
        SetArcDirection(dc, c.direction);
        Log log = drawn([&] { EXPECT_TRUE(c.draw()); });
        ASSERT_EQ(log.size(), 1u) << c.name;
        EXPECT_EQ(pathPart(log[0]), "StrokePath pdev1 " + c.path) << c.name << " " << c.direction;
    }
    // A rounded rectangle turns the same way: its first corner goes up-left
    // counter-clockwise, up-right clockwise.
    for (int direction : {AD_COUNTERCLOCKWISE, AD_CLOCKWISE}) {
        SetArcDirection(dc, direction);
        Log log = drawn([&] { EXPECT_TRUE(RoundRect(dc, 0, 0, 41, 21, 10, 10)); });
        ASSERT_EQ(log.size(), 1u);
        auto points = pointsOf(log[0]);
        ASSERT_GE(points.size(), 4u);
        EXPECT_EQ(points[0], direction == AD_CLOCKWISE ? (std::pair<double, double>{0, 5}) : (std::pair<double, double>{40, 5}));
        EXPECT_EQ(points[3].first, direction == AD_CLOCKWISE ? 5 : 35) << log[0];
    }
    SetArcDirection(dc, AD_COUNTERCLOCKWISE);
}

TEST_F(DrawingTest, AnInsideFramePenDrawsWithinTheBox) {
    struct Case {
        const char* name;
        int mapMode;
        int style;
        int width;
        std::string path;
    };
    const Case cases[] = {
        {"solid", MM_TEXT, PS_SOLID, 10, "path[curves=3] BCE 99,0 0,0 0,49 99,49;"},
        // The box's pixels reach half a pixel past their centres 0 and 99.
        {"inside", MM_TEXT, PS_INSIDEFRAME, 10, "path[curves=3] BCE 94.5,4.5 4.5,4.5 4.5,44.5 94.5,44.5;"},
        // A width of one is a cosmetic solid pen.
        {"inside, one wide", MM_TEXT, PS_INSIDEFRAME, 1, "path[curves=3] BCE 99,0 0,0 0,49 99,49;"},
        // Wider than the box: the figure collapses to its centre line.
        {"inside, wider than the box", MM_TEXT, PS_INSIDEFRAME, 60, "path[curves=3] BCE 69.5,24.5 29.5,24.5 29.5,24.5 69.5,24.5;"},
        // 10 units of 0.01 inch are 30 pixels at 300 dpi.
        {"inside, loenglish", MM_LOENGLISH, PS_INSIDEFRAME, 10, "path[curves=3] BCE 284.5,14.5 14.5,14.5 14.5,134.5 284.5,134.5;"},
    };
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    for (const Case& c : cases) {
        int saved = SaveDC(dc);
        SetMapMode(dc, c.mapMode);
        HPEN pen = CreatePen(c.style, c.width, RGB(0, 0, 0));
        SelectObject(dc, pen);
        RECT box = c.mapMode == MM_TEXT ? RECT{0, 0, 100, 50} : RECT{0, 0, 100, -50};
        Log log = drawn([&] { EXPECT_TRUE(Rectangle(dc, box.left, box.top, box.right, box.bottom)); });
        ASSERT_EQ(log.size(), 1u) << c.name;
        EXPECT_EQ(pathPart(log[0]), "StrokePath pdev1 " + c.path) << c.name;
        // A path bracket keeps the box as given.
        if (c.style == PS_INSIDEFRAME && c.mapMode == MM_TEXT && c.width == 10) {
            ASSERT_TRUE(BeginPath(dc));
            EXPECT_TRUE(Rectangle(dc, 0, 0, 100, 50));
            ASSERT_TRUE(EndPath(dc));
            Log stroked = drawn([&] { EXPECT_TRUE(StrokePath(dc)); });
            ASSERT_EQ(stroked.size(), 1u);
            EXPECT_EQ(pathPart(stroked[0]), "StrokePath pdev1 path[curves=3] BCE 99,0 0,0 0,49 99,49;");
        }
        RestoreDC(dc, saved);
        DeleteObject(pen);
    }
}

}  // namespace

namespace {

// A turned PatBlt is one DrvBitBlt on the bounds of the pixels whose
// centres the turned rectangle covers, with those pixels as its clip.
TEST_F(DrawingTest, PatBltUnderATurnPaintsTheTurnedRectangle) {
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    SelectObject(dc, brush);
    SetGraphicsMode(dc, GM_ADVANCED);
    // A quarter turn keeps a rectangle: (x, y) goes to (100 - y, 50 + x).
    XFORM quarter{0, 1, -1, 0, 100, 50};
    ASSERT_TRUE(SetWorldTransform(dc, &quarter));
    EXPECT_EQ(drawn([&] { EXPECT_TRUE(PatBlt(dc, 0, 0, 20, 10, PATCOPY)); }),
              (Log{"BitBlt pdev1 src=none mask=none clip=0 uniq=0 xlate=none rect=90,50-100,70 brush=30201 org=0,0 rop4=f0f0"}));

    // An eighth turn makes a diamond about (100, 107.07) reaching 7.07 each way.
    const double c = std::sqrt(0.5);
    XFORM eighth{static_cast<FLOAT>(c), static_cast<FLOAT>(c), static_cast<FLOAT>(-c), static_cast<FLOAT>(c), 100, 100};
    ASSERT_TRUE(SetWorldTransform(dc, &eighth));
    Log log = drawn([&] { EXPECT_TRUE(PatBlt(dc, 0, 0, 10, 10, DSTINVERT)); });
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("BitBlt pdev1 src=none mask=none clip=3 uniq=0 bounds=93,101-107,115 rects=", 0), 0u) << log[0];
    EXPECT_NE(log[0].find(" rect=93,101-107,115 brush=none org=0,0 rop4=5555"), std::string::npos) << log[0];
    // The same pixels as the region of the turned square.
    RGNDATAHEADER square{sizeof(RGNDATAHEADER), RDH_RECTANGLES, 1, sizeof(RECT), {0, 0, 10, 10}};
    BYTE bytes[sizeof square + sizeof(RECT)];
    RECT whole{0, 0, 10, 10};
    std::memcpy(bytes, &square, sizeof square);
    std::memcpy(bytes + sizeof square, &whole, sizeof whole);
    HRGN region = ExtCreateRegion(&eighth, sizeof bytes, reinterpret_cast<const RGNDATA*>(bytes));
    ASSERT_NE(region, nullptr);
    RGNDATAHEADER turned{};
    std::vector<BYTE> data(GetRegionData(region, 0, nullptr));
    ASSERT_GT(GetRegionData(region, DWORD(data.size()), reinterpret_cast<LPRGNDATA>(data.data())), 0u);
    std::memcpy(&turned, data.data(), sizeof turned);
    EXPECT_NE(log[0].find(" rects=" + std::to_string(turned.nCount) + " "), std::string::npos) << log[0];
    EXPECT_TRUE(DeleteObject(region));

    // Beyond the page nothing is drawn; a null brush paints nothing.
    XFORM away{static_cast<FLOAT>(c), static_cast<FLOAT>(c), static_cast<FLOAT>(-c), static_cast<FLOAT>(c), -1000, -1000};
    ASSERT_TRUE(SetWorldTransform(dc, &away));
    EXPECT_EQ(drawn([&] { EXPECT_TRUE(PatBlt(dc, 0, 0, 10, 10, PATCOPY)); }), Log{});
    ASSERT_TRUE(SetWorldTransform(dc, &eighth));
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    EXPECT_EQ(drawn([&] { EXPECT_TRUE(PatBlt(dc, 0, 0, 10, 10, PATCOPY)); }), Log{});
    EXPECT_FALSE(PatBlt(dc, 0, 0, 10, 10, 0x00cc0020));  // a source is still refused
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    DeleteObject(brush);
}

// A clip is cut to its surface: after ResetDC it is another clip, with
// another iUniq, at every saved level too.
TEST_F(DrawingTest, ResetDcGivesTheClipsANewUniq) {
    auto printer = dx::gdi::printerDcGet(dc);
    ASSERT_NE(printer, nullptr);
    HRGN box = CreateRectRgn(10, 10, 200, 200);
    ASSERT_EQ(SelectClipRgn(dc, box), SIMPLEREGION);
    EXPECT_TRUE(DeleteObject(box));
    ULONG saved = printer->state.clip.uniq;
    ASSERT_EQ(SaveDC(dc), 1);
    ULONG current = printer->state.clip.uniq;
    EXPECT_EQ(current, saved) << "a saved copy is the same clip";
    drawn([&] { EXPECT_TRUE(Rectangle(dc, 20, 20, 30, 30)); });
    EXPECT_EQ(printer->state.clip.uniq, current) << "drawing changes nothing";
    ASSERT_GT(EndPage(dc), 0);
    DEVMODEW landscape = publicDevmode(2);
    ASSERT_EQ(ResetDCW(dc, &landscape), dc);
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_NE(printer->state.clip.uniq, current);
    ASSERT_EQ(printer->saved.size(), 1u);
    EXPECT_NE(printer->saved[0].clip.uniq, saved);
    EXPECT_NE(printer->saved[0].clip.uniq, printer->state.clip.uniq);
    EXPECT_TRUE(RestoreDC(dc, 1));
}

}  // namespace

namespace {

// Each step the engine takes when the driver refuses more and more, under
// a complex clip, with a wide pen and a hatch: the driver's log as golden.
TEST_F(DrawingTest, TheBreakdownStepByStep) {
    LOGBRUSH red{BS_SOLID, RGB(255, 0, 0), 0};
    HPEN wide = ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_JOIN_MITER, 6, &red, 0, nullptr);
    HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(0, 0, 255));
    ASSERT_TRUE(wide && hatch);
    SelectObject(dc, wide);
    SelectObject(dc, hatch);
    HRGN left = CreateRectRgn(0, 0, 40, 40);
    HRGN right = CreateRectRgn(60, 0, 100, 40);
    ASSERT_EQ(CombineRgn(left, left, right, RGN_OR), COMPLEXREGION);
    ASSERT_EQ(SelectClipRgn(dc, left), COMPLEXREGION);
    Log log;
    auto scene = [&](const std::string& title, const std::function<void()>& draw) {
        log.push_back("# " + title);
        for (const std::string& line : drawn(draw)) log.push_back(line);
    };
    auto box = [&] { EXPECT_TRUE(Rectangle(dc, 10, 10, 90, 30)); };
    scene("taken whole", box);
    refuseDriverCall(INDEX_DrvStrokeAndFillPath);
    scene("stroke and fill refused: the fill, then the stroke", box);
    refuseDriverCall(INDEX_DrvFillPath);
    scene("fill refused too: its region to DrvPaint", box);
    refuseDriverCall(INDEX_DrvPaint);
    scene("paint refused too: DrvBitBlt with the pattern ROP", box);
    refuseDriverCall(INDEX_DrvStrokePath);
    scene("a wide stroke refused: its outline, filled", [&] {
        MoveToEx(dc, 10, 20, nullptr);
        EXPECT_TRUE(LineTo(dc, 90, 20));
    });
    expectGolden("breakdown", log);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    for (HGDIOBJ h : {HGDIOBJ(wide), HGDIOBJ(hatch), HGDIOBJ(left), HGDIOBJ(right)}) EXPECT_TRUE(DeleteObject(h));
}

}  // namespace
