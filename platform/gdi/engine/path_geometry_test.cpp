// Path geometry: the pixels a path fills against a winding count worked out
// here pixel by pixel, flattening within its tolerance, and the outline of
// wide and styled geometric pens.
#include "path_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace dx::gdi {
namespace {

POINTFIX fix(double x, double y) { return POINTFIX{FIX(std::lround(x * 16)), FIX(std::lround(y * 16))}; }
// Exact, since a double holds every sixteenth in this range; back(fix(p)) is therefore the very
// point a path stores.
PointD back(POINTFIX p) { return PointD{p.x / 16.0, p.y / 16.0}; }

// The winding number of a point about a closed polygon.
int windingAbout(const std::vector<PointD>& polygon, double x, double y) {
    // Counts the edges crossing the row to the right of the point, +1 for a downward edge and -1
    // for an upward one.
    int winding = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        PointD a = polygon[i], b = polygon[(i + 1) % polygon.size()];
        // The sign tells the side: for an edge going down, positive means the point lies strictly
        // left of it; for one going up, negative does. On the edge it is 0 and nothing counts, so
        // a centre on a left edge still sees only the right edge and is inside, while one on a
        // right edge sees neither.
        double side = (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y);
        // The upper end belongs to the edge and the lower does not, so a vertex shared by two
        // downward edges counts once.
        if (a.y <= y && b.y > y && side > 0) ++winding;
        if (a.y > y && b.y <= y && side < 0) --winding;
    }
    return winding;
}

// The edge from the last point back to the first is measured too, so an open polyline must be
// passed one segment at a time.
double distanceToPolygon(const std::vector<PointD>& polygon, double x, double y) {
    double best = 1e30;
    for (size_t i = 0; i < polygon.size(); ++i) {
        PointD a = polygon[i], b = polygon[(i + 1) % polygon.size()];
        double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
        // Clamping keeps the nearest point on the segment instead of its endless line; a segment
        // of no length is measured from its single point.
        double t = len2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / len2, 0.0, 1.0) : 0;
        best = std::min(best, std::hypot(a.x + t * dx - x, a.y + t * dy - y));
    }
    return best;
}

// Every pixel of the box agrees with the count at its centre (its integer
// point), except those within `slack` of the outline (where a flattened
// curve may differ).
void expectPixelsByWinding(const Region& region, const std::vector<PointD>& outline, FillRule rule, RECTL box,
                           double slack = 0) {
    int wrong = 0;
    for (LONG y = box.top; y < box.bottom; ++y) {
        for (LONG x = box.left; x < box.right; ++x) {
            int w = windingAbout(outline, x, y);
            bool inside = rule == FillRule::Winding ? w != 0 : (w & 1) != 0;
            if (region.contains(x, y) == inside) continue;
            // Without slack every pixel must agree exactly. The distance is worked out just for
            // pixels that disagree, as it walks the whole outline.
            if (slack > 0 && distanceToPolygon(outline, x, y) <= slack) continue;
            // The count goes on past the four pixels reported, so the total below is the true one.
            if (++wrong < 5) ADD_FAILURE() << "pixel " << x << "," << y << " winding " << w;
        }
    }
    EXPECT_EQ(wrong, 0);
}

// Paths live where the engine registered them, so the helpers hand them out on the heap.
std::unique_ptr<PathObject> polygonPath(const std::vector<PointD>& points, bool closed = true) {
    auto path = std::make_unique<PathObject>();
    path->moveTo(fix(points[0].x, points[0].y));
    for (size_t i = 1; i < points.size(); ++i) path->lineTo(fix(points[i].x, points[i].y));
    // An open path gets just the end mark from finish(); after closeFigure() that call changes
    // nothing.
    if (closed) path->closeFigure();
    path->finish();
    return path;
}

// Moves the points to where the path will hold them, so that the winding count and the region are
// worked out from the same outline.
std::vector<PointD> onFix(std::vector<PointD> points) {
    for (PointD& p : points) p = back(fix(p.x, p.y));
    return points;
}

TEST(PathRegions, PentagramByBothRules) {
    std::vector<PointD> star;
    for (int i = 0; i < 5; ++i) {
        // Each step is 144 degrees, two fifths of a turn, so the edges cross and go round the
        // middle twice. The first point is the top one, as y grows downwards.
        double a = -std::numbers::pi / 2 + i * 4 * std::numbers::pi / 5;
        star.push_back(PointD{50.3 + 40 * std::cos(a), 50.1 + 40 * std::sin(a)});
    }
    star = onFix(star);
    auto path = polygonPath(star);
    for (FillRule rule : {FillRule::Alternate, FillRule::Winding}) {
        Region region;
        ASSERT_TRUE(pathRegion(*path, rule, region));
        expectPixelsByWinding(region, star, rule, RECTL{0, 0, 100, 100});
        EXPECT_EQ(region.contains(50, 50), rule == FillRule::Winding);  // the middle winds twice
    }
}

TEST(PathRegions, LeftAndTopEdgesAreIn) {
    struct Case {
        double l, t, r, b;
        RECTL pixels;
    };
    // The third case is a sixteenth inside the first on each side: 10.0625 rounds up to pixel 11
    // and 19.9375 to 20. In the last, 3.25 and 3.75 both round up to 4, which leaves an empty run.
    const Case cases[] = {
        {10, 10, 20, 20, {10, 10, 20, 20}},  // centres on the left and top edges are in, on the others out
        {9.5, 9.5, 19.5, 19.5, {10, 10, 20, 20}},
        {10.0625, 10.0625, 19.9375, 19.9375, {11, 11, 20, 20}},
        {3.25, 3, 3.75, 9, {0, 0, 0, 0}},  // between two centres: nothing
    };
    for (const Case& c : cases) {
        Region region;
        auto path = polygonPath({{c.r, c.t}, {c.l, c.t}, {c.l, c.b}, {c.r, c.b}});
        ASSERT_TRUE(pathRegion(*path, FillRule::Alternate, region));
        Region expected(c.pixels);
        EXPECT_TRUE(region == expected) << c.l << " " << c.t;
    }
}

TEST(PathRegions, EllipseOfFourBeziers) {
    // k is 4/3 (sqrt(2) - 1), the control point distance with which a cubic follows a quarter of
    // the unit circle.
    const double k = 0.5522847, cx = 60.25, cy = 40.75, rx = 50, ry = 30;
    PathObject path;
    auto at = [&](double x, double y) { return fix(cx + x * rx, cy + y * ry); };
    path.moveTo(at(1, 0));
    // The four curves share one record of 13 points, the start and three for each, because runOf
    // extends a run of the same kind.
    path.bezierTo({at(1, k), at(k, 1), at(0, 1)});
    path.bezierTo({at(-k, 1), at(-1, k), at(-1, 0)});
    path.bezierTo({at(-1, -k), at(-k, -1), at(0, -1)});
    path.bezierTo({at(k, -1), at(1, -k), at(1, 0)});
    path.closeFigure();
    path.finish();
    std::vector<PointD> ellipse;
    for (int i = 0; i < 4000; ++i) {
        // With 4000 points the chords stray about 0.00002 pixels from the ellipse, far less than
        // the slack allowed below.
        double a = 2 * std::numbers::pi * i / 4000;
        ellipse.push_back(PointD{cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    for (FillRule rule : {FillRule::Alternate, FillRule::Winding}) {
        Region region;
        ASSERT_TRUE(pathRegion(path, rule, region));
        // Four Béziers stray up to 0.03% of the radius from the ellipse, flattening 1/8 pixel more.
        expectPixelsByWinding(region, ellipse, rule, RECTL{0, 0, 120, 80}, 0.03 + kFlatness);
    }
}

TEST(PathRegions, ThinDiagonal) {
    // The band is little more than half a pixel thick, so a small error in a crossing would gain
    // or lose whole pixels.
    std::vector<PointD> sliver = onFix({{0.2, 0}, {100.2, 99.7}, {101.3, 100}, {1.3, 0.3}});
    Region region;
    ASSERT_TRUE(pathRegion(*polygonPath(sliver), FillRule::Winding, region));
    // The box reaches beyond the sliver on every side, to catch pixels filled outside it as well.
    expectPixelsByWinding(region, sliver, FillRule::Winding, RECTL{-2, -2, 103, 103});
    EXPECT_FALSE(region.empty());
}

TEST(PathRegions, ALimitCutsTheScan) {
    // The upright edges give one band from row 20 to 40, cut to x 10..30; the scan never visits
    // the rows outside the limit.
    auto path = polygonPath({{0, 0}, {1000000, 0}, {1000000, 1000000}, {0, 1000000}});
    RECTL limit{10, 20, 30, 40};
    Region region;
    ASSERT_TRUE(pathRegion(*path, FillRule::Alternate, region, &limit));
    EXPECT_TRUE(region == Region(limit));
    PathObject open;  // an open figure fills as if closed
    open.moveTo(fix(0, 0));
    open.lineTo(fix(10, 0));
    open.lineTo(fix(10, 10));
    open.finish();
    ASSERT_TRUE(pathRegion(open, FillRule::Alternate, region));
    // The closing edge is the diagonal from (10, 10) to (0, 0), so row 2 fills x 2..10 and row 8
    // just 8..10.
    EXPECT_TRUE(region.contains(8, 2));
    EXPECT_FALSE(region.contains(2, 8));
}

TEST(PathFlattening, CurvesStayWithinAnEighthOfAPixel) {
    PathObject path;
    path.moveTo(fix(0, 0));
    POINTFIX c[3] = {fix(300, 0), fix(-200, 400), fix(400, 300)};
    path.bezierTo({c[0], c[1], c[2]});
    path.finish();
    std::vector<Figure> figures = flattenPath(path);
    ASSERT_EQ(figures.size(), 1u);
    const std::vector<PointD>& lines = figures[0].points;
    // The larger second difference is |(1100, -500)| = 1208.3, which gives sqrt(3 * 1208.3 / 0.5)
    // = 85.1, so 86 steps and 87 points.
    EXPECT_GT(lines.size(), 10u);
    PointD p0{0, 0}, p1 = back(c[0]), p2 = back(c[1]), p3 = back(c[2]);
    double worst = 0;
    for (int i = 0; i <= 20000; ++i) {
        double t = i / 20000.0, s = 1 - t;
        double x = s * s * s * p0.x + 3 * s * s * t * p1.x + 3 * s * t * t * p2.x + t * t * t * p3.x;
        double y = s * s * s * p0.y + 3 * s * s * t * p1.y + 3 * s * t * t * p2.y + t * t * t * p3.y;
        // Measured chord by chord: taken as one polygon, the lines would gain an edge from end to
        // start that could hide a stray.
        std::vector<PointD> open = lines;
        double d = 1e30;
        for (size_t j = 0; j + 1 < open.size(); ++j) {
            d = std::min(d, distanceToPolygon({open[j], open[j + 1]}, x, y));
        }
        worst = std::max(worst, d);
    }
    EXPECT_LE(worst, kFlatness);
    // The end point is copied, not computed from the parameter, so an exact comparison holds.
    EXPECT_EQ(lines.back().x, 400);
    EXPECT_FALSE(figures[0].closed);
}

LINEATTRS geometric(float width, ULONG join, ULONG cap) {
    // Zeroed, so there is no style and the pattern state is 0 until a test sets them.
    LINEATTRS line{};
    line.fl = LA_GEOMETRIC;
    line.iJoin = join;
    line.iEndCap = cap;
    line.elWidth.e = width;
    line.eMiterLimit = 10;
    return line;
}

const XFORML kIdentity{1, 0, 0, 1, 0, 0};

Region widened(const PathObject& path, const LINEATTRS& line, const XFORML& m = kIdentity) {
    PathObject outline;
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(widenPath(path, line, m, outline));
    Region region;
    // The pieces of a stroke overlap and turn the same way; Alternate would leave holes where two
    // of them meet.
    EXPECT_TRUE(pathRegion(outline, FillRule::Winding, region));
    return region;
}

std::unique_ptr<PathObject> openPath(const std::vector<PointD>& points) { return polygonPath(points, false); }

TEST(Widening, CapsExtendTheLineByTheirShape) {
    auto line = openPath({{20, 20}, {60, 20}});
    // A 10-wide butt line covers y 15..25 and x 20..60; square caps add 5 at each end.
    EXPECT_TRUE(widened(*line, geometric(10, JOIN_MITER, ENDCAP_BUTT)) == Region(RECTL{20, 15, 60, 25}));
    EXPECT_TRUE(widened(*line, geometric(10, JOIN_MITER, ENDCAP_SQUARE)) == Region(RECTL{15, 15, 65, 25}));
    Region round = widened(*line, geometric(10, JOIN_MITER, ENDCAP_ROUND));
    // The distance to (20, 20) is sqrt(17) = 4.1, under the radius 5; for (15, 15) it is 7.1.
    EXPECT_TRUE(round.contains(16, 19));   // inside the half disc before the start
    EXPECT_FALSE(round.contains(15, 15));  // outside its corner
    EXPECT_TRUE(round.bounds().left >= 15 && round.bounds().right <= 65);
}

TEST(Widening, JoinsAndTheMiterLimit) {
    auto corner = openPath({{20, 60}, {20, 20}, {60, 20}});  // a right angle at (20, 20)
    Region miter = widened(*corner, geometric(10, JOIN_MITER, ENDCAP_BUTT));
    EXPECT_TRUE(miter.contains(15, 15));  // the miter's tip fills the outer corner
    Region bevel = widened(*corner, geometric(10, JOIN_BEVEL, ENDCAP_BUTT));
    EXPECT_FALSE(bevel.contains(15, 15));
    // 18 + 17 = 35 puts this centre right on the bevel's edge from (20, 15) to (15, 20). That is a
    // left edge, so the pixel is in.
    EXPECT_TRUE(bevel.contains(18, 17));
    LINEATTRS limited = geometric(10, JOIN_MITER, ENDCAP_BUTT);
    limited.eMiterLimit = 1.2f;  // a right angle's miter is 1.414 widths: cut to a bevel
    EXPECT_TRUE(widened(*corner, limited) == bevel);
    Region round = widened(*corner, geometric(10, JOIN_ROUND, ENDCAP_BUTT));
    // 4.2 pixels from the corner against a radius of 5, while (15, 15) is 7.1 away.
    EXPECT_TRUE(round.contains(17, 17));
    EXPECT_FALSE(round.contains(15, 15));
}

TEST(Widening, StylesCutDashesInWorldUnits) {
    auto line = openPath({{0, 10}, {100, 10}});
    LINEATTRS dashed = geometric(4, JOIN_MITER, ENDCAP_BUTT);
    FLOAT_LONG style[2];
    style[0].e = 20;
    style[1].e = 10;
    dashed.fl |= LA_STYLED;
    dashed.cstyle = 2;
    // The line keeps a pointer to the array, which has to outlive each use of dashed.
    dashed.pstyle = style;
    Region expected;
    // The pattern repeats every 30 units, and the fourth dash, 90..110, is cut at the line's end.
    ASSERT_TRUE(Region::fromRectangles(
        std::vector<RECTL>{{0, 8, 20, 12}, {30, 8, 50, 12}, {60, 8, 80, 12}, {90, 8, 100, 12}}, expected));
    EXPECT_TRUE(widened(*line, dashed) == expected);
    // The entries swap roles: the 20 is now a gap and the 10 a dash, so the first dash is 20..30.
    dashed.fl |= LA_STARTGAP;
    ASSERT_TRUE(Region::fromRectangles(std::vector<RECTL>{{20, 8, 30, 12}, {50, 8, 60, 12}, {80, 8, 90, 12}}, expected));
    EXPECT_TRUE(widened(*line, dashed) == expected);
    // Twice the world scale: the path is in device pixels, the dashes and width twice as long there.
    dashed.fl &= ~LA_STARTGAP;
    ASSERT_TRUE(Region::fromRectangles(std::vector<RECTL>{{0, 6, 40, 14}, {60, 6, 100, 14}}, expected));
    EXPECT_TRUE(widened(*line, dashed, XFORML{2, 0, 0, 2, 0, 0}) == expected);
}

TEST(Widening, TheTransformShapesThePen) {
    // A pen 10 wide in world space under x stretched 3 times: a vertical
    // line 30 pixels wide, a horizontal one 10 pixels tall.
    auto vertical = openPath({{100, 20}, {100, 80}});
    // Half the width is 5 world units across the line, 15 pixels after the stretch: 100 - 15 to
    // 100 + 15.
    EXPECT_TRUE(widened(*vertical, geometric(10, JOIN_MITER, ENDCAP_BUTT), XFORML{3, 0, 0, 1, 0, 0}) ==
                Region(RECTL{85, 20, 115, 80}));
    auto horizontal = openPath({{20, 50}, {80, 50}});
    EXPECT_TRUE(widened(*horizontal, geometric(10, JOIN_MITER, ENDCAP_BUTT), XFORML{3, 0, 0, 1, 0, 0}) ==
                Region(RECTL{20, 45, 80, 55}));
    PathObject out;
    // The determinant is 1 * 4 - 2 * 2 = 0, so there is no way back to world space.
    EXPECT_FALSE(widenPath(*vertical, geometric(10, JOIN_MITER, ENDCAP_BUTT), XFORML{1, 2, 2, 4, 0, 0}, out));
    EXPECT_FALSE(widenPath(*vertical, geometric(0, JOIN_MITER, ENDCAP_BUTT), kIdentity, out));
}

TEST(Widening, AClosedFigureJoinsAllRound) {
    auto square = polygonPath({{20, 20}, {60, 20}, {60, 60}, {20, 60}});
    // Round caps are asked for but must not show, since a closed figure has no ends; the miters
    // keep all four corners square.
    Region ring = widened(*square, geometric(10, JOIN_MITER, ENDCAP_ROUND));
    Region outer(RECTL{15, 15, 65, 65});
    Region inner(RECTL{25, 25, 55, 55});
    outer.subtract(inner);
    EXPECT_TRUE(ring == outer);
}

TEST(ClipPaths, TheEvenOddFillOfARegionsPathIsTheRegion) {
    Region region;
    // The first two rectangles overlap in 5..10. If the path held them as given, the even-odd fill
    // would drop that square, so this checks that the region's own boxes are disjoint.
    ASSERT_TRUE(Region::fromRectangles(std::vector<RECTL>{{0, 0, 10, 10}, {5, 5, 20, 20}, {30, 0, 40, 3}}, region));
    PathObject path;
    regionPath(region, path);
    Region back;
    ASSERT_TRUE(pathRegion(path, FillRule::Alternate, back));
    EXPECT_TRUE(back == region);
}

}  // namespace
}  // namespace dx::gdi
