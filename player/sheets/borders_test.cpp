// Borders on the recording GDI: each border type on a grid gives its
// segments and pens, or nothing where the settings switch borders off.
#include "sheets/borders.h"
#include "sheets/sheet_test_support.h"
#include "drawing/turning.h"

#include <journal/records.h>

#include <sstream>

namespace player_test {
namespace {

using namespace journal;
using player::PlayerContext;

// Result of one border call taken apart: pens as they were created and lines as they were drawn,
// both in call order. The comparison is by order too, so a grid must give its column lines before
// its row lines.
struct Drawn {
    Log pens;
    std::vector<std::string> segments;  // "x0,y0-x1,y1"
};

// The pens made and the lines drawn, from MoveToEx and LineTo pairs.
Drawn drawnOf(const Log& calls) {
    // A LineTo does not move `from`, so a segment is reported rightly only if a MoveToEx comes
    // directly before its LineTo. Two LineTo calls in a row would both be shown as starting at the
    // same point.
    Drawn d;
    std::string from;
    for (const std::string& call : calls) {
        std::istringstream words(call);
        std::string name;
        int x = 0, y = 0;
        words >> name;
        // The part from " ->" on names the object the recorder handed out. It is cut off so that
        // pens compare by their attributes alone; a call without an arrow is kept whole, since
        // substr takes npos as "to the end".
        if (name == "ExtCreatePen") d.pens.push_back(call.substr(0, call.find(" ->")));
        if (name == "MoveToEx" && (words >> x >> y)) from = std::to_string(x) + "," + std::to_string(y);
        if (name == "LineTo" && (words >> x >> y)) d.segments.push_back(from + "-" + std::to_string(x) + "," + std::to_string(y));
    }
    return d;
}

// Spells a pen exactly as the recorder logs it. Style 0x10200 is PS_GEOMETRIC with PS_ENDCAP_FLAT
// and a solid line, 0x10201 the same with PS_DASH, and a bare 0x1 a cosmetic PS_DASH. The default
// colour is the one the fixture writes to the configuration.
std::string pen(const char* style, int width, const char* colour = "0x0000ff") {
    return std::string("ExtCreatePen style=") + style + " width=" + std::to_string(width) + " brush=0 colour=" + colour +
           " styles=0";
}

// One border setting and what both levels draw for it. The fields after pageSegments are filled by
// position, so a row that changes the style must also give playFlags, and one that changes the
// widths must give both before them.
struct BorderRow {
    const char* name;
    WORD code;
    WORD rows, columns;
    Log pens;
    std::vector<std::string> sideSegments;
    std::vector<std::string> pageSegments;
    DWORD playFlags = 0;
    WORD style = 0;
    WORD width = 2, second = 6, third = 10;
};

// Holds one side and one page that the tests reconfigure between calls. Settings persist in ctx
// within a test, so a later check in the same test builds on what the earlier ones left.
class Borders : public PlayerTest {
protected:
    // jpDrawCellBorder gets no side, so currentSide has to point at the one made here. The page
    // box is x, y, width, height: its right edge is 100 + 2800 = 2900 and its bottom 200 + 3600 =
    // 3800, which the expected frames and marks lie just outside of.
    Borders() {
        ctx.gdi = &recordingGdi();
        ctx.printerDC = recordedDc();
        ctx.imposition.config.setFlag(kFlagBorders, true);
        ctx.imposition.config.put<DWORD>(8, 0x0000FF);
        ctx.pages.sides.resize(1);
        ctx.currentSide = 0;
        page.placement.viewportCopy = {100, 200, 2800, 3600};
    }

    // The last two words change meaning with the border type: for a shadow they are its pen width
    // and its offset, for crop marks the length and the gap to the corner. The fixture sets no
    // size unit, so a width of 2 comes out as a pen of 2.
    void settings(WORD code, WORD style, WORD width, WORD second, WORD third) {
        JobFinishingConfig& c = ctx.imposition.config;
        c.setWord(cfg::kBorderCode, code);
        c.setWord(cfg::kBorderPenStyle, style);
        c.setWord(14, width);
        c.setWord(16, second);
        c.setWord(18, third);
    }
    player::SheetNode& side() { return ctx.pages.sides[0]; }
    // Cells are 3000 wide and 4000 high, so a 1 x 2 grid spans 6000 x 4000 and a 2 x 2 grid 6000 x
    // 8000.
    void grid(LONG rows, LONG columns) { side().cells = {rows, columns, 3000, 4000, {}, 0, 0}; }

    // The first takeCalls drops what earlier calls recorded, so the result holds this border
    // alone.
    Drawn sideBorder() {
        takeCalls();
        player::jpDrawSheetBorder(ctx, side());
        return drawnOf(takeCalls());
    }
    Drawn cellBorder() {
        takeCalls();
        player::jpDrawCellBorder(ctx, page);
        return drawnOf(takeCalls());
    }

    PlayerContext ctx;
    player::PageNode page;
};

TEST_F(Borders, EachBorderTypeDrawsItsSegmentsWithItsPens) {
    // The code's low byte picks the level: 1 the side, 2 the page, 3 both, and with 3 the lines
    // become one unit wide whatever the width says. The high byte picks the kind. With a width of
    // 2 a side line is moved in by 1, so 3000 becomes 3001. The shadow's centre then lies half its
    // own width past the line's edge: 3002 + 6 / 2 = 3005. A crop mark starts 10 from the corner
    // at 99 and is 20 long, hence 89 to 69. In "-3,-15--3,3990" the second dash of the pair is a
    // minus sign.
    const BorderRow rows[] = {
        {"0x0103 on 2-up: the side grid and a frame around the page, one unit wide",
         0x0103, 1, 2,
         {pen("0x10200", 1), pen("0x10200", 1)},
         {"0,0-0,4000", "3000,0-3000,4000", "6000,0-6000,4000", "0,0-6000,0", "0,4000-6000,4000"},
         {"100,200-100,3801", "2901,200-2901,3801", "100,200-2901,200", "100,3801-2901,3801"}},
        {"0x0401 on 4-up: the cross between the cells only",
         0x0401, 2, 2,
         {pen("0x10200", 2)},
         {"3001,0-3001,8002", "0,4001-6002,4001"},
         {}},
        {"0x0402: an inner grid has no page level", 0x0402, 2, 2, {}, {}, {}},
        {"0x0201: the side grid with its shadow",
         0x0201, 1, 1,
         {pen("0x10200", 2), pen("0x10200", 6)},
         {"1,0-1,4002", "3001,0-3001,4002", "0,1-3002,1", "0,4001-3002,4001", "3005,10-3005,4015", "10,4005-3015,4005"},
         {}},
        {"0x0201 turned by 180 degrees: the shadow on the left and top",
         0x0201, 1, 1,
         {pen("0x10200", 2), pen("0x10200", 6)},
         {"1,0-1,4002", "3001,0-3001,4002", "0,1-3002,1", "0,4001-3002,4001", "-3,-15--3,3990", "-15,-3-2990,-3"},
         {},
         player::kPlayHalfTurn},
        {"0x0203: both levels thin, the side without shadow",
         0x0203, 1, 1,
         {pen("0x10200", 1), pen("0x10200", 1), pen("0x10200", 6)},
         {"0,0-0,4000", "3000,0-3000,4000", "0,0-3000,0", "0,4000-3000,4000"},
         {"100,200-100,3801", "2901,200-2901,3801", "100,200-2901,200", "100,3801-2901,3801", "2904,210-2904,3814",
          "110,3804-2914,3804"}},
        {"0x1002: crop marks away from the page's corners",
         0x1002, 1, 1,
         {pen("0x10200", 2)},
         {},
         {"89,199-69,199", "99,189-99,169", "2911,199-2931,199", "2901,189-2901,169", "89,3801-69,3801",
          "99,3811-99,3831", "2911,3801-2931,3801", "2901,3811-2901,3831"},
         0, 0, 2, 20, 10},
        {"0x2002: crosses on the page's corners",
         0x2002, 1, 1,
         {pen("0x10200", 2)},
         {},
         {"79,199-119,199", "99,179-99,219", "2881,199-2921,199", "2901,179-2901,219", "79,3801-119,3801",
          "99,3781-99,3821", "2881,3801-2921,3801", "2901,3781-2901,3821"},
         0, 0, 2, 20, 10},
        {"0x1001: marks have no side level", 0x1001, 2, 2, {}, {}, {}},
        {"style 1 draws nothing", 0x0103, 2, 2, {}, {}, {}, 0, 1},
        {"a dashed line one unit wide is cosmetic", 0x0103, 1, 1,
         {pen("0x1", 1), pen("0x1", 1)},
         {"0,0-0,4000", "3000,0-3000,4000", "0,0-3000,0", "0,4000-3000,4000"},
         {"100,200-100,3801", "2901,200-2901,3801", "100,200-2901,200", "100,3801-2901,3801"},
         0, 3},
        {"a dashed line two units wide is geometric with flat ends", 0x0101, 1, 1,
         {pen("0x10201", 2)},
         {"1,0-1,4002", "3001,0-3001,4002", "0,1-3002,1", "0,4001-3002,4001"},
         {},
         0, 3},
    };
    for (const BorderRow& row : rows) {
        SCOPED_TRACE(row.name);
        settings(row.code, row.style, row.width, row.second, row.third);
        grid(row.rows, row.columns);
        ctx.playFlags = row.playFlags;
        // The side is drawn before the page, as in a real job, and the pens are joined in that
        // order; a row's pen list therefore starts with those of the side level.
        const Drawn sideDrawn = sideBorder(), pageDrawn = cellBorder();
        Log pens = sideDrawn.pens;
        append(pens, pageDrawn.pens);
        EXPECT_EQ(pens, row.pens);
        EXPECT_EQ(sideDrawn.segments, row.sideSegments);
        EXPECT_EQ(pageDrawn.segments, row.pageSegments);
    }
}

TEST_F(Borders, AGridSavesTheDcAndLeavesNoPenSelected) {
    settings(0x0201, 0, 2, 6, 10);
    grid(1, 1);
    player::jpDrawSheetBorder(ctx, side());
    const Log calls = takeCalls();
    // Stops the test on a short log, because front() and back() on an empty one are undefined.
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls.front(), "SaveDC");
    EXPECT_EQ(calls.back(), "RestoreDC 1");
    // The grid and its shadow use a pen each, and the first is gone before the second is made. The
    // old pen must be selected again before DeleteObject, since GDI does not delete a pen that is
    // still selected in a DC. Mode 13 is R2_COPYPEN, which draws in the pen's own colour.
    EXPECT_EQ(only(calls, {"SetROP2", "SelectObject", "DeleteObject"}),
              (Log{"SetROP2 13", "SelectObject obj1", "SelectObject stock", "DeleteObject obj1", "SetROP2 13",
                   "SelectObject obj2", "SelectObject stock", "DeleteObject obj2"}));
}

TEST_F(Borders, BacksInstructionCoversAndJobsWithoutBordersGetNone) {
    settings(0x0103, 0, 2, 6, 10);
    grid(1, 2);
    // The value 22 in this word takes both levels off back sides, while the front of the same job
    // keeps its 5 segments: three column lines and two row lines for 1 x 2 cells.
    ctx.imposition.config.setWord(6, 22);
    side().flags = player::kSideBack;
    EXPECT_TRUE(sideBorder().segments.empty());
    EXPECT_TRUE(cellBorder().segments.empty());
    side().flags = 0;
    EXPECT_EQ(sideBorder().segments.size(), 5u) << "the front of the sheet";
    ctx.imposition.config.setWord(6, 0);
    side().flags = player::kSideBack;
    EXPECT_EQ(sideBorder().segments.size(), 5u) << "backs too without 22";
    // The instruction flag does not suppress the border by itself; it does so together with cover,
    // as the next two checks show.
    side().flags = player::kSideInstruction;
    side().cover = true;
    EXPECT_TRUE(sideBorder().segments.empty()) << "an instruction cover";
    side().cover = false;
    EXPECT_EQ(sideBorder().segments.size(), 5u);
    ctx.imposition.config.setFlag(kFlagBorders, false);
    EXPECT_TRUE(sideBorder().segments.empty());
    EXPECT_TRUE(cellBorder().segments.empty());
}

TEST_F(Borders, LengthsAreJournalUnitsScaledWithTheCells) {
    // 1/100 inch at 600 dpi: a width of 1 is 6 units; with scaled borders
    // at half the cell scale, 3.
    settings(0x0101, 0, 1, 0, 0);
    grid(1, 1);
    side().geometry.resolutionX = 600;
    ctx.imposition.config.setWord(cfg::kSizeUnits, 100);
    EXPECT_EQ(sideBorder().pens, Log{pen("0x10200", 6)});
    // The unit and resolution from above still apply, so the 6 units are worked out first and then
    // scaled: 6 * 500 / 1000 = 3. The side's scale has no effect on the pen until this flag is
    // set.
    ctx.imposition.config.setFlag(kFlagScaleBorders, true);
    side().scale = 500;
    EXPECT_EQ(sideBorder().pens, Log{pen("0x10200", 3)});
}

}  // namespace
}  // namespace player_test
