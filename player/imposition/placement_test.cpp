// Every page's placement on its side, against fixed device geometries: A4
// at 600 dpi (4960 x 7016, margins of 100) and A3.
#include "imposition/imposition_test_support.h"
#include "imposition/placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

using namespace player;
using namespace player_test;
namespace cfg = journal::cfg;

// The value DEVMODE uses for one-sided printing; 2 flips on the long edge and 3 on the short edge.
constexpr SHORT kSimplex = 1;

// The tests fill this with positional braces, so the order of the fields matters. The window
// origin, clip box and viewport copy have no field here, because expectPlacement derives or fixes
// them.
struct Expected {
    POINT viewportOrigin;
    SIZE viewportExtent;
    SIZE windowExtent;
    RECT pageRect;
    // 0 for an upright page; a turned page carries the last row of its window instead, such as
    // 6815 for a height of 6816.
    LONG pivot;
    // In thousandths, one value for both axes, since a page keeps its aspect.
    LONG scale;
    // Compared as a whole, so an unexpected extra flag fails the test just as a missing one does.
    DWORD flags;
};

// The two counts describe the upright sheet. When the side turns they change places, so nup(1, 2)
// of portrait pages ends as 2 columns and 1 row. The default alignment 0x11 is top left.
ImpositionSettings nup(WORD columns, WORD rows, WORD order = 1, WORD alignment = 0x11) {
    ImpositionSettings s;
    s.config.setFlag(journal::kFlagNup, true);
    s.config.setWord(cfg::kLayoutMode, journal::kLayoutNup);
    s.config.setWord(cfg::kGridFirst, columns);
    s.config.setWord(cfg::kGridSecond, rows);
    s.config.setWord(cfg::kNupOrder, order);
    s.config.setWord(cfg::kAlignment, alignment);
    return s;
}

// The table is kept even when a step fails, so ok must be asserted before its sides are read.
struct Placed {
    PageTable table;
    bool ok = false;
};

// Runs both stages on a journal made from the pages. A caller that needs its own papers or wants
// to count contexts passes a host in seen, built from a journal of the same pages and duplex; its
// geometries must be set before the call.
Placed place(const ImpositionSettings& settings, const std::vector<TestPage>& pages, FakeHost* seen = nullptr,
             SHORT duplex = kSimplex) {
    const TestJournal journal = testJournal(pages, duplex);
    FakeHost local(journal);
    FakeHost& host = seen ? *seen : local;
    Placed placed;
    // The && keeps the placement from running on a table that could not be built, and ok reports
    // the two steps together.
    placed.ok = jpBuildPageTable(placed.table, settings, journal.start, journal.directory, journal.directoryOffset,
                                 journal.pageCount) &&
                jpPlaceAllPages(placed.table, settings, host);
    return placed;
}

// Both at() calls throw on a bad index, so a missing side or cell fails the test instead of
// reading past the end. The reference points into placed, which must outlive it.
const PageNode& pageOf(const Placed& placed, std::size_t side, std::size_t cell) {
    return (*placed.table.sides.at(side).pages).at(cell);
}

// Uses EXPECT throughout, so one run shows each field that differs. It fits N-up pages only: the
// clip rule below does not hold for a page placed without a grid.
void expectPlacement(const PageNode& page, const Expected& e) {
    const Placement& p = page.placement;
    EXPECT_EQ(p.windowOrigin.x, 0);
    EXPECT_EQ(p.windowOrigin.y, 0);
    EXPECT_EQ(p.windowExtent.cx, e.windowExtent.cx);
    EXPECT_EQ(p.windowExtent.cy, e.windowExtent.cy);
    EXPECT_EQ(p.viewportOrigin.x, e.viewportOrigin.x);
    EXPECT_EQ(p.viewportOrigin.y, e.viewportOrigin.y);
    EXPECT_EQ(p.viewportExtent.cx, e.viewportExtent.cx);
    EXPECT_EQ(p.viewportExtent.cy, e.viewportExtent.cy);
    // The clip box is one unit wider and taller than the viewport, while the saved copy below has
    // the viewport's exact size.
    EXPECT_EQ(p.clip, (Box{e.viewportOrigin.x, e.viewportOrigin.y, e.viewportExtent.cx + 1, e.viewportExtent.cy + 1}));
    EXPECT_EQ(p.viewportCopy, (Box{e.viewportOrigin.x, e.viewportOrigin.y, e.viewportExtent.cx, e.viewportExtent.cy}));
    EXPECT_EQ(p.pageRect.left, e.pageRect.left);
    EXPECT_EQ(p.pageRect.top, e.pageRect.top);
    EXPECT_EQ(p.pageRect.right, e.pageRect.right);
    EXPECT_EQ(p.pageRect.bottom, e.pageRect.bottom);
    EXPECT_EQ(p.pivot, e.pivot);
    EXPECT_EQ(p.scaleX, e.scale);
    EXPECT_EQ(p.scaleY, e.scale);
    EXPECT_EQ(page.flags, e.flags);
}

// A portrait A4 page in a 2 x 2 grid of a portrait A4 side: shrunk by 480/1000
// to 2381 x 3368, its margins of 100 scaled to 48.
constexpr SIZE kQuarterViewport{2285, 3272};
// The printable area of a portrait A4 page: 4960 - 2 * 100 by 7016 - 2 * 100.
constexpr SIZE kA4Window{4760, 6816};

// On the upright sheet two rows would give cells of 4760 x 3408, wider than tall, so the side
// turns to landscape and the rows become columns.
TEST(Placement, TwoUpOfPortraitPagesTurnsTheSide) {
    const Placed placed = place(nup(1, 2), plainPages(2));
    ASSERT_TRUE(placed.ok);
    ASSERT_EQ(placed.table.sides.size(), 1u);
    const SheetNode& side = placed.table.sides[0];
    EXPECT_EQ(side.devmode.orientation, 2);
    // The turned device has width and height exchanged, both printable and physical; the equal
    // margins of 100 look the same either way.
    EXPECT_EQ(side.geometry, (DeviceGeometry{600, 600, 6816, 4760, 7016, 4960, 100, 100, 100, 100}));
    EXPECT_EQ(side.cells.columns, 2);
    EXPECT_EQ(side.cells.rows, 1);
    // Cells of 3408 x 4760; the page shrinks by 678/1000 to 3363 x 4757, margins 68.
    expectPlacement(pageOf(placed, 0, 0), {{68, 68}, {3227, 4621}, kA4Window, {}, 0, 678, 0});
    // Only x moves, by one cell of 6816 / 2 = 3408. The height sets the scale: 4760 / 7016 gives
    // 678, less than the 687 that the width would allow.
    expectPlacement(pageOf(placed, 0, 1), {{3408 + 68, 68}, {3227, 4621}, kA4Window, {}, 0, 678, 0});
}

struct GridRow {
    const char* name;
    ImpositionSettings settings;
    POINT cells[4];  // column and row of pages 1-4
};

// Order 1 with the right-to-left flag: the rows still run downwards, but each is filled from its
// right cell.
ImpositionSettings rightToLeft() {
    ImpositionSettings s = nup(2, 2);
    s.config.setFlag(journal::kFlagRightToLeft, true);
    return s;
}
// A table lists the page number for each cell in reading order. With 3, 1, 4, 2 the second cell
// holds page 1 and the fourth page 2, so page 1 lands at column 1, row 0. The second table is
// plain reading order, so using it for this first side would fail the test.
ImpositionSettings customOrder() {
    ImpositionSettings s = nup(2, 2, 4);
    s.orderTables = {std::vector<DWORD>{3, 1, 4, 2}, std::vector<DWORD>{1, 2, 3, 4}};
    return s;
}

class GridPlacement : public ::testing::TestWithParam<GridRow> {};

// Four pages fill exactly one side, so each order is seen in all its cells, and the scale and
// margins must be the same whatever the order.
TEST_P(GridPlacement, PutsEachPageInItsCell) {
    const GridRow& row = GetParam();
    const Placed placed = place(row.settings, plainPages(4));
    ASSERT_TRUE(placed.ok);
    ASSERT_EQ(placed.table.sides.size(), 1u);
    EXPECT_EQ(placed.table.sides[0].devmode.orientation, 1) << "4-up of portrait pages stays portrait";
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const POINT cell = row.cells[k];
        // The pitch is half the printable area, 2380 x 3408. The top left page adds only its own
        // scaled margin, 100 * 480 / 1000 = 48, on each axis.
        expectPlacement(pageOf(placed, 0, k),
                        {{cell.x * 2380 + 48, cell.y * 3408 + 48}, kQuarterViewport, kA4Window, {}, 0, 480, 0});
    }
}

// The cells are listed by page, not by position: in UpTheColumns page 1 is at column 0, row 1 and
// page 2 above it at row 0.
const GridRow kGridRows[] = {
    {"AlongTheRows", nup(2, 2, 1), {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
    {"DownTheColumns", nup(2, 2, 2), {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
    {"UpTheColumns", nup(2, 2, 3), {{0, 1}, {0, 0}, {1, 1}, {1, 0}}},
    {"RightToLeft", rightToLeft(), {{1, 0}, {0, 0}, {1, 1}, {0, 1}}},
    {"CustomTable", customOrder(), {{1, 0}, {1, 1}, {0, 0}, {0, 1}}},
};
// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Orders, GridPlacement, ::testing::ValuesIn(kGridRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Mirroring acts twice, on the cell a page gets and on the alignment inside that cell, and the
// expected origins check both.
TEST(Placement, AMirroredSideMirrorsCellsAndAlignment) {
    ImpositionSettings s = nup(2, 2);
    s.config.setWord(cfg::kRuleKind, 1);
    s.config.setWord(cfg::kRuleA, 1);  // a portrait first page does not turn the side
    s.config.bytes[cfg::kRuleC] = 1;   // and mirrors it
    const Placed placed = place(s, plainPages(2));
    ASSERT_TRUE(placed.ok);
    EXPECT_TRUE(placed.table.sides[0].flags & kSideMirrored);
    // Top left becomes bottom right: the 2381 x 3368 page sits 1 left of and
    // 40 below its cell's corner.
    expectPlacement(pageOf(placed, 0, 0), {{2380 - 1 + 48, 3408 + 40 + 48}, kQuarterViewport, kA4Window, {}, 0, 480,
                                           kPageMirrored});
    // Page 2 would be at column 1, row 0; mirrored both ways it goes to column 0, row 1. Its
    // scaled width of 2381 is one more than the cell's 2380, hence the -1.
    expectPlacement(pageOf(placed, 0, 1), {{-1 + 48, 3408 + 40 + 48}, kQuarterViewport, kA4Window, {}, 0, 480,
                                           kPageMirrored});
}

// A 2 x 2 grid with both lines and margins configured. The extra flags decide which of them count:
// whether the cells shrink for them, and whether the margins of 50 take the place of the lines of
// 10.
ImpositionSettings bordered(WORD extraFlags) {
    ImpositionSettings s = nup(2, 2);
    s.config.setFlag(journal::kFlagBorders, true);
    // The word is written whole, so the flags already set are joined in; otherwise the N-up and
    // border flags would be lost.
    s.config.setWord(cfg::kFlags, static_cast<WORD>(s.config.flags() | extraFlags));
    s.config.setWord(cfg::kBorderCode, 0x0101);  // lines, with the sheet frame
    s.config.setWord(14, 10);                     // line width in device units
    // Four consecutive words, one for each edge, hence the step of 2 bytes. They take effect only
    // in the test that also passes kFlagBorderExtra.
    for (DWORD margin = 0; margin < 4; ++margin) s.config.setWord(cfg::kBorderExtra + 2 * margin, 50);
    return s;
}

TEST(Placement, ScaledBordersShrinkTheCells) {
    const Placed placed = place(bordered(journal::kFlagScaledLayout), plainPages(2));
    ASSERT_TRUE(placed.ok);
    const SheetNode& side = placed.table.sides[0];
    // Two columns with a sheet frame have three vertical lines of 10. That leaves (4760 - 30) / 2
    // = 2365 for a cell, and the pitch adds one line to make 2375.
    EXPECT_EQ(side.cells.borderTotalX, 30);
    EXPECT_EQ(side.cells.pitchX, 2375);
    // The scale of the side and the table is a figure of its own, apart from the 477 that each
    // page gets below.
    EXPECT_EQ(side.scale, 500);
    EXPECT_EQ(placed.table.cellScale, 500);
    // Cells of 2365 x 3393 inside lines of 10: the page shrinks by 477/1000.
    expectPlacement(pageOf(placed, 0, 0), {{58, 58}, {2270, 3251}, kA4Window, {10, 10, 10, 10}, 0, 477, 0});
    // The origin is the pitch, then the line of 10, then the scaled margin of 48.
    expectPlacement(pageOf(placed, 0, 1), {{2375 + 58, 58}, {2270, 3251}, kA4Window, {10, 10, 10, 10}, 0, 477, 0});
}

TEST(Placement, ScaledMarginsShrinkTheCells) {
    const Placed placed =
        place(bordered(journal::kFlagScaledLayout | journal::kFlagBorderExtra), plainPages(2));
    ASSERT_TRUE(placed.ok);
    // Four margins of 50, two for each column, leave cells of (4760 - 200) / 2 = 2280. 2280 / 4960
    // gives the scale of 460, and the origin of 96 is the margin of 50 plus the page's own 46.
    EXPECT_EQ(placed.table.sides[0].cells.borderTotalX, 200);
    expectPlacement(pageOf(placed, 0, 0), {{96, 96}, {2190, 3135}, kA4Window, {50, 50, 50, 50}, 0, 460, 0});
    expectPlacement(pageOf(placed, 0, 1), {{2355 + 96, 96}, {2190, 3135}, kA4Window, {50, 50, 50, 50}, 0, 460, 0});
}

// Without the scaled layout flag the lines take no room from the cells: the page keeps the 480 of
// a grid without borders. Its origin is 38, the scaled margin of 48 less the line of 10, while the
// page rectangle still records the line widths.
TEST(Placement, UnscaledBordersAlignAgainstTheInsets) {
    const Placed placed = place(bordered(0), plainPages(2));
    ASSERT_TRUE(placed.ok);
    expectPlacement(pageOf(placed, 0, 0), {{38, 38}, kQuarterViewport, kA4Window, {10, 10, 10, 10}, 0, 480, 0});
}

TEST(Placement, ALandscapePageTurnsInAPortraitCell) {
    // The portrait first page keeps the side portrait; the landscape second
    // page meets a portrait cell.
    std::vector<TestPage> pages(2);
    // Only the second page is landscape, because the first one decides the side's orientation.
    pages[1].orientation = 2;
    ImpositionSettings s = nup(2, 2);
    s.config.setWord(cfg::kRuleFirstAngle, 90);
    const Placed placed = place(s, pages);
    ASSERT_TRUE(placed.ok);
    EXPECT_EQ(placed.table.sides[0].devmode.orientation, 1);
    const PageNode& page = pageOf(placed, 0, 1);
    // Two flags are expected: one says that the page is turned, the other which way, here with the
    // first angle set to 90.
    EXPECT_EQ(page.flags, DWORD{kPageTurned | kPageTurnSense});
    // The landscape page (7016 x 4960) in the turned cell (3408 x 2380): by 480.
    EXPECT_EQ(page.placement.windowExtent.cx, 4760);
    // The extents are those of the page as it lies on the side, so the landscape page's 6816 x
    // 4760 appears exchanged.
    EXPECT_EQ(page.placement.windowExtent.cy, 6816);
    // The last row of the window when counted from 0, hence the 1 taken off the height.
    EXPECT_EQ(page.placement.pivot, 6816 - 1);
    // The same size as an upright A4 page in this grid, since the turned page covers the same
    // paper.
    EXPECT_EQ(page.placement.viewportExtent.cx, 2285);
    EXPECT_EQ(page.placement.viewportExtent.cy, 3272);
    EXPECT_EQ(page.placement.scaleX, 480);
}

// The side's orientation comes from its pages' own orientation: turned when
// the cells measured on the upright sheet would be wider than tall (or as
// the rotation rule of kind 1 says), kept otherwise.
struct OrientationRow {
    const char* name;
    WORD first, second;  // the grid's two counts
    SHORT pages;         // the pages' orientation
    WORD ruleKind, ruleA, ruleB;
    SHORT side;  // the side's orientation
    LONG columns, rows;
};

class SideOrientation : public ::testing::TestWithParam<OrientationRow> {};

// Both pages share one orientation, so the side depends only on the grid and the rule. The test
// then checks that the geometry, the counts and the turning of the pages all follow from that
// choice.
TEST_P(SideOrientation, TurnsFromThePagesOwnOrientation) {
    const OrientationRow& row = GetParam();
    ImpositionSettings s = nup(row.first, row.second);
    s.config.setWord(cfg::kRuleKind, row.ruleKind);
    s.config.setWord(cfg::kRuleA, row.ruleA);
    s.config.setWord(cfg::kRuleB, row.ruleB);
    std::vector<TestPage> pages(2);
    for (TestPage& page : pages) page.orientation = row.pages;
    const Placed placed = place(s, pages);
    ASSERT_TRUE(placed.ok);
    const SheetNode& side = placed.table.sides.at(0);
    EXPECT_EQ(side.devmode.orientation, row.side);
    // The side's geometry must be asked for the final orientation; a portrait geometry on a
    // landscape side would give wrong cells.
    EXPECT_EQ(side.geometry, row.side == 2 ? turned(a4At600()) : a4At600());
    EXPECT_EQ(side.cells.columns, row.columns);
    EXPECT_EQ(side.cells.rows, row.rows);
    // True when cell and page are both wide or both upright. Four-up portrait pages forced onto a
    // landscape side meet cells of 3408 x 2380, so they disagree and every page must be turned.
    const bool cellsAgree = (side.geometry.printableWidth / row.columns > side.geometry.printableHeight / row.rows) ==
                            (row.pages == 2);
    for (std::size_t k = 0; k < pages.size(); ++k)
        EXPECT_EQ((pageOf(placed, 0, k).flags & kPageTurned) != 0, !cellsAgree) << "page " << k + 1;
}

// In the rows of kind 1, ruleA gives the side for portrait pages and ruleB for landscape ones,
// with 1 for portrait and 2 for landscape. The rows of kind 2 leave both at 0 and let the cell
// shape decide: six-up has upright cells of 2380 x 2272, so portrait pages turn the side.
const OrientationRow kOrientationRows[] = {
    {"TwoUpOfPortraitPagesIsLandscape", 1, 2, 1, 2, 0, 0, 2, 2, 1},
    {"TwoUpOfLandscapePagesIsPortrait", 1, 2, 2, 2, 0, 0, 1, 1, 2},
    {"FourUpOfPortraitPagesIsPortrait", 2, 2, 1, 2, 0, 0, 1, 2, 2},
    {"FourUpOfLandscapePagesIsLandscape", 2, 2, 2, 2, 0, 0, 2, 2, 2},
    {"SixUpOfPortraitPagesIsLandscape", 2, 3, 1, 2, 0, 0, 2, 3, 2},
    {"SixUpOfLandscapePagesIsPortrait", 2, 3, 2, 2, 0, 0, 1, 2, 3},
    {"RuleKeepsLandscapePagesLandscape", 2, 2, 2, 1, 1, 2, 2, 2, 2},
    {"RuleTurnsLandscapePagesPortrait", 2, 2, 2, 1, 1, 1, 1, 2, 2},
    {"RuleTurnsPortraitPagesLandscape", 2, 2, 1, 1, 2, 2, 2, 2, 2},
};
INSTANTIATE_TEST_SUITE_P(Grids, SideOrientation, ::testing::ValuesIn(kOrientationRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A5 landscape pages four up: a landscape A5 sheet of 2 x 2 landscape cells
// (2380 x 1648), filled along the rows, no page turned. Each page shrinks by
// 471/1000 to 2337 x 1647, its margins of 100 to 47.
TEST(Placement, FourUpOfLandscapeA5PagesFillALandscapeSheetInReadingOrder) {
    // Paper 11 is A5 in DEVMODE terms and orientation 2 is landscape.
    const TestPage a5Landscape{11, 2, 7, 1};
    const std::vector<TestPage> pages(4, a5Landscape);
    const TestJournal journal = testJournal(pages, kSimplex);
    FakeHost host(journal);
    // The geometry is registered upright under its paper size, and the landscape one expected
    // below is the same device turned.
    host.geometries[11] = a5At600();
    const Placed placed = place(nup(2, 2), pages, &host);
    ASSERT_TRUE(placed.ok);
    ASSERT_EQ(placed.table.sides.size(), 1u);
    const SheetNode& side = placed.table.sides[0];
    EXPECT_EQ(side.devmode.orientation, 2);
    EXPECT_EQ(side.geometry, turned(a5At600()));
    // The printable width of 4761 is odd, so the whole-number cell width is 2380 and one unit
    // stays unused.
    EXPECT_EQ(side.cells.pitchX, 2380);
    EXPECT_EQ(side.cells.pitchY, 1648);
    const SIZE viewport{2337 - 2 * 47, 1647 - 2 * 47};
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const LONG column = static_cast<LONG>(k % 2), line = static_cast<LONG>(k / 2);
        expectPlacement(pageOf(placed, 0, k), {{column * 2380 + 47, line * 1648 + 47}, viewport, {4761, 3296}, {}, 0,
                                               471, 0});
    }
}

// The first page makes the side A4, and paper 8, the A3 page, must then be measured with its own
// device and not the side's.
TEST(Placement, AnA3PageShrinksIntoAnA4Cell) {
    const Placed placed = place(nup(2, 2), {TestPage{}, TestPage{8, 1, 7, 1}});
    ASSERT_TRUE(placed.ok);
    const PageNode& a3 = pageOf(placed, 0, 1);
    EXPECT_EQ(a3.geometry, a3At600());
    EXPECT_EQ(a3.placement.windowExtent.cx, 6816);
    // The drawn area plus two scaled margins must fit the cell's width. The extra 1 allows for
    // rounding, as an A4 page in the same cell also comes out at 2381 against 2380.
    EXPECT_LE(a3.placement.viewportExtent.cx + 2 * 33, 2380 + 1);
}

TEST(Placement, BadGridsAndDevicesAreRefused) {
    // 60000 still fits in a WORD, but dividing 4760 or 6816 by it gives 0, so no cell has any
    // width.
    ImpositionSettings wide = nup(60000, 1);
    EXPECT_FALSE(place(wide, plainPages(1)).ok) << "cells narrower than a pixel";
    const TestJournal journal = testJournal(plainPages(1), kSimplex);
    FakeHost host(journal);
    // Paper 9 is A4, the paper of these pages. The zero is its printable width, while the physical
    // size stays valid.
    host.geometries[9] = {600, 600, 0, 7016, 4960, 7016, 0, 0, 0, 0};
    EXPECT_FALSE(place(nup(2, 2), plainPages(1), &host).ok) << "a device of no width";
}

TEST(Placement, APageWithoutNupIsMappedOntoItsSide) {
    ImpositionSettings s;
    s.config.setWord(cfg::kLayoutMode, journal::kLayoutNone);
    const Placed placed = place(s, plainPages(1));
    ASSERT_TRUE(placed.ok);
    const Placement& p = pageOf(placed, 0, 0).placement;
    EXPECT_EQ(p.viewportExtent.cx, 4760);
    EXPECT_EQ(p.viewportExtent.cy, 6816);
    // Outside a grid the clip is the viewport itself, without the extra unit of the N-up pages, so
    // expectPlacement is not used here.
    EXPECT_EQ(p.clip, (Box{0, 0, 4760, 6816}));
    EXPECT_EQ(p.scaleX, 1000);
}

TEST(InformationContexts, OnePerDevmodeAndKind) {
    std::vector<TestPage> pages(20);
    // The change of paper falls on a multiple of four, so no side mixes A4 and A3: two sides of A4
    // and three of A3.
    for (std::size_t i = 8; i < 20; ++i) pages[i].paperSize = 8;
    const TestJournal journal = testJournal(pages, kSimplex);
    FakeHost host(journal);
    PageTable table;
    const ImpositionSettings s = nup(2, 2);
    ASSERT_TRUE(jpBuildPageTable(table, s, journal.start, journal.directory, journal.directoryOffset, journal.pageCount));
    ASSERT_TRUE(jpPlaceAllPages(table, s, host));
    // Asking again for each of the 20 pages and 5 sides would need 25 contexts; the cache brings
    // that down to one for each paper and kind.
    EXPECT_EQ(host.contextsCreated, 4) << "A4 and A3, each for sides and for pages";
    EXPECT_FALSE(host.hasInfoContext()) << "deleted at the end";
}

struct AlignmentRow {
    WORD code;
    bool portrait, sameOrientation;
    SHORT frontDuplex;
    WORD expected;
};

// With equal orientations a portrait sheet swaps left and right for duplex 2 and top and bottom
// for duplex 3; a landscape sheet does the reverse. When the orientations differ a quarter turn is
// added: 0x41 with duplex 3 flips to 0x11, then turns clockwise to 0x12.
TEST(Alignment, BackSidesMirrorOrTurnAgainstTheFront) {
    const AlignmentRow rows[] = {
        {0x41, true, true, 2, 0x42},  {0x41, true, true, 3, 0x11},  {0x41, false, true, 2, 0x11},
        {0x41, false, true, 3, 0x42}, {0x41, true, false, 2, 0x41}, {0x41, true, false, 3, 0x12},
        {0x24, true, true, 2, 0x24},  {0x14, true, true, 3, 0x44},  {0x22, false, false, 2, 0x14},
    };
    for (const AlignmentRow& r : rows)
        EXPECT_EQ(jpBackSideAlignment(r.code, r.portrait, r.sameOrientation, r.frontDuplex), r.expected)
            << std::hex << r.code << " portrait " << r.portrait << " same " << r.sameOrientation << " duplex "
            << r.frontDuplex;
}

TEST(Alignment, QuarterTurnsGoRoundTheRing) {
    // The corners form one ring of four codes and the edge centres another, so four turns lead
    // back to the start. The middle, 0x24, maps to itself.
    const WORD clockwise[][2] = {{0x11, 0x12}, {0x12, 0x42}, {0x42, 0x41}, {0x41, 0x11}, {0x14, 0x22},
                                 {0x22, 0x44}, {0x44, 0x21}, {0x21, 0x14}, {0x24, 0x24}};
    for (const auto& [from, to] : clockwise) {
        EXPECT_EQ(jpRotateAlignment(from, true), to) << std::hex << from;
        // Turning back must undo each step, so one table covers both directions.
        EXPECT_EQ(jpRotateAlignment(to, false), from) << std::hex << to;
    }
}

TEST(Alignment, MirroringSwapsEdgesAndCentresTheRest) {
    EXPECT_EQ(jpMirrorAlignment(0x11, true, true), 0x42);
    // A centred nibble has no opposite, so only the top changes to the bottom here although both
    // directions are asked for.
    EXPECT_EQ(jpMirrorAlignment(0x14, true, true), 0x44);
    EXPECT_EQ(jpMirrorAlignment(0x22, true, false), 0x21);
    EXPECT_EQ(jpMirrorAlignment(0x21, false, true), 0x21);
}

}  // namespace

namespace {

// An item of 50 in a box of 100 leaves 50 free on each axis, so an offset of 0 means left or top
// and 50 means right or bottom.
TEST(Alignment, BackSidesOfFitLayoutsFollowTheirFront) {
    struct Row {
        WORD mode;
        SHORT frontDuplex;
        bool back;
        LONG x, y;
    };
    const Row rows[] = {
        {journal::kLayoutLast, 2, true, 50, 50},       // 0x41 becomes 0x42
        {journal::kLayoutLast, 3, true, 0, 0},         // and 0x11
        {journal::kLayoutFitToPaper, 2, true, 50, 50},
        {journal::kLayoutLast, 2, false, 0, 50},       // a front side keeps its code
        {journal::kLayoutZoom, 2, true, 0, 50},        // other layouts too
    };
    for (const Row& r : rows) {
        ImpositionSettings s;
        s.config.setWord(cfg::kLayoutMode, r.mode);
        s.config.setFlag(journal::kFlagScaledLayout, true);
        SheetNode front, back;
        front.devmode.orientation = back.devmode.orientation = 1;
        // The duplex is set on the front side alone; the back side takes its mirroring from there.
        front.duplex = r.frontDuplex;
        // The flag makes a side a back side, not the front passed along with it: the row without
        // the flag must keep 0x41, at 0, 50.
        if (r.back) back.flags |= kSideBack;
        const POINT at = jpAlignInCell(back, &front, s.config, {100, 100}, {50, 50}, false, 0x41);
        EXPECT_EQ(at.x, r.x) << r.mode << " duplex " << r.frontDuplex << " back " << r.back;
        EXPECT_EQ(at.y, r.y) << r.mode << " duplex " << r.frontDuplex << " back " << r.back;
    }
}

}  // namespace

namespace {

// Nine pages four up need three sides. The third would leave its sheet without a back, so an empty
// back side is added and the duplex job ends with four.
TEST(Placement, ADuplexNupJobIsPlacedThenOrdered) {
    const Placed placed = place(nup(2, 2), plainPages(9), nullptr, 2);
    ASSERT_TRUE(placed.ok);
    EXPECT_EQ(describe(placed.table), "(1,2,3,4) (5,6,7,8) (9) ()B = 4/4");
    EXPECT_EQ(placed.table.sides[1].duplex, 2);
    EXPECT_TRUE(placed.table.sides[1].flags & kSideBack);
    // The ninth page is alone on its side and still gets the first cell at the usual scale; the
    // empty cells do not enlarge it.
    expectPlacement(pageOf(placed, 2, 0), {{48, 48}, kQuarterViewport, kA4Window, {}, 0, 480, 0});
}

}  // namespace

namespace {

using namespace player;
using namespace player_test;
namespace cfg = journal::cfg;

constexpr WORD kKeepOrientation = 0x0200;  // page change flag: pages and cells keep their orientation
// Portrait geometries of the test's own papers at 600 dpi, margins of 100:
// 3000 x 4000, 3600 x 4000 and 1500 x 3000, and one that fits every cell of
// these grids.
constexpr SHORT kMidPaper = 300, kSmallPaper = 301, kTinyPaper = 302, kWidePaper = 303;

struct ScaleRow {
    const char* name;
    WORD columns, rows;
    std::vector<TestPage> pages;  // the first gives the side its paper and orientation
    bool keepOrientation;
};

class NupScale : public ::testing::TestWithParam<ScaleRow> {};

// A page shrinks into its cell, keeping its aspect, as soon as it is wider
// or taller than the cell: larger on one axis only is enough. A page that
// fits on both axes keeps its size.
TEST_P(NupScale, APageShrinksWhenItOverrunsItsCellOnEitherAxis) {
    const ScaleRow& row = GetParam();
    ImpositionSettings s = nup(row.columns, row.rows);
    if (row.keepOrientation) s.config.setWord(cfg::kPageChange, kKeepOrientation);
    const TestJournal journal = testJournal(row.pages, kSimplex);
    FakeHost host(journal);
    // The numbers run: dots per inch across and down, printable size, physical size, then the four
    // margins.
    host.geometries[kMidPaper] = {600, 600, 2800, 3800, 3000, 4000, 100, 100, 100, 100};
    host.geometries[kSmallPaper] = {600, 600, 1300, 2800, 1500, 3000, 100, 100, 100, 100};
    host.geometries[kTinyPaper] = {600, 600, 800, 1000, 1000, 1200, 100, 100, 100, 100};
    host.geometries[kWidePaper] = {600, 600, 3400, 3800, 3600, 4000, 100, 100, 100, 100};
    const Placed placed = place(s, row.pages, &host);
    ASSERT_TRUE(placed.ok);
    ASSERT_EQ(placed.table.sides.size(), 1u);
    const SheetNode& side = placed.table.sides[0];
    // The cell is worked out here from the side's geometry, apart from the page placement, so that
    // the scale can be checked against it.
    const SIZE cell{(side.geometry.printableWidth - side.cells.borderTotalX) / side.cells.columns,
                    (side.geometry.printableHeight - side.cells.borderTotalY) / side.cells.rows};
    int overrunOneAxis = 0;
    // Starts at 1 because the first page is there to fix the side's paper and orientation.
    for (std::size_t k = 1; k < row.pages.size(); ++k) {
        SCOPED_TRACE(k);
        const PageNode& page = pageOf(placed, 0, k);
        const bool turned = (page.flags & kPageTurned) != 0;
        // A page turns only when that is allowed and its shape disagrees with the cell's; with the
        // keep flag no page may turn.
        EXPECT_EQ(turned, !row.keepOrientation && (page.geometry.physicalWidth > page.geometry.physicalHeight) !=
                                                      (cell.cx > cell.cy));
        // The page as it lies on the side, and its drawn size.
        const SIZE size = turned ? SIZE{page.geometry.physicalHeight, page.geometry.physicalWidth}
                                 : SIZE{page.geometry.physicalWidth, page.geometry.physicalHeight};
        const SIZE drawn = page.placement.viewportExtent;
        const bool overX = size.cx > cell.cx, overY = size.cy > cell.cy;
        // Counts the pages too large on exactly one axis, the case this test exists for.
        overrunOneAxis += overX != overY;
        auto perMille = [](LONG part, LONG whole) { return static_cast<LONG>((1000LL * part + whole / 2) / whole); };
        // The tighter axis wins, and 1000 caps the result so that a small page is not enlarged. A
        // landscape page of 4000 x 3000 in a cell of 3408 x 4760 gives 852 and 1587, so 852.
        const LONG want = std::min<LONG>({1000, perMille(cell.cx, size.cx), perMille(cell.cy, size.cy)});
        // A few thousandths of slack allow for a different rounding of the same ratio.
        EXPECT_NEAR(page.placement.scaleX, want, 3) << size.cx << " x " << size.cy << " in " << cell.cx << " x " << cell.cy;
        EXPECT_LE(drawn.cx, cell.cx);
        EXPECT_LE(drawn.cy, cell.cy);
        const Box& clip = page.placement.clip;
        // Whole-number division by the pitch finds the cell from the clip's corner, so the checks
        // below need no knowledge of the page order.
        const LONG column = clip.x / side.cells.pitchX, line = clip.y / side.cells.pitchY;
        EXPECT_LE(clip.x + drawn.cx, column * side.cells.pitchX + cell.cx) << "inside its own cell";
        EXPECT_LE(clip.y + drawn.cy, line * side.cells.pitchY + cell.cy);
    }
    // Guards the table itself: a row whose pages all fit, or overrun on both axes, would pass
    // without testing the rule.
    EXPECT_GT(overrunOneAxis, 0) << "a page larger than its cell of " << cell.cx << " x " << cell.cy << " on one axis only";
}

TestPage paper(SHORT size, SHORT orientation) { return TestPage{size, orientation, 7, 1}; }

// Each row needs a page after the first that overruns its cell on one axis only. The tiny paper,
// 1000 x 1200, fits either way round and covers the pages that must keep 1000.
const ScaleRow kScaleRows[] = {
    // 2-up of a portrait first page: a landscape side of two portrait cells 3408 x 4760.
    {"TwoUpLandscapePageInAPortraitCell", 1, 2, {paper(9, 1), paper(kMidPaper, 2)}, true},
    // 2-up of a landscape first page: a portrait side of two landscape cells
    // 4760 x 3408; a portrait page taller than its cell.
    {"TwoUpPortraitPageTallerThanItsCell", 1, 2, {paper(9, 2), paper(kWidePaper, 1)}, true},
    // 6-up of a portrait first page: cells of 2380 x 2272, a little wider than tall.
    {"SixUpLandscapeAndPortraitPages", 2, 3,
     {paper(9, 1), paper(kSmallPaper, 2), paper(kSmallPaper, 1), paper(kTinyPaper, 1), paper(kTinyPaper, 2)}, true},
    {"SixUpOfALandscapeFirstPage", 2, 3,
     {paper(9, 2), paper(kSmallPaper, 1), paper(kSmallPaper, 2), paper(kTinyPaper, 2)}, true},
    // Turned into its portrait cell, the landscape page is wider than the cell only.
    {"TwoUpTurningALandscapePage", 1, 2, {paper(9, 1), paper(kWidePaper, 2)}, false},
    {"TwoUpTurningAPortraitPage", 1, 2, {paper(9, 2), paper(kWidePaper, 1)}, false},
    {"SixUpTurningPages", 2, 3, {paper(9, 1), paper(kSmallPaper, 2), paper(kMidPaper, 1), paper(kTinyPaper, 2)}, false},
};
INSTANTIATE_TEST_SUITE_P(Grids, NupScale, ::testing::ValuesIn(kScaleRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
