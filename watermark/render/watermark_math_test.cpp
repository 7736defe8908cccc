// The sine of tenths of a degree and the rounded square root.
#include "render/watermark_math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// 1790 expects 175 but 1799 expects 0: the last one is a single tenth short of the half turn, and
// that distance drops to 0 whole degrees.
TEST(WatermarkMath, SineOfTenthsFoldsAndDropsTheTenths) {
    const struct {
        LONG tenths, sine;
    } cases[] = {
        {-900, -10000}, {2700, -10000}, {6300, -10000}, {1790, 175}, {1799, 0}, {0, 0},        {900, 10000},
        {1800, 0},      {3600, 0},      {300, 5000},    {-300, -5000}, {2100, -5000}, {3599, 0}, {-3601, -0},
    };
    for (const auto& c : cases) EXPECT_EQ(wm::wmSinTenths(c.tenths), c.sine) << c.tenths;
    // The ends of LONG must fold without overflow: 0x7fffffff leaves 847, the smallest value
    // leaves -848, which one more turn makes 2752.
    EXPECT_EQ(wm::wmSinTenths(0x7fffffff), wm::wmSinTenths(0x7fffffff % 3600));
    EXPECT_EQ(wm::wmSinTenths(-0x7fffffff - 1), wm::wmSinTenths((-0x7fffffff - 1) % 3600 + 3600));
}

TEST(WatermarkMath, CosineIsTheSineAQuarterOn) {
    for (LONG a = -7200; a <= 7200; a += 10) {
        EXPECT_EQ(wm::wmCosTenths(a), wm::wmSinTenths(a + 900)) << a;
        // Whole degrees: the table to the nearest of 10000 x sine.
        EXPECT_NEAR(wm::wmSinTenths(a), 10000 * std::sin(a / 10 * M_PI / 180), 0.5) << a;
    }
    // The cosine folds before it adds the quarter, 847 + 900 = 1747; adding 900 to the largest
    // LONG first would overflow.
    EXPECT_EQ(wm::wmCosTenths(0x7fffffff), wm::wmSinTenths(0x7fffffff % 3600 + 900));
}

TEST(WatermarkMath, SquareRootToTheNearestInteger) {
    // 110 lies below 10.5 squared (110.25), 111 above it. The largest input would round to 2^32,
    // which the result type cannot hold, so 0xffffffff is expected.
    const struct {
        std::uint64_t value;
        std::uint32_t root;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {6, 2}, {7, 3}, {100, 10}, {110, 10}, {111, 11}, {0xfffffffe00000001ull, 0xffffffffu},
                 {0xffffffffffffffffull, 0xffffffffu}};
    for (const auto& c : cases) EXPECT_EQ(wm::wmIsqrt(c.value), c.root) << c.value;
    for (std::uint64_t v = 0; v < 5000; ++v) EXPECT_EQ(wm::wmIsqrt(v), static_cast<std::uint32_t>(std::lround(std::sqrt(double(v))))) << v;
}

}  // namespace
