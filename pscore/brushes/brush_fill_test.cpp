#include "brushes/brush_fill.h"

#include <gtest/gtest.h>

#include "gstate/gstate_test_support.h"

namespace pscore {
namespace {

using testing::GstatePdev;

TEST(BrushFill, ASolidBrushWritesItsColourAndTheFillOperator) {
    struct Case {
        bool colourPage;
        FLONG options;
        const char* text;
    } cases[] = {
        {true, FP_WINDINGMODE, "1 0 0 r\nf\n"},
        {true, FP_ALTERNATEMODE, "1 0 0 r\ne\n"},
        {false, FP_WINDINGMODE, "0.297 g\nf\n"},
    };
    for (const Case& c : cases) {
        GstatePdev t;
        t.colourPage(c.colourPage);
        BRUSHOBJ brush{0x0000FF, nullptr, 0};
        const RECTL bounds{0, 0, 10, 10};
        EXPECT_TRUE(pdlBrushFill(&t.pdev, nullptr, c.options, &brush, nullptr, 0xF0F0, &bounds, FALSE, TRUE));
        EXPECT_EQ(t.text(), c.text);
    }
}

TEST(BrushFill, ARealisedBrushIsNotPaintedYet) {
    GstatePdev t;
    BRUSHOBJ brush{kNoSolidColour, nullptr, 0};
    const RECTL bounds{0, 0, 10, 10};
    EXPECT_FALSE(pdlBrushFill(&t.pdev, nullptr, FP_WINDINGMODE, &brush, nullptr, 0xF0F0, &bounds, FALSE, TRUE));
    EXPECT_EQ(t.text(), "");
}

}  // namespace
}  // namespace pscore
