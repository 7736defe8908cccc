/*
 * Checks the page fragments as exact PostScript text. Each test builds a fresh PDEV, changes a
 * setting or flag where the case needs it, and asks for a fragment by number through the template
 * hook. The fixture's text() hands over what was written since its last call, so a test can
 * discard the setup output and look at the fragment alone.
 */
#include "pagefragments/page_fragments.h"

#include <gtest/gtest.h>

#include "gstate/gstate_test_support.h"

namespace pscore {
namespace {

// Placement metrics count in 1/256 point: 12 points are 3072.
constexpr LONG pt(LONG points) { return points * 256; }

// Model 0 at 600 dpi on Letter with 12-point margins, one page per sheet.
struct FragmentPdev : testing::GstatePdev {
    FragmentPdev() {
        // 588 by 768 is what Letter's 612 by 792 keeps after 12 points on each side.
        pdev.placement.metrics = {pt(12), pt(12), pt(588), pt(768), pt(612), pt(792)};
        pdev.placement.externalLayout = 1;
    }
    std::string fragment(DWORD number) {
        // The hook must answer TRUE in every test that comes through here, also where the expected
        // text is empty.
        EXPECT_TRUE(pdlWritePageFragment(&pdev, number, pdev.prefix.pDevmode));
        return text();
    }
};

TEST(PageFragments, PageMetricsProcedure) {
    FragmentPdev t;
    // The body runs only at the last line, after setmetrics has defined the width and height. The
    // scale 72/600 = 0.12 turns 600 dpi units into points.
    EXPECT_EQ(t.fragment(kFragmentPageMetrics),
              "/pagemetrics {\n"
              "/iRes 600 def\n"
              "/NupPage 0 def\n"
              "startpage\n"
              "/patXScale 200 100 div def\n"
              "/patYScale 200 100 div def\n"
              "0 select_cspace\n"
              "/_macroflag 0 def\n"
              "0 100 0 0 0 12 12 588 768 588 768 set_sm\n"
              "72 600 div dup scale snpx\n"
              "macro_sent {}{ gs clippath 1 g\nfill gr } ifelse\n"
              "} bd\n"
              "/setmetrics {\n/pagewidth 588 def\n/pageheight 768 def\n} bd\n"
              "setmetrics pagemetrics\n");
}

TEST(PageFragments, PageMetricsKeepsTheDrawingColourAndTheSheetOrientation) {
    FragmentPdev t;
    t.store(1001, 1);  // landscape
    const COLORREF red = 0x0000FF;
    t.colourPage(true);
    ASSERT_TRUE(pdlSetColor(&t.pdev, &red));
    t.text();
    // Starting from 0 makes sure that the 1 expected below was set by the fragment.
    t.pdev.iSheetOrientation = 0;
    t.fragment(kFragmentPageMetrics);
    EXPECT_EQ(t.pdev.iSheetOrientation, 1);
    // Had the white background stayed in the cache, this call would have to write red again.
    EXPECT_TRUE(pdlSetColor(&t.pdev, &red));
    EXPECT_EQ(t.text(), "") << "red is still the tracked colour";
}

struct MetricsCase {
    const char* name;
    INT id;
    LONG value;
    const char* present;  // a line the procedure holds
    const char* absent;   // one it does not
};

// Each row changes one setting. In macro mode "} bd" follows the fill directly, because there is
// no ifelse to close.
const MetricsCase kMetricsCases[] = {
    {"macro", 1029, 1, "gs clippath 1 g\nfill gr\n} bd\n", "startpage\n"},
    {"negative", 1020, 1, "0 select_cspace\ngs clippath 1 g fill gr\n", "macro_sent {}{ gs clippath 1 g\nfill gr\n"},
    {"colour model", 1120, 3, "3 select_cspace\n", "0 select_cspace\n"},
};

TEST(PageFragments, PageMetricsVariants) {
    for (const MetricsCase& c : kMetricsCases) {
        SCOPED_TRACE(c.name);
        FragmentPdev t;
        t.store(c.id, c.value);
        std::string text = t.fragment(kFragmentPageMetrics);
        EXPECT_NE(text.find(c.present), std::string::npos) << text;
        EXPECT_EQ(text.find(c.absent), std::string::npos) << text;
    }
}

TEST(PageFragments, EpsPrintingWithoutThePassThroughUsesPoints) {
    FragmentPdev t;
    // The flag alone is enough here: the resolution drops from the fixture's 600 to 72.
    t.pdev.flags |= kJobEpsPrinting;
    EXPECT_NE(t.fragment(kFragmentPageMetrics).find("/iRes 72 def\n"), std::string::npos);
}

TEST(PageFragments, FontFlushOnlyWithPerPageResources) {
    struct Case {
        INT id;
        LONG value;
        bool armed;
        const char* text;
    };
    // Setting 1103 counts from 2 upwards, so 1 writes nothing, while 1107 needs only to be
    // nonzero. The armed query drops the restore but keeps the flush.
    const Case cases[] = {
        {1107, 0, false, ""},
        {1103, 1, false, ""},
        {1107, 1, false, "flushfonts\nPageSV restore\n"},
        {1103, 2, false, "flushfonts\nPageSV restore\n"},
        {1107, 1, true, "flushfonts\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + "=" + std::to_string(c.value));
        FragmentPdev t;
        t.store(c.id, c.value);
        if (c.armed) t.pdev.flags2 |= kPagePageDeviceQueryArmed;
        EXPECT_EQ(t.fragment(kFragmentFontFlush), c.text);
    }
}

TEST(PageFragments, FontFlushUnwindsOpenLevels) {
    FragmentPdev t;
    t.store(1107, 1);
    ASSERT_TRUE(pdlSaveState(&t.pdev, TRUE));
    t.text();
    // The level opened above is closed by "gr" before the page's restore, and the shadow stack
    // ends up empty.
    EXPECT_EQ(t.fragment(kFragmentFontFlush), "flushfonts\ngr\nPageSV restore\n");
    EXPECT_EQ(t.gs().pStackTop, nullptr);
}

TEST(PageFragments, OverlayLayout) {
    FragmentPdev t;
    // The record comes back in points: a margin of 3072/256 gives 12.
    EXPECT_EQ(t.fragment(kFragmentOverlayLayout),
              "\nuserdict begin\n"
              "/zel_overlayscalepostion 0 def\n/zel_overlayscale 100 def\n"
              "/zel_overlaypagemarginx 12 def\n/zel_overlaypagemarginy 12 def\n"
              "/zel_overlaypagewidth 588 def\n/zel_overlaypageheight 768 def\n"
              "/zel_overlayimagewidth 588 def\n/zel_overlayimageheight 768 def\n"
              "/zel_overlayrotate 0 def\n/zel_overlaylandscape 0 def\n"
              "end\n");
}

TEST(PageFragments, OverlayLayoutWritesNothingForEpsOrMacro) {
    // Either setting alone is enough to suppress the definitions.
    for (INT id : {1029, 1036}) {
        FragmentPdev t;
        t.store(id, 1);
        EXPECT_EQ(t.fragment(kFragmentOverlayLayout), "") << id;
    }
}

TEST(PageFragments, OtherNumbersWriteNothing) {
    FragmentPdev t;
    EXPECT_EQ(t.fragment(9), "");
    // This number does reach a writer, whose wrapper refuses the null PDEV.
    EXPECT_FALSE(pdlWritePageFragment(nullptr, kFragmentPageMetrics, nullptr));
}

}  // namespace
}  // namespace pscore
