// Path and gradient records played on a memory DC: the PatBlt shortcut,
// batches of points, the decoding of the point code, turned pages.
#include "drawing/path_drawing.h"
#include "reader/file_access.h"
#include "reader/journal_reader.h"
#include "testing/drawing_fixture.h"
#include "drawing/turning.h"

#include <journal/byte_io.h>
#include <journal/path_code.h>

#include <win/gdi_drawing.h>

#include <gtest/gtest.h>

namespace {

using namespace player;
using namespace player_test;
using journal::PathPoint;
using journal::PathRecord;

// kRed is red as the bitmap's pixels hold it, in the third byte; the brush reference below has it
// in the lowest byte, as a COLORREF does.
constexpr DWORD kWhite = 0xFFFFFF, kRed = 0xFF0000;
constexpr DWORD kSolidRed = 0x800000FFu;
// Equal mixes in both bytes make the background opaque, which the rectangle shortcut requires.
constexpr WORD kCopyPen = R2_COPYPEN | (R2_COPYPEN << 8);

// The defaults describe a record that qualifies for the PatBlt shortcut, provided its groups form
// a rectangle: filled, solid brush, copy mix, no pen. Each case then changes just what it tests.
journal::Path pathRecord(std::vector<PathRecord> groups, BYTE flags = journal::kPathFill, DWORD brush = kSolidRed,
                         WORD mix = kCopyPen, DWORD lineAttrs = 0) {
    journal::Path p;
    p.head = {flags, mix, lineAttrs, brush, 0, ALTERNATE};
    p.path = std::move(groups);
    return p;
}

class Paths : public DrawingTest {};

struct ShortcutCase {
    const char* name;
    journal::Path path;
    int nesting;
    bool patBlt;
};

// A stroke without a pen would draw with the null pen, so it does not prevent the shortcut. The
// figure that is not a rectangle has its fourth corner at x 170 instead of 160.
TEST_F(Paths, AFilledAxisAlignedRectangleIsOnePatBlt) {
    const ShortcutCase cases[] = {
        {"fill with a solid brush", pathRecord({rectangleGroup(10, 20, 50, 40)}), 0, true},
        {"four points", pathRecord({{journal::kPathBeginSubpath | journal::kPathCloseFigure,
                                     {{160, 320}, {800, 320}, {800, 640}, {160, 640}}}}),
         0, true},
        {"a stroke too", pathRecord({rectangleGroup(10, 20, 50, 40)}, journal::kPathFill | journal::kPathStroke), 0,
         true},
        {"another ROP2", pathRecord({rectangleGroup(10, 20, 50, 40)}, journal::kPathFill, kSolidRed,
                                    R2_XORPEN | (R2_XORPEN << 8)),
         0, false},
        {"transparent", pathRecord({rectangleGroup(10, 20, 50, 40)}, journal::kPathFill, kSolidRed,
                                   R2_COPYPEN | (R2_NOP << 8)),
         0, false},
        {"inside BEGIN_PATH", pathRecord({rectangleGroup(10, 20, 50, 40)}), 1, false},
        {"no brush", pathRecord({rectangleGroup(10, 20, 50, 40)}, journal::kPathFill, 0), 0, false},
        {"not a rectangle",
         pathRecord({{journal::kPathBeginSubpath | journal::kPathCloseFigure,
                      {{160, 320}, {800, 320}, {800, 640}, {170, 640}, {160, 320}}}}),
         0, false},
        {"not closed", pathRecord({{journal::kPathBeginSubpath, {{160, 320}, {800, 320}, {800, 640}, {160, 640},
                                                                  {160, 320}}}}),
         0, false},
    };
    for (const ShortcutCase& c : cases) {
        // The cases share one context, so the nesting and the error code are set anew for each.
        ctx->pathNesting = c.nesting;
        ctx->errorCode = kPlayOk;
        openRecords({c.path});
        ASSERT_EQ(playNext(), kPlayOk) << c.name;
        const std::vector<std::string> calls = drawingCalls();
        const bool patBlt = std::any_of(calls.begin(), calls.end(), [](auto& s) { return s.rfind("PatBlt", 0) == 0; });
        const bool polyDraw = std::any_of(calls.begin(), calls.end(), [](auto& s) { return s.rfind("PolyDraw", 0) == 0; });
        EXPECT_EQ(patBlt, c.patBlt) << c.name;
        // Exactly one of the two calls must appear: a rectangle drawn both ways, or not at all,
        // fails here.
        EXPECT_NE(polyDraw, c.patBlt) << c.name;
    }
}

TEST_F(Paths, ThePatBltCoversTheRectangleInSixteenths) {
    openRecords({pathRecord({rectangleGroup(10, 20, 50, 40)})});
    ASSERT_EQ(playNext(), kPlayOk);
    // The corner 10,20 becomes 160,320 and the size 40 x 20 becomes 640 x 320, each times 16.
    // f00021 is PATCOPY.
    EXPECT_EQ(callsStartingWith("PatBlt"), std::vector<std::string>{"PatBlt 160 320 640 320 rop=f00021"});
    // The right and bottom edges are not painted, so the box covers exactly 40 x 20 = 800 pixels
    // and the scaled window brings it back to its proper size.
    EXPECT_EQ(countInside({10, 20, 50, 40}, kRed), 40 * 20);
    EXPECT_EQ(countOutside({10, 20, 50, 40}, kWhite), kWidth * kHeight - 800);
}

// The move and 85 whole Beziers make 1 + 255 = 256 points; the other 45 form the second batch.
// That one begins with type 4, PT_BEZIERTO, because the curve goes on from the current position
// without a new move.
TEST_F(Paths, ThreeHundredBezierPointsGoInTwoBatchesSplitBetweenTriples) {
    PathRecord group{journal::kPathBeginSubpath | journal::kPathBeziers, {{16, 16}}};
    // Spreads the points over six rows of 50, from 32,32 to 816,112.
    for (int i = 0; i < 300; ++i) group.points.push_back({16 * (2 + i % 50), 16 * (2 + i / 50)});
    openRecords({pathRecord({group}, journal::kPathStroke, 0)});
    ASSERT_EQ(playNext(), kPlayOk);
    const std::vector<std::string> batches = callsStartingWith("PolyDraw");
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0].rfind("PolyDraw 256 types=6,4,4,4,", 0), 0u) << batches[0];
    EXPECT_EQ(batches[1].rfind("PolyDraw 45 types=4,4,4,", 0), 0u) << batches[1];
}

TEST_F(Paths, APointOnAPageTurned90DegreesTurnsInSixteenths) {
    ctx->playFlags = kPlayQuarterTurn | kPlayTurn90;
    ctx->rotationPivot = 4959;
    openRecords({pathRecord({{journal::kPathBeginSubpath, {{160, 320}, {176, 320}}}}, journal::kPathStroke, 0)});
    ASSERT_EQ(playNext(), kPlayOk);
    const std::vector<std::string> batches = callsStartingWith("PolyDraw");
    ASSERT_EQ(batches.size(), 1u);
    // The pivot in sixteenths is 4959 x 16 = 79344. The old y becomes x, and the new y is the
    // pivot less the old x: 79344 - 160 = 79184 and 79344 - 176 = 79168.
    EXPECT_EQ(batches[0], "PolyDraw 2 types=6,2 points=320,79184 320,79168");
}

TEST_F(Paths, ARunOfOneSmallPointDecodesToSixteenths) {
    // A group of one line point without flags: header 0x00, run byte 0x00
    // (one point, one byte, whole units), the point 0xE1: (1, -2).
    const journal::Bytes code = {0x00, 0x00, 0xE1};
    journal::Bytes bytes = journal_test::serialise(pathRecord({}, journal::kPathStroke, 0));
    // An empty path code is serialised as its length alone, four bytes of zero at the end of the
    // record. They are cut off so that a hand-written length and code can follow.
    bytes.resize(bytes.size() - 4);  // the empty code's length
    for (BYTE b : {BYTE{3}, BYTE{0}, BYTE{0}, BYTE{0}}) bytes.push_back(b);
    bytes.insert(bytes.end(), code.begin(), code.end());
    openBytes(bytes);
    ASSERT_EQ(playNext(), kPlayOk);
    // Whole units are multiplied by 16, so 1,-2 becomes 16,-32. Type 2 is PT_LINETO: without the
    // begin flag the group has no move.
    EXPECT_EQ(callsStartingWith("PolyDraw"), std::vector<std::string>{"PolyDraw 1 types=2 points=16,-32"});
}

TEST_F(Paths, CodesThatClaimMorePointsThanTheyHoldAreErrorOne) {
    struct Case {
        const char* name;
        journal::Bytes code;
    } const cases[] = {
        {"a count of 2^32 - 1 segments", {0x07, 0x01, 0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {"a run past the group's points", {0x00, 0xF8, 0x11}},
        {"a point cut short", {0x00, 0x06, 0x01, 0x00}},
        {"a group header alone", {0x03}},
    };
    for (const Case& c : cases) {
        // The case before has left its error behind, which would otherwise make this one fail for
        // the wrong reason.
        ctx->errorCode = kPlayOk;
        journal::Bytes bytes = journal_test::serialise(pathRecord({}, journal::kPathStroke, 0));
        bytes.resize(bytes.size() - 4);
        const DWORD length = static_cast<DWORD>(c.code.size());
        // The length is written with its lowest byte first, so 8 becomes 08 00 00 00.
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<BYTE>(length >> (8 * i)));
        bytes.insert(bytes.end(), c.code.begin(), c.code.end());
        openBytes(bytes);
        EXPECT_EQ(playNext(), kPlayFailed) << c.name;
        // The whole code is checked before the first point is handed on, so no part of a broken
        // path reaches GDI.
        EXPECT_TRUE(callsStartingWith("PolyDraw").empty()) << c.name;
    }
}

TEST_F(Paths, TheSplitAnswerIsAskedOnceAndRunsGoAsLinesAndBeziers) {
    // Makes the recording device answer yes, so the paths go out as runs instead of through
    // PolyDraw.
    drawing.pathSplitAnswer = 1;
    PathRecord lines{journal::kPathBeginSubpath | journal::kPathCloseFigure, {{16, 16}, {160, 16}, {160, 160}}};
    PathRecord curve{journal::kPathBeginSubpath | journal::kPathBeziers, {{320, 16}, {400, 16}, {400, 160}, {320, 160}}};
    // Two records, so that a question repeated for each path would show up in the count.
    openRecords({pathRecord({lines, curve}, journal::kPathStroke, 0), pathRecord({lines}, journal::kPathStroke, 0)});
    ASSERT_EQ(playAll(), kPlayOk);
    const std::vector<std::string> calls = drawingCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ExtEscape 15210 in=0 out=0"), 1);
    // Skips the escape, which comes before the first run, and takes the six calls of the first
    // record up to its stroke.
    const std::vector<std::string> firstPath(calls.begin() + 1, calls.begin() + 7);
    const std::vector<std::string> expected = {"MoveToEx 16 16", "PolylineTo 2 160,16 160,160", "CloseFigure",
                                               "MoveToEx 320 16", "PolyBezierTo 3", "StrokePath"};
    EXPECT_EQ(firstPath, expected);
}

// Only PolyDraw is made to fail. The second record is a rectangle and goes out as a PatBlt, so its
// call shows that the refusal before it was reported without ending the job.
TEST_F(Paths, AFailedPolyDrawIsReportedAndPlayingGoesOn) {
    drawing.polyDrawFails = true;
    openRecords({pathRecord({{journal::kPathBeginSubpath, {{16, 16}, {160, 160}}}}, journal::kPathStroke, 0),
                 pathRecord({rectangleGroup(1, 1, 5, 5)})});
    EXPECT_EQ(playAll(), kPlayOk);
    EXPECT_EQ(callsStartingWith("PatBlt").size(), 1u) << "the record after it is drawn";
}

}  // namespace
