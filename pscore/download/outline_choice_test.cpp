/*
 * Checks how the size limits are derived from settings and how they decide between outlines and
 * bitmaps. The first group writes settings into a PDEV's host data and reads back what
 * pdlOutlineLimits makes of them. The second realizes fonts of known pixel height and compares
 * pdlWantOutline with a table by format and size. Because the limits are kept in the PDEV, cases
 * that change settings build a new one or clear its flag.
 */
#include <gtest/gtest.h>

#include "download/font_download.h"
#include "download/download_test_support.h"
#include "download/outline_limits.h"
#include <dxtest/engine_fonts.h>
#include <dxtest/root.h>

namespace pscore {
namespace {

using testing::GstatePdev;

TEST(OutlineLimits, TheseModelsDefaults) {
    GstatePdev t;
    testing::defaultFontSettings(t);
    const OutlineLimits limits = pdlOutlineLimits(&t.pdev);
    EXPECT_EQ(limits.low, 12);
    EXPECT_EQ(limits.high, 72);
    EXPECT_FALSE(limits.type42Thresholds);
    // 625 is the default of 10000 divided by 16.
    EXPECT_EQ(limits.precisionLimit, 625);
}

TEST(OutlineLimits, ThresholdUnitsAreHundredthsOfAnInchOrPixels) {
    // Units 0 and 3 pass the value through; 50 hundredths of an inch and 300 pixels at 600 dpi
    // both come to 36 points.
    struct Case {
        LONG unit, value, low;
    } cases[] = {{0, 20, 20}, {1, 50, 36}, {2, 300, 36}, {3, 9, 9}};
    for (const Case& c : cases) {
        // A new PDEV for each case, since the first call's limits would otherwise answer for the
        // later ones.
        GstatePdev t;
        t.host.view().write32(psModelRecord(t.pdev.prefix.pHostObject).type1ThresholdModeCode, c.unit);
        t.host.view().write32(psModelRecord(t.pdev.prefix.pHostObject).type1ThresholdCode, c.value);
        EXPECT_EQ(pdlOutlineLimits(&t.pdev).low, c.low) << c.unit;
    }
}

TEST(OutlineLimits, ComputedOncePerPdev) {
    GstatePdev t;
    testing::defaultFontSettings(t);
    EXPECT_EQ(pdlOutlineLimits(&t.pdev).low, 12);
    t.host.view().write32(psModelRecord(t.pdev.prefix.pHostObject).type1ThresholdCode, 30);
    EXPECT_EQ(pdlOutlineLimits(&t.pdev).low, 12);
    // Clearing the flag is what makes the changed setting visible; the call before it still
    // answers 12.
    t.pdev.fTextThresholdsKnown = 0;
    EXPECT_EQ(pdlOutlineLimits(&t.pdev).low, 30);
}

// Em heights in pixels at 600 dpi and the whole points they make.
struct SizeCase {
    LONG pixels;
    LONG points;
};
// One size below the low limit, one on each limit and one above the high limit. 609 is the
// smallest height that makes 73 points: 608 * 72 / 600 is 72.96, which is cut to 72.
constexpr SizeCase kSizes[] = {{92, 11}, {100, 12}, {600, 72}, {609, 73}};

TEST(WantOutline, SizeAgainstThresholdsByFormat) {
    dxtest::MachineRoot root;
    // Expected outline choice for formats 0, 1, 2 and 3 at 11, 12, 72 and 73 points.
    const bool expected[4][4] = {{false, true, true, true}, {false, false, false, true},
                                 {true, true, true, true}, {false, false, false, true}};
    for (LONG format = 0; format < 4; ++format) {
        for (size_t s = 0; s < 4; ++s) {
            GstatePdev t;
            testing::defaultFontSettings(t);
            t.store(2051, format);
            dxtest::EngineFont font(dxtest::logFont(u"DejaVu Sans", -kSizes[s].pixels));
            ASSERT_NE(font.fo(), nullptr);
            EXPECT_EQ(pdlTrueTypeEmSize(&t.pdev, font.fo()) / 256, kSizes[s].points);
            EXPECT_EQ(pdlWantOutline(&t.pdev, font.fo()) != FALSE, expected[format][s]) << format << " " << kSizes[s].points;
        }
    }
}

// A rotated em has both x and y parts in device space. Measuring one of them alone would fall
// short of the 12 points that the same height gives upright.
TEST(WantOutline, RotatedTextMeasuresAlongItsEm) {
    dxtest::MachineRoot root;
    GstatePdev t;
    dxtest::EngineFont font(dxtest::logFont(u"DejaVu Sans", -100, 400, false, 450));
    ASSERT_NE(font.fo(), nullptr);
    EXPECT_EQ(pdlTrueTypeEmSize(&t.pdev, font.fo()) / 256, 12);
}

// The font type is checked before the font is measured, so a zeroed FONTOBJ with just its type set
// is enough here.
TEST(WantOutline, OnlyTrueTypeFonts) {
    GstatePdev t;
    FONTOBJ device{};
    device.flFontType = FO_TYPE_DEVICE;
    EXPECT_FALSE(pdlWantOutline(&t.pdev, &device));
}

}  // namespace
}  // namespace pscore
