#include "gstate/graphics_state.h"

#include <gtest/gtest.h>

#include "fonts/font_bits.h"
#include "gstate/gstate_test_support.h"
#include <dxtest/engine_objects.h>

namespace pscore {
namespace {

using testing::GstatePdev;

LINEATTRS geometric(ULONG join, ULONG cap, FLOATL width, FLOATL miter = 10.0f) {
    LINEATTRS a{};
    a.fl = LA_GEOMETRIC;
    a.iJoin = join;
    a.iEndCap = cap;
    a.elWidth.e = width;
    a.eMiterLimit = miter;
    return a;
}

TEST(GraphicsStateCache, IdenticalStrokeAttributesAreWrittenOnce) {
    GstatePdev t;
    FLOAT_LONG dash[2];
    dash[0].e = 3.0f;
    dash[1].e = 1.5f;
    LINEATTRS a = geometric(JOIN_ROUND, ENDCAP_SQUARE, 2.0f, 4.0f);
    a.cstyle = 2;
    a.pstyle = dash;
    COLORREF red = 0x0000FF;
    t.colourPage(true);
    ASSERT_TRUE(pdlSetLineAttrs(&t.pdev, &a, nullptr));
    ASSERT_TRUE(pdlSetColor(&t.pdev, &red));
    EXPECT_EQ(t.text(), "1 j\n2 setlinecap\n4 setmiterlimit\n2 sl\n[3 1.5 ]0 sd\n1 0 0 r\n");
    // A new array with equal elements is the same dash.
    FLOAT_LONG again[2] = {dash[0], dash[1]};
    a.pstyle = again;
    ASSERT_TRUE(pdlSetLineAttrs(&t.pdev, &a, nullptr));
    ASSERT_TRUE(pdlSetColor(&t.pdev, &red));
    EXPECT_EQ(t.text(), "");
}

TEST(GraphicsStateCache, EachChangedAttributeAloneIsWritten) {
    struct Case {
        LINEATTRS attrs;
        const char* text;
    };
    const Case cases[] = {
        {geometric(JOIN_MITER, ENDCAP_BUTT, 0.0f), ""},
        {geometric(JOIN_BEVEL, ENDCAP_BUTT, 0.0f), "2 j\n"},
        {geometric(JOIN_MITER, ENDCAP_ROUND, 0.0f), "1 setlinecap\n"},
        {geometric(JOIN_MITER, ENDCAP_BUTT, 0.5f), "0.5 sl\n"},
        {geometric(JOIN_MITER, ENDCAP_BUTT, 0.0f, 0.5f), "1 setmiterlimit\n"},  // raised to 1.0
    };
    for (const Case& c : cases) {
        GstatePdev t;
        LINEATTRS a = c.attrs;
        ASSERT_TRUE(pdlSetLineAttrs(&t.pdev, &a, nullptr));
        EXPECT_EQ(t.text(), c.text);
        EXPECT_GE(a.eMiterLimit, 1.0f) << "the caller's record is raised too";
    }
}

TEST(GraphicsStateCache, CosmeticDashesAreInDeviceUnitsAndAlternateIsAlwaysWritten) {
    GstatePdev t;
    FLOAT_LONG dash[2];
    dash[0].l = 2;
    dash[1].l = 1;
    LINEATTRS a{};
    a.elWidth.l = 1;
    a.cstyle = 2;
    a.pstyle = dash;
    ASSERT_TRUE(pdlSetLineAttrs(&t.pdev, &a, nullptr));
    EXPECT_EQ(t.text(), "1 sl\n[48 24 ]0 sd\n");  // 600 / 25 = 24 units a step
    ASSERT_TRUE(pdlSetLineAttrs(&t.pdev, &a, nullptr));
    EXPECT_EQ(t.text(), "");
    LINEATTRS alt = a;
    alt.fl = LA_ALTERNATE;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(pdlSetLineAttrs(&t.pdev, &alt, nullptr));
        EXPECT_EQ(t.text(), "[1] 0 sd\n");
    }
    // The dash the printer has is the alternate one now, so the styled dash comes again.
    ASSERT_TRUE(pdlSetLineAttrs(&t.pdev, &a, nullptr));
    EXPECT_EQ(t.text(), "[48 24 ]0 sd\n");
}

TEST(GraphicsStateColour, GreyAndColourPagesAndAllBlack) {
    struct Case {
        bool colourPage;
        LONG allBlack;
        COLORREF colour;
        const char* text;
    };
    const Case cases[] = {
        {false, 0, 0x0000FF, "0.297 g\n"},  // 255 x 77 >> 8 = 76
        {true, 0, 0x0000FF, "1 0 0 r\n"},
        {true, 0, 0x808080, "0.5 g\n"},
        {false, 0, 0xFFFFFF, "1 g\n"},
        {true, 1, 0xFFFFFF, "1 g\n"},
        {true, 1, 0xFEFFFF, "0 g\n"},
        {false, 1, 0x000000, "0 g\n"},
    };
    for (const Case& c : cases) {
        GstatePdev t;
        t.colourPage(c.colourPage);
        t.store(1121, c.allBlack);
        ASSERT_TRUE(pdlSetColor(&t.pdev, &c.colour));
        EXPECT_EQ(t.text(), c.text) << std::hex << c.colour;
    }
}

TEST(GraphicsStateColour, AllBlackCachesNothingAndPatternColourRepeats) {
    GstatePdev t;
    t.store(1121, 1);
    COLORREF white = 0xFFFFFF;
    ASSERT_TRUE(pdlSetColor(&t.pdev, &white));
    ASSERT_TRUE(pdlSetColor(&t.pdev, &white));
    EXPECT_EQ(t.text(), "1 g\n1 g\n");
    EXPECT_EQ(t.gs().iAllBlack, 1);

    GstatePdev p;
    p.colourPage(true);
    p.gs().fWatermarkTransparent = 1;
    COLORREF grey = 0x404040, blue = 0xFF0000;
    ASSERT_TRUE(pdlSetColor(&p.pdev, &grey));
    ASSERT_TRUE(pdlSetColor(&p.pdev, &grey));
    ASSERT_TRUE(pdlSetColor(&p.pdev, &blue));
    EXPECT_EQ(p.text(), "0.25 dup dup mypattern setcolor\n0.25 dup dup mypattern setcolor\n0 0 1 mypattern setcolor\n");
}

TEST(GraphicsStateStack, GsaveAndGrestoreBringBackTheCachedValues) {
    GstatePdev t;
    t.colourPage(true);
    COLORREF red = 0x0000FF, green = 0x00FF00;
    ASSERT_TRUE(pdlSetColor(&t.pdev, &red));
    ASSERT_TRUE(pdlSaveState(&t.pdev, TRUE));
    ASSERT_TRUE(pdlSetColor(&t.pdev, &green));
    ASSERT_TRUE(pdlSetLineWidth(&t.pdev, 512));
    ASSERT_TRUE(pdlRestoreState(&t.pdev, TRUE));
    ASSERT_TRUE(pdlSetColor(&t.pdev, &red));
    ASSERT_TRUE(pdlSetLineWidth(&t.pdev, 512));
    EXPECT_EQ(t.text(), "1 0 0 r\ngs\n0 1 0 r\n2 sl\ngr\n2 sl\n");
    EXPECT_EQ(t.gs().pStackTop, nullptr);
    EXPECT_FALSE(pdlRestoreState(&t.pdev, TRUE)) << "no level left";
    EXPECT_EQ(t.text(), "");
}

TEST(GraphicsStateStack, ASavedCopyOwnsItsStyleArray) {
    GstatePdev t;
    FLOAT_LONG dash[1];
    dash[0].e = 2.0f;
    LINEATTRS a = geometric(JOIN_MITER, ENDCAP_BUTT, 0.0f);
    a.cstyle = 1;
    a.pstyle = dash;
    ASSERT_TRUE(pdlSetLineAttrs(&t.pdev, &a, nullptr));
    ASSERT_TRUE(pdlSaveState(&t.pdev, TRUE));
    EXPECT_NE(t.gs().pStackTop->lineAttrs.pstyle, t.gs().cache.lineAttrs.pstyle);
    LINEATTRS solid = geometric(JOIN_MITER, ENDCAP_BUTT, 0.0f);
    ASSERT_TRUE(pdlSetLineAttrs(&t.pdev, &solid, nullptr));
    ASSERT_TRUE(pdlRestoreState(&t.pdev, TRUE));
    ASSERT_TRUE(pdlSetLineAttrs(&t.pdev, &a, nullptr));
    EXPECT_EQ(t.text(), "[2 ]0 sd\ngs\n[]0 sd\ngr\n");
}

TEST(GraphicsStateStack, FontSaveLevelRules) {
    GstatePdev t;
    t.gs().procsetsSent = kSentUtilities | kSentPattern;
    ASSERT_TRUE(pdlSaveState(&t.pdev, FALSE));
    EXPECT_EQ(t.text(), "ZEL_PS_97 /FontSV save put\n");
    EXPECT_EQ(t.gs().cache.flags & 0xFC01u, kStateFontSaveOpen | 0x800u | 0x4000u);
    EXPECT_FALSE(pdlSaveState(&t.pdev, FALSE)) << "one FontSV level at a time";
    EXPECT_FALSE(pdlRestoreState(&t.pdev, TRUE)) << "a gr over a FontSV level";
    ASSERT_TRUE(pdlSaveState(&t.pdev, TRUE));
    ASSERT_TRUE(pdlSaveState(&t.pdev, TRUE));
    t.gs().procsetsSent |= kSentType42 | kSentBwImage;  // sent inside the level
    ASSERT_TRUE(pdlRestoreState(&t.pdev, FALSE));
    EXPECT_EQ(t.text(), "gs\ngs\ngr\ngr\nFontSV restore\n");
    EXPECT_EQ(t.gs().procsetsSent, DWORD(kSentUtilities | kSentPattern));
    EXPECT_EQ(t.gs().pStackTop, nullptr);
    EXPECT_EQ(t.gs().cache.flags, 0u);
    EXPECT_FALSE(pdlRestoreState(&t.pdev, FALSE));
}

TEST(GraphicsStateStack, APageOfItsOwnSaveForgetsItsDrawingProcsets) {
    GstatePdev t;
    t.gs().procsetsSent = kSentAll;
    t.gs().cache.flags |= kStateHatchSent | kStateEpsfSent | kStateTransformOwed;
    t.pdev.pFontState->fCheck42Sent = TRUE;
    pdlForgetPageProcsets(&t.pdev);
    // The Latin reencoding and Type 42 support, with its printer check, are page state as well.
    EXPECT_EQ(t.gs().procsetsSent, 0u);
    EXPECT_FALSE(t.pdev.pFontState->fCheck42Sent);
    EXPECT_EQ(t.gs().cache.flags, DWORD(kStateTransformOwed));
    EXPECT_EQ(t.text(), "");
    // The next page's EPS defines its wrappers again, inside that page's save.
    ASSERT_TRUE(pdlBeginEPSF(&t.pdev));
    EXPECT_TRUE(t.text().starts_with("/BeginEPSF {")) << t.text();
}

TEST(GraphicsStateStack, FontSaveKeepsTheIncludedSetOfTheSave) {
    GstatePdev t;
    PdlFontState& fonts = *t.pdev.pFontState;
    fonts.pIncludedFonts = pdlBitsCreate(8);
    pdlBitsSet(fonts.pIncludedFonts, 2);
    BYTE* before = fonts.pIncludedFonts;
    ASSERT_TRUE(pdlSaveState(&t.pdev, FALSE));
    EXPECT_NE(fonts.pIncludedFonts, before);
    pdlBitsSet(fonts.pIncludedFonts, 5);
    EXPECT_TRUE(pdlBitsTest(fonts.pIncludedFonts, 2));
    ASSERT_TRUE(pdlRestoreState(&t.pdev, FALSE));
    EXPECT_EQ(fonts.pIncludedFonts, before);
    EXPECT_FALSE(pdlBitsTest(fonts.pIncludedFonts, 5));
}

TEST(GraphicsStateStack, RestoreAndFlushForgetTheDownloadedFonts) {
    for (bool flush : {false, true}) {
        GstatePdev t;
        PdlFontState& fonts = *t.pdev.pFontState;
        ASSERT_TRUE(pdlSaveState(&t.pdev, FALSE));
        ASSERT_TRUE(pdlSaveState(&t.pdev, TRUE));
        fonts.pDownloaded[0].iUniq = 9;
        fonts.pDownloaded[0].pDone = pdlBitsCreate(300);
        fonts.cDownloaded = 1;
        fonts.cbFontVmUsed = 1000;
        if (flush) {
            ASSERT_TRUE(pdlFlushFonts(&t.pdev));
            EXPECT_EQ(t.text(), "ZEL_PS_97 /FontSV save put\ngs\nflushfonts\ngr\nFontSV restore\n");
        } else {
            ASSERT_TRUE(pdlRestoreState(&t.pdev, FALSE));
            EXPECT_EQ(t.text(), "ZEL_PS_97 /FontSV save put\ngs\ngr\nFontSV restore\n");
        }
        EXPECT_EQ(fonts.cDownloaded, 0u);
        EXPECT_EQ(fonts.cbFontVmUsed, 0u);
        EXPECT_EQ(fonts.pDownloaded[0].iUniq, 0u);
        EXPECT_EQ(t.gs().pStackTop, nullptr);
    }
}

TEST(GraphicsStateReset, ResetSetsTheValuesAndKeepsTheFlagsInitClearsThem) {
    GstatePdev t;
    t.colourPage(true);
    COLORREF red = 0x0000FF;
    ASSERT_TRUE(pdlSetColor(&t.pdev, &red));
    ASSERT_TRUE(pdlSetLineWidth(&t.pdev, 300));
    t.gs().cache.text.iEmSize = 999;
    t.gs().cache.text.iLastReencodedFont = 4;
    t.gs().cache.flags |= kStateHatchSent;
    pdlResetGraphicsState(&t.pdev);
    EXPECT_EQ(t.gs().cache.flags, DWORD(kStateHatchSent));
    EXPECT_EQ(t.gs().cache.text.iEmSize, kEmSizeDefault);
    EXPECT_EQ(t.gs().cache.text.iLastReencodedFont, 0);
    EXPECT_EQ(t.gs().cache.lineAttrs.iJoin, ULONG(JOIN_MITER));
    EXPECT_EQ(t.gs().cache.lineAttrs.eMiterLimit, 10.0f);
    ASSERT_TRUE(pdlSetColor(&t.pdev, &red));
    ASSERT_TRUE(pdlSetLineWidth(&t.pdev, 300));
    EXPECT_EQ(t.text(), "1 0 0 r\n1.172 sl\n1 0 0 r\n1.172 sl\n");
    pdlInitGraphicsState(&t.pdev);
    EXPECT_EQ(t.gs().cache.flags, 0u);
}

TEST(GraphicsStateTransform, ScaleAndGeneralTransformsOweASetmatrix) {
    struct Case {
        XFORML m;
        const char* text;
    };
    const Case cases[] = {
        {{1, 0, 0, 1, 0, 0}, ""},
        {{2, 0, 0, 0.5f, 0, 0}, "CM 2 0.5 scale\n"},
        {{0, 1, -1, 0, 10, 0}, "CM [0 1 -1 0 10 0] concat\n"},
    };
    for (const Case& c : cases) {
        GstatePdev t;
        dxtest::EngineTransform xform(c.m);
        LINEATTRS a = geometric(JOIN_MITER, ENDCAP_BUTT, 0.0f);
        ASSERT_TRUE(pdlConcatTransform(&t.pdev, &a, xform.xo()));
        EXPECT_EQ(t.text(), c.text);
        EXPECT_EQ((t.gs().cache.flags & kStateTransformOwed) != 0, c.text[0] != 0);
    }
}

TEST(GraphicsStateOperators, FillClipEpsfAndFixedPoint) {
    GstatePdev t;
    ASSERT_TRUE(pdlFillOp(&t.pdev, 2));
    ASSERT_TRUE(pdlFillOp(&t.pdev, 1));
    ASSERT_TRUE(pdlClipOp(&t.pdev, TRUE));
    ASSERT_TRUE(pdlClipOp(&t.pdev, FALSE));
    t.gs().iWatermarkOutlineWidth = 3;
    ASSERT_TRUE(pdlFillOp(&t.pdev, 2));
    EXPECT_EQ(t.gs().cache.iLineWidth, -1);
    EXPECT_EQ(t.text(), "f\ne\nclip\neoclip\n0.359 slwmark s\n");
    ASSERT_TRUE(pdlBeginEPSF(&t.pdev));
    std::string first = t.text();
    EXPECT_TRUE(first.starts_with("/BeginEPSF {/b4_Inc_state save def /dict_count countdictstack def\n"));
    EXPECT_TRUE(first.ends_with("b4_Inc_state restore} bind def\nBeginEPSF\n"));
    ASSERT_TRUE(pdlBeginEPSF(&t.pdev));
    ASSERT_TRUE(pdlEndEPSF(&t.pdev));
    EXPECT_EQ(t.text(), "BeginEPSF\nEndEPSF\n");
    EXPECT_EQ(pdlFloatToFixed8(1.5f), 384);
    EXPECT_EQ(pdlFloatToFixed8(-0.5f), -128);
    EXPECT_EQ(pdlFloatToFixed8(1e30f), 0x7FFFFFFF);
}

}  // namespace
}  // namespace pscore
