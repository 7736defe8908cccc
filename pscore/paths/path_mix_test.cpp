// Drawings whose pixels are the behaviour, rendered by Ghostscript at one
// pixel a device unit over a grey ground: each pen's join and cap, the NOP
// mix inside and outside a collected path, and which binary raster
// operations paint a brush.
#include "paths/path_drawing.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "brushes/brush_test_support.h"
#include "gstate/graphics_state.h"
#include "images/image_test_support.h"
#include "paths/path_test_support.h"
#include <win/gdi_drawing.h>

namespace pscore {
namespace {

using testing::fx;
using testing::TestBitmap;
using testing::TestBrush;
using testing::TestPath;
using Rgb = std::array<BYTE, 3>;

constexpr MIX kCopyPen = 0x0D0D;
constexpr LONG kSize = 200;
constexpr COLORREF kGround = 0x808080, kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;

Rgb rgbOf(COLORREF c) { return {static_cast<BYTE>(c), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c >> 16)}; }

// The path PDEV with the pattern and hatch procsets counted as sent: the
// job below carries their texts.
struct PixelPdev : testing::PathPdev {
    PixelPdev() {
        gs().procsetsSent |= kSentUtilities | kSentBwImage | kSentPattern;
        gs().cache.flags |= kStateHatchSent;
    }
};

// The drawing on a kSize square page of grey, rendered.
std::optional<testing::Raster> render(const std::string& drawing) {
    char ground[96];
    std::snprintf(ground, sizeof ground, "gs 128 255 div dup dup r 0 0 %ld %ld rectfill gr\n", static_cast<long>(kSize),
                  static_cast<long>(kSize));
    const std::string job = testing::imageProlog(true, kSize, kSize) + testing::procsetText("winnt_hatch_patterns") +
                            testing::procsetText("zel_winnt_pattern") + ground + drawing + "showpage\n";
    return testing::render(job, kSize, kSize);
}

bool ink(const testing::Raster& r, LONG x, LONG y) { return r.at(x, y)[0] < 64; }

// A closed axis-aligned square, as the engine hands a rectangle over.
void addSquare(TestPath& p, LONG left, LONG top, LONG side) {
    p.add(PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE,
          {fx(left, top), fx(left + side, top), fx(left + side, top + side), fx(left, top + side)});
}

LINEATTRS widePen(ULONG join, ULONG cap) {
    LINEATTRS a{};
    a.fl = LA_GEOMETRIC;
    a.iJoin = join;
    a.iEndCap = cap;
    a.elWidth.e = 16.0f;
    a.eMiterLimit = 10.0f;
    return a;
}

// A wide zigzag by a mitered pen with round caps, and by its twin with
// round joins and flat caps: each pen's corners follow its join and its
// ends its cap, whatever the other field says.
TEST(PenPixels, JoinAndCapEachFollowTheirOwnField) {
    // The corner at (60, 50) opens downwards with a half angle of atan(1/3):
    // a miter reaches 8 / sin = 25.3 above it, a round join 8. The first end,
    // (20, 170), leaves along u = (-1, 3) / sqrt(10).
    struct Case {
        ULONG join, cap;
        bool mitered, roundEnds;
    } cases[] = {{JOIN_MITER, ENDCAP_ROUND, true, true}, {JOIN_ROUND, ENDCAP_BUTT, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.join);
        PixelPdev t;
        TestPath p;
        p.add(PD_BEGINSUBPATH | PD_ENDSUBPATH, {fx(20, 170), fx(60, 50), fx(100, 170), fx(140, 50), fx(180, 170)});
        BRUSHOBJ black{0, nullptr, 0};
        LINEATTRS pen = widePen(c.join, c.cap);
        ASSERT_TRUE(pdlStrokePath(t.surface(), p.po(), nullptr, nullptr, &black, nullptr, &pen, kCopyPen));
        const std::string text = t.text();
        auto r = render(text);
        if (!r && !testing::ghostscriptInstalled()) GTEST_SKIP() << "Ghostscript is not installed";
        ASSERT_TRUE(r) << text;
        for (LONG up : {4L, 14L, 20L, 30L}) {
            const bool want = up < (c.mitered ? 25 : 8);
            EXPECT_EQ(ink(*r, 60, 50 - up), want) << up << " above the corner\n" << text;
            EXPECT_EQ(ink(*r, 140, 50 - up), want) << up << " above the second corner";
        }
        // 4.7 beyond the end on the line's axis: inside a round cap, past a flat one.
        EXPECT_EQ(ink(*r, 18, 174), c.roundEnds) << text;
        EXPECT_EQ(ink(*r, 181, 174), c.roundEnds) << "the last end";
        EXPECT_TRUE(ink(*r, 20, 168)) << "the stroke itself";
    }
}

// Three squares, the first filled and the second stroked with the NOP mix,
// the third filled with a red brush, then whatever current path is left
// filled blue. While a path is collected every figure joins the path, NOP
// or not, and nothing is inked; outside a path the NOP calls draw nothing.
TEST(PathMixPixels, TheNopMixAddsToACollectedPathAndDrawsNothingOutsideOne) {
    for (bool collecting : {true, false}) {
        SCOPED_TRACE(collecting);
        PixelPdev t;
        if (collecting) t.pdev.flags2 |= kPagePathEscapeOpen;
        TestPath nopFill, nopStroke, copyFill;
        addSquare(nopFill, 20, 20, 60);
        addSquare(nopStroke, 120, 20, 60);
        addSquare(copyFill, 20, 120, 60);
        BRUSHOBJ red{kRed, nullptr, 0};
        LINEATTRS cosmetic{};
        cosmetic.elWidth.l = 1;
        ASSERT_TRUE(pdlFillPath(t.surface(), nopFill.po(), nullptr, &red, nullptr, kMixNop, FP_WINDINGMODE));
        ASSERT_TRUE(pdlStrokePath(t.surface(), nopStroke.po(), nullptr, nullptr, &red, nullptr, &cosmetic, kMixNop));
        ASSERT_TRUE(pdlFillPath(t.surface(), copyFill.po(), nullptr, &red, nullptr, kCopyPen, FP_WINDINGMODE));
        t.pdev.flags2 &= ~kPagePathEscapeOpen;
        const std::string text = t.text() + "0 0 1 r f\n";
        auto r = render(text);
        if (!r && !testing::ghostscriptInstalled()) GTEST_SKIP() << "Ghostscript is not installed";
        ASSERT_TRUE(r) << text;
        const Rgb collected = collecting ? rgbOf(kBlue) : rgbOf(kGround);
        EXPECT_EQ(r->at(50, 50), collected) << "the NOP fill's square\n" << text;
        EXPECT_EQ(r->at(150, 50), collected) << "the NOP stroke's square\n" << text;
        EXPECT_EQ(r->at(120, 50), collected) << "not even the NOP stroke's edge";
        EXPECT_EQ(r->at(50, 150), collecting ? rgbOf(kBlue) : rgbOf(kRed)) << "the inked square\n" << text;
        EXPECT_EQ(r->at(150, 150), rgbOf(kGround));
    }
}

// The raster operation of a binary one from its truth table: a ROP2 code
// less one holds the result for (pen, destination) = (1, 1) in bit 3, (1, 0)
// in bit 2, (0, 1) in bit 1 and (0, 0) in bit 0; the ROP3 of a pattern over
// a destination is that function of the pattern 0xF0 and destination 0xAA.
BYTE rop3Of(int rop2) {
    const int table = (rop2 - 1) & 15;
    BYTE rop3 = 0;
    for (int bit = 0; bit < 8; ++bit) {
        const int pen = (0xF0 >> bit) & 1, destination = (0xAA >> bit) & 1;
        if ((table >> (pen * 2 + destination)) & 1) rop3 |= static_cast<BYTE>(1 << bit);
    }
    return rop3;
}

// Which brushes a kind of fill paints where each ROP2 code is its mix: a
// solid brush with the code as both mixes, a hatch and a one-bit pattern
// with it as the background mix. The page holds the sixteen codes as a
// 4 x 4 grid of squares, 40 apart and 36 a side, so that the hatch's lines
// (40 apart at 600 dpi, through the origin) fall between them.
enum class Fill { Solid, Hatch, OneBitPattern };

std::string sixteenSquares(PixelPdev& t, Fill fill) {
    TestBitmap bits(BMF_1BPP, 1, 8, 8);
    for (LONG y = 0; y < 8; ++y) bits.row(y)[0] = 0x0F;  // columns 0-3 entry 0, 4-7 entry 1
    ULONG hatchColours[] = {kGreen, kBlue};              // background, foreground
    ULONG patternColours[] = {0x000000, kGreen};         // black, and the background
    XLATEOBJ hatchTable{0, XO_TABLE, 0, 0, 2, hatchColours}, patternTable{0, XO_TABLE, 0, 0, 2, patternColours};
    TestBrush hatch(&bits.so, &hatchTable, HS_CROSS), pattern(&bits.so, &patternTable, kBrushFirstPattern);
    BRUSHOBJ solid{kGreen, nullptr, 0};
    BRUSHOBJ* brush = fill == Fill::Solid ? &solid : fill == Fill::Hatch ? hatch.bo() : pattern.bo();
    for (int code = 1; code <= 16; ++code) {
        TestPath square;
        addSquare(square, 40 * ((code - 1) % 4) + 2, 40 * ((code - 1) / 4) + 2, 36);
        const MIX mix = fill == Fill::Solid ? static_cast<MIX>(code | code << 8) : static_cast<MIX>(R2_COPYPEN | code << 8);
        EXPECT_TRUE(pdlFillPath(t.surface(), square.po(), nullptr, brush, nullptr, mix, FP_WINDINGMODE)) << code;
    }
    return t.text();
}

TEST(RasterOperations, EachBinaryOperationIsItsTruthTable) {
    for (int code = 1; code <= 16; ++code) {
        const ULONG rop = rop3Of(code);
        EXPECT_EQ(pdlMixToRop3(static_cast<MIX>(code | R2_COPYPEN << 8)), rop | 0xF0u << 8) << code;
        EXPECT_EQ(pdlMixToRop3(static_cast<MIX>(R2_NOP | code << 8)), 0xAAu | rop << 8) << code;
    }
    EXPECT_EQ(rop3Of(R2_NOP), 0xAA);
    EXPECT_EQ(rop3Of(R2_MASKPEN), 0xA0);
}

TEST(RasterOperations, EveryCodePaintsItsBrushUnlessItLeavesTheDestination) {
    struct Case {
        Fill fill;
        int leaves;  // the code whose squares keep the ground
        LONG dx;     // where in a square the brush's background shows
    } cases[] = {
        {Fill::Solid, R2_NOP, 18},
        {Fill::Hatch, R2_NOP, 18},  // halfway between two lines
        {Fill::OneBitPattern, R2_MASKPEN, 3},  // a square's left is 2 past a tile's: column 5 of the tile
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fill));
        PixelPdev t;
        const std::string text = sixteenSquares(t, c.fill);
        auto r = render(text);
        if (!r && !testing::ghostscriptInstalled()) GTEST_SKIP() << "Ghostscript is not installed";
        ASSERT_TRUE(r) << text;
        for (int code = 1; code <= 16; ++code) {
            const LONG left = 40 * ((code - 1) % 4) + 2, top = 40 * ((code - 1) / 4) + 2;
            const LONG x = left + c.dx;
            const Rgb want = code == c.leaves ? rgbOf(kGround) : rgbOf(kGreen);
            EXPECT_EQ(r->at(x, top + 18), want) << "code " << code << "\n" << text;
            EXPECT_EQ(r->at(left - 1, top + 18), rgbOf(kGround)) << "nothing outside square " << code;
        }
    }
}

}  // namespace
}  // namespace pscore
