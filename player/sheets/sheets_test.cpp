// Printing the imposed sides on the recording GDI: the calls each kind of
// job makes, in order, and the numbers the driver is sent for each page.
#include "sheets/page_viewport.h"
#include "sheets/sheet_output.h"
#include "sheets/sheet_test_support.h"
#include "imposition/placement.h"
#include "drawing/turning.h"

#include <journal/records.h>
#include <pscore/private_escapes.h>
#include <win/errors.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace player_test {
namespace {

using namespace journal;
using player::PlayerContext;

// A table of jobs and the calls of a kind each makes.
struct SequenceRow {
    const char* name;
    Bytes journal;
    // The list does not own its strings. Each row is brace-initialised straight into an array,
    // which keeps them alive as long as the array; building rows through a constructor would leave
    // the list dangling.
    std::initializer_list<std::string> kinds;
    Log expected;
    DWORD marksAnswer = 0;  // what the driver answers to marks
    std::function<void(PlayerContext&)> tweak = {};
};

DocumentHeader passThroughHeader() { return documentHeader(u"Report", u"", 220, kHeaderOpenedByPassThrough); }

DocumentHeader headerWith(const Bytes& devmode) {
    DocumentHeader h = documentHeader();
    h.devmode = devmode;
    return h;
}

DocumentSettings instructionSettings(BYTE held) {
    DocumentSettings s = gridSettings();
    s.config.bytes[cfg::kInstructionPages] = held;
    return s;
}

// Follows the way the recording extEscape logs a 67-byte block: the WORD at offset 12 is printed
// after "mark", so code 529 reads "ExtEscape 15212 in=67:mark 529 out=67".
const std::string kMark = "ExtEscape 15212 in=67:mark ";
// The order is part of what is tested: 546 comes before 545.
Log pageMarks() { return {kMark + "529 out=67", kMark + "530 out=67", kMark + "546 out=67", kMark + "545 out=67"}; }
Log sideWithMarks(const Log& inside) {
    Log calls{"StartPage", kMark + "272 out=67"};
    append(calls, inside);
    append(calls, {kMark + "288 out=67", "EndPage"});
    return calls;
}
Log repeated(const Log& calls, int times) {
    Log out;
    for (int i = 0; i < times; ++i) append(out, calls);
    return out;
}

class Sheets : public SheetTest {};

// Each row compares just the calls whose prefixes it names, so the other calls of the job do not
// disturb it. A call of a kind the row does not list goes unnoticed.
TEST_F(Sheets, EachJobMakesItsCallsInOrder) {
    const std::string reset = "ResetDCW dm=220+0 orientation=1 copies=";
    // In 15208 the first number picks the value and the second gives it: 0,2 is the second copy
    // (copyNumber 1, counted from 0) and 1,1 a blank side. 15204 carries a page number, which
    // starts at 0 when the first side is an instruction side and at 1 otherwise.
    const SequenceRow rows[] = {
        {"sides sharing one DEVMODE reset the DC once",
         emptyPages(3),
         {"ResetDCW", "StartPage", "EndPage"},
         {reset + "0 paper=9", "StartPage", "EndPage", "StartPage", "EndPage", "StartPage", "EndPage"}},
        {"a copy count that changes resets the DC again",
         emptyPages(3),
         {"ResetDCW"},
         {reset + "0 paper=9", reset + "2 paper=9"},
         0,
         [](PlayerContext& ctx) { ctx.pages.sides[1].devmode.copies = ctx.pages.sides[2].devmode.copies = 2; }},
        {"the first side sends the copy and blank values before the repeat; later sides only what changes",
         emptyPages(3),
         {"ExtEscape 15200", "ExtEscape 15201", "ExtEscape 15208", "ExtEscape 15204"},
         {"ExtEscape 15200 in=4:3 out=4", "ExtEscape 15201 in=4:3 out=4", "ExtEscape 15208 in=8:0,1 out=8",
          "ExtEscape 15208 in=8:1,0 out=8", "ExtEscape 15204 in=8:1,1 out=8", "ExtEscape 15204 in=8:1,2 out=8",
          "ExtEscape 15204 in=8:1,3 out=8"}},
        {"a second copy is stamped with its number",
         emptyPages(2),
         {"ExtEscape 15208", "ExtEscape 15204"},
         {"ExtEscape 15208 in=8:0,1 out=8", "ExtEscape 15208 in=8:1,0 out=8", "ExtEscape 15204 in=8:1,1 out=8",
          "ExtEscape 15208 in=8:0,2 out=8", "ExtEscape 15204 in=8:1,2 out=8"},
         0,
         [](PlayerContext& ctx) { ctx.pages.sides[1].copyNumber = 1; }},
        {"a blank back side has its side marks only",
         emptyPages(3, gridSettings(), headerWith(devmodeOf(0, 2))),
         {"StartPage", "EndPage", "ExtEscape 15212", "ExtEscape 15208"},
         [] {
             // Three pages printed on both sides take four sides, and the fourth has no page. It
             // gets 272 and 288 but none of the page codes, and 15208 sends 1,1 before it. The
             // sides between send no 15208, as neither value changed.
             Log calls{"ExtEscape 15208 in=8:0,1 out=8", "ExtEscape 15208 in=8:1,0 out=8"};
             append(calls, repeated(sideWithMarks(pageMarks()), 3));
             calls.push_back("ExtEscape 15208 in=8:1,1 out=8");
             append(calls, sideWithMarks({}));
             return calls;
         }(),
         1},
        {"a journal opened by pass-through starts and ends no pages",
         emptyPages(2, gridSettings(), passThroughHeader()),
         {"StartPage", "EndPage", "ExtEscape 15212"},
         {kMark + "272 out=67"}},
        {"marks go on while the driver asks for more",
         emptyPages(1),
         {"ExtEscape 15212"},
         [] {
             // One page whose marks are all answered with more: 272, the four page codes, 288. The
             // next row answers 0 to the first mark, and 272 is then the only one in two pages.
             Log calls{kMark + "272 out=67"};
             append(calls, pageMarks());
             calls.push_back(kMark + "288 out=67");
             return calls;
         }(),
         1},
        {"marks stop for the job once the driver answers no more",
         emptyPages(2),
         {"ExtEscape 15212"},
         {kMark + "272 out=67"}},
        {"instruction sides switch the driver's instruction mode on and off",
         emptyPages(3, instructionSettings(1)),
         {"ExtEscape 15203", "ExtEscape 15204"},
         {"ExtEscape 15204 in=8:1,0 out=8", "ExtEscape 15203 in=4:1 out=4", "ExtEscape 15204 in=8:1,1 out=8",
          "ExtEscape 15203 in=4:0 out=4", "ExtEscape 15204 in=8:1,2 out=8"},
         0,
         // Placed as the page after it (the placement of held pages is not
         // what this row is about).
         [](PlayerContext& ctx) {
             ctx.pages.sides[0].geometry = ctx.pages.sides[1].geometry;
             (*ctx.pages.sides[0].pages)[0].placement = (*ctx.pages.sides[1].pages)[0].placement;
         }},
    };
    for (const SequenceRow& row : rows) {
        SCOPED_TRACE(row.name);
        const DWORD more = row.marksAnswer;
        script.escape = [more](int escape, std::span<const BYTE>, std::span<BYTE> out) {
            return answerMarks(escape, out, more);
        };
        const Played played = playJournal(row.journal, row.tweak);
        EXPECT_EQ(played.code, 0);
        EXPECT_EQ(lines(only(played.calls, row.kinds)), lines(row.expected));
    }
}

// The prefix "ExtEscape 1520" covers 15200 to 15209, so the check also shows that no 15204 or
// 15208 is sent. The 2 in both calls matches the two pages, as 3 does in the three-page table row.
TEST_F(Sheets, ADcThatCannotBeResetIsErrorOneAndPrintsNothing) {
    script.resetDcFails = true;
    const Played played = playJournal(emptyPages(2));
    EXPECT_EQ(played.code, 1);
    EXPECT_EQ(only(played.calls, {"StartPage", "EndPage", "ExtEscape 1520"}),
              (Log{"ExtEscape 15200 in=4:2 out=4", "ExtEscape 15201 in=4:2 out=4"}));
}

TEST_F(Sheets, AnEndPageThatFailsIsErrorOneAndEndsThePlay) {
    script.endPageAnswer = 0;
    script.endPageError = ERROR_INVALID_HANDLE;
    const Played played = playJournal(emptyPages(3));
    EXPECT_EQ(played.code, 1);
    EXPECT_EQ(only(played.calls, {"StartPage", "EndPage"}), (Log{"StartPage", "EndPage"}));
}

// The scale is viewport extent over window extent, so a zero on either axis has no quotient. Each
// axis is tried alone. The in=40 limits the check to calls carrying a transform block.
TEST_F(Sheets, APageWithoutWindowExtentIsErrorOne) {
    for (const bool across : {true, false}) {
        const Played played = playJournal(emptyPages(1), [across](PlayerContext& ctx) {
            SIZE& extent = (*ctx.pages.sides[0].pages)[0].placement.windowExtent;
            (across ? extent.cx : extent.cy) = 0;
        });
        EXPECT_EQ(played.code, 1);
        EXPECT_TRUE(only(played.calls, {"ExtEscape 15232 in=40"}).empty());
    }
}

// Both 0 and a negative answer count as refusals, and the play still ends with code 0. Three
// accepted pages would send six of each escape, a block and an empty reset per page; a single one
// shows that a refusal lasts for the job and drops the resets too.
TEST_F(Sheets, TransformAndRectangleAreNotSentAgainOnceRefused) {
    for (const int refusal : {0, -1}) {
        SCOPED_TRACE(refusal);
        script.escape = [refusal](int escape, std::span<const BYTE>, std::span<BYTE>) {
            return escape == pscore::PDLESC_SETPAGETRANSFORM || escape == pscore::PDLESC_SETPAGERECT ? refusal : 1;
        };
        const Played played = playJournal(emptyPages(3));
        EXPECT_EQ(played.code, 0);
        EXPECT_EQ(only(played.calls, {"ExtEscape 15232", "ExtEscape 15209"}),
                  (Log{"ExtEscape 15232 in=40 out=0", "ExtEscape 15209 in=16 out=0"}));
    }
}

// A clip the page's records built is gone when the page ends: the next page
// builds its own on the page clip.
TEST_F(Sheets, APagesEndDropsTheClipItsRecordsBuilt) {
    const Played played = playJournal(emptyPages(2), [](PlayerContext& ctx) {
        // The region is the first object made since the log was last taken, hence obj1 in the
        // checks below. Its key equals the selected clip, 5.
        ctx.drawing.builtRegion = ctx.gdi->createRectRgn(0, 0, 10, 10);
        ctx.drawing.builtRegionKey = ctx.drawing.selectedClip = 5;
    });
    EXPECT_EQ(played.code, 0);
    const Log ends = only(played.calls, {"DeleteObject obj1", "EndPage"});
    // front() on an empty log is undefined, so this ends the test first. The delete being first
    // puts it before the first page's EndPage.
    ASSERT_FALSE(ends.empty());
    EXPECT_EQ(ends.front(), "DeleteObject obj1");
}

// ---- Numbers ---------------------------------------------------------------

constexpr std::int64_t kHalf = std::int64_t{1} << 31, kQuarter = std::int64_t{1} << 30;

struct TransformRow {
    const char* name;
    DWORD playFlags;
    player::PageTransform expected;
};

// Scales are viewport over window in units of 1/2^32: 2380/4760 is a half, or 2^31, and 1704/6816
// a quarter, or 2^30. A half turn negates both and moves the offset to the far corner, 100 + 2380
// = 2480 and 200 + 1704 = 1904. A quarter turn moves the scales to the cross coefficients and
// measures one offset back from the pivot: 6815 - 200 = 6615 at 90 degrees, 6815 - 100 = 6715 at
// 270.
TEST_F(Sheets, PageTransformsCarryTheScaleTurnAndOffset) {
    player::Placement p;
    p.windowExtent = {4760, 6816};
    p.viewportExtent = {2380, 1704};
    p.viewportOrigin = {100, 200};
    p.pivot = 6815;
    using player::kPlayHalfTurn, player::kPlayQuarterTurn, player::kPlayTurn90;
    const TransformRow rows[] = {
        {"upright", 0, {kHalf, 0, 0, kQuarter, 100, 200}},
        {"half turn", kPlayHalfTurn, {-kHalf, 0, 0, -kQuarter, 2480, 1904}},
        {"turned by 90 degrees", kPlayQuarterTurn | kPlayTurn90, {0, kHalf, kQuarter, 0, 100, 6615}},
        {"turned by 270 degrees", kPlayQuarterTurn, {0, kHalf, kQuarter, 0, 6715, 200}},
    };
    for (const TransformRow& row : rows) {
        SCOPED_TRACE(row.name);
        player::PageTransform t;
        ASSERT_TRUE(player::jpPageTransform(p, row.playFlags, {}, t));
        EXPECT_EQ(t, row.expected);
    }
    // The gutter moves the offset; a third is truncated toward zero either way.
    player::Placement third = p;
    // 2^32 / 3 is 1431655765.33, so the negated scale is -1431655765, where rounding down would
    // give -1431655766. The half-turn offset is origin plus extent plus gutter: 100 + 1 - 50 = 51
    // and 200 + 1 + 7 = 208.
    third.windowExtent = {3, 3};
    third.viewportExtent = {1, 1};
    player::PageTransform t;
    ASSERT_TRUE(player::jpPageTransform(third, kPlayHalfTurn, {-50, 7}, t));
    EXPECT_EQ(t, (player::PageTransform{-1431655765, 0, 0, -1431655765, 51, 208}));
}

struct CellRow {
    const char* name;
    bool cover;
    DWORD playFlags;
};

// Where GDI's own mapping puts a window point: the window origin goes to the
// viewport origin. A half-turned page has its window turned the same way.
POINT gdiMapping(const player::Placement& p, DWORD playFlags, POINT at) {
    LONG wox = p.windowOrigin.x, woy = p.windowOrigin.y, wex = p.windowExtent.cx, wey = p.windowExtent.cy;
    // Starting the window at its far corner with negative extents turns the page about its centre.
    // In the 4-up cell, x 0 maps to (0 - 4800) * 2400 / -4800 + 2400 = 4800, the cell's right
    // edge.
    if (playFlags & player::kPlayHalfTurn) wox += wex, woy += wey, wex = -wex, wey = -wey;
    const auto map = [](LONG v, LONG wo, LONG we, LONG vo, LONG ve) {
        return static_cast<LONG>(std::llround(double(v - wo) * ve / we + vo));
    };
    return {map(at.x, wox, wex, p.viewportOrigin.x, p.viewportExtent.cx),
            map(at.y, woy, wey, p.viewportOrigin.y, p.viewportExtent.cy)};
}

// Row-vector form, as in XFORM: x takes m11 and m21, y takes m12 and m22. 4294967296 is 2^32,
// which undoes the fixed point. Rounding happens once, after the offset is added, as in
// gdiMapping, so the results can be compared exactly.
POINT driverMapping(const player::PageTransform& t, POINT at) {
    const auto scaled = [](std::int64_t m, LONG v) { return double(m) * v / 4294967296.0; };
    return {static_cast<LONG>(std::llround(scaled(t.m11, at.x) + scaled(t.m21, at.y) + t.dx)),
            static_cast<LONG>(std::llround(scaled(t.m12, at.x) + scaled(t.m22, at.y) + t.dy))};
}

// Passed-through PostScript and EPS are placed by the page transform, the
// rest of the page by GDI: on a cover (its window origin in the middle of
// the page) and in an N-up cell the two put a point at the same place.
TEST_F(Sheets, ThePageTransformPutsThePageWhereGdiDoes) {
    const CellRow rows[] = {
        {"cover", true, 0},
        {"half-turned cover", true, player::kPlayHalfTurn},
        {"4-up cell", false, 0},
        {"half-turned 4-up cell", false, player::kPlayHalfTurn},
    };
    for (const CellRow& row : rows) {
        SCOPED_TRACE(row.name);
        player::Placement p;
        if (row.cover) {
            p.windowExtent = p.viewportExtent = {4800, 6400};
            player::jpCentreCoverPage(p);
        } else {
            p.windowExtent = {4800, 6400};
            p.viewportExtent = {2400, 3200};
            p.viewportOrigin = {2400, 0};
        }
        player::PageTransform t;
        ASSERT_TRUE(player::jpPageTransform(p, row.playFlags, {}, t));
        // At 0,0 a wrong offset shows by itself; a wrong scale grows with distance and shows most
        // at the far corner.
        for (const POINT at : {POINT{0, 0}, POINT{600, 600}, POINT{1800, 1800}, POINT{4800, 6400}}) {
            const POINT gdi = gdiMapping(p, row.playFlags, at), driver = driverMapping(t, at);
            EXPECT_EQ(driver.x, gdi.x) << "at " << at.x << "," << at.y;
            EXPECT_EQ(driver.y, gdi.y) << "at " << at.x << "," << at.y;
        }
    }
}

// Little-endian layout: four 64-bit coefficients, then two 32-bit offsets. kHalf must keep its
// upper four bytes zero, since 0x80000000 read as 32 bits would be negative, and -1 fills all
// eight bytes with 0xFF, which shows the sign carried through the full width.
TEST_F(Sheets, ThePageTransformBlockIsFortyBytesOfFixedPointAndTheOffset) {
    const auto bytes = player::jpPageTransformBytes({kHalf, -1, 2, kQuarter, -3, 4});
    const Bytes expected = {0, 0, 0, 0x80, 0, 0, 0, 0,  0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                            2, 0, 0, 0,    0, 0, 0, 0,  0,    0,    0,    0x40, 0,    0,    0,    0,
                            0xFD, 0xFF, 0xFF, 0xFF, 4, 0, 0, 0};
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), expected);
}

TEST_F(Sheets, APlayedPageSendsItsTransformAndClipRectangle) {
    // sent[0] collects the transforms and sent[1] the rectangles. An escape called with no input
    // is kept as an empty entry, which is how a reset shows.
    std::vector<Bytes> sent[2];
    script.escape = [&](int escape, std::span<const BYTE> in, std::span<BYTE>) {
        if (escape == pscore::PDLESC_SETPAGETRANSFORM) sent[0].emplace_back(in.begin(), in.end());
        if (escape == pscore::PDLESC_SETPAGERECT) sent[1].emplace_back(in.begin(), in.end());
        return 1;
    };
    ASSERT_EQ(playJournal(emptyPages(1)).code, 0);
    // The page's printable area in its cell, less its margins, then the resets.
    ASSERT_EQ(sent[0].size(), 2u);
    ASSERT_EQ(sent[0][0].size(), 40u);
    EXPECT_TRUE(sent[0][1].empty());
    const Bytes transform = sent[0][0];
    std::int64_t m11, m22;
    std::int32_t dx, dy;
    std::memcpy(&m11, transform.data(), 8);
    std::memcpy(&m22, transform.data() + 24, 8);
    std::memcpy(&dx, transform.data() + 32, 4);
    std::memcpy(&dy, transform.data() + 36, 4);
    // The extent is shifted before the division; dividing first would give 0, since 4570 is less
    // than 4760.
    EXPECT_EQ(m11, (std::int64_t{4570} << 32) / 4760);
    EXPECT_EQ(m22, (std::int64_t{6543} << 32) / 6816);
    EXPECT_EQ(dx, 96);
    EXPECT_EQ(dy, 96);
    ASSERT_EQ(sent[1].size(), 2u);
    std::int32_t rect[4];
    ASSERT_EQ(sent[1][0].size(), sizeof rect);
    std::memcpy(rect, sent[1][0].data(), sizeof rect);
    // Right and bottom are origin plus extent plus one: 96 + 4570 + 1 = 4667 and 96 + 6543 + 1 =
    // 6640.
    EXPECT_EQ(std::vector<std::int32_t>(rect, rect + 4), (std::vector<std::int32_t>{96, 96, 4667, 6640}));
    EXPECT_TRUE(sent[1][1].empty());
}

// Half of 100 comes off y alone: the origin goes from 96 to 46 and the clip's bottom from 6640 to
// 6590, while x stays at 96 to 4667.
TEST_F(Sheets, TheGutterMovesViewportClipAndRectangle) {
    const Played played = playJournal(emptyPages(1), [](PlayerContext& ctx) {
        ctx.imposition.config.setWord(cfg::kBooklet, 1);
        ctx.imposition.config.setWord(cfg::kBookletGutter, 100);
    });
    ASSERT_EQ(played.code, 0);
    // A portrait side moves its first page up by half the gutter.
    EXPECT_EQ(only(played.calls, {"SetViewportOrgEx 96", "CreateRectRgn"}),
              (Log{"SetViewportOrgEx 96 46", "CreateRectRgn 96 46 4667 6590 -> obj1"}));
}

struct GutterRow {
    DWORD sheet;
    std::size_t page;
    SHORT orientation;
    WORD units;
    POINT expected;
};

// Eight pages at four a sheet make signatures of two sheets, so sheets 0 and 2 are outer, 1 and 3
// inner. The outer ones shift by half the gutter plus one creep step, 50 + 10 = 60, the inner ones
// by 50; page 0 goes negative, page 1 positive. Orientation 1 shifts y instead of x. With units
// 1200 at resolution 600, 60 becomes 60 * 600 / 1200 = 30.
TEST_F(Sheets, GutterAndCreepFollowTheSheetInItsSignature) {
    PlayerContext ctx;
    ctx.imposition.config.setWord(cfg::kBooklet, 1);
    ctx.imposition.config.setWord(cfg::kBookletGutter, 100);
    ctx.imposition.config.setWord(cfg::kBookletCreep, 10);
    ctx.pages.signatureSize = 8;  // two sheets: the outer one creeps by one step
    const GutterRow rows[] = {
        {0, 0, 2, 0, {-60, 0}}, {0, 1, 2, 0, {60, 0}},  {1, 0, 2, 0, {-50, 0}}, {1, 1, 2, 0, {50, 0}},
        {2, 1, 2, 0, {60, 0}},  {3, 0, 2, 0, {-50, 0}}, {0, 1, 1, 0, {0, 60}},  {0, 0, 2, 1200, {-30, 0}},
    };
    for (const GutterRow& row : rows) {
        SCOPED_TRACE("sheet " + std::to_string(row.sheet) + " page " + std::to_string(row.page));
        player::SheetNode side;
        side.sheetIndex = row.sheet;
        side.devmode.orientation = row.orientation;
        side.geometry.resolutionX = 600;
        ctx.imposition.config.setWord(cfg::kSizeUnits, row.units);
        const POINT g = player::jpGutterOffset(ctx, side, row.page);
        EXPECT_EQ(g.x, row.expected.x);
        EXPECT_EQ(g.y, row.expected.y);
    }
    // The last row left 1200 here. Booklet, gutter and creep stay set, so the zeros below come
    // from the kind of side and not from the settings.
    ctx.imposition.config.setWord(cfg::kSizeUnits, 0);
    player::SheetNode instruction;
    instruction.flags = player::kSideInstruction;
    EXPECT_EQ(player::jpGutterOffset(ctx, instruction, 0).y, 0);
    player::SheetNode cover;
    cover.cover = true;
    EXPECT_EQ(player::jpGutterOffset(ctx, cover, 0).y, 0);
}

// GDI takes world transforms in advanced mode (2) only, and returns to compatible mode (1) only
// once the transform is the identity, so the identity call must come before the mode. Setting the
// same matrix twice repeats the transform but not the mode; clearing twice makes no further call.
TEST_F(Sheets, WorldTransformsSwitchTheGraphicsModeOnlyWhenNeeded) {
    PlayerContext ctx;
    ctx.gdi = &recordingGdi();
    ctx.printerDC = recordedDc();
    const XFORM m{2, 0, 0, 2, 10, 20};
    player::jpSetWorldTransform(ctx, &m);
    player::jpSetWorldTransform(ctx, &m);
    player::jpSetWorldTransform(ctx, nullptr);
    player::jpSetWorldTransform(ctx, nullptr);
    EXPECT_EQ(takeCalls(), (Log{"SetGraphicsMode 2", "SetWorldTransform 2 0 0 2 10 20", "SetWorldTransform 2 0 0 2 10 20",
                                "ModifyWorldTransform null mode=1", "SetGraphicsMode 1"}));
    EXPECT_EQ(ctx.graphicsMode, player::kGraphicsModeCompatible);
    // A page's transform does not outlive its cell.
    player::jpSetWorldTransform(ctx, &m);
    ctx.pages.sides.resize(1);
    ctx.currentSide = 0;
    player::jpResetViewport(ctx);
    EXPECT_EQ(only(takeCalls(), {"ModifyWorldTransform", "SetGraphicsMode"}),
              (Log{"SetGraphicsMode 2", "ModifyWorldTransform null mode=1", "SetGraphicsMode 1"}));
    // Resetting the viewport leaves the recorded mode unknown, although the last mode call was 1;
    // clearing the transform directly leaves it compatible.
    EXPECT_EQ(ctx.graphicsMode, player::kGraphicsModeUnknown);
}

struct BasisRow {
    POINT vector;
    double a, b, c, d;
    POINT expected;
};

// Solves vector = x * (a, b) + y * (c, d) and puts x and y back in the vector. For {4, 2} with (1,
// 1) and (2, 0), x 2 and y 1 give 2 + 2 = 4 and 2 + 0 = 2. The basis (1, 2), (2, 4) has
// determinant 1 * 4 - 2 * 2 = 0. With a at 1e-30, x would be 5e30, which no LONG holds, so x
// becomes 0 while y keeps 7.
TEST_F(Sheets, SolvingABasisGivesWholeCoefficientsOrZero) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const BasisRow rows[] = {
        {{5, 7}, 1, 0, 0, 1, {5, 7}},        // the identity
        {{6, 8}, 2, 0, 0, 4, {3, 2}},        // scaled axes
        {{4, 2}, 1, 1, 2, 0, {2, 1}},        // solved through c
        {{7, 3}, 2, 0, 0, 2, {3, 1}},        // truncated toward zero
        {{4, 2}, 1, 2, 2, 4, {0, 0}},        // a degenerate basis
        {{0, 0}, 0, 0, 0, 0, {0, 0}},        // no basis at all
        {{5, 7}, 1e-30, 0, 0, 1, {0, 7}},    // g far past a LONG
        {{5, 7}, nan, 0, 0, 1, {0, 0}},      // nothing finite
    };
    for (const BasisRow& row : rows) {
        POINT v = row.vector;
        player::jpSolveBasis(v, row.a, row.b, row.c, row.d);
        EXPECT_EQ(v.x, row.expected.x) << row.a << " " << row.b << " " << row.c << " " << row.d;
        EXPECT_EQ(v.y, row.expected.y) << row.a << " " << row.b << " " << row.c << " " << row.d;
    }
}

}  // namespace
}  // namespace player_test
