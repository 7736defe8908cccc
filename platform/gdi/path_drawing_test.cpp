#include "printer_fixture.h"

#include "win/errors.h"
#include "win/gdi.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

using namespace dxgdi_test;

namespace {

constexpr FLONG kPathHooks = HOOK_BITBLT | HOOK_STROKEPATH | HOOK_FILLPATH | HOOK_STROKEANDFILLPATH | HOOK_PAINT;

// A printer DC inside a page, its driver hooking the path calls.
class DrawingTest : public PrinterDcTest {
protected:
    void SetUp() override {
        PrinterDcTest::SetUp();
        open(kPathHooks);
    }
    void open(FLONG hooks) {
        if (dc) close();
        setDriverHooks(hooks);
        dc = CreateDCW(nullptr, kPrinterName.c_str(), nullptr, nullptr);
        ASSERT_NE(dc, nullptr) << GetLastError();
        DOCINFOW doc{sizeof(DOCINFOW), u"Drawing", nullptr, nullptr, 0};
        ASSERT_GT(StartDocW(dc, &doc), 0);
        ASSERT_GT(StartPage(dc), 0);
        takeLog();
    }
    void close() {
        EXPECT_GT(EndPage(dc), 0);
        EXPECT_GT(EndDoc(dc), 0);
        EXPECT_TRUE(DeleteDC(dc));
        dc = nullptr;
    }
    void TearDown() override {
        if (dc) close();
        PrinterDcTest::TearDown();
    }
    // The driver's lines for what the function draws.
    Log drawn(const std::function<void()>& draw) {
        takeLog();
        draw();
        return takeLog();
    }
    HDC dc = nullptr;
};

// Golden logs live beside the tests; DXGDI_UPDATE_GOLDEN=1 rewrites them.
void expectGolden(const std::string& name, const Log& log) {
    std::string path = std::string(DXGDI_GOLDEN_DIR) + "/" + name + ".log";
    std::string text;
    for (const std::string& line : log) text += line + "\n";
    if (std::getenv("DXGDI_UPDATE_GOLDEN")) {
        std::ofstream(path) << text;
        return;
    }
    std::ifstream in(path);
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(text, golden.str()) << "golden " << path;
}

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
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(pen);
    DeleteObject(brush);
}

// Every shape call, drawn at once and into a path, in both graphics modes.
void drawEveryShape(HDC dc) {
    const POINT zigzag[] = {{10, 10}, {20, 30}, {30, 10}, {40, 30}};
    const POINT curve[] = {{10, 50}, {20, 40}, {30, 60}, {40, 50}, {50, 40}, {60, 60}, {70, 50}};
    const POINT polygons[] = {{0, 0}, {20, 0}, {10, 20}, {30, 30}, {50, 30}, {40, 50}};
    const INT sizes[] = {3, 3};
    const POINT drawn[] = {{5, 5}, {15, 5}, {15, 15}, {25, 5}, {25, 15}, {35, 15}, {45, 5}};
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
    EXPECT_TRUE(MoveToEx(dc, 100, 100, nullptr));
    EXPECT_TRUE(LineTo(dc, 110, 120));
    EXPECT_TRUE(PolylineTo(dc, zigzag, 2));
    EXPECT_TRUE(PolyBezierTo(dc, curve, 3));
    EXPECT_TRUE(PolyDraw(dc, drawn, types, 7));
    SetArcDirection(dc, AD_CLOCKWISE);
    EXPECT_TRUE(Arc(dc, 0, 0, 40, 40, 40, 20, 20, 0));  // three quarters the other way
    SetArcDirection(dc, AD_COUNTERCLOCKWISE);
}

TEST_F(DrawingTest, EveryShapeInBothGraphicsModes) {
    for (int mode : {GM_COMPATIBLE, GM_ADVANCED}) {
        SetGraphicsMode(dc, mode);
        std::string name = mode == GM_COMPATIBLE ? "shapes_compatible" : "shapes_advanced";
        expectGolden(name, drawn([&] { drawEveryShape(dc); }));
        Log path = drawn([&] {
            EXPECT_TRUE(BeginPath(dc));
            drawEveryShape(dc);
            EXPECT_TRUE(EndPath(dc));
        });
        EXPECT_EQ(path, Log{}) << "a path bracket draws nothing";
        expectGolden(name + "_path", drawn([&] { EXPECT_TRUE(StrokeAndFillPath(dc)); }));
    }
}

}  // namespace
