/*
 * Checks the coordinate rules against numbers worked out by hand, from single values up to whole
 * boxes. The rounding tests come first, covering ties on both sides of zero and the device limit,
 * where a refused value must leave the output alone. Next come the composed world and page
 * transform with its inverse, the extents of the mapping modes and the isotropic adjustment. The
 * last tests cover the shape box in both graphics modes and the right-to-left mirror.
 */
#include "coordinate_rules.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace dx::gdi;

namespace {

TEST(CoordinateRules, FixedPointRoundsHalfUp) {
    struct Case {
        double device;
        FIX fix;
    };
    // The ties and near misses matter most: 0.03 gives 0.48 + 0.5 = 0.98 and floors to 0, while
    // -0.0625 gives -1 + 0.5 = -0.5 and floors to -1.
    const Case cases[] = {
        {0.0, 0},        {1.0, 16},          {1.5, 24},           {0.03125, 1},  // 16d + 1/2 = 1.0
        {-0.03125, 0},   {0.03, 0},          {-1.0, -16},         {-0.0625, -1},
        {100.49, 1608},  {-100.49, -1608},   {134217727.0, 2147483632},
    };
    for (const Case& c : cases) {
        // A start value that no case expects, so a call that returned true without writing would
        // be noticed.
        FIX out = 12345;
        ASSERT_TRUE(fixOf(c.device, out)) << c.device;
        EXPECT_EQ(out, c.fix) << c.device;
    }
}

TEST(CoordinateRules, PixelsRoundHalfUp) {
    struct Case {
        double device;
        LONG pixel;
    };
    // Ties go up, not away from zero: -2.5 + 0.5 floors to -2, whereas -2.51 + 0.5 = -2.01 floors
    // to -3.
    const Case cases[] = {{2.5, 3}, {-2.5, -2}, {2.49, 2}, {-2.51, -3}, {0.0, 0}};
    for (const Case& c : cases) {
        LONG out = 0;
        ASSERT_TRUE(pixelOf(c.device, out));
        EXPECT_EQ(out, c.pixel) << c.device;
    }
}

TEST(CoordinateRules, NothingBeyondTwoToTheTwentySeventhWraps) {
    FIX fix = 7;
    LONG pixel = 7;
    // The limit itself is excluded at both ends, and NaN has to fail along with the infinities.
    for (double d : {134217728.0, -134217728.0, 1e300, -1e300, double(NAN), double(INFINITY)}) {
        EXPECT_FALSE(fixOf(d, fix)) << d;
        EXPECT_FALSE(pixelOf(d, pixel)) << d;
    }
    EXPECT_EQ(fix, 7);
    EXPECT_EQ(pixel, 7);
    // Just inside the limit: 16 times the value is -2147483647.5, and adding a half gives exactly
    // -2147483647.
    EXPECT_TRUE(fixOf(-134217727.96875, fix));
    EXPECT_EQ(fix, -2147483647);
}

TEST(CoordinateRules, WorldThenPage) {
    Matrix world{0, 1, -1, 0, 10, 0};  // a quarter turn, then 10 to the right
    PageMapping page;
    setMappingMode(page, MM_ANISOTROPIC, SIZE{300, 300});
    page.windowExt = SIZE{1, 1};
    page.viewportExt = SIZE{2, 3};
    page.viewportOrg = POINT{100, 200};
    // The order shows in the result: page before world would give (-190, 102) instead.
    PointD p = apply(worldToDevice(world, page), PointD{1, 0});
    // World: (1, 0) -> (10, 1); page: (120, 203).
    EXPECT_DOUBLE_EQ(p.x, 120.0);
    EXPECT_DOUBLE_EQ(p.y, 203.0);
    Matrix inverse;
    ASSERT_TRUE(invert(worldToDevice(world, page), inverse));
    PointD back = apply(inverse, p);
    EXPECT_NEAR(back.x, 1.0, 1e-12);
    EXPECT_NEAR(back.y, 0.0, 1e-12);
    // The determinant is 1 * 4 - 2 * 2 = 0, so there is no inverse.
    EXPECT_FALSE(invert(Matrix{1, 2, 2, 4, 0, 0}, inverse));
    EXPECT_FALSE(usable(Matrix{NAN, 0, 0, 1, 0, 0}));
}

TEST(CoordinateRules, MetricModesFollowTheDevicesPixelsPerInch) {
    struct Case {
        int mode;
        SIZE window;
    };
    const Case cases[] = {{MM_LOMETRIC, {254, 254}},     {MM_HIMETRIC, {2540, 2540}}, {MM_LOENGLISH, {100, 100}},
                          {MM_HIENGLISH, {1000, 1000}}, {MM_TWIPS, {1440, 1440}},    {MM_ISOTROPIC, {254, 254}}};
    for (const Case& c : cases) {
        PageMapping page;
        // Different resolutions on the two axes reveal a swap of x and y.
        setMappingMode(page, c.mode, SIZE{600, 300});
        EXPECT_EQ(page.windowExt.cx, c.window.cx) << c.mode;
        EXPECT_EQ(page.windowExt.cy, c.window.cy) << c.mode;
        if (c.mode != MM_ISOTROPIC) {
            EXPECT_EQ(page.viewportExt.cx, 600) << c.mode;
            EXPECT_EQ(page.viewportExt.cy, -300) << c.mode;
        }
    }
    // Isotropic from the metric extents at 600 x 300 dpi: a unit already
    // measures 0.1 mm on both axes, so nothing shrinks.
    PageMapping iso;
    setMappingMode(iso, MM_ISOTROPIC, SIZE{600, 300});
    EXPECT_EQ(iso.viewportExt.cx, 600);
    EXPECT_EQ(iso.viewportExt.cy, -300);
}

TEST(CoordinateRules, IsotropicShrinksTheLargerScaleWithMulDiv) {
    struct Case {
        SIZE window, viewport, adjusted;
    };
    // Signs come from the viewport, not the window: in the third case x has scale 9 against 3 and
    // shrinks to 300, then takes back its minus sign. The last case has equal scales and stays as
    // it is.
    const Case cases[] = {
        {{100, 100}, {300, 600}, {300, 300}},
        {{100, 100}, {600, 300}, {300, 300}},
        {{100, -100}, {-900, 300}, {-300, 300}},
        {{3, 7}, {1000, 1000}, {429, 1000}},  // MulDiv(3, 1000, 7) = 428.57 -> 429
        {{200, 100}, {400, 200}, {400, 200}},
    };
    for (const Case& c : cases) {
        PageMapping page;
        page.mode = MM_ISOTROPIC;
        page.windowExt = c.window;
        page.viewportExt = c.viewport;
        // Equal resolutions leave out the second MulDiv, so these cases test the first step alone.
        isotropicAdjust(page, SIZE{300, 300});
        EXPECT_EQ(page.viewportExt.cx, c.adjusted.cx) << c.viewport.cx << "," << c.viewport.cy;
        EXPECT_EQ(page.viewportExt.cy, c.adjusted.cy) << c.viewport.cx << "," << c.viewport.cy;
    }
}

TEST(CoordinateRules, DeviceBoxesByGraphicsMode) {
    Matrix scale{2, 0, 0, 2, 0.25, 0};  // twice as large, a quarter pixel right
    ShapeFrame frame;
    ASSERT_TRUE(shapeFrame(GM_COMPATIBLE, scale, RECT{10, 10, 20, 30}, frame));
    // Corners as pixels (20.25 -> 20, 40.25 -> 40), right and bottom left out.
    EXPECT_EQ(frame.left, 20);
    EXPECT_EQ(frame.top, 20);
    EXPECT_EQ(frame.right, 39);
    EXPECT_EQ(frame.bottom, 59);
    // The box is already in device pixels, so applying the scale again would double it.
    EXPECT_EQ(frame.toDevice, Matrix{});
    // The corners are given in reverse order to show that they are sorted. The box stays in
    // logical units, right and bottom are not reduced by 1, and the scale goes into toDevice.
    ASSERT_TRUE(shapeFrame(GM_ADVANCED, scale, RECT{20, 30, 10, 10}, frame));
    EXPECT_EQ(frame.left, 10);
    EXPECT_EQ(frame.top, 10);
    EXPECT_EQ(frame.right, 20);
    EXPECT_EQ(frame.bottom, 30);
    EXPECT_EQ(frame.toDevice, scale);
    Matrix huge{1e9, 0, 0, 1, 0, 0};
    // The right corner lands at 1e12, far beyond the device limit, so no box can be made.
    EXPECT_FALSE(shapeFrame(GM_COMPATIBLE, huge, RECT{0, 0, 1000, 10}, frame));
}

// A right-to-left layout over 20 pixels from x 10: the area's first and
// last pixels change places; edges go edge for edge, y stays.
TEST(CoordinateRules, ALayoutMirrorTurnsPixelsAndEdgesAboutItsArea) {
    // The turning sums are 2 * 10 + 20 - 1 = 39 for pixels and 40 for edges, so x 10 goes to 29 as
    // a pixel but to 30 as an edge.
    const Matrix points = layoutMirror(10, 20, false), edges = layoutMirror(10, 20, true);
    EXPECT_EQ(apply(points, PointD{10, 7}).x, 29);
    EXPECT_EQ(apply(points, PointD{29, 7}).x, 10);
    EXPECT_EQ(apply(points, PointD{10, 7}).y, 7);
    EXPECT_EQ(apply(edges, PointD{10, 0}).x, 30);
    EXPECT_EQ(apply(edges, PointD{30, 0}).x, 10);
    EXPECT_EQ(compose(points, points), Matrix{}) << "its own inverse";
}

}  // namespace
