// The halftone of a grey: g >> 2 white pixels, taken in the dither order.
#include "render/mono_pattern.h"

#include <gtest/gtest.h>

#include <bitset>
#include <sstream>
#include <utility>
#include <vector>

namespace {

// The dither order as (row, column) pairs.
std::vector<std::pair<int, int>> ditherOrder() {
    // A second copy of the order, separate from kOrder, so a cell changed there fails the test.
    // "42" is row 4, column 2.
    std::istringstream in(
        "33 77 32 76 42 06 43 07 41 05 53 17 34 70 22 66 52 16 44 00 23 67 31 75 54 10 24 60 21 65 51 15 "
        "61 25 55 11 14 50 20 64 30 74 62 26 45 01 13 57 40 04 63 27 35 71 12 56 02 46 03 47 72 36 73 37");
    std::vector<std::pair<int, int>> order;
    std::string cell;
    while (in >> cell) order.emplace_back(cell[0] - '0', cell[1] - '0');
    return order;
}

// Rows are two bytes apart and column 0 is the top bit: row 3, column 3 is bit 0x10 of byte 6.
bool isSet(const wm::MonoPattern& bits, int row, int column) { return bits[size_t(row) * 2] & (0x80 >> column); }

// Counts the first byte of each row and checks on the way that the padding byte is zero.
int setPixels(const wm::MonoPattern& bits) {
    int n = 0;
    for (int row = 0; row < 8; ++row) {
        n += static_cast<int>(std::bitset<8>(bits[size_t(row) * 2]).count());
        EXPECT_EQ(bits[size_t(row) * 2 + 1], 0) << "the second byte of a row pads it";
    }
    return n;
}

// Grey 130 sets the first 32 pixels of the order; 255 sets 63 and leaves only the last one, (3,
// 7), black.
TEST(WatermarkMonoPattern, GreysSetTheirShareOfPixelsInTheDitherOrder) {
    const auto order = ditherOrder();
    // Stops here on a short table, as the loop below indexes all 64 entries.
    ASSERT_EQ(order.size(), 64u);
    for (LONG grey : {0, 130, 255}) {
        const wm::MonoPattern bits = wm::wmMonoPattern(grey);
        const int white = grey >> 2;
        EXPECT_EQ(setPixels(bits), white) << grey;
        for (int i = 0; i < 64; ++i) {
            EXPECT_EQ(isSet(bits, order[size_t(i)].first, order[size_t(i)].second), i < white) << grey << " pixel " << i;
        }
    }
    // White (256 by the weights) is every pixel; out of range clamps.
    for (LONG grey = 0; grey <= 256; ++grey) EXPECT_EQ(setPixels(wm::wmMonoPattern(grey)), grey >> 2);
    EXPECT_EQ(wm::wmMonoPattern(-5), wm::wmMonoPattern(0));
    EXPECT_EQ(wm::wmMonoPattern(1000), wm::wmMonoPattern(256));
}

// The weights add up to 256, so white gives 256 and not 255; grey 130 gives 33280 / 255, cut down
// to 130.
TEST(WatermarkMonoPattern, GreyOfAColourWeighsItsThreeParts) {
    EXPECT_EQ(wm::wmGreyOf(RGB(255, 255, 255)), 256);
    EXPECT_EQ(wm::wmGreyOf(RGB(130, 130, 130)), 130);
    EXPECT_EQ(wm::wmGreyOf(RGB(255, 0, 0)), 77);
    EXPECT_EQ(wm::wmGreyOf(RGB(0, 0, 255)), 28);
    EXPECT_EQ(wm::wmGreyOf(0), 0);
}

}  // namespace
