/*
 * Checks where a page lands on its sheet and the PostScript that puts it there, at two levels. The
 * PageTransform tests fill a PlacementInputs by hand through inputs() and call planPageTransform()
 * directly, comparing the record, the text or the cell that cellOf() recovers. The
 * PlacementPdevTest cases go through a zeroed PDEV tied to a test host, so settings are read from
 * where they are stored. Calls within one such test share the PDEV, the host and the state, so a
 * later case sees what an earlier one changed.
 */
#include "placement/page_placement.h"

#include <settingstest/test_host.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>

namespace pscore {
namespace {

// Lengths are 24.8 fixed point: a whole point is 256 units, so pt(12) is 3072.
constexpr LONG pt(LONG points) { return points * 256; }

// Letter and A4 with 12-point margins, in both orientations.
struct Paper {
    const char* name;
    PageMetrics portrait;
    PageMetrics landscape;
};
// After left and top come the width and height of the printable area, not its far edges: 612 - 24
// = 588 and 792 - 24 = 768. The paper's own size is last.
constexpr Paper kLetter{"Letter", {pt(12), pt(12), pt(588), pt(768), pt(612), pt(792)},
                        {pt(12), pt(12), pt(768), pt(588), pt(792), pt(612)}};
constexpr Paper kA4{"A4", {pt(12), pt(12), pt(571), pt(818), pt(595), pt(842)},
                    {pt(12), pt(12), pt(818), pt(571), pt(842), pt(595)}};

// Value initialisation leaves the flags off, so a test turns on just what it examines. The sheet
// takes the page's own orientation, which rules out the extra half turn of a landscape page on a
// portrait sheet.
PlacementInputs inputs(const PageMetrics& metrics, LONG orientation, LONG pages = 1, LONG position = 0) {
    PlacementInputs in{};
    in.orientation = orientation;
    in.sheetOrientation = orientation;
    in.pages = pages;
    in.grid = nupGrid(kPsModelRecord.pNupColumns, pages);
    in.position = position;
    in.resolution = 600;
    in.metrics = metrics;
    return in;
}

TEST(PageTransform, WithoutAGridEachPaperAndOrientationTargetsThePrintableArea) {
    struct Case { const Paper* paper; LONG orientation; const char* text; };
    // The fifth operand is the landscape flag passed as a raw 24.8 value, so a set flag prints as
    // 1/256, that is 0.004.
    const Case cases[] = {
        {&kLetter, 0, "/_macroflag 0 def\n0 100 0 0 0 12 12 588 768 588 768 set_sm\n72 600 div dup scale snpx\n"},
        {&kLetter, 1, "/_macroflag 0 def\n0 100 0 0 0.004 12 12 768 588 768 588 set_sm\n72 600 div dup scale snpx\n"},
        {&kA4, 0, "/_macroflag 0 def\n0 100 0 0 0 12 12 571 818 571 818 set_sm\n72 600 div dup scale snpx\n"},
        {&kA4, 1, "/_macroflag 0 def\n0 100 0 0 0.004 12 12 818 571 818 571 set_sm\n72 600 div dup scale snpx\n"},
    };
    for (const Case& c : cases) {
        const PageMetrics& m = c.orientation ? c.paper->landscape : c.paper->portrait;
        PageTransformPlan plan = planPageTransform(inputs(m, c.orientation), true);
        EXPECT_EQ(plan.text, c.text) << c.paper->name << " " << c.orientation;
        EXPECT_EQ(plan.record.x, m.printableLeft);
        EXPECT_EQ(plan.record.width, m.printableWidth);
        EXPECT_EQ(plan.record.landscape, c.orientation);
        EXPECT_TRUE(planPageTransform(inputs(m, c.orientation), false).text.empty());
    }
}

TEST(PageTransform, EpsOutputAndMacroModeLeaveTheGridAndEpsUsesTheWholePaper) {
    // Four pages would otherwise select a grid, so a full-size record proves that the grid was
    // left.
    PlacementInputs in = inputs(kLetter.portrait, 0, 4);
    in.outputDestination = 2;
    PageTransformPlan plan = planPageTransform(in, true);
    EXPECT_EQ(plan.record.x, 0);
    EXPECT_EQ(plan.record.width, pt(612));
    EXPECT_EQ(plan.text.find("B clip"), std::string::npos);
    in.outputDestination = 0;
    // Macro mode drops the grid too but keeps the printable area, hence 588 points and not 612.
    in.macroMode = 1;
    plan = planPageTransform(in, true);
    EXPECT_EQ(plan.record.width, pt(588));
    // With position 0, rfind can match only at the start, so this checks a prefix.
    EXPECT_EQ(plan.text.rfind("/_macroflag 1 def\n", 0), 0u);
    in = inputs(kLetter.portrait, 0);
    in.epsEscape = true;
    plan = planPageTransform(in, true);
    // The escape turns y over on the full 792-point paper, and the closing resolution scale is
    // left out.
    EXPECT_EQ(plan.text, "0 792 translate 1 -1 scale\n/_macroflag 0 def\n0 100 0 0 0 0 0 612 792 612 792 set_sm\n");
}

TEST(PageTransform, RotationNinetyIsWrittenAsTwoSeventy) {
    struct Case { LONG rotation, written; };
    for (Case c : {Case{0, 0}, {90, 270}, {180, 180}, {270, 90}}) {
        PlacementInputs in = inputs(kLetter.portrait, 0);
        in.rotation = c.rotation;
        EXPECT_EQ(planPageTransform(in, false).record.rotation, c.written) << c.rotation;
    }
}

struct CellOf {
    LONG column, row;
};
// Undoes x = left + column * width. It holds only for a grid record, whose width and height are
// the cell's and not zero. In four-up Letter, x = 306 points gives (306 - 12) / 294 = column 1.
CellOf cellOf(const PlacementRecord& r, const PageMetrics& m) {
    return {(r.x - m.printableLeft) / r.width, (r.y - m.printableTop) / r.height};
}

TEST(PageTransform, EveryPageOfASheetGetsItsOwnCellThatItFits) {
    for (LONG pages : {1, 2, 3, 4, 6, 8, 9, 16}) {
        for (LONG orientation : {0, 1}) {
            const PageMetrics& m = orientation ? kLetter.landscape : kLetter.portrait;
            NupGrid g = nupGrid(kPsModelRecord.pNupColumns, pages);
            ASSERT_GE(g.columns * g.rows, pages);
            std::set<std::pair<LONG, LONG>> cells;
            for (LONG k = 0; k < pages; ++k) {
                PlacementRecord r = planPageTransform(inputs(m, orientation, pages, k), false).record;
                CellOf c = cellOf(r, m);
                EXPECT_LT(c.column, g.columns) << pages << "/" << orientation << " page " << k;
                EXPECT_LT(c.row, g.rows) << pages << "/" << orientation << " page " << k;
                // One unit, 1/256 point, is allowed for the rounding of the fitted size.
                EXPECT_LE(r.imageWidth, r.width + 1);
                EXPECT_LE(r.imageHeight, r.height + 1);
                cells.insert({c.column, c.row});
            }
            // The set drops duplicates, so its size equals the page count only if no two pages
            // share a cell.
            EXPECT_EQ(cells.size(), static_cast<std::size_t>(pages)) << pages << "/" << orientation;
        }
    }
}

TEST(PageTransform, FourUpPortraitFillsRowByRowFromTheLastRowWithSeparatorsOnTheFirstPage) {
    const PageMetrics& m = kLetter.portrait;
    PlacementInputs in = inputs(m, 0, 4);
    in.separatorLines = 1;
    // Rows are numbered from printableTop and filling starts at the last one: page 0 has row 2 - 1
    // - 0 / 2 = 1, page 2 has row 2 - 1 - 2 / 2 = 0.
    const CellOf expected[] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    for (LONG k = 0; k < 4; ++k) {
        in.position = k;
        PageTransformPlan plan = planPageTransform(in, true);
        CellOf c = cellOf(plan.record, m);
        EXPECT_EQ(c.column, expected[k].column) << k;
        EXPECT_EQ(c.row, expected[k].row) << k;
        EXPECT_EQ(plan.record.landscape, 0);
        bool separators = plan.text.find("gs 0.0 setgray 0.1 sl n\n") != std::string::npos;
        EXPECT_EQ(separators, k == 0) << k;
    }
    in.position = 0;
    std::string text = planPageTransform(in, true).text;
    // Cells are 294 by 384 points, so the lines fall at x 12, 306, 600 and y 12, 396, 780. Both
    // fitting ratios are one half, and a tie takes the height: 384 * 256 = 98304 over 768 * 256 =
    // 196608.
    EXPECT_EQ(text,
              "gs 0.0 setgray 0.1 sl n\n12 12 M 0 768 rlt\n306 12 M 0 768 rlt\n600 12 M 0 768 rlt\n"
              "12 12 M 588 0 rlt\n12 396 M 588 0 rlt\n12 780 M 588 0 rlt\ncp\n s gr\n294 384 0 384 B clip n\n"
              "/_macroflag 0 def\n0 100 0 0 0 12 396 294 384 294 384 set_sm\n"
              "/nup_scale 98304 196608 div def\nnup_scale dup scale\n72 600 div dup scale snpx\n");
}

TEST(PageTransform, TwoUpPortraitPlacesLandscapeColumnByColumnScaledToFit) {
    const PageMetrics& m = kLetter.portrait;
    // One column of two rows gives cells of 588 by 384, wider than high, so the page is turned and
    // its image starts as 768 by 588. Height is the tighter side, 384 / 588 = 0.653 against 588 /
    // 768 = 0.766, hence 98304 over 150528.
    for (LONG k = 0; k < 2; ++k) {
        PageTransformPlan plan = planPageTransform(inputs(m, 0, 2, k), true);
        CellOf c = cellOf(plan.record, m);
        EXPECT_EQ(c.column, 0);
        EXPECT_EQ(c.row, k);
        EXPECT_EQ(plan.record.landscape, 1);
        EXPECT_EQ(plan.record.width, pt(588));
        EXPECT_EQ(plan.record.height, pt(384));
        EXPECT_EQ(plan.record.imageHeight, pt(384));
        EXPECT_LE(plan.record.imageWidth, pt(588));
        EXPECT_NE(plan.text.find("/nup_scale 98304 150528 div def\nnup_scale dup scale\n"), std::string::npos);
    }
}

// Ties a PDEV to a host's settings for the calls that read them live. pdev_ keeps pointers into
// host_, so host_ has to outlive their use.
class PlacementPdevTest : public ::testing::Test {
protected:
    PlacementPdevTest() : host_(0) {
        // The PDEV starts as the driver's allocation does: all zero bytes.
        std::memset(static_cast<void*>(&pdev_), 0, sizeof pdev_);
        pdev_.prefix.pHostObject = &host_.host();
        pdev_.prefix.pDevmode = host_.defaults();
        pdev_.iResolution = 600;
        state_.metrics = kLetter.portrait;
        // With an external layout the tests start without a grid; one that needs the pages per
        // sheet to count clears this.
        state_.externalLayout = 1;
    }
    void store(INT id, LONG value) { host_.view().write32(dsGetSettingCode(id), value); }

    ds::test::TestHost host_;
    PdlPdev pdev_;
    PlacementState state_{};
};

TEST_F(PlacementPdevTest, AcrobatWithPassThroughOnTargetsTheWholePaper) {
    host_.view().writeWide(dsGetSettingCode(3021), u"ACRORD32.EXE");
    struct Case { LONG passThrough; LONG expectedWidth; };
    // The application name matches in all three cases, yet only the value 1 gives the whole paper;
    // -1 and 0 keep the printable area.
    for (Case c : {Case{1, pt(612)}, {-1, pt(588)}, {0, pt(588)}}) {
        pdev_.iPostScriptEscape = c.passThrough;
        PlacementRecord r{};
        ASSERT_TRUE(pdlPageTransform(&pdev_, kTransformFillRecord, &r, FALSE, state_));
        EXPECT_EQ(r.width, c.expectedWidth) << c.passThrough;
    }
    EXPECT_FALSE(pdlPageTransform(&pdev_, kTransformFillRecord, nullptr, FALSE, state_));
}

TEST_F(PlacementPdevTest, StoredSettingsReachTheRecordThroughTheRemaps) {
    store(1021, 1);  // 90 degrees
    store(1018, 5);
    store(1001, 1);
    PlacementRecord r{};
    ASSERT_TRUE(pdlPageTransform(&pdev_, kTransformFillRecord, &r, FALSE, state_));
    // The stored 1 becomes 90 degrees through the remap, and the plan then writes that as 270.
    EXPECT_EQ(r.rotation, 270);
    EXPECT_EQ(r.scalePosition, 5);
    EXPECT_EQ(r.landscape, 1);
    store(1023, 2);  // four pages, ignored while the layout is external
    ASSERT_TRUE(pdlPageTransform(&pdev_, kTransformFillRecord, &r, FALSE, state_));
    // A four-page grid would have given a width of 294 points.
    EXPECT_EQ(r.width, pt(588));
}

TEST_F(PlacementPdevTest, SheetStarts) {
    store(1023, 2);  // four pages per sheet
    state_.externalLayout = 0;
    struct Case { LONG position; DWORD flags, flags2; LONG expected; };
    const Case cases[] = {
        {0, 0, 0, 1},
        {1, 0, 0, 1},  // without a page-start template every page starts a sheet
    };
    for (const Case& c : cases) {
        pdev_.iSheetPosition = c.position;
        EXPECT_EQ(pdlSheetStarts(&pdev_, state_), c.expected) << c.position;
    }
    EXPECT_EQ(state_.sheetStartCache, 1);
    state_.sheetStartCache = -1;  // as with a page-start template
    // At position 1 a new sheet needs both the reset flag and one of the two pending breaks;
    // either half alone gives 0.
    const Case cached[] = {
        {0, 0, 0, 1},
        {1, 0, 0, 0},
        {1, kJobResetInDocument, kPageSheetBreakPending, 1},
        {1, kJobResetInDocument, kPageDuplexBreakPending, 1},
        {1, kJobResetInDocument, 0, 0},
        {1, 0, kPageSheetBreakPending, 0},
    };
    for (const Case& c : cached) {
        pdev_.iSheetPosition = c.position;
        pdev_.flags = c.flags;
        pdev_.flags2 = c.flags2;
        EXPECT_EQ(pdlSheetStarts(&pdev_, state_), c.expected) << c.position << " " << c.flags << " " << c.flags2;
    }
    // The position is still 1, which gave 0 above without flags, so the external layout alone
    // accounts for the 1.
    state_.externalLayout = 1;
    pdev_.flags = pdev_.flags2 = 0;
    EXPECT_EQ(pdlSheetStarts(&pdev_, state_), 1);
}

TEST_F(PlacementPdevTest, PatternScaleAtSixHundredDpiIsTwo) {
    EXPECT_EQ(patternScaleText(&pdev_), "/patXScale 200 100 div def\n/patYScale 200 100 div def\n");
}

// Answers the layout kind alone, putting 0 in the block's second word and returning 1 to say so.
// Other kinds return 0 with the block untouched.
LONG answersZero(ds::HostObject*, void*, BYTE*, LONG, LONG kind, void* block) noexcept {
    if (kind != kRenderQueryExternalLayout) return 0;
    static_cast<LONG*>(block)[1] = 0;
    return 1;
}
LONG answersNothing(ds::HostObject*, void*, BYTE*, LONG, LONG, void*) noexcept { return 0; }

TEST_F(PlacementPdevTest, ExternalLayoutIsOneUnlessAHostAnswers) {
    EXPECT_EQ(pdlQueryExternalLayout(&host_.host(), &pdev_, host_.defaults()), 1);
    // A callback that returns 0 must count the same as having none.
    host_.host().pfnRenderQuery = reinterpret_cast<ds::HostCallback>(&answersNothing);
    EXPECT_EQ(pdlQueryExternalLayout(&host_.host(), &pdev_, host_.defaults()), 1);
    host_.host().pfnRenderQuery = reinterpret_cast<ds::HostCallback>(&answersZero);
    EXPECT_EQ(pdlQueryExternalLayout(&host_.host(), &pdev_, host_.defaults()), 0);
}

}  // namespace
}  // namespace pscore
