// Cosmetic strokes: style steps by the device and the line's direction,
// the style state a stroke starts from, and pixels met more than once.
#include "cosmetic_lines.h"

#include "engine/engine_objects.h"
#include "raster_bitmap.h"
#include "win/engraster.h"

#include <gtest/gtest.h>

#include <string>

using namespace dx::gdi;

namespace {

POINTFIX fix(LONG x, LONG y) { return POINTFIX{x * 16, y * 16}; }

PathObject linePath(POINT from, POINT to) {
    PathObject path;
    path.moveTo(fix(from.x, from.y));
    path.lineTo(fix(to.x, to.y));
    path.finish();
    return path;
}

// The layer as rows of '#' (in it) and '.', w x h from the origin.
std::string picture(const Region& layer, LONG w, LONG h) {
    std::string out;
    for (LONG y = 0; y < h; ++y) {
        for (LONG x = 0; x < w; ++x) out += layer.contains(x, y) ? '#' : '.';
        if (h > 1) out += '\n';
    }
    return out;
}

TEST(CosmeticStrokes, StylesAdvanceByTheDevicesStepsFromTheirState) {
    FLOAT_LONG unitDashUnitGap[] = {{.l = 1}, {.l = 1}};
    struct Case {
        const char* what;
        StyleSteps steps;
        LONG state;  // whole steps in the high word, 1/den in the low
        POINT to;
        const char* dashes;
    } cases[] = {
        {"a screen: three pixels a step", {}, 0, {12, 0}, "###...###..."},
        {"six pixels a step across", {1, 2, 6}, 0, {14, 0}, "######......##"},
        {"three pixels a step down", {1, 2, 6}, 0, {0, 8}, "#\n#\n#\n.\n.\n.\n#\n#\n"},
        {"starting one step on", {}, 1 << 16, {12, 0}, "...###...###"},
        {"starting two thirds into a step", {}, 2, {12, 0}, "#...###...##"},
    };
    for (const Case& c : cases) {
        LINEATTRS line{};
        line.fl = LA_STYLED;
        line.cstyle = 2;
        line.pstyle = unitDashUnitGap;
        line.elStyleState.l = c.state;
        CosmeticStroke stroke;
        ASSERT_TRUE(cosmeticStroke(linePath({0, 0}, c.to), line, c.steps, stroke)) << c.what;
        ASSERT_EQ(stroke.dashes.size(), 1u) << c.what;
        EXPECT_EQ(picture(stroke.dashes[0], c.to.x ? c.to.x : 1, c.to.y ? c.to.y : 1), c.dashes) << c.what;
    }
}

TEST(CosmeticStrokes, PixelsCrossedTwiceAreInTwoLayers) {
    PathObject path;  // along y = 2, up x = 5, back along y = 0, then down x = 2 across the first
    for (POINTFIX p : {fix(0, 2), fix(5, 2), fix(5, 0), fix(2, 0), fix(2, 4)}) {
        if (path.records.empty()) {
            path.moveTo(p);
        } else {
            path.lineTo(p);
        }
    }
    path.finish();
    CosmeticStroke stroke;
    ASSERT_TRUE(cosmeticStroke(path, LINEATTRS{}, StyleSteps{}, stroke));
    ASSERT_EQ(stroke.dashes.size(), 2u);
    EXPECT_EQ(picture(stroke.dashes[0], 6, 4), "..####\n..#..#\n######\n..#...\n");
    EXPECT_EQ(picture(stroke.dashes[1], 6, 4), "......\n......\n..#...\n......\n");
    EXPECT_TRUE(stroke.gaps.empty());
}

// A device surface takes the style steps of the device it is associated
// with; an engine bitmap of its own keeps a screen's.
TEST(CosmeticStrokes, EngStrokePathStylesByTheSurfacesDevice) {
    GDIINFO info{};
    info.xStyleStep = info.yStyleStep = 1, info.denStyleStep = 6;
    HDEV hdev = deviceCreate();
    deviceSetPdev(hdev, reinterpret_cast<DHPDEV>(0x5000), info);
    for (bool associated : {false, true}) {
        HSURF handle = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{12, 1}, 0, BMF_8BPP, BMF_TOPDOWN, nullptr));
        ASSERT_NE(handle, nullptr);
        if (associated) {
            ASSERT_TRUE(EngAssociateSurface(handle, hdev, 0));
        }
        SURFOBJ* so = EngLockSurface(handle);
        RECTL all{0, 0, 12, 1};
        EngEraseSurface(so, &all, 0);
        FLOAT_LONG unitDashUnitGap[] = {{.l = 1}, {.l = 1}};
        LINEATTRS line{};
        line.fl = LA_STYLED;
        line.cstyle = 2;
        line.pstyle = unitDashUnitGap;
        BRUSHOBJ ink{};
        ink.iSolidColor = 1;
        PathObject path = linePath({0, 0}, {12, 0});
        EXPECT_TRUE(EngStrokePath(so, &path.po, nullptr, nullptr, &ink, nullptr, &line, R2_COPYPEN | R2_COPYPEN << 8));
        std::string row;
        for (LONG x = 0; x < 12; ++x) row += readPixel(*bitmapView(so), x, 0) ? '#' : '.';
        EXPECT_EQ(row, associated ? "######......" : "###...###...");
        EngUnlockSurface(so);
        EngDeleteSurface(handle);
    }
    deviceDelete(hdev);
}

}  // namespace
