// Booklet halves: the two pages of a side back to back at the fold, at
// their size or fitted into the halves the gutter and creep leave.
#include "imposition/imposition_test_support.h"
#include "imposition/placement.h"

#include <gtest/gtest.h>

namespace {

using namespace player;
using namespace player_test;
namespace cfg = journal::cfg;

constexpr SHORT kPortrait = 1, kLandscape = 2;

ImpositionSettings booklet(WORD mode) {
    ImpositionSettings s;
    s.config.setWord(cfg::kBooklet, 1);
    s.config.setWord(cfg::kLayoutMode, mode);
    return s;
}

struct Expected {
    POINT viewportOrigin;
    SIZE viewportExtent, windowExtent;
    RECT pageRect;
    LONG scale;
    DWORD flags;
};

void expectPlacement(const PageNode& page, const Expected& e) {
    player_test::expectPlacement(page.placement,
                                 {{0, 0}, e.windowExtent, e.viewportOrigin, e.viewportExtent, e.pageRect, e.scale});
    EXPECT_EQ(page.flags, e.flags);
}

// A5 paper with uneven margins: 120 left, 80 right, 150 top, 50 bottom.
DeviceGeometry unevenA5() { return {600, 600, 3296, 4761, 3496, 4961, 120, 150, 80, 50}; }

TEST(BookletAtFullSize, PortraitPagesMeetAtTheFoldOfALandscapeSide) {
    PageTable table;
    SheetNode side = fixedSide(turned(a4At600()), {fixedPage(unevenA5()), fixedPage(unevenA5())}, kLandscape);
    ASSERT_TRUE(placeFixedSide(booklet(1), table, side));
    // The fold lies at 7016 / 2 - 100 = 3408 from the printable edge; each
    // page keeps 120 (its wider side margin) from it, 50 below the side's top.
    const SIZE a5{3296, 4761};
    expectPlacement((*side.pages)[0], {{3408 - 120 - 3296, 50}, a5, a5, {120, 150, 80, 50}, 1000, 0});
    expectPlacement((*side.pages)[1], {{3408 + 120, 50}, a5, a5, {120, 150, 80, 50}, 1000, 0});
}

TEST(BookletAtFullSize, LandscapePagesMeetAtTheFoldOfAPortraitSide) {
    PageTable table;
    const DeviceGeometry page = turned(unevenA5());  // margins 150 left, 50 right, 120 top, 80 bottom
    SheetNode side = fixedSide(a4At600(), {fixedPage(page, kLandscape), fixedPage(page, kLandscape)}, kPortrait);
    ASSERT_TRUE(placeFixedSide(booklet(1), table, side));
    const SIZE a5{4761, 3296};
    expectPlacement((*side.pages)[0], {{50, 3408 - 120 - 3296}, a5, a5, {150, 120, 50, 80}, 1000, 0});
    expectPlacement((*side.pages)[1], {{50, 3408 + 120}, a5, a5, {150, 120, 50, 80}, 1000, 0});
}

TEST(BookletAtFullSize, APageLyingLikeItsSideIsTurned) {
    PageTable table;
    SheetNode side = fixedSide(turned(a4At600()), {fixedPage(turned(unevenA5()), kLandscape)}, kLandscape);
    ASSERT_TRUE(placeFixedSide(booklet(1), table, side));
    // Turned back upright: extents and margins swap again.
    const SIZE upright{3296, 4761};
    expectPlacement((*side.pages)[0], {{3408 - 120 - 3296, 50}, upright, upright, {120, 150, 80, 50}, 1000,
                                       kPageTurned | kPageTurnSense});
    EXPECT_EQ((*side.pages)[0].placement.pivot, 4761 - 1);

    ImpositionSettings keep = booklet(1);
    keep.config.setWord(cfg::kPageChange, 0x0800);
    SheetNode kept = fixedSide(turned(a4At600()), {fixedPage(turned(unevenA5()), kLandscape)}, kLandscape);
    ASSERT_TRUE(placeFixedSide(keep, table, kept));
    EXPECT_EQ((*kept.pages)[0].flags, 0u);
}

// Gutter 20 and creep 2 on signatures of 8: 20 + 2 x 2 x (8 / 4 - 1) = 24
// device units. The halves are (6816 - 24) / 2 = 3396 x 4760; the A4 page
// shrinks by 678/1000 to 3363 x 4757 and its margins to 71.
TEST(BookletFitted, ShrinksThePagesIntoTheHalvesTheGutterLeaves) {
    ImpositionSettings s = booklet(4);
    s.config.setWord(cfg::kBookletGutter, 20);
    s.config.setWord(cfg::kBookletCreep, 2);
    s.config.setWord(cfg::kBookletSignature, 8);
    for (DWORD sheet : {0u, 1u}) {
        SCOPED_TRACE(sheet);
        PageTable table;
        table.signatureSize = 8;
        SheetNode side = fixedSide(turned(a4At600()), {fixedPage(a4At600()), fixedPage(a4At600())}, kLandscape);
        side.sheetIndex = sheet;
        ASSERT_TRUE(placeFixedSide(s, table, side));
        // The creep shifts the sides when they print; here every sheet is alike.
        const SIZE viewport{3221, 4615}, window{4760, 6816};
        const LONG down = (4960 - 4615) / 2 - 100;
        expectPlacement((*side.pages)[0], {{3408 - 71 - 3221, down}, viewport, window, {71, 71, 71, 71}, 677, 0});
        expectPlacement((*side.pages)[1], {{3408 + 71, down}, viewport, window, {71, 71, 71, 71}, 677, 0});
    }
}

TEST(BookletFitted, AGutterWiderThanTheSideIsRefused) {
    for (WORD gutter : {6816, 7000, 65535}) {
        ImpositionSettings s = booklet(4);
        s.config.setWord(cfg::kBookletGutter, gutter);
        PageTable table;
        SheetNode side = fixedSide(turned(a4At600()), {fixedPage(a4At600())}, kLandscape);
        EXPECT_FALSE(placeFixedSide(s, table, side)) << gutter;
    }
    // The creep of a long signature alone.
    ImpositionSettings s = booklet(4);
    s.config.setWord(cfg::kBookletCreep, 65535);
    PageTable table;
    table.signatureSize = 400000;
    SheetNode side = fixedSide(turned(a4At600()), {fixedPage(a4At600())}, kLandscape);
    EXPECT_FALSE(placeFixedSide(s, table, side));
}

// Through the page table: portrait pages force landscape sides; each
// side's pages sit either side of the fold.
TEST(BookletAtFullSize, AFourPageBookletIsPlacedSideBySide) {
    const ImpositionSettings s = booklet(1);
    const TestJournal journal = testJournal(plainPages(4), 2);
    FakeHost host(journal);
    host.geometries[9] = unevenA5();
    PageTable table;
    ASSERT_TRUE(jpBuildPageTable(table, s, journal.start, journal.directory, journal.directoryOffset,
                                 journal.pageCount, &host));
    ASSERT_TRUE(jpPlaceAllPages(table, s, host));
    EXPECT_EQ(describe(table), "(4,1) (2,3) = 2/2");
    for (const SheetNode& side : table.sides) {
        EXPECT_EQ(side.devmode.orientation, kLandscape);
        // The landscape side's fold: 4961 / 2 - 150 from its printable edge.
        const LONG fold = 4961 / 2 - 150;
        EXPECT_EQ((*side.pages)[0].placement.viewportOrigin.x + 3296, fold - 120);
        EXPECT_EQ((*side.pages)[1].placement.viewportOrigin.x, fold + 120);
    }
}

}  // namespace
