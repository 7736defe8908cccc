/*
 * Pins down the image values derived from settings: compression choice, JPEG parameters, grey
 * weights and colour adjustment tables. Each test writes stored values into a TestHost's default
 * settings and then calls the function under test with a source over that same copy. Values
 * persist between steps of one test, so a step must reset what an earlier one set.
 */
#include "access/colour_tables.h"
#include "access/compression_choice.h"

#include <settings/setting_codes.h>
#include <settingstest/test_host.h>

#include <gtest/gtest.h>

#include <climits>

#include <array>

namespace pscore {
namespace {

class ImageValuesTest : public ::testing::Test {
protected:
    // A new fixture is built for each test, so no stored value leaks from one test to another.
    ImageValuesTest() : host_(0) {}
    void store(DWORD code, LONG value) { host_.view().write32(code, value); }
    void storeId(INT id, LONG value) { store(dsGetSettingCode(id), value); }
    SettingsSource source() { return {&host_.host(), host_.defaults()}; }
    ds::test::TestHost host_;
};

TEST_F(ImageValuesTest, CompressionChoiceByRowWidthAndArea) {
    struct Case { LONG row, width, height, compressBitmaps, expected; };
    // The cases sit on both sides of each threshold. Row 1 changes at width 100; row 2 changes at
    // an area of 10000, so 99 x 100 = 9900 gives 0 and 100 x 100 gives 1. Rows 4 and -1 are
    // outside the table and follow setting 1110 instead.
    const Case cases[] = {
        {0, 500, 500, 1, 4}, {1, 99, 500, 1, 4}, {1, 100, 500, 1, 0}, {2, 99, 100, 1, 0},
        {2, 100, 100, 1, 1}, {3, 50, 50, 1, 4},  {3, 100, 10, 1, 2},  {4, 100, 100, 0, 4},
        {4, 100, 100, 1, 0}, {-1, 10, 10, 0, 4},
    };
    for (const Case& c : cases) {
        store(ds::devmodeCode("iBitmapCompression"), c.row);
        storeId(1110, c.compressBitmaps);
        EXPECT_EQ(imageCompressionChoice(source(), 0, c.width, c.height), c.expected) << c.row << " " << c.width;
    }
}

TEST_F(ImageValuesTest, JpegRowsBySetting) {
    struct Case { LONG row; bool found; JpegParameters expected; };
    const Case cases[] = {{0, true, {100, 0, 0}}, {2, true, {80, 0, 20}}, {4, true, {20, 1, 80}},
                          {6, false, {}},         {-1, false, {}}};
    for (const Case& c : cases) {
        store(ds::devmodeCode("iJPEGCompression"), c.row);
        JpegParameters p{};
        ASSERT_EQ(jpegParameters(source(), p), c.found) << c.row;
        if (c.found) {
            EXPECT_EQ((std::array{p.quality, p.second, p.third}),
                      (std::array{c.expected.quality, c.expected.second, c.expected.third}));
        }
    }
    // Row 5 holds setting codes instead of literals, so the quality must follow JPEGQuality.
    store(ds::devmodeCode("iJPEGCompression"), 5);
    store(ds::devmodeCode("JPEGQuality"), 61);
    JpegParameters p{};
    ASSERT_TRUE(jpegParameters(source(), p));
    EXPECT_EQ(p.quality, 61);
}

TEST_F(ImageValuesTest, GreyWeightsDefaultAndTables) {
    GreyWeights w = greyWeights(source());
    EXPECT_EQ(w.red, 77);
    EXPECT_EQ(w.green, 151);
    EXPECT_EQ(w.blue, 28);
    WORD tables[3][256];
    fillGreyTables(w, tables);
    // The weights add up to 77 + 151 + 28 = 256, so full white divided by 256 is 255 again.
    EXPECT_EQ((tables[0][255] + tables[1][255] + tables[2][255]) / 256, 255);
}

TEST_F(ImageValuesTest, ColourAdjustmentNeedsDriverColourAndAChange) {
    ColourAdjustment t{};
    storeId(1119, 1);  // remapped to 0: off
    storeId(1114, 10);
    EXPECT_FALSE(colourAdjustment(source(), t));
    storeId(1119, 0);  // remapped to 1: on
    ASSERT_TRUE(colourAdjustment(source(), t));
    EXPECT_EQ(t.red[0], 25);
    EXPECT_EQ(t.red[250], 255);
    EXPECT_EQ(t.green[100], 100);
    // Red goes back to 0 so that only brightness acts in the next step.
    storeId(1114, 0);
    storeId(1117, -100);
    ASSERT_TRUE(colourAdjustment(source(), t));
    EXPECT_EQ(t.blue[200], 0);
    storeId(1117, 0);
    storeId(1118, 100);
    ASSERT_TRUE(colourAdjustment(source(), t));
    // Contrast 100 doubles the distance from 127: 100 lies 27 below and lands 54 below, at 73,
    // while 200 would reach 273 and stops at 255.
    EXPECT_EQ(t.green[127], 127);
    EXPECT_EQ(t.green[100], 73);
    EXPECT_EQ(t.green[200], 255);
}

// Levels from an application's DEVMODE at the extremes of their type: the
// tables saturate, nothing overflows.
TEST_F(ImageValuesTest, ColourAdjustmentAtTheExtremesSaturates) {
    ColourAdjustment t{};
    storeId(1119, 0);
    for (INT id : {1114, 1115, 1116, 1117, 1118}) storeId(id, INT_MAX);
    ASSERT_TRUE(colourAdjustment(source(), t));
    EXPECT_EQ(t.red[0], 255);
    for (INT id : {1114, 1115, 1116, 1117, 1118}) storeId(id, INT_MIN);
    ASSERT_TRUE(colourAdjustment(source(), t));
    EXPECT_EQ(t.blue[255], 0);
}

}  // namespace
}  // namespace pscore
