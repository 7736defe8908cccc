// Regions: the combinations against hand-worked rectangle lists, and the
// limits that keep coordinates from wrapping.
#include "region.h"
#include "region_data.h"
#include "region_testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "win/regions.h"

namespace dx::gdi {
namespace {

// Builds regions with regionOf, combines, copies or moves them, and compares the outcome with
// rectangle lists worked out by hand. The RegionData tests lay out a header and rectangles as raw
// bytes with regionData, bend the count, size, type or length, and check which of them
// regionFromData accepts. Expected lists are in band order, because results are compared index by
// index.
TEST(Regions, CombinationsGiveTheHandWorkedBands) {
    enum Op { And, Or, Xor, Diff };
    struct Case {
        Op op;
        std::vector<RECTL> a, b, expected;
        RegionShape shape;
    };
    const RECTL square{0, 0, 10, 10}, shifted{5, 5, 15, 15};
    // The squares share x and y from 5 to 10. Or therefore has three bands: 0 to 5 from the first
    // square, 5 to 10 spanning x 0 to 15, and 10 to 15 from the second. Xor cuts the shared part
    // out of the middle band, leaving two boxes there and four in all.
    const Case cases[] = {
        {And, {square}, {shifted}, {{5, 5, 10, 10}}, RegionShape::Rectangle},
        {Or, {square}, {shifted}, {{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}}, RegionShape::Complex},
        {Xor, {square}, {shifted}, {{0, 0, 10, 5}, {0, 5, 5, 10}, {10, 5, 15, 10}, {5, 10, 15, 15}}, RegionShape::Complex},
        {Diff, {square}, {shifted}, {{0, 0, 10, 5}, {0, 5, 5, 10}}, RegionShape::Complex},
        {And, {square}, {{20, 20, 30, 30}}, {}, RegionShape::Empty},
        {Or, {{0, 0, 10, 10}}, {{10, 0, 20, 10}}, {{0, 0, 20, 10}}, RegionShape::Rectangle},  // touching: one
        {Diff, {square}, {square}, {}, RegionShape::Empty},
        {Xor, {}, {square}, {square}, RegionShape::Rectangle},
    };
    for (const Case& c : cases) {
        Region r = regionOf(c.a);
        Region other = regionOf(c.b);
        bool done = c.op == And ? r.intersect(other) : c.op == Or ? r.unite(other) : c.op == Xor ? r.exclusiveOr(other) : r.subtract(other);
        ASSERT_TRUE(done);
        std::vector<RECTL> got = r.rectangles();
        ASSERT_EQ(got.size(), c.expected.size()) << c.op;
        for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(sameRectangle(got[i], c.expected[i])) << c.op << " rectangle " << i;
        EXPECT_EQ(r.shape(), c.shape) << c.op;
        EXPECT_TRUE(r == regionOf(c.expected));
    }
}

TEST(Regions, OverlappingRectanglesUniteAndEmptyOnesDrop) {
    // The third rectangle has no width and the fourth is inverted, so two remain. Their union has
    // bands y 0 to 2 (x 0 to 4), 2 to 4 (x 0 to 6) and 4 to 6 (x 2 to 6), which is the count of
    // three below.
    Region r = regionOf({{0, 0, 4, 4}, {2, 2, 6, 6}, {3, 3, 3, 9}, {8, 8, 7, 9}});
    EXPECT_TRUE(sameRectangle(r.bounds(), RECTL{0, 0, 6, 6}));
    EXPECT_EQ(r.count(), 3u);
    EXPECT_TRUE(r.contains(5, 5));
    EXPECT_FALSE(r.contains(6, 6));  // right and bottom edges are outside
    // Inside the bounds but outside the region: the band holding y = 5 starts at x = 2.
    EXPECT_FALSE(r.contains(0, 5));
    EXPECT_TRUE(r.containsRectangle({0, 0, 4, 4}));
    EXPECT_FALSE(r.containsRectangle({0, 0, 5, 5}));
    EXPECT_TRUE(sameRectangle(Region().bounds(), RECTL{0, 0, 0, 0}));
    EXPECT_TRUE(Region(RECTL{5, 5, 1, 9}).empty());
}

TEST(Regions, CopiesAndMovesKeepTheirOwnRectangles) {
    Region a = regionOf({{0, 0, 4, 4}, {8, 0, 12, 4}});
    Region b = a;
    b.translate(1, 1);
    EXPECT_TRUE(sameRectangle(a.bounds(), RECTL{0, 0, 12, 4}));
    EXPECT_TRUE(sameRectangle(b.bounds(), RECTL{1, 1, 13, 5}));
    Region c = std::move(b);
    // Reading b after the move is meaningful here, because the move constructor initialises its
    // source again as an empty region.
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(c.count(), 2u);
    a = c;
    EXPECT_TRUE(a == c);
}

TEST(Regions, CoordinatesBeyondTheLimitFailAndNothingWraps) {
    const LONG big = kRegionCoordinateLimit;
    Region r;
    // The limit itself is already outside; big - 1 is the largest edge accepted.
    EXPECT_FALSE(Region::fromRectangles(std::vector<RECTL>{{0, 0, big, 10}}, r));
    EXPECT_TRUE(r.empty());
    EXPECT_TRUE(Region::fromRectangles(std::vector<RECTL>{{-(big - 1), 0, big - 1, 10}}, r));
    // The right edge stands at big - 1, so a single step would put it on the limit.
    EXPECT_FALSE(r.translate(1, 0));
    // Refused for the distance alone, before any edge is added to it.
    EXPECT_FALSE(r.translate(0, big));
    EXPECT_TRUE(sameRectangle(r.bounds(), RECTL{-(big - 1), 0, big - 1, 10}));  // unchanged
    EXPECT_TRUE(r.translate(0, -5));
    EXPECT_EQ(r.bounds().top, -5);
    EXPECT_FALSE(Region::inLimit({0, 0, 0, -big}));
}

TEST(Regions, TooManyRectanglesFail) {
    // All the rectangles are the same pixel, so the union would be one box; it is the length of
    // the input that is refused.
    std::vector<RECTL> many(kRegionRectangleLimit + 1, RECTL{0, 0, 1, 1});
    Region r;
    EXPECT_FALSE(Region::fromRectangles(many, r));
    EXPECT_TRUE(r.empty());
}


// The count is passed apart from the rectangles so that a test can make the header disagree with
// the bytes that follow it.
std::vector<BYTE> regionData(std::vector<RECTL> rectangles, DWORD count, DWORD headerSize = sizeof(RGNDATAHEADER),
                             DWORD type = RDH_RECTANGLES) {
    RGNDATAHEADER header{headerSize, type, count, DWORD(rectangles.size() * sizeof(RECTL)), {0, 0, 0, 0}};
    std::vector<BYTE> bytes(sizeof header + rectangles.size() * sizeof(RECTL));
    std::memcpy(bytes.data(), &header, sizeof header);
    if (!rectangles.empty()) std::memcpy(bytes.data() + sizeof header, rectangles.data(), rectangles.size() * sizeof(RECTL));
    return bytes;
}

TEST(RegionData, TheHeaderMustAgreeWithTheBytes) {
    const std::vector<RECTL> two{{0, 0, 10, 10}, {5, 5, 15, 15}};
    struct Case {
        std::vector<BYTE> bytes;
        bool accepted;
    };
    std::vector<BYTE> longer = regionData(two, 2);
    // Seven spare bytes are less than one rectangle: (32 + 7) / 16 is still 2, which covers the
    // count.
    longer.resize(longer.size() + 7);
    std::vector<BYTE> cut = regionData(two, 2);
    // One byte short leaves 31 / 16 = 1 whole rectangle against a count of 2.
    cut.pop_back();
    const Case cases[] = {
        {regionData(two, 2), true},
        {longer, true},                                 // room to spare
        {regionData(two, 3), false},                    // counts more than the bytes hold
        {cut, false},
        {regionData(two, 2, 36), false},                // another header size
        {regionData(two, 2, 32, 2), false},             // not rectangles
        {regionData({}, 0), true},                      // no rectangles: empty
        {regionData({}, 0x7fffffff), false},            // a count far beyond the bytes
        {regionData({{0, 0, 1 << 27, 4}}, 1), false},   // beyond the coordinate limit
        {std::vector<BYTE>(31), false},
    };
    for (const Case& c : cases) {
        // Starts with a pixel in it, so that finding it empty after a refusal shows that the call
        // cleared it.
        Region r(RECTL{0, 0, 1, 1});
        EXPECT_EQ(regionFromData(c.bytes, nullptr, r), c.accepted) << &c - cases;
        if (!c.accepted) {
            EXPECT_TRUE(r.empty());
        }
    }
    Region r;
    ASSERT_TRUE(regionFromData(regionData(two, 2), nullptr, r));
    EXPECT_TRUE(r == regionOf(two));
}

TEST(RegionData, ATransformMapsTheRectangles) {
    Region r;
    // Maps x to 2x + 5 and y to 3y - 1, so x 20 to 30 becomes 45 to 65 and y 0 to 10 becomes -1 to
    // 29. The edges land on whole pixels, so the pixel-centre rule gives exact rectangles.
    const Matrix scale{2, 0, 0, 3, 5, -1};
    ASSERT_TRUE(regionFromData(regionData({{0, 0, 10, 10}, {20, 0, 30, 10}}, 2), &scale, r));
    EXPECT_TRUE(r == regionOf({{5, -1, 25, 29}, {45, -1, 65, 29}}));
    const Matrix quarterTurn{0, 1, -1, 0, 0, 0};  // (x, y) -> (-y, x)
    ASSERT_TRUE(regionFromData(regionData({{0, 0, 10, 4}}, 1), &quarterTurn, r));
    EXPECT_TRUE(r == Region(RECTL{-4, 0, 0, 10}));
    // The input rectangle is within the limit; its mapped corner at x = 1e10 is what fails.
    const Matrix huge{1e9, 0, 0, 1, 0, 0};
    EXPECT_FALSE(regionFromData(regionData({{0, 0, 10, 4}}, 1), &huge, r));
}

}  // namespace
}  // namespace dx::gdi
