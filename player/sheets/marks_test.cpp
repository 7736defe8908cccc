// The page and side marks: the blocks field by field, and the answer the
// driver gives in the escape's output.
#include "sheets/sheet_output.h"
#include "sheets/sheet_test_support.h"
#include "drawing/turning.h"

#include <journal/records.h>
#include <render/private_escapes.h>

#include <algorithm>
#include <cstring>

namespace player_test {
namespace {

using namespace journal;
using player::MarkBlock;
using player::PlayerContext;

// Copies the bytes instead of casting the pointer, because the block is packed: a DWORD lies at
// offset 17 and a WORD at 21, where a direct read would be misaligned. There is no bounds check;
// the offset plus the size of T must fit in the block.
template <class T>
T at(const MarkBlock& block, std::size_t offset) {
    T value;
    std::memcpy(&value, block.data() + offset, sizeof value);
    return value;
}

// Four LONGs in the order left, top, right, bottom, 16 bytes in all.
std::vector<LONG> rectAt(const MarkBlock& block, std::size_t offset) {
    return {at<LONG>(block, offset), at<LONG>(block, offset + 4), at<LONG>(block, offset + 8),
            at<LONG>(block, offset + 12)};
}

// A 2 x 2 side with its third cell's page placed.
struct Fixture {
    PlayerContext ctx;
    player::SheetNode side;
    player::PageNode page;

    // With three cells played, the page sits in the second row and first column. Its origin fits
    // that: y is one pitch of 3408 plus a margin of 48, and x is the margin alone. Side and page
    // get different scales, 480 and 477, so a block that took the wrong one would show it.
    Fixture() {
        ctx.imposition.config.setFlag(kFlagNup, true);
        ctx.imposition.config.setWord(cfg::kGridFirst, 2);
        ctx.imposition.config.setWord(cfg::kGridSecond, 2);
        ctx.cellsPlayed = 3;
        side.cells = {2, 2, 2380, 3408, {}, 0, 0};
        side.scale = 480;
        page.logicalNumber = 7;
        page.placement.scaleX = page.placement.scaleY = 477;
        page.placement.pivot = 6815;
        page.placement.viewportOrigin = {48, 3456};
        page.placement.viewportExtent = {2284, 3270};
        page.placement.pageRect = {1, 2, 3, 4};
    }
};

// Fields follow each other without padding, and the last rectangle ends at 51 + 16 = 67, the size
// that the block gives in its first field.
TEST(Marks, APageBlockDescribesThePageInItsCell) {
    Fixture f;
    const MarkBlock block = player::jpPageMarkBlock(f.ctx, f.side, f.page, player::kPageMarkStart);
    EXPECT_EQ(at<DWORD>(block, 0), 67u);
    EXPECT_EQ(at<WORD>(block, 4), 21u);
    EXPECT_EQ(at<DWORD>(block, 8), 0u) << "no address: the answer comes back in the output";
    EXPECT_EQ(at<WORD>(block, 12), 529u);
    EXPECT_EQ(at<WORD>(block, 14), 0u);
    EXPECT_EQ(block[16], 0);
    EXPECT_EQ(at<DWORD>(block, 17), 477u);
    EXPECT_EQ(at<WORD>(block, 21), 0u);
    EXPECT_EQ(at<WORD>(block, 23), 3u) << "the cell";
    EXPECT_EQ(at<WORD>(block, 25), 7u);
    EXPECT_EQ(at<WORD>(block, 27), 4u) << "cells per side";
    EXPECT_EQ(at<WORD>(block, 29), 1u);
    EXPECT_EQ(at<DWORD>(block, 31), 6815u);
    // The viewport is written as edges, not as origin and extent: 48 + 2284 = 2332 and 3456 + 3270
    // = 6726.
    EXPECT_EQ(rectAt(block, 35), (std::vector<LONG>{48, 3456, 2332, 6726}));
    EXPECT_EQ(rectAt(block, 51), (std::vector<LONG>{1, 2, 3, 4}));
}

// pageRect tells whether the step fills the rectangle at offset 51 or leaves it zero.
struct CodeRow {
    player::PageMarkStep step;
    WORD code;
    bool pageRect;
};

TEST(Marks, EachPageStepHasItsCodeAndOnlyTheOuterStepsThePageRectangle) {
    Fixture f;
    // The steps nest: the viewport mark and its end lie between start and reset. A closing code is
    // 16 above its opening one, 529 with 545 and 530 with 546.
    const CodeRow rows[] = {{player::kPageMarkStart, 529, true},
                            {player::kPageMarkViewport, 530, false},
                            {player::kPageMarkEnd, 546, false},
                            {player::kPageMarkReset, 545, true}};
    for (const CodeRow& row : rows) {
        const MarkBlock block = player::jpPageMarkBlock(f.ctx, f.side, f.page, row.step);
        EXPECT_EQ(at<WORD>(block, 12), row.code);
        EXPECT_EQ(rectAt(block, 51), row.pageRect ? (std::vector<LONG>{1, 2, 3, 4}) : (std::vector<LONG>{0, 0, 0, 0}));
    }
}

TEST(Marks, TurnsBackSidesAndPosterTilesAreMarked) {
    Fixture f;
    // The turn sense matters only for a turned page: with it the angle is 90, without it 270. The
    // angle at offset 21 belongs to the page and is separate from the half turn at 14.
    f.page.flags = player::kPageTurned | player::kPageTurnSense;
    EXPECT_EQ(at<WORD>(player::jpPageMarkBlock(f.ctx, f.side, f.page, player::kPageMarkStart), 21), 90u);
    f.page.flags = player::kPageTurned;
    EXPECT_EQ(at<WORD>(player::jpPageMarkBlock(f.ctx, f.side, f.page, player::kPageMarkStart), 21), 270u);
    f.ctx.playFlags = player::kPlayHalfTurn;
    f.side.flags = player::kSideBack;
    MarkBlock block = player::jpPageMarkBlock(f.ctx, f.side, f.page, player::kPageMarkStart);
    EXPECT_EQ(at<WORD>(block, 14), 180u);
    EXPECT_EQ(block[16], 0xFF);
    // Poster tiles number the tile, one cell a side.
    f.ctx.imposition.config.setWord(cfg::kLayoutMode, kLayoutPoster);
    // In poster mode a side holds one cell, so the field at 27 drops from 4 to 1 although the 2 x
    // 2 grid is still configured, and the one at 29 rises from 1 to the 4 tiles of the page.
    f.ctx.imposition.config.setWord(cfg::kZoom, 200);
    f.side.postersPerPage = 4;
    f.page.tileIndex = 2;
    block = player::jpPageMarkBlock(f.ctx, f.side, f.page, player::kPageMarkStart);
    EXPECT_EQ(at<WORD>(block, 23), 3u);
    EXPECT_EQ(at<WORD>(block, 27), 1u);
    EXPECT_EQ(at<WORD>(block, 29), 4u);
}

TEST(Marks, ASideBlockDescribesItsGrid) {
    Fixture f;
    f.ctx.playFlags = player::kPlayHalfTurn;
    // A side block shares its start with a page block up to the scale at 17, which here is the
    // side's 480. After that come rows, columns and the two pitches; the last pitch ends at 33 and
    // the rest stays zero.
    MarkBlock block = player::jpSheetMarkBlock(f.ctx, f.side, true);
    EXPECT_EQ(at<WORD>(block, 12), 272u);
    EXPECT_EQ(at<WORD>(block, 14), 180u);
    EXPECT_EQ(at<DWORD>(block, 17), 480u);
    EXPECT_EQ(at<WORD>(block, 21), 2u);
    EXPECT_EQ(at<WORD>(block, 23), 2u);
    EXPECT_EQ(at<DWORD>(block, 25), 2380u);
    EXPECT_EQ(at<DWORD>(block, 29), 3408u);
    EXPECT_TRUE(std::all_of(block.begin() + 33, block.end(), [](BYTE b) { return b == 0; }));
    // The half turn is still set in playFlags, so the zero angle comes from the blank flag alone.
    // The closing code is 288, again 16 above the opening 272.
    f.side.flags = player::kSideBlank;
    block = player::jpSheetMarkBlock(f.ctx, f.side, false);
    EXPECT_EQ(at<WORD>(block, 12), 288u);
    EXPECT_EQ(at<WORD>(block, 14), 0u) << "a blank side is never turned";
}

class MarkAnswers : public SheetTest {};

TEST_F(MarkAnswers, TheDriverAnswersInTheOutputCopyOfTheBlock) {
    int offered = 0;
    // Stands in for the driver. Other escapes are answered with 1 so that the job goes on; a mark
    // gets its answer written into the output buffer, and the player looks there to decide whether
    // to send another.
    script.escape = [&](int escape, std::span<const BYTE> in, std::span<BYTE> out) {
        if (escape != rk::HOSTESC_QUERYEX) return 1;
        ++offered;
        EXPECT_EQ(in.size(), 67u);
        EXPECT_EQ(out.size(), 67u);
        EXPECT_TRUE(std::equal(in.begin(), in.end(), out.begin())) << "the output starts as the block";
        DWORD cell;
        std::memcpy(&cell, in.data() + player::kMarkAnswerOffset, sizeof cell);
        EXPECT_EQ(cell, 0u);
        // Three marks wanted, then no more.
        return answerMarks(escape, out, offered < 3 ? 1 : 0);
    };
    const Played played = playJournal(emptyPages(2));
    EXPECT_EQ(played.code, 0);
    EXPECT_EQ(offered, 3);
    // The first two marks are answered with 1 and the third with 0. After that the rest of the
    // first page and the whole second page go without marks, yet the job still ends with code 0.
    EXPECT_EQ(only(played.calls, {"ExtEscape 15212"}),
              (Log{"ExtEscape 15212 in=67:mark 272 out=67", "ExtEscape 15212 in=67:mark 529 out=67",
                   "ExtEscape 15212 in=67:mark 530 out=67"}));
}

TEST_F(MarkAnswers, AnyValueButZeroAsksForMore) {
    script.escape = [](int escape, std::span<const BYTE>, std::span<BYTE> out) {
        // This value is negative when read as a signed number, so a test for "greater than zero"
        // would stop the marks after the first.
        return answerMarks(escape, out, 0x80000000u);
    };
    const Played played = playJournal(emptyPages(2));
    // The two pages lie on a side each: two side marks and four page marks per side, 2 * (2 + 4) =
    // 12.
    EXPECT_EQ(only(played.calls, {"ExtEscape 15212"}).size(), 12u);
}

}  // namespace
}  // namespace player_test
