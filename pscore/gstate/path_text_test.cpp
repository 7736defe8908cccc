/*
 * Checks the exact PostScript text that paths and clips produce, and where those clips really cut.
 * Each test builds a GstatePdev, hands an engine path or clip to the code under test and compares
 * what text() returns. text() yields only what was written since its previous call, so the order
 * of those calls is part of a test. A clip that opened a level is closed with pdlRestoreState
 * before the same device is used for another. The final test runs the text through Ghostscript and
 * is skipped where that is not installed.
 */
#include "gstate/path_text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <optional>

#include "gstate/graphics_state.h"
#include "gstate/gstate_test_support.h"
#include <dxtest/engine_objects.h>
#include <win/errors.h>

namespace pscore {
namespace {

using testing::GstatePdev;

// Whole device units to 28.4, so the writer's shift by 4 gives back the same numbers.
POINTFIX fx(LONG x, LONG y) { return POINTFIX{x * 16, y * 16}; }

// A path of the given records, as the engine would hand it over.
struct TestPath {
    dxtest::EnginePath path;
    void add(FLONG flags, std::vector<POINTFIX> points) { path.add(flags, std::move(points)); }
    PATHOBJ* po() { return path.po(); }
};

constexpr FLONG kClosed = PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE;

TEST(PathText, AClosedAxisAlignedQuadrilateralIsOneRectangle) {
    struct Case {
        FLONG flags;
        std::vector<POINTFIX> points;
        const char* text;
    };
    // In the first case the width is 10 - 30 = -20 and the height 40 - 10 = 30, starting at 30,10.
    // The third fails the rectangle test at once because its first two points differ in y.
    const Case cases[] = {
        // From the first corner, so the rectangle turns as its points do.
        {kClosed, {fx(30, 10), fx(10, 10), fx(10, 40), fx(30, 40)}, "n\n-20 30 30 10 B\ncp\n"},
        {kClosed, {fx(10, 10), fx(30, 10), fx(30, 40), fx(10, 40)}, "n\n20 30 10 10 B\ncp\n"},
        // Another order is no rectangle for the test.
        {kClosed, {fx(10, 10), fx(10, 40), fx(30, 10), fx(30, 40)}, "n\n10 10 M\n10 40 L\n30 10 L\n30 40 L\ncp\n"},
        // Without closing it is lines.
        {PD_BEGINSUBPATH | PD_ENDSUBPATH, {fx(30, 10), fx(10, 10), fx(10, 40), fx(30, 40)},
         "n\n30 10 M\n10 10 L\n10 40 L\n30 40 L\n"},
    };
    for (const Case& c : cases) {
        GstatePdev t;
        TestPath p;
        p.add(c.flags, c.points);
        BOOL wrote = FALSE;
        ASSERT_TRUE(pdlEmitPath(&t.pdev, p.po(), FALSE, &wrote, nullptr, nullptr));
        EXPECT_TRUE(wrote);
        EXPECT_EQ(t.text(), c.text);
    }
}

TEST(PathText, CoordinatesShiftArithmeticallyAndBeziersGoInThrees) {
    GstatePdev t;
    TestPath p;
    // Neither value is a whole unit: -1 is just below zero and shifts to -1, while 31 is 1 15/16
    // and shifts to 1.
    p.add(PD_BEGINSUBPATH, {POINTFIX{-1, 31}});
    // This record does not begin a subpath, so no point goes to a move and all three form the
    // curve.
    p.add(PD_BEZIERS | PD_ENDSUBPATH, {fx(1, 2), fx(3, 4), fx(5, 6)});
    ASSERT_TRUE(pdlEmitPath(&t.pdev, p.po(), FALSE, nullptr, nullptr, nullptr));
    EXPECT_EQ(t.text(), "n\n-1 1 M\n1 2 3 4 5 6 c\n");

    TestPath bad;
    bad.add(PD_BEGINSUBPATH, {fx(0, 0)});
    bad.add(PD_BEZIERS, {fx(1, 1), fx(2, 2)});
    // Cleared first, so that the code read below must come from this call.
    SetLastError(0);
    EXPECT_FALSE(pdlEmitPath(&t.pdev, bad.po(), FALSE, nullptr, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

std::vector<POINTFIX> line(DWORD points) {
    std::vector<POINTFIX> v;
    // Rows of 100 points make each position traceable: index 1499 is 99,14 and index 1500 is 0,15.
    for (DWORD i = 0; i < points; ++i) v.push_back(fx(static_cast<LONG>(i % 100), static_cast<LONG>(i / 100)));
    return v;
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(PathText, LongStrokesAreCutEveryLimitAndFillsNever) {
    for (BOOL split : {TRUE, FALSE}) {
        GstatePdev t;
        TestPath p;
        p.add(PD_BEGINSUBPATH | PD_ENDSUBPATH, line(3200));
        ASSERT_TRUE(pdlEmitPath(&t.pdev, p.po(), split, nullptr, nullptr, nullptr));
        std::string text = t.text();
        // With the limit of 1500 the cuts fall after points 1500 and 3000, and the last 200 points
        // stay for the caller's stroke. The first point is a move, which leaves 3199 lines.
        EXPECT_EQ(count(text, "a\ns\nM\n"), split ? 2u : 0u);
        EXPECT_EQ(count(text, " L\n"), 3199u);
        if (split) {
            // The first cut comes after 1500 points: the move and 1499 lines.
            size_t cut = text.find("a\ns\nM\n");
            EXPECT_EQ(count(text.substr(0, cut), " L\n"), 1499u);
        }
    }
}

TEST(PathText, ACutOfAGeometricLineWritesItsTransformAndTheOwedSetmatrix) {
    GstatePdev t;
    dxtest::EngineTransform xform(XFORML{2, 0, 0, 2, 0, 0});
    LINEATTRS a{};
    a.fl = LA_GEOMETRIC;
    TestPath p;
    // One point more than the limit, so the cut falls just before the last line.
    p.add(PD_BEGINSUBPATH | PD_ENDSUBPATH, line(1501));
    ASSERT_TRUE(pdlEmitPath(&t.pdev, p.po(), TRUE, nullptr, xform.xo(), &a));
    std::string text = t.text();
    // SM stands before the next line, so 0 15 is again in plain device units and not doubled by
    // the scale.
    EXPECT_NE(text.find("99 14 L\nCM 2 2 scale\na\ns\nM\nSM\n0 15 L\n"), std::string::npos);
    EXPECT_EQ(t.gs().cache.flags & kStateTransformOwed, 0u);

    TestPath empty;
    // Starts as TRUE to show that an empty path sets it to FALSE, although the newpath is still
    // written.
    BOOL wrote = TRUE;
    ASSERT_TRUE(pdlEmitPath(&t.pdev, empty.po(), TRUE, &wrote, nullptr, nullptr));
    EXPECT_FALSE(wrote);
    EXPECT_EQ(t.text(), "n\n");
}

TEST(PathText, WhileCollectingNewpathIsWrittenOnceAndNothingIsCut) {
    GstatePdev t;
    // Puts the device into path collection. The 1600 points would otherwise be cut once, and the
    // second path would write its own newpath.
    t.pdev.flags2 |= kPagePathEscapeOpen;
    TestPath p;
    p.add(PD_BEGINSUBPATH | PD_ENDSUBPATH, line(1600));
    ASSERT_TRUE(pdlEmitPath(&t.pdev, p.po(), TRUE, nullptr, nullptr, nullptr));
    ASSERT_TRUE(pdlEmitPath(&t.pdev, p.po(), TRUE, nullptr, nullptr, nullptr));
    std::string text = t.text();
    EXPECT_EQ(count(text, "n\n"), 1u);
    EXPECT_EQ(count(text, "a\ns\nM\n"), 0u);
}

TEST(PathText, RectanglesForClipping) {
    GstatePdev t;
    // The width is 25 - 5 = 20 and the height 46 - 6 = 40; only the operator differs between the
    // two calls.
    RECTL r{5, 6, 25, 46};
    ASSERT_TRUE(pdlRectPath(&t.pdev, &r, TRUE));
    ASSERT_TRUE(pdlRectPath(&t.pdev, &r, FALSE));
    EXPECT_EQ(t.text(), "20 40 5 6 CB\n20 40 5 6 B\n");
}

TEST(Clipping, RectangleClipOpensALevelUnlessTheObjectIsInside) {
    struct Case {
        RECTL object;
        bool given;
        LONG result;
        const char* text;
    };
    // The result is 1 when a level was opened and 0 when no clip was needed. An object that
    // reaches exactly to 100 is still inside, one to 101 is not, and without an object the clip is
    // written.
    const Case cases[] = {
        {{10, 10, 20, 20}, true, 0, ""},
        {{0, 0, 100, 100}, true, 0, ""},
        {{0, 0, 101, 100}, true, 1, "gs\nn\n100 100 0 0 CB\n"},
        {{}, false, 1, "gs\nn\n100 100 0 0 CB\n"},
    };
    for (const Case& c : cases) {
        GstatePdev t;
        dxtest::EngineClip clip(std::vector<RECTL>{RECTL{0, 0, 100, 100}});
        RECTL out{};
        EXPECT_EQ(pdlSetClip(&t.pdev, clip.co(), &out, c.given ? &c.object : nullptr), c.result);
        EXPECT_EQ(t.text(), c.text);
        if (c.result == 1) {
            EXPECT_EQ(out.right, 100);
            // Only a result of 1 leaves a level open, so only then is there one to restore.
            EXPECT_TRUE(pdlRestoreState(&t.pdev, TRUE));
        }
    }
}

TEST(Clipping, TrivialNoneAndCollectingWriteNothing) {
    GstatePdev t;
    dxtest::EngineClip trivial(RECTL{0, 0, 10, 10});
    EXPECT_EQ(pdlSetClip(&t.pdev, trivial.co(), nullptr, nullptr), 0);
    EXPECT_EQ(pdlSetClip(&t.pdev, nullptr, nullptr, nullptr), 0);
    // The same kind of clip opens a level in the test above; here collection alone keeps it from
    // being written.
    dxtest::EngineClip rect(std::vector<RECTL>{RECTL{0, 0, 10, 10}});
    t.pdev.flags2 |= kPagePathEscapeOpen;
    EXPECT_EQ(pdlSetClip(&t.pdev, rect.co(), nullptr, nullptr), 0);
    EXPECT_EQ(t.text(), "");
}

TEST(Clipping, AComplexRegionIsItsOutlineWithEoclip) {
    GstatePdev t;
    dxtest::EngineClip clip(std::vector<RECTL>{RECTL{0, 0, 10, 10}, RECTL{20, 0, 30, 10}});
    RECTL out{};
    EXPECT_EQ(pdlSetClip(&t.pdev, clip.co(), &out, nullptr), 1);
    std::string text = t.text();
    // Each outline starts at its top right corner and runs left, so the first rectangle has width
    // 10 down to 0, that is -10, at 10,0.
    EXPECT_EQ(text, "gs\nn\n-10 10 10 0 B\ncp\n-10 10 30 0 B\ncp\neoclip\n");
    // The bounds of a fill of the outline.
    EXPECT_EQ(out.left, 0);
    // The outline reaches 30, and the path bounds go one past the last pixel, hence 31 here and 11
    // below.
    EXPECT_EQ(out.right, 31);
    EXPECT_EQ(out.bottom, 11);
    EXPECT_EQ(t.gs().cache.flags & kStateOpenedByGsave, DWORD(kStateOpenedByGsave));
    CLIPOBJ foreign{};
    foreign.iDComplexity = DC_COMPLEX;
    ASSERT_TRUE(pdlRestoreState(&t.pdev, TRUE));
    // Takes the text of the restore out of the way, so the next comparison sees only the failed
    // clip.
    t.text();
    EXPECT_EQ(pdlSetClip(&t.pdev, &foreign, &out, nullptr), -1) << "a region that cannot be read";
    // The level is opened before the region is read, so the failure has to close it again and
    // leave the stack empty.
    EXPECT_EQ(t.text(), "gs\ngr\n");
    EXPECT_EQ(t.gs().pStackTop, nullptr);
}

// Ghostscript's answer to a program, or nothing without it.
std::optional<std::string> ghostscript(const std::string& program) {
    // The process id keeps test runs that share a temporary directory from overwriting each
    // other's program.
    std::string path = ::testing::TempDir() + "gstate_clip_" + std::to_string(getpid()) + ".ps";
    std::ofstream(path, std::ios::binary) << program;
    // Errors join the normal output, so a PostScript error shows up in the compared answer and the
    // shell's complaint about a missing program can be recognised below.
    std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage - < '" + path + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string out;
    std::array<char, 512> chunk;
    while (size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe)) out.append(chunk.data(), n);
    int status = pclose(pipe);
    std::remove(path.c_str());
    // popen starts a shell and succeeds even when the program is missing, so absence is told from
    // the exit status and the shell's message.
    if (status != 0 && out.find("not found") != std::string::npos) return std::nullopt;
    return out;
}

// The operators as the main procset defines them.
constexpr const char* kOperators =
    "/gs {gsave} def /gr {grestore} def /n {newpath} def /cp {closepath} def\n"
    "/B {moveto 1 index 0 rlineto 0 exch rlineto neg 0 rlineto} def\n"
    "/CB {B closepath eoclip} def\n";

// Whether each probe point lies inside the clip the output leaves.
constexpr const char* kProbe =
    "/probe {clippath infill {(in) } {(out) } ifelse print} def\n"
    "5 5 probe 15 5 probe 25 5 probe 35 5 probe (\\n) print\n";

TEST(ClippingGhostscript, RectangleAndComplexClipsClipWhereTheRegionIs) {
    struct Case {
        std::vector<RECTL> region;
        const char* answer;
    };
    // The probes lie at x = 5, 15, 25 and 35. The second region has a gap from 10 to 20, so 15
    // must be out while 25 is in.
    const Case cases[] = {
        {{RECTL{0, 0, 20, 10}}, "ininoutout\n"},
        {{RECTL{0, 0, 10, 10}, RECTL{20, 0, 30, 10}}, "inoutinout\n"},
    };
    for (const Case& c : cases) {
        GstatePdev t;
        dxtest::EngineClip clip(c.region);
        ASSERT_EQ(pdlSetClip(&t.pdev, clip.co(), nullptr, nullptr), 1);
        std::string program = std::string(kOperators) + t.text() + kProbe;
        ASSERT_TRUE(pdlRestoreState(&t.pdev, TRUE));
        // 35 lies outside both regions, so an answer of in after the restore shows that the clip
        // is gone.
        program += t.text() + "35 5 probe (\\n) print\n";
        auto out = ghostscript(program);
        if (!out) GTEST_SKIP() << "Ghostscript is not installed";
        EXPECT_EQ(*out, std::string(c.answer) + "in\n") << program;
    }
}

}  // namespace
}  // namespace pscore
