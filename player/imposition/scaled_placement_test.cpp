// Pages placed on sides of their own: fit, zoom, the page's own size and
// the default mapping, each row against fixed geometries at 600 dpi.
#include "imposition/imposition_test_support.h"
#include "imposition/placement.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using namespace player;
using namespace player_test;
namespace cfg = journal::cfg;

// A side half an A4 page in each direction, and a square one.
DeviceGeometry halfA4() { return {600, 600, 2380, 3408, 2580, 3608, 100, 100, 100, 100}; }
DeviceGeometry square() { return {600, 600, 4000, 4000, 4200, 4200, 100, 100, 100, 100}; }
// Letter at 600 dpi: wider and shorter than A4.
DeviceGeometry letter() { return {600, 600, 4900, 6400, 5100, 6600, 100, 100, 100, 100}; }

ImpositionSettings layout(WORD mode, WORD alignment = 0x11, WORD zoom = 100) {
    ImpositionSettings s;
    s.config.setWord(cfg::kLayoutMode, mode);
    s.config.setWord(cfg::kAlignment, alignment);
    s.config.setWord(cfg::kZoom, zoom);
    return s;
}

struct Row {
    std::string name;
    ImpositionSettings settings;
    DeviceGeometry side, page;
    POINT viewportOrigin;
    SIZE viewportExtent;
    RECT pageRect;
    LONG sideScale, pageScale;
};

class ScaledPlacement : public ::testing::TestWithParam<Row> {};

TEST_P(ScaledPlacement, GivesTheWindowViewportClipAndScale) {
    const Row& row = GetParam();
    PageTable table;
    SheetNode side = fixedSide(row.side, {fixedPage(row.page)});
    ASSERT_TRUE(placeFixedSide(row.settings, table, side));
    expectPlacement(side.pages->front().placement,
                    {{0, 0}, {row.page.printableWidth, row.page.printableHeight}, row.viewportOrigin,
                     row.viewportExtent, row.pageRect, row.pageScale});
    EXPECT_EQ(side.scale, row.sideScale);
    EXPECT_EQ(table.cellScale, row.sideScale);
    EXPECT_EQ(side.pages->front().flags, 0u);
}

constexpr RECT kMargins100{100, 100, 100, 100};

std::vector<Row> rows() {
    std::vector<Row> r = {
        {"FitOfEqualAreas", layout(journal::kLayoutFitToPage), a4At600(), a4At600(), {0, 0}, {4760, 6816}, kMargins100,
         1000, 1000},
        // d = 5000: the page at half its size.
        {"FitOfAPageTwiceTheSide", layout(journal::kLayoutFitToPage), halfA4(), a4At600(), {0, 0}, {2380, 3408},
         {50, 50, 50, 50}, 500, 500},
        // 50 % of the side's printable area, aligned in the page's.
        {"ZoomTopLeft", layout(journal::kLayoutZoom, 0x11, 50), a4At600(), a4At600(), {0, 0}, {2380, 3408},
         {50, 50, 50, 50}, 500, 500},
        {"ZoomMiddleRight", layout(journal::kLayoutZoom, 0x22, 50), a4At600(), a4At600(), {2380, 1704}, {2380, 3408},
         {50, 50, 50, 50}, 500, 500},
        {"ZoomBottomCentre", layout(journal::kLayoutZoom, 0x44, 50), a4At600(), a4At600(), {1190, 3408}, {2380, 3408},
         {50, 50, 50, 50}, 500, 500},
        // Zoom keeps the side's shape, so an A4 page on a Letter side grows
        // across (1029) and shrinks down (939): the page takes the smaller
        // ratio, unless both grow (1544 and 1408 at 150 %): then the larger.
        {"ZoomOfAnA4PageOnALetterSide", layout(journal::kLayoutZoom, 0x11, 100), letter(), a4At600(), {0, 0},
         {4900, 6400}, kMargins100, 1000, 939},
        {"ZoomOfAnA4PageOnALetterSideAbove100", layout(journal::kLayoutZoom, 0x11, 150), letter(), a4At600(), {0, 0},
         {7350, 9600}, {150, 150, 150, 150}, 1500, 1544},
        // The A5 side's 3296 x 4761 aligned on the A4 paper's 4960 x 7016.
        {"OwnSizeTopLeft", layout(journal::kLayoutFitToPaper, 0x11), a5At600(), a4At600(), {100, 100}, {4760, 6816},
         kMargins100, 1000, 1000},
        {"OwnSizeBottomCentre", layout(journal::kLayoutFitToPaper, 0x44), a5At600(), a4At600(), {100 - 832, 100 - 2255},
         {4760, 6816}, kMargins100, 1000, 1000},
        // The page's area mapped onto the side's; layout 1 keeps the scale.
        {"DefaultOfLayoutNone", layout(journal::kLayoutNone), a5At600(), a4At600(), {0, 0}, {3296, 4761}, kMargins100,
         1000, 1000},
        {"DefaultOfAnUnknownLayout", layout(8), a5At600(), a4At600(), {0, 0}, {3296, 4761}, kMargins100, 1000, 692},
    };
    // Mode 9 with every alignment: on the square side the fitted A4 page
    // (d = 5869: 2794 x 4000) leaves 1206 across; on the A5 side (d = 6924:
    // 3296 x 4719) it leaves 42 down.
    const WORD codes[] = {0x11, 0x12, 0x14, 0x21, 0x22, 0x24, 0x41, 0x42, 0x44};
    auto offset = [](WORD part, WORD far, WORD middle, LONG slack) {
        return part == far ? slack : part == middle ? slack / 2 : 0;
    };
    for (WORD code : codes) {
        const WORD across = code & 0x0F, down = code & 0xF0;
        char hex[8];
        std::snprintf(hex, sizeof hex, "%02X", code);
        r.push_back({std::string("FitAlignedOnASquareSide") + hex, layout(journal::kLayoutLast, code), square(),
                     a4At600(), {offset(across, 0x02, 0x04, 1206), 0}, {2794, 4000}, {59, 59, 59, 59}, 580, 587});
        r.push_back({std::string("FitAlignedOnAnA5Side") + hex, layout(journal::kLayoutLast, code), a5At600(),
                     a4At600(), {0, offset(down, 0x40, 0x20, 42)}, {3296, 4719}, {69, 69, 69, 69}, 690, 692});
    }
    return r;
}

INSTANTIATE_TEST_SUITE_P(Rows, ScaledPlacement, ::testing::ValuesIn(rows()),
                         [](const auto& info) { return info.param.name; });

TEST(ScaledPlacement, AFullSizePageIgnoresTheLayout) {
    PageTable table;
    const TestJournal journal = testJournal({}, 1);
    FakeHost host(journal);
    const ImpositionSettings s = layout(journal::kLayoutFitToPage, 0x44);
    PlacementJob job{table, s, host, {}};
    SheetNode side = fixedSide(a5At600(), {fixedPage(a4At600())});
    PageNode& page = side.pages->front();
    ASSERT_TRUE(jpPlaceScaledPage(job, side, page, 0, true));
    // The A5 side's area at 100 %, at the bottom centre of the A4 page's.
    EXPECT_EQ(page.placement.viewportExtent.cx, 3296);
    EXPECT_EQ(page.placement.viewportExtent.cy, 4761);
    EXPECT_EQ(page.placement.viewportOrigin.x, (4760 - 3296) / 2);
    EXPECT_EQ(page.placement.viewportOrigin.y, 6816 - 4761);
    EXPECT_EQ(side.scale, 1000);
}

TEST(ScaledPlacement, APageWithoutPrintableAreaIsNotFitted) {
    for (const bool noWidth : {true, false}) {
        DeviceGeometry empty = a4At600();
        (noWidth ? empty.printableWidth : empty.printableHeight) = 0;
        for (WORD mode : {journal::kLayoutFitToPage, journal::kLayoutLast}) {
            PageTable table;
            SheetNode side = fixedSide(a4At600(), {fixedPage(empty)});
            EXPECT_FALSE(placeFixedSide(layout(mode), table, side)) << "mode " << mode << " width " << noWidth;
        }
    }
}

// Through the page table: every side of a fit job is placed.
TEST(ScaledPlacement, AFitJobIsPlacedSideBySide) {
    const ImpositionSettings s = layout(journal::kLayoutFitToPage);
    const TestJournal journal = testJournal({TestPage{}, TestPage{8, 1, 7, 1}}, 1);
    FakeHost host(journal);
    PageTable table;
    ASSERT_TRUE(jpBuildPageTable(table, s, journal.start, journal.directory, journal.directoryOffset,
                                 journal.pageCount, &host));
    ASSERT_TRUE(jpPlaceAllPages(table, s, host));
    ASSERT_EQ(table.sides.size(), 2u);
    // The A3 page on its own A3 side fills it.
    const Placement& a3 = table.sides[1].pages->front().placement;
    EXPECT_EQ(a3.viewportExtent.cx, 6816);
    EXPECT_EQ(a3.viewportExtent.cy, 9720);
    EXPECT_EQ(a3.scaleX, 1000);
}

}  // namespace

namespace {

// Held pages print on instruction sides of their own device, at 100 %.
TEST(ScaledPlacement, InstructionSidesArePlacedAtFullSize) {
    ImpositionSettings s = layout(journal::kLayoutFitToPage);
    s.config.bytes[cfg::kInstructionPages] = 1;
    const PlacedJob placed = placedJob(s, {TestPage{8, 1, 7, 1}, TestPage{}, TestPage{}}, 2);
    ASSERT_TRUE(placed.ok);
    EXPECT_EQ(describe(placed.table), "(h)I ()BI (1) (2) = 4/2");
    const SheetNode& instruction = placed.table.sides[0];
    EXPECT_EQ(instruction.geometry, a3At600());
    EXPECT_EQ(instruction.devmode.paperSize, 8);
    EXPECT_EQ(instruction.scale, 1000);
    expectPlacement(instruction.pages->front().placement,
                    {{0, 0}, {6816, 9720}, {0, 0}, {6816, 9720}, {100, 100, 100, 100}, 1000});
    EXPECT_EQ(placed.table.sides[1].geometry, a3At600()) << "the blank side behind it";
    EXPECT_EQ(placed.table.sides[2].geometry, a4At600());
}

}  // namespace
