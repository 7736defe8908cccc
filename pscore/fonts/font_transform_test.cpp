/*
 * Checks the rounding rules of the transform helpers with plain numbers and no XFORMOBJ: vector
 * lengths against a table and a grid of small vectors, then advances and whole-pixel values on
 * both sides of the half-pixel step.
 */
#include "fonts/font_transform.h"

#include <gtest/gtest.h>

#include <limits>

namespace pscore {
namespace {

constexpr LONG kMin = std::numeric_limits<LONG>::min(), kMax = std::numeric_limits<LONG>::max();

TEST(VectorLength, TheLengthRoundedUp) {
    struct Case {
        LONG dx, dy, length;
    };
    // The length of (kMin, 0) is 2^31, one more than a LONG holds, so kMax is expected. (1, 1)
    // gives 2 because 1.41 rounds up.
    const Case cases[] = {
        {0, 0, 0},     {5, 0, 5},      {0, -7, 7},     {3, 4, 5},          {-3, -4, 5},
        {1, 1, 2},     {10, 1, 11},    {100, 1, 101},  {1000, 1, 1001},    {4096, 4096, 5793},
        {kMin, 0, kMax},               {kMax, kMax, kMax},     {-65536, 65536, 92682},
    };
    for (const Case& c : cases) EXPECT_EQ(pdlVectorLength(c.dx, c.dy), c.length) << c.dx << "," << c.dy;
}

// Brackets r between the true length and one unit above it, squared in 64 bits. The steps of 7 and
// 3 from -50 never reach 0, where r - 1 would be -1 and the strict upper bound would not hold.
TEST(VectorLength, NeverShortOfTheTrueLength) {
    for (LONG dx = -50; dx <= 50; dx += 7) {
        for (LONG dy = -50; dy <= 50; dy += 3) {
            const LONG r = pdlVectorLength(dx, dy);
            EXPECT_GE(static_cast<long long>(r) * r, static_cast<long long>(dx) * dx + static_cast<long long>(dy) * dy);
            EXPECT_LT(static_cast<long long>(r - 1) * (r - 1), static_cast<long long>(dx) * dx + static_cast<long long>(dy) * dy);
        }
    }
}

TEST(ScaledAdvance, WholePixelsIn28Point4) {
    EXPECT_EQ(pdlScaledAdvance(6554, 600), 960);
    EXPECT_EQ(pdlScaledAdvance(4096, 0), 0);
    EXPECT_EQ(pdlScaledAdvance(4096, 7), 0);   // 7 + 8 = 15: below a pixel
    EXPECT_EQ(pdlScaledAdvance(4096, 8), 16);  // half a pixel rounds up
    // -3932400 >> 12 rounds down to -961, plus 8 is -953, and clearing the low four bits gives
    // -960.
    EXPECT_EQ(pdlScaledAdvance(-6554, 600), -960);
    EXPECT_EQ(pdlWholePixels(23), 16);
    EXPECT_EQ(pdlWholePixels(24), 32);
    EXPECT_EQ(pdlWholePixels(-20), -16);
}

}  // namespace
}  // namespace pscore
