// Regions of shapes against the pixels the shape calls fill, the region
// tests along edges, region painting and the clip queries.
#include "dxtest/memory_canvas.h"
#include "win/errors.h"
#include "win/gdi.h"
#include "win/regions.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <span>
#include <string>

namespace {

using dx::test::MemoryCanvas;

// Shapes, regions and frames are drawn on small memory canvases whose pictures are text, so two
// ways of filling can be compared as strings. Shape and polygon regions are checked twice: once
// painted with FillRgn against the shape call's own pixels, and once pixel by pixel with
// PtInRegion. The remaining tests use small rectangles with results worked out by hand. This size
// is shared by the helpers, as both pictures need the same dimensions and the pixel index depends
// on it.
constexpr int kSize = 40;

// The pixels a shape call fills with the black brush and no pen.
std::string filledByCall(const std::function<void(HDC)>& draw) {
    MemoryCanvas canvas(kSize, kSize);
    // A pen would draw an outline whose pixels the region does not hold.
    SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
    SelectObject(canvas.dc(), GetStockObject(BLACK_BRUSH));
    draw(canvas.dc());
    return canvas.picture();
}

std::string filledRegion(HRGN region) {
    MemoryCanvas canvas(kSize, kSize);
    EXPECT_TRUE(FillRgn(canvas.dc(), region, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
    return canvas.picture();
}

// Each pixel of the canvas is in the region exactly when the region painted it.
void expectPtInRegionMatches(HRGN region, const std::string& picture) {
    // The scan runs one pixel past each side, from -1 to 40, where the region must hold nothing.
    for (int y = -1; y <= kSize; ++y)
        for (int x = -1; x <= kSize; ++x) {
            // A picture row is 40 characters and a newline, so pixel 3,2 is at 2 * 41 + 3 = 85.
            bool inside = x >= 0 && y >= 0 && x < kSize && y < kSize && picture[size_t(y) * (kSize + 1) + x] == '#';
            EXPECT_EQ(PtInRegion(region, x, y) != FALSE, inside) << x << "," << y;
        }
}

TEST(RegionShapes, HoldThePixelsTheShapeCallsFill) {
    // The boxes are an ordinary one, a single pixel, the whole canvas with corners as large as
    // itself, one with its corners reversed, and one with square corners.
    struct Box {
        int l, t, r, b, w, h;
    } boxes[] = {{2, 3, 30, 20, 8, 6}, {5, 5, 6, 6, 2, 2}, {0, 0, 40, 40, 40, 40}, {31, 27, 3, 1, 11, 3}, {4, 4, 19, 36, 0, 0}};
    for (const Box& c : boxes) {
        SCOPED_TRACE(std::to_string(c.l) + "," + std::to_string(c.t) + "," + std::to_string(c.r) + "," + std::to_string(c.b));
        HRGN ellipse = CreateEllipticRgn(c.l, c.t, c.r, c.b);
        ASSERT_NE(ellipse, nullptr);
        std::string expected = filledByCall([&](HDC dc) { Ellipse(dc, c.l, c.t, c.r, c.b); });
        EXPECT_EQ(filledRegion(ellipse), expected);
        expectPtInRegionMatches(ellipse, expected);
        RECT box{c.l, c.t, c.r, c.b};
        HRGN indirect = CreateEllipticRgnIndirect(&box);
        EXPECT_TRUE(EqualRgn(ellipse, indirect));
        HRGN round = CreateRoundRectRgn(c.l, c.t, c.r, c.b, c.w, c.h);
        ASSERT_NE(round, nullptr);
        std::string rounded = filledByCall([&](HDC dc) { RoundRect(dc, c.l, c.t, c.r, c.b, c.w, c.h); });
        EXPECT_EQ(filledRegion(round), rounded);
        expectPtInRegionMatches(round, rounded);
        for (HRGN r : {ellipse, indirect, round}) DeleteObject(r);
    }
}

TEST(RegionShapes, PolygonRegionsHoldWhatPolygonFillsInBothModes) {
    // The star's edges cross so that its middle is wound twice: ALTERNATE leaves it open and
    // WINDING fills it. The bow's two halves are wound once each, in opposite directions, so both
    // modes fill them.
    const POINT star[] = {{20, 1}, {31, 37}, {2, 14}, {38, 14}, {9, 37}};
    const POINT bow[] = {{3, 3}, {36, 30}, {36, 3}, {3, 30}};
    for (int mode : {ALTERNATE, WINDING}) {
        for (auto points : {std::span<const POINT>(star), std::span<const POINT>(bow)}) {
            HRGN region = CreatePolygonRgn(points.data(), int(points.size()), mode);
            ASSERT_NE(region, nullptr);
            std::string expected = filledByCall([&](HDC dc) {
                // The DC's mode must be the one given to CreatePolygonRgn, or the star's middle
                // would differ.
                SetPolyFillMode(dc, mode);
                Polygon(dc, points.data(), int(points.size()));
            });
            EXPECT_EQ(filledRegion(region), expected) << "mode " << mode;
            expectPtInRegionMatches(region, expected);
            DeleteObject(region);
        }
    }
}

TEST(RegionShapes, PtInRegionAlongEveryEdgeOfARectangle) {
    // Right and bottom are excluded: the region holds x 4 to 12 and y 6 to 8.
    HRGN region = CreateRectRgn(4, 6, 13, 9);
    for (int x = 2; x <= 15; ++x)
        for (int y = 4; y <= 11; ++y)
            EXPECT_EQ(PtInRegion(region, x, y) != FALSE, x >= 4 && x < 13 && y >= 6 && y < 9) << x << "," << y;
    // In order: a rectangle that ends at the region's top left corner, one sharing only pixel
    // 12,8, one starting just past the bottom right, one ending at the left edge, and the region
    // itself with left and right swapped. Only the second and the last share pixels with it.
    const RECT probes[] = {{0, 0, 4, 6}, {12, 8, 20, 20}, {13, 9, 20, 20}, {0, 8, 4, 9}, {13, 6, 4, 9}};
    const bool touches[] = {false, true, false, false, true};
    for (size_t i = 0; i < std::size(probes); ++i) EXPECT_EQ(RectInRegion(region, &probes[i]) != FALSE, touches[i]) << i;
    DeleteObject(region);
}

TEST(RegionShapes, SetOffsetAndCompare) {
    HRGN a = CreateRectRgn(0, 0, 5, 5);
    HRGN b = CreateRectRgn(10, 20, 15, 25);
    EXPECT_FALSE(EqualRgn(a, b));
    // 0,0-5,5 moved by 10,20 is 10,20-15,25, which is b.
    EXPECT_EQ(OffsetRgn(a, 10, 20), SIMPLEREGION);
    EXPECT_TRUE(EqualRgn(a, b));
    EXPECT_TRUE(SetRectRgn(a, 7, 7, 3, 3));
    RECT box{};
    EXPECT_EQ(GetRgnBox(a, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 3);
    EXPECT_EQ(box.right, 7);
    // No width makes an empty region, and the call still succeeds.
    EXPECT_TRUE(SetRectRgn(a, 5, 5, 5, 9));
    EXPECT_EQ(GetRgnBox(a, &box), NULLREGION);
    // Huge coordinates fail with the documented error and leave the region whole.
    EXPECT_EQ(OffsetRgn(b, INT_MAX, 0), ERROR);
    EXPECT_EQ(GetRgnBox(b, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 10);
    EXPECT_FALSE(SetRectRgn(b, INT_MIN, 0, INT_MAX, 5));
    EXPECT_EQ(CreateEllipticRgn(INT_MIN, 0, INT_MAX, 10), nullptr);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
    EXPECT_EQ(CreateRoundRectRgn(0, 0, 10, INT_MAX, 3, 3), nullptr);
    EXPECT_EQ(OffsetRgn(nullptr, 1, 1), ERROR);
    EXPECT_FALSE(PtInRegion(nullptr, 0, 0));
    DeleteObject(a);
    DeleteObject(b);
}

TEST(RegionPainting, FrameInvertAndPaintByTheMix) {
    MemoryCanvas canvas(8, 6);
    HRGN region = CreateRectRgn(1, 1, 7, 5);
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    // A frame 2 wide and 1 high leaves a hole of 2 by 2 pixels at 3,2-5,4 in the 6 by 4 region.
    ASSERT_TRUE(FrameRgn(canvas.dc(), region, black, 2, 1));
    EXPECT_EQ(canvas.picture(), "........\n.######.\n.##..##.\n.##..##.\n.######.\n........\n");
    // The invert covers the whole region, not just the frame, so the frame turns white and the
    // hole black.
    ASSERT_TRUE(InvertRgn(canvas.dc(), region));
    EXPECT_EQ(canvas.picture(), "........\n........\n...##...\n...##...\n........\n........\n");
    // White with every colour bit flipped: 0xFFFFFF becomes 0.
    EXPECT_EQ(canvas.at(3, 2), 0xFFFFFFu ^ 0xFFFFFFu);
    // PaintRgn takes the DC's brush and ROP2: R2_NOT turns every pixel back.
    SetROP2(canvas.dc(), R2_NOT);
    ASSERT_TRUE(PaintRgn(canvas.dc(), region));
    EXPECT_EQ(canvas.picture(), "........\n.######.\n.##..##.\n.##..##.\n.######.\n........\n");
    EXPECT_FALSE(FillRgn(canvas.dc(), region, nullptr));
    // A width of 0 is refused, as a frame needs at least one pixel each way.
    EXPECT_FALSE(FrameRgn(canvas.dc(), region, black, 0, 1));
    DeleteObject(region);
}

TEST(ClipQueries, ClipBoxAfterIntersectExcludeAndOffset) {
    MemoryCanvas canvas(50, 40);
    HDC dc = canvas.dc();
    RECT box{};
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    // With no clip region set the answer is 0, yet the clip box is still the whole 50 by 40
    // canvas.
    EXPECT_EQ(GetClipRgn(dc, copy), 0);
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 50);
    EXPECT_EQ(box.bottom, 40);
    // The steps run in order on one DC, each starting from the clip the one before it left. The
    // third cuts a hole inside 20,5-30,25, so the shape turns complex while the box stays. The
    // offset of -5,3 then gives 15,8-25,28, and the last step excludes the whole canvas.
    struct Step {
        std::function<int()> call;
        int shape;
        RECT box;
    } steps[] = {
        {[&] { return IntersectClipRect(dc, 10, 5, 30, 25); }, SIMPLEREGION, {10, 5, 30, 25}},
        {[&] { return ExcludeClipRect(dc, 10, 5, 20, 25); }, SIMPLEREGION, {20, 5, 30, 25}},
        {[&] { return ExcludeClipRect(dc, 22, 10, 25, 12); }, COMPLEXREGION, {20, 5, 30, 25}},
        {[&] { return OffsetClipRgn(dc, -5, 3); }, COMPLEXREGION, {15, 8, 25, 28}},
        {[&] { return ExcludeClipRect(dc, 0, 0, 50, 40); }, NULLREGION, {0, 0, 0, 0}},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        EXPECT_EQ(steps[i].call(), steps[i].shape) << i;
        // The call's own answer and a later query must agree on the shape.
        EXPECT_EQ(GetClipBox(dc, &box), steps[i].shape) << i;
        EXPECT_TRUE(box.left == steps[i].box.left && box.top == steps[i].box.top && box.right == steps[i].box.right &&
                    box.bottom == steps[i].box.bottom)
            << i << ": " << box.left << "," << box.top << "," << box.right << "," << box.bottom;
        // The copy is taken after the offset, since the next step empties the clip. The hole cut
        // at 22,10-25,12 is now at 17,13-20,15.
        if (i == 3) {
            EXPECT_EQ(GetClipRgn(dc, copy), 1);
            EXPECT_TRUE(PtInRegion(copy, 15, 8));
            EXPECT_FALSE(PtInRegion(copy, 17, 13));  // the hole moved with the clip
        }
    }
    // The box is in logical units: a scaled window halves it.
    SelectClipRgn(dc, nullptr);
    // The old clip was dropped first, as intersecting with an empty one would stay empty. The
    // mapping is still one to one here, so these are device pixels.
    IntersectClipRect(dc, 10, 10, 20, 30);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 1, 1, nullptr);
    // One logical unit is now two pixels: left 10 reads as 5 and bottom 30 as 15.
    SetViewportExtEx(dc, 2, 2, nullptr);
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 5);
    EXPECT_EQ(box.bottom, 15);
    EXPECT_EQ(GetClipBox(dc, nullptr), ERROR);
    DeleteObject(copy);
}

}  // namespace
