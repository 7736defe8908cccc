// Poster tiles: how many a zoomed page takes, and where each tile's part of
// the page lies, its clip cut at the printable area.
#include "imposition/imposition_test_support.h"
#include "imposition/placement.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

namespace {

using namespace player;
using namespace player_test;
namespace cfg = journal::cfg;

constexpr SHORT kSimplex = 1;

ImpositionSettings poster(WORD zoom, WORD overlap = 0, WORD alignment = 0x11) {
    ImpositionSettings s;
    s.config.setWord(cfg::kLayoutMode, journal::kLayoutPoster);
    s.config.setWord(cfg::kZoom, zoom);
    s.config.setWord(cfg::kPosterOverlap, overlap);
    s.config.setWord(cfg::kAlignment, alignment);
    return s;
}


using Placed = PlacedJob;
Placed place(const ImpositionSettings& s, std::size_t pages = 1) { return placedJob(s, plainPages(pages), kSimplex); }

const Placement& tile(const Placed& placed, std::size_t side) { return placed.table.sides.at(side).pages->front().placement; }

TEST(Posters, TwoHundredPercentTakesTwoByTwoTiles) {
    const Placed placed = place(poster(200), 2);
    ASSERT_TRUE(placed.ok);
    EXPECT_EQ(describe(placed.table), "(1) (1) (1) (1) (2) (2) (2) (2) = 8/8");
    for (std::size_t t = 0; t < 4; ++t) {
        SCOPED_TRACE(t);
        const SheetNode& side = placed.table.sides[t];
        const PageNode& page = side.pages->front();
        EXPECT_EQ(page.tileIndex, static_cast<LONG>(t));
        EXPECT_EQ(side.postersPerPage, 4);
        EXPECT_EQ(side.scale, 2000);
        const Placement& p = page.placement;
        const LONG column = static_cast<LONG>(t % 2), row = static_cast<LONG>(t / 2);
        EXPECT_EQ(p.viewportOrigin.x, -column * 4760);
        EXPECT_EQ(p.viewportOrigin.y, -row * 6816);
        EXPECT_EQ(p.viewportExtent.cx, 9520);
        EXPECT_EQ(p.viewportExtent.cy, 13632);
        EXPECT_EQ(p.windowExtent.cx, 4760);
        EXPECT_EQ(p.windowExtent.cy, 6816);
        EXPECT_EQ(p.clip, (Box{0, 0, 4760, 6816}));
        EXPECT_EQ(p.pageRect.right, 0);
        EXPECT_EQ(p.scaleX, 2000);
    }
    EXPECT_EQ(placed.table.sides[4].pages->front().tileIndex, 0);
}

TEST(Posters, AnOverlapOfTenPercentTakesAThirdColumn) {
    // 476 of 4760 across (10 %), 7 % of 6816 down: three columns and three rows.
    const Placed placed = place(poster(200, 476));
    ASSERT_TRUE(placed.ok);
    ASSERT_EQ(placed.table.sides.size(), 9u);
    for (std::size_t t = 0; t < 9; ++t) {
        SCOPED_TRACE(t);
        const Placement& p = tile(placed, t);
        const LONG column = static_cast<LONG>(t % 3), row = static_cast<LONG>(t / 3);
        EXPECT_EQ(p.overlapX, 476);
        EXPECT_EQ(p.extraColumns, 1);
        EXPECT_EQ(p.extraRows, 1);
        // Left and top: each tile starts one overlap back into the last.
        EXPECT_EQ(p.viewportOrigin.x, column * 476 - column * 4760);
        EXPECT_EQ(p.viewportOrigin.y, row * 476 - row * 6816);
    }
    PosterGrid grid;
    ASSERT_TRUE(jpCountPosterTiles(poster(200, 476).config, a4At600(), grid));
    EXPECT_EQ(grid.columns, 3);
    EXPECT_EQ(grid.rows, 3);
}

struct TileGridRow {
    const char* name;
    SHORT orientation;
    WORD zoom, overlap;
    LONG columns, rows;
};

class PosterTileGrid : public ::testing::TestWithParam<TileGridRow> {};

// Tile t is column t mod columns and row t / columns: it shows the part of
// the zoomed page that starts one tile less the overlap after its left and
// upper neighbours, so that neighbours share exactly the overlap, and the
// tiles together cover the zoomed page.
TEST_P(PosterTileGrid, EachTileShowsItsOwnPartOverlappingItsNeighboursByTheOverlap) {
    const TileGridRow& row = GetParam();
    const Placed placed = placedJob(poster(row.zoom, row.overlap), {TestPage{9, row.orientation, 7, 1}}, kSimplex);
    ASSERT_TRUE(placed.ok);
    const std::size_t tiles = static_cast<std::size_t>(row.columns * row.rows);
    ASSERT_EQ(placed.table.sides.size(), tiles);
    const DeviceGeometry page = placed.table.sides[0].pages->front().geometry;
    const LONG w = page.printableWidth, h = page.printableHeight;
    std::set<std::pair<LONG, LONG>> parts;
    for (std::size_t t = 0; t < tiles; ++t) {
        SCOPED_TRACE(t);
        const PageNode& node = placed.table.sides[t].pages->front();
        EXPECT_EQ(node.tileIndex, static_cast<LONG>(t));
        const Placement& p = node.placement;
        const LONG column = static_cast<LONG>(t) % row.columns, line = static_cast<LONG>(t) / row.columns;
        // The zoomed page's point at the tile's top left corner.
        const LONG left = -p.viewportOrigin.x, top = -p.viewportOrigin.y;
        EXPECT_EQ(left, column * (w - row.overlap));
        EXPECT_EQ(top, line * (h - row.overlap));
        EXPECT_EQ(p.viewportExtent.cx, (w * row.zoom + 50) / 100);
        EXPECT_EQ(p.viewportExtent.cy, (h * row.zoom + 50) / 100);
        EXPECT_LT(left, p.viewportExtent.cx) << "a tile with nothing of the page";
        EXPECT_LT(top, p.viewportExtent.cy);
        if (column == row.columns - 1) {
            EXPECT_GE(left + w, p.viewportExtent.cx) << "the last column reaches the edge";
        }
        if (line == row.rows - 1) {
            EXPECT_GE(top + h, p.viewportExtent.cy) << "the last row reaches the bottom";
        }
        parts.insert({left, top});
    }
    EXPECT_EQ(parts.size(), tiles) << "each tile its own part";
}

// Overlaps of 500 and 1000 device units are 10.5 % and 21 % of the portrait
// page's width but 7.3 % and 14.7 % of its height: a column more at 190 %
// and 180 %, no row more (a landscape page the other way round). An
// overlap of 30 is below half a percent either way, yet takes its tiles.
const TileGridRow kTileGridRows[] = {
    {"ThreeByTwoAtATenthOverlap", 1, 190, 500, 3, 2},
    {"TwoByThreeAtATenthOverlap", 2, 190, 500, 2, 3},
    {"ThreeByTwoAtAFifthOverlap", 1, 180, 1000, 3, 2},
    {"TwoByThreeAtAFifthOverlap", 2, 180, 1000, 2, 3},
    {"AnOverlapBelowHalfAPercent", 1, 200, 30, 3, 3},
    {"PortraitWithoutOverlap", 1, 200, 0, 2, 2},
    {"LandscapeWithoutOverlap", 2, 300, 0, 3, 3},
};
INSTANTIATE_TEST_SUITE_P(Grids, PosterTileGrid, ::testing::ValuesIn(kTileGridRows),
                         [](const auto& info) { return std::string(info.param.name); });

struct ExcessRow {
    const char* name;
    WORD alignment;
    LONG originX[3];
    Box clips[3];  // of the first row's three tiles
};

class PosterExcess : public ::testing::TestWithParam<ExcessRow> {};

// 250 %: three columns, the last half a page wider than the page: the
// excess of (50 - 100) % goes where the alignment puts it.
TEST_P(PosterExcess, PutsTheShortTileWhereTheAlignmentSays) {
    const ExcessRow& row = GetParam();
    const Placed placed = place(poster(250, 0, row.alignment));
    ASSERT_TRUE(placed.ok);
    ASSERT_EQ(placed.table.sides.size(), 9u);
    for (std::size_t column = 0; column < 3; ++column) {
        SCOPED_TRACE(column);
        const Placement& p = tile(placed, column);
        EXPECT_EQ(p.viewportOrigin.x, row.originX[column]);
        EXPECT_EQ(p.viewportExtent.cx, 11900);
        EXPECT_EQ(p.clip, row.clips[column]);
    }
}

const ExcessRow kExcessRows[] = {
    {"Left", 0x11, {0, -4760, -9520}, {{0, 0, 4760, 6816}, {0, 0, 4760, 6816}, {0, 0, 2380, 6816}}},
    {"Centre", 0x14, {1190, 1190 - 4760, 1190 - 9520}, {{1190, 0, 3570, 6816}, {0, 0, 4760, 6816}, {0, 0, 3570, 6816}}},
    {"Right", 0x12, {2380, 2380 - 4760, 2380 - 9520}, {{2380, 0, 2380, 6816}, {0, 0, 4760, 6816}, {0, 0, 4760, 6816}}},
};
INSTANTIATE_TEST_SUITE_P(Alignments, PosterExcess, ::testing::ValuesIn(kExcessRows),
                         [](const auto& info) { return std::string(info.param.name); });

struct FarAlignedRow {
    const char* name;
    WORD zoom;
    LONG originX[3], originY[3];  // of the columns of the first row, the rows of the first column
};

class PosterFarAligned : public ::testing::TestWithParam<FarAlignedRow> {};

// Right and bottom alignment with an overlap of 476 device units: each tile
// starts one overlap back into its neighbour, counted from the far edge, so
// that the last column and row end exactly on the zoomed page's far edges.
TEST_P(PosterFarAligned, TheLastTileEndsOnTheZoomedPagesFarEdge) {
    const FarAlignedRow& row = GetParam();
    const Placed placed = place(poster(row.zoom, 476, 0x42));
    ASSERT_TRUE(placed.ok);
    ASSERT_EQ(placed.table.sides.size(), 9u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Placement& across = tile(placed, i);
        const Placement& down = tile(placed, 3 * i);
        EXPECT_EQ(across.viewportOrigin.x, row.originX[i]);
        EXPECT_EQ(down.viewportOrigin.y, row.originY[i]);
    }
    const Placement& last = tile(placed, 8);
    EXPECT_EQ(-last.viewportOrigin.x + 4760, last.viewportExtent.cx);
    EXPECT_EQ(-last.viewportOrigin.y + 6816, last.viewportExtent.cy);
}

// 200 %: one extra column and row for the overlap, no excess; 250 %: no
// extra tile, the half-page excess at the near edge.
const FarAlignedRow kFarAlignedRows[] = {
    {"TwoHundredPercent", 200, {4760 - 2 * 476, 4760 - 476 - 4760, 4760 - 9520},
     {6816 - 2 * 476, 6816 - 476 - 6816, 6816 - 13632}},
    {"TwoHundredFiftyPercent", 250, {2380 - 2 * 476, 2380 - 476 - 4760, 2380 - 9520},
     {3408 - 2 * 476, 3408 - 476 - 6816, 3408 - 13632}},
};
INSTANTIATE_TEST_SUITE_P(Overlaps, PosterFarAligned, ::testing::ValuesIn(kFarAlignedRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Posters, ZoomsUpToAHundredPercentPrintOnePage) {
    const Placed placed = place(poster(100));
    ASSERT_TRUE(placed.ok);
    EXPECT_EQ(describe(placed.table), "(1) = 1/1");
}

// These once never ended, or asked for hundreds of thousands of tiles: each
// ends the placement at once. ctest runs them again with a 2 s limit.
TEST(PosterFailures, AnOverlapOfAWholeTileIsRefused) {
    EXPECT_FALSE(place(poster(200, 4760)).ok);
    EXPECT_FALSE(place(poster(300, 6000)).ok);
    EXPECT_TRUE(place(poster(200, 2380)).ok) << "half a tile";
}

TEST(PosterFailures, AHugeZoomIsRefused) {
    EXPECT_FALSE(place(poster(65535)).ok);
    EXPECT_FALSE(place(poster(6401)).ok) << "65 columns";
}

TEST(Posters, SixtyFourTilesEachWayArePrinted) {
    const Placed most = place(poster(6400));
    ASSERT_TRUE(most.ok);
    EXPECT_EQ(most.table.sides.size(), 64u * 64u);
}

TEST(PosterFailures, APageWithoutPrintableAreaIsRefused) {
    PosterGrid grid;
    DeviceGeometry narrow = a4At600();
    narrow.printableWidth = 0;
    EXPECT_FALSE(jpCountPosterTiles(poster(200).config, narrow, grid));
    DeviceGeometry flat = a4At600();
    flat.printableHeight = 0;
    EXPECT_FALSE(jpCountPosterTiles(poster(200).config, flat, grid));
    PageTable table;
    SheetNode side = fixedSide(a4At600(), {fixedPage(narrow)});
    EXPECT_FALSE(placeFixedSide(poster(200), table, side));
}

TEST(PosterFailures, AJobWithoutAPrinterToAskIsRefused) {
    const TestJournal journal = testJournal(plainPages(1), kSimplex);
    PageTable table;
    EXPECT_FALSE(jpBuildPageTable(table, poster(200), journal.start, journal.directory, journal.directoryOffset,
                                  journal.pageCount));
}

}  // namespace
