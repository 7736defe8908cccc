// The path slots as transcripts: what each call writes, or why it writes
// nothing.
#include "paths/path_drawing.h"

#include <gtest/gtest.h>

#include "brushes/brush_fill.h"
#include "gstate/graphics_state.h"
#include "gstate/path_text.h"
#include "output/output_core.h"
#include "paths/path_test_support.h"
#include <win/errors.h>

namespace pscore {
namespace {

using testing::count;
using testing::fx;
using testing::PathPdev;
using testing::TestPath;

// R2_COPYPEN, 13, for both foreground and background.
constexpr MIX kCopyPen = 0x0D0D;

LINEATTRS cosmetic() {
    LINEATTRS a{};
    // The width is a union: a cosmetic line uses the integer member, a geometric one the float.
    a.elWidth.l = 1;
    return a;
}

LINEATTRS geometric(FLOATL width) {
    LINEATTRS a{};
    // This flag makes strokePath look at the float width when it decides about complex clips.
    a.fl = LA_GEOMETRIC;
    a.elWidth.e = width;
    a.eMiterLimit = 10.0f;
    return a;
}

// Two records form one closed figure: the first only starts it, the second adds two corners, and
// its close flag produces the "cp" in the transcripts.
struct Triangle : TestPath {
    Triangle() {
        add(PD_BEGINSUBPATH, {fx(10, 10)});
        add(PD_ENDSUBPATH | PD_CLOSEFIGURE, {fx(50, 10), fx(30, 40)});
    }
};

TEST(PathDrawing, AStrokeWritesAttributesColourPathAndStroke) {
    PathPdev t;
    LINEATTRS a = cosmetic();
    BRUSHOBJ red{0x0000FF, nullptr, 0};
    Triangle p;
    ASSERT_TRUE(pdlStrokePath(t.surface(), p.po(), nullptr, nullptr, &red, nullptr, &a, kCopyPen));
    // Attributes and colour come before the path. COLORREF keeps red in its low byte, so 0x0000FF
    // is written as "1 0 0 r".
    EXPECT_EQ(t.text(), "1 sl\n[]0 sd\n1 0 0 r\nn\n10 10 M\n50 10 L\n30 40 L\ncp\ns\n");
    // The same attributes and colour again: only the path and the stroke.
    ASSERT_TRUE(pdlStrokePath(t.surface(), p.po(), nullptr, nullptr, &red, nullptr, &a, kCopyPen));
    EXPECT_EQ(t.text(), "n\n10 10 M\n50 10 L\n30 40 L\ncp\ns\n");
}

TEST(PathDrawing, ANonSolidStrokeBrushStrokesInMiddleGrey) {
    PathPdev t;
    LINEATTRS a = cosmetic();
    // This value marks a brush without a solid colour; the stroke replaces it with 0x7F7F7F
    // instead of failing.
    BRUSHOBJ pattern{kNoSolidColour, nullptr, 0};
    Triangle p;
    ASSERT_TRUE(pdlStrokePath(t.surface(), p.po(), nullptr, nullptr, &pattern, nullptr, &a, kCopyPen));
    EXPECT_NE(t.text().find("0.496 g\n"), std::string::npos);
    // The cache must hold the grey that was really sent, not the marker from the brush, or later
    // colour comparisons would go wrong.
    EXPECT_EQ(t.gs().cache.lastColour, COLORREF(0x7F7F7F));
}

// A NOP mix makes the stroke a bare path, so line attributes, colour and the final "s" are all
// skipped.
TEST(PathDrawing, MixNopStrokesOnlyThePathAndFillsNothing) {
    PathPdev t;
    LINEATTRS a = cosmetic();
    BRUSHOBJ red{0x0000FF, nullptr, 0};
    Triangle p;
    ASSERT_TRUE(pdlStrokePath(t.surface(), p.po(), nullptr, nullptr, &red, nullptr, &a, kMixNop));
    EXPECT_EQ(t.text(), "n\n10 10 M\n50 10 L\n30 40 L\ncp\n");
    // Unlike the stroke, a NOP fill outside path collection returns TRUE before it writes even the
    // path.
    ASSERT_TRUE(pdlFillPath(t.surface(), p.po(), nullptr, &red, nullptr, kMixNop, FP_WINDINGMODE));
    EXPECT_EQ(t.text(), "");
    // Stroke and fill with a fill MIX of NOP is the bare stroke.
    ASSERT_TRUE(pdlStrokeAndFillPath(t.surface(), p.po(), nullptr, nullptr, &red, &a, &red, nullptr, kMixNop,
                                     FP_WINDINGMODE));
    EXPECT_EQ(t.text(), "n\n10 10 M\n50 10 L\n30 40 L\ncp\n");
    // A long bare path is not cut into strokes either.
    TestPath longLine;
    longLine.add(PD_BEGINSUBPATH | PD_ENDSUBPATH, testing::polyline(3000));
    ASSERT_TRUE(pdlStrokePath(t.surface(), longLine.po(), nullptr, nullptr, &red, nullptr, &a, kMixNop));
    // An inked path of this length may be stroked in pieces. Here a cut would ink a path that the
    // caller only wants built.
    EXPECT_EQ(count(t.text(), "s\n"), 0u);
}

TEST(PathDrawing, WhileCollectingNewpathComesOnceAndNothingIsInkedOrClipped) {
    PathPdev t;
    // Sets the state that the BEGIN_PATH escape leaves, in which the calls only extend the current
    // path.
    t.pdev.flags2 |= kPagePathEscapeOpen;
    LINEATTRS a = cosmetic();
    BRUSHOBJ red{0x0000FF, nullptr, 0};
    Triangle p;
    // The rectangle cuts the triangle, so an ordinary call would have to open a clip level for it.
    dxtest::EngineClip clip(std::vector<RECTL>{RECTL{0, 0, 20, 20}});
    ASSERT_TRUE(pdlStrokePath(t.surface(), p.po(), clip.co(), nullptr, &red, nullptr, &a, kCopyPen));
    ASSERT_TRUE(pdlFillPath(t.surface(), p.po(), clip.co(), &red, nullptr, kCopyPen, FP_WINDINGMODE));
    ASSERT_TRUE(pdlStrokeAndFillPath(t.surface(), p.po(), clip.co(), nullptr, &red, &a, &red, nullptr, kCopyPen,
                                     FP_WINDINGMODE));
    ASSERT_TRUE(pdlStrokePath(t.surface(), p.po(), clip.co(), nullptr, &red, nullptr, &a, kCopyPen));
    std::string text = t.text();
    // A second newpath would throw away the figures gathered by the earlier calls.
    EXPECT_EQ(count(text, "n\n"), 1u) << text;
    // Ink, clip levels, colours and line widths are all held back while the path is collected.
    for (const char* op : {"s\n", "f\n", "e\n", "gs\n", "gr\n", " r\n", " sl\n"}) {
        EXPECT_EQ(count(text, op), 0u) << op << " in " << text;
    }
    // One moveto for each of the four calls shows that none of them dropped its figure.
    EXPECT_EQ(count(text, " M\n"), 4u);
}

TEST(PathDrawing, ABareStrokeInsideApplicationPostScriptGoesOutInMode2) {
    // With DSC the switches show as document comments: 2 to 0 ends the
    // application's document, 1 to 0 does so before the generator writes.
    for (MIX mix : {kMixNop, kCopyPen}) {
        PathPdev t;
        t.pdev.fBracketingOn = 1;
        t.pdev.iDsc = 1;
        // The bare path mode takes effect only when the output is in application mode as the call
        // starts.
        t.pdev.iOutputMode = kModeApplication;
        LINEATTRS a = cosmetic();
        BRUSHOBJ red{0x0000FF, nullptr, 0};
        Triangle p;
        ASSERT_TRUE(pdlStrokePath(t.surface(), p.po(), nullptr, nullptr, &red, nullptr, &a, mix));
        std::string text = t.text();
        if (mix == kMixNop) {
            // The bare path goes out while the application's document is still open; the comment
            // follows when the call switches back to mode 0.
            EXPECT_EQ(text, "n\n10 10 M\n50 10 L\n30 40 L\ncp\n%%EndDocument\n");
        } else {
            // An inked stroke is generator output, so the document is ended before the first
            // attribute is written.
            EXPECT_TRUE(text.starts_with("%%EndDocument\n1 sl\n")) << text;
        }
        EXPECT_EQ(t.pdev.iOutputMode, kModeGenerator);
        // The default mode is changed along with the current one and has to return too, or later
        // writes would start from the wrong mode.
        EXPECT_EQ(t.pdev.iDefaultOutputMode, kModeGenerator);
    }
}

// The last row sets a failing flag and suppressing ones together: the no-output check comes first,
// so the answer is FALSE. Suppressed drawing answers TRUE, which tells the caller that the object
// is dealt with.
TEST(PathDrawing, EntryChecks) {
    struct Case {
        DWORD flags;
        LONG identifyMode;
        BOOL answer;
    } cases[] = {
        {kJobNoOutput, 0, FALSE},
        {kJobPostScriptIgnore, 0, TRUE},
        {kJobPageOutputClosed, 0, TRUE},
        {0, 1, TRUE},
        {kJobNoOutput | kJobPostScriptIgnore, 1, FALSE},
    };
    for (const Case& c : cases) {
        PathPdev t;
        t.pdev.flags |= c.flags;
        t.pdev.iIdentifyMode = c.identifyMode;
        LINEATTRS a = cosmetic();
        BRUSHOBJ red{0x0000FF, nullptr, 0};
        Triangle p;
        // pdlPaint takes its path from the clip, so it needs a real one where the other calls pass
        // null.
        dxtest::EngineClip clip(std::vector<RECTL>{RECTL{0, 0, 20, 20}, RECTL{30, 0, 40, 20}});
        EXPECT_EQ(pdlStrokePath(t.surface(), p.po(), nullptr, nullptr, &red, nullptr, &a, kCopyPen), c.answer);
        EXPECT_EQ(pdlFillPath(t.surface(), p.po(), nullptr, &red, nullptr, kCopyPen, FP_WINDINGMODE), c.answer);
        EXPECT_EQ(pdlStrokeAndFillPath(t.surface(), p.po(), nullptr, nullptr, &red, &a, &red, nullptr, kCopyPen,
                                       FP_WINDINGMODE),
                  c.answer);
        EXPECT_EQ(pdlPaint(t.surface(), clip.co(), &red, nullptr, kCopyPen), c.answer);
        t.pdev.flags &= ~kJobNoOutput;
        EXPECT_EQ(t.text(), "");
    }
}

// The limit for strokes is a width above 1.0: with the model switch on, 2.0 is refused and exactly
// 1.0 is drawn. Fills have no such exception, and with the switch off everything is drawn.
TEST(PathDrawing, ComplexClipsAreLeftToTheBreakdownWhileTheModelSaysSo) {
    struct Case {
        LONG modelSwitch;
        FLOATL width;
        bool stroke;
        BOOL answer;
    } cases[] = {
        {1, 2.0f, true, FALSE},  {1, 1.0f, true, TRUE},  {1, 2.0f, false, FALSE},
        {0, 2.0f, true, TRUE},   {0, 2.0f, false, TRUE},
    };
    for (const Case& c : cases) {
        PathPdev t;
        t.pdev.fPdevSwitch = c.modelSwitch;
        LINEATTRS a = geometric(c.width);
        BRUSHOBJ red{0x0000FF, nullptr, 0};
        Triangle p;
        // Two separate rectangles make the clip complex; a single one would not reach the refusal.
        dxtest::EngineClip clip(std::vector<RECTL>{RECTL{0, 0, 20, 20}, RECTL{30, 0, 40, 20}});
        BOOL answer = c.stroke ? pdlStrokePath(t.surface(), p.po(), clip.co(), nullptr, &red, nullptr, &a, kCopyPen)
                               : pdlFillPath(t.surface(), p.po(), clip.co(), &red, nullptr, kCopyPen, FP_WINDINGMODE);
        EXPECT_EQ(answer, c.answer) << c.modelSwitch << " " << c.width << " " << c.stroke;
        std::string text = t.text();
        if (!c.answer) {
            // The refusal has to come before any output, because GDI then sends the same object
            // again in pieces.
            EXPECT_EQ(text, "");
        } else {
            // An accepted complex clip becomes one path clipped by the even-odd rule, inside a
            // single level that is closed at the end.
            EXPECT_EQ(count(text, "gs\n"), 1u);
            EXPECT_EQ(count(text, "eoclip\n"), 1u);
            EXPECT_TRUE(text.ends_with("gr\n")) << text;
        }
        EXPECT_EQ(t.gs().pStackTop, nullptr);
    }
}

TEST(PathDrawing, ARectangleClipThatHoldsTheObjectIsNotWritten) {
    // The triangle covers pixels 10-50 by 10-40: bounds {10, 10, 51, 41}.
    struct Case {
        // Right and bottom are exclusive. A right edge of 50 therefore loses pixel column 50 and a
        // left edge of 11 loses column 10, so both must be written, while the exact bounds need no
        // clip.
        RECTL clip;
        bool clipped;
    } cases[] = {{{10, 10, 51, 41}, false}, {{10, 10, 50, 41}, true}, {{11, 10, 51, 41}, true}};
    for (const Case& c : cases) {
        for (bool stroke : {true, false}) {
            PathPdev t;
            LINEATTRS a = cosmetic();
            BRUSHOBJ red{0x0000FF, nullptr, 0};
            Triangle p;
            dxtest::EngineClip clip(std::vector<RECTL>{c.clip});
            ASSERT_TRUE(stroke ? pdlStrokePath(t.surface(), p.po(), clip.co(), nullptr, &red, nullptr, &a, kCopyPen)
                               : pdlFillPath(t.surface(), p.po(), clip.co(), &red, nullptr, kCopyPen, FP_WINDINGMODE));
            EXPECT_EQ(count(t.text(), " CB\n"), c.clipped ? 1u : 0u) << c.clip.left << " " << c.clip.right;
        }
    }
}

TEST(PathDrawing, ABezierCountErrorAfterTheClipOpenedClosesTheLevel) {
    PathPdev t;
    LINEATTRS a = cosmetic();
    BRUSHOBJ red{0x0000FF, nullptr, 0};
    TestPath bad;
    bad.add(PD_BEGINSUBPATH, {fx(0, 0)});
    // Bezier points come in threes, so two of them make the path writer fail.
    bad.add(PD_BEZIERS | PD_ENDSUBPATH, {fx(10, 10), fx(20, 20)});
    // The clip does not hold the path's bounds, so a level is already open when the path fails.
    dxtest::EngineClip clip(std::vector<RECTL>{RECTL{5, 5, 8, 8}});
    for (int call = 0; call < 3; ++call) {
        // Clears the error left by the previous round, so that each call has to set its own.
        SetLastError(0);
        BOOL answer = call == 0   ? pdlStrokePath(t.surface(), bad.po(), clip.co(), nullptr, &red, nullptr, &a, kCopyPen)
                      : call == 1 ? pdlFillPath(t.surface(), bad.po(), clip.co(), &red, nullptr, kCopyPen, 1)
                                  : pdlStrokeAndFillPath(t.surface(), bad.po(), clip.co(), nullptr, &red, &a, &red,
                                                         nullptr, kCopyPen, 1);
        EXPECT_FALSE(answer) << call;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER)) << call;
        std::string text = t.text();
        // Also one for stroke and fill: it fails at the path, before the second level for its fill
        // is opened.
        EXPECT_EQ(count(text, "gs\n"), 1u) << text;
        EXPECT_TRUE(text.ends_with("gr\n")) << text;
        // The early return leaves the closing to the ClipLevel object. An entry left here would
        // put the shadow out of step with the printer.
        EXPECT_EQ(t.gs().pStackTop, nullptr) << call;
    }
}

TEST(PathDrawing, AFillThatCannotPaintItsBrushClosesTheLevel) {
    PathPdev t;
    // Neither a solid colour nor a pattern to paint with, so the failure comes from the brush
    // fill, after clip and path are written.
    BRUSHOBJ hatch{kNoSolidColour, nullptr, 0};
    Triangle p;
    dxtest::EngineClip clip(std::vector<RECTL>{RECTL{5, 5, 8, 8}});
    EXPECT_FALSE(pdlFillPath(t.surface(), p.po(), clip.co(), &hatch, nullptr, kCopyPen, FP_WINDINGMODE));
    EXPECT_TRUE(t.text().ends_with("gr\n"));
    EXPECT_EQ(t.gs().pStackTop, nullptr);
}

TEST(PathDrawing, FillsWriteTheirRuleAndStrokeAndFillKeepsTheStrokeColour) {
    PathPdev t;
    LINEATTRS a = cosmetic();
    BRUSHOBJ red{0x0000FF, nullptr, 0};
    BRUSHOBJ blue{0xFF0000, nullptr, 0};
    Triangle p;
    ASSERT_TRUE(pdlFillPath(t.surface(), p.po(), nullptr, &red, nullptr, kCopyPen, FP_ALTERNATEMODE));
    // The alternate rule ends in "e", the winding rule below in "f". A fill sets its colour after
    // the path, a stroke before it.
    EXPECT_EQ(t.text(), "n\n10 10 M\n50 10 L\n30 40 L\ncp\n1 0 0 r\ne\n");
    ASSERT_TRUE(pdlStrokeAndFillPath(t.surface(), p.po(), nullptr, nullptr, &blue, &a, &red, nullptr, kCopyPen,
                                     FP_WINDINGMODE));
    // Filling uses up the current path. The "gr" brings back both the path and the blue, so "s"
    // strokes the same triangle without writing it twice.
    EXPECT_EQ(t.text(), "1 sl\n[]0 sd\n0 0 1 r\nn\n10 10 M\n50 10 L\n30 40 L\ncp\ngs\n1 0 0 r\nf\ngr\ns\n");
    // After "gr" the printer strokes in blue again, and the shadow knows it.
    EXPECT_EQ(t.gs().cache.lastColour, COLORREF(0xFF0000));
    ASSERT_TRUE(pdlStrokePath(t.surface(), p.po(), nullptr, nullptr, &blue, nullptr, &a, kCopyPen));
    // No colour operator at all: the shadow's blue matches the brush, so nothing needs to be sent.
    EXPECT_EQ(count(t.text(), " r\n"), 0u);
}

TEST(PathDrawing, AGeometricStrokeWritesItsTransformAroundTheStroke) {
    PathPdev t;
    LINEATTRS a = geometric(3.0f);
    BRUSHOBJ red{0x0000FF, nullptr, 0};
    // A plain scale by 2, which shows up in the output as "2 2 scale".
    dxtest::EngineTransform xform(XFORML{2, 0, 0, 2, 0, 0});
    Triangle p;
    ASSERT_TRUE(pdlStrokePath(t.surface(), p.po(), nullptr, xform.xo(), &red, nullptr, &a, kCopyPen));
    // The scale comes after the last path operator. Points already in the path stay where they
    // are, so only the pen is scaled.
    EXPECT_TRUE(t.text().ends_with("cp\nCM 2 2 scale\ns\nSM\n"));
    // The transform is undone within the call, so none is left for a later call to settle.
    EXPECT_EQ(t.gs().cache.flags & kStateTransformOwed, 0u);
}

TEST(PathDrawing, PaintFillsTheClipRegionByTheAlternateRule) {
    PathPdev t;
    BRUSHOBJ red{0x0000FF, nullptr, 0};
    // Two rectangles with a gap between them, to show that the whole region goes out as one path
    // with one fill.
    dxtest::EngineClip clip(std::vector<RECTL>{RECTL{0, 0, 10, 10}, RECTL{20, 0, 30, 10}});
    ASSERT_TRUE(pdlPaint(t.surface(), clip.co(), &red, nullptr, kCopyPen));
    // No "gs" or clip appears: the region is itself the path, and pdlPaint passes no clip on to
    // the fill.
    EXPECT_EQ(t.text(), "n\n-10 10 10 0 B\ncp\n-10 10 30 0 B\ncp\n1 0 0 r\ne\n");
}

// The low byte of the MIX gives the low ROP3. For 0x0706, code 6 gives 0x55 and code 7 gives 0x5A,
// together 0x5A55. In 0x1010 the code 16 wraps to index 0, which holds 0xFF for white.
TEST(PathDrawing, MixToRop3) {
    struct Case {
        MIX mix;
        ULONG rops;
    } cases[] = {{0x0D0D, 0xF0F0}, {0x0B0B, 0xAAAA}, {0x0101, 0x0000}, {0x1010, 0xFFFF}, {0x0B0D, 0xAAF0},
                 {0x0706, 0x5A55}, {0x0302, 0x0A05}};
    for (const Case& c : cases) EXPECT_EQ(pdlMixToRop3(c.mix), c.rops) << std::hex << c.mix;
}

}  // namespace
}  // namespace pscore
