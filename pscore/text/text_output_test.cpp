// Text output's transcripts: font selection, the show procedures each mode
// asks for, positioned runs and their advances, reencoding, the opaque and
// extra rectangles, and the code writers' bytes.
#include "text/text_output.h"

#include <gtest/gtest.h>

#include "fonts/font_bits.h"
#include "gstate/graphics_state.h"
#include "text/text_test_support.h"
#include <dxtest/root.h>
#include <win/errors.h>

#include <string>
#include <vector>

namespace pscore {
namespace {

using testing::DeviceFontObject;
using testing::deviceFont;
using testing::Glyphs;
using testing::TextPdev;

// Drives the text code against a test device and compares the PostScript it writes with expected
// fragments. Most cases go through pdlTextOut by way of the TextCase fixture; a few call the font
// selection, run and code writer functions directly. The transcript grows over a test, so cases
// that call more than once count occurrences or look for text that only the later call can write.
// The code writer tests check bytes and chunk sizes instead of procedure names.
constexpr MIX kCopyPen = 0x0D0D;

// Counts overlapping matches as well, since each search starts one character after the last hit:
// "aa" occurs twice in "aaa".
size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

struct TextCase : ::testing::Test {
    dxtest::MachineRoot root;
    TextPdev t;
    BRUSHOBJ black{};

    TextCase() {
        // The order gives the face numbers the tests use: Courier is 1, Times-Roman is 2, and 3 is
        // out of range.
        t.deviceFonts({deviceFont("Courier"), deviceFont("Times-Roman")});
        // The Latin reencoding is sent with the prolog in these tests.
        t.gs().procsetsSent |= kSentReencode;
    }
    // Passes no clip and no brush origin. The zeroed brush has colour 0, so the glyphs and extra
    // rectangles are black.
    BOOL textOut(Glyphs& g, FONTOBJ* fo, RECTL* extra = nullptr, RECTL* opaque = nullptr, BRUSHOBJ* opaqueBrush = nullptr) {
        return pdlTextOut(t.surface(), g.str(), fo, nullptr, extra, opaque, &black, opaqueBrush, nullptr, kCopyPen);
    }
};

// The second call must write its glyphs alone, because the font is still current. The needed-font
// bits count from 0 while faces count from 1, so face 1 sets bit 0 and leaves bit 1 clear.
TEST_F(TextCase, TheSameFontTwiceIsSelectedOnceAndAnnouncedOnce) {
    DeviceFontObject font(100, 1);
    ASSERT_TRUE(font.fo());
    Glyphs g = Glyphs::along(u"Hi", 100, 200, 60, SO_FLAG_DEFAULT_PLACEMENT);
    ASSERT_TRUE(textOut(g, font.fo()));
    ASSERT_TRUE(textOut(g, font.fo()));
    const std::string out = t.text();
    EXPECT_EQ(count(out, "%%IncludeFont: Courier\n"), 1u) << out;
    EXPECT_EQ(count(out, "[100 0 0 -100 0 0]/Courier MF\n"), 1u) << out;
    EXPECT_EQ(count(out, "(Hi)100 200 M _T\n"), 2u) << out;
    EXPECT_TRUE(pdlBitsTest(t.pdev.pFontState->pNeededFonts, 0));
    EXPECT_FALSE(pdlBitsTest(t.pdev.pFontState->pNeededFonts, 1));
}

// A reset forgets which font is selected but not which fonts were announced. Courier is therefore
// selected twice and included once, and Times-Roman gets its own selection with its own size of
// 50.
TEST_F(TextCase, AResetSelectsTheFontAgainAndAnotherFontIsSelectedAnew) {
    DeviceFontObject courier(100, 1), times(50, 2);
    Glyphs g = Glyphs::along(u"Hi", 100, 200, 60, SO_FLAG_DEFAULT_PLACEMENT);
    ASSERT_TRUE(textOut(g, courier.fo()));
    pdlResetGraphicsState(&t.pdev);
    ASSERT_TRUE(textOut(g, courier.fo()));
    ASSERT_TRUE(textOut(g, times.fo()));
    const std::string out = t.text();
    EXPECT_EQ(count(out, "/Courier MF\n"), 2u) << out;
    EXPECT_EQ(count(out, "[50 0 0 -50 0 0]/Times-Roman MF\n"), 1u) << out;
    EXPECT_EQ(count(out, "%%IncludeFont: Courier\n"), 1u) << out;
}

// Flushing the fonts drops the announcement, so the next use must include Courier again. The two
// comments have to lie on either side of flushfonts, and the third call, with the font already
// announced again, adds none.
TEST_F(TextCase, AFlushAnnouncesTheDeviceFontAgain) {
    DeviceFontObject font(100, 1);
    Glyphs g = Glyphs::along(u"Hi", 100, 200, 60, SO_FLAG_DEFAULT_PLACEMENT);
    ASSERT_TRUE(pdlSaveState(&t.pdev, FALSE));
    ASSERT_TRUE(textOut(g, font.fo()));
    ASSERT_TRUE(pdlFlushFonts(&t.pdev));
    ASSERT_TRUE(textOut(g, font.fo()));
    ASSERT_TRUE(textOut(g, font.fo()));
    const std::string out = t.text();
    EXPECT_EQ(count(out, "%%IncludeFont: Courier\n"), 2u) << out;
    EXPECT_LT(out.find("%%IncludeFont"), out.find("flushfonts"));
    EXPECT_GT(out.rfind("%%IncludeFont"), out.find("flushfonts"));
    EXPECT_TRUE(pdlBitsTest(t.pdev.pFontState->pNeededFonts, 0));
}

TEST_F(TextCase, PlacedGlyphsOnOneLineGoOutWithTxPairsWithTxy) {
    DeviceFontObject font(100, 1);
    // The list holds the step from each glyph to the next, 150 - 100 = 50 and 230 - 150 = 80, and
    // closes with 0 for the last glyph. All share y 200, so one number per glyph is enough.
    Glyphs level(u"abc", {{100, 200}, {150, 200}, {230, 200}});
    ASSERT_TRUE(textOut(level, font.fo()));
    EXPECT_NE(t.text().find("(abc)[50 80 0 ]100 200 M Tx\n"), std::string::npos);
    // The second glyph moves down by 10, so every step becomes an x and y pair: 50 10, then 80 0,
    // then the closing 0 0.
    Glyphs stepped(u"abc", {{100, 200}, {150, 210}, {230, 210}});
    ASSERT_TRUE(textOut(stepped, font.fo()));
    EXPECT_NE(t.text().find("(abc)[50 10 80 0 0 0 ]100 200 M Txy\n"), std::string::npos);
}

TEST_F(TextCase, SeventyAdvancesGoOutInGroupsOfAtMostSixtyTwo) {
    DeviceFontObject font(20, 1);
    // 71 glyphs have 70 steps of 12 between them, and the closing 0 makes 71 numbers: 62 before
    // the line end and 9 after it.
    Glyphs g = Glyphs::along(std::u16string(71, u'x'), 10, 100, 12);
    ASSERT_TRUE(textOut(g, font.fo()));
    const std::string out = t.text();
    const size_t open = out.find(")["), close = out.find("]10 100 M Tx\n");
    ASSERT_NE(open, std::string::npos) << out;
    ASSERT_NE(close, std::string::npos) << out;
    const std::string list = out.substr(open + 2, close - open - 2);
    EXPECT_EQ(count(list, "12 "), 70u);
    EXPECT_TRUE(list.ends_with("0 ")) << list;
    // 71 numbers: a group of 62, a line end, the rest.
    EXPECT_EQ(count(list, "\n"), 1u);
    EXPECT_EQ(count(list.substr(0, list.find('\n')), " "), 62u);
}

// A single glyph has no step to write, so it goes out as a plain string even without the default
// placement flag.
TEST_F(TextCase, OneGlyphIsShownAsAString) {
    DeviceFontObject font(100, 1);
    Glyphs one = Glyphs::along(u"a", 100, 200, 0);
    ASSERT_TRUE(textOut(one, font.fo()));
    EXPECT_NE(t.text().find("(a)100 200 M _T\n"), std::string::npos);
}

// A substitute shows the characters in code page 1252; with fSlowFonts its
// glyphs keep GDI's places even when GDI says they are the default ones.
TEST_F(TextCase, ASubstituteWithSlowFontsIsAlwaysPlaced) {
    DeviceFontObject font(100, 1);
    Glyphs g = Glyphs::along(u"ab", 100, 200, 60, SO_FLAG_DEFAULT_PLACEMENT);
    // The run is built by hand because pdlTextOut does not mark a device font as substituted. The
    // same two glyphs are shown before and after the setting is stored, and only then do they get
    // an advance list; a single glyph still goes out as a string.
    TextRunState run{};
    run.flAccel = SO_FLAG_DEFAULT_PLACEMENT;
    run.iFontIndex = 1;
    run.fDeviceFont = TRUE;
    run.fSubstituted = TRUE;
    ASSERT_TRUE(pdlSelectTextFont(&t.pdev, font.fo(), g.str(), run));
    ASSERT_TRUE(pdlShowGlyphRun(&t.pdev, 2, g.pos.data(), font.fo(), run, g.so.pwszOrg));
    EXPECT_NE(t.text().find("(ab)100 200 M _T\n"), std::string::npos);
    t.store(settings::k_fSlowFonts, 1);
    ASSERT_TRUE(pdlShowGlyphRun(&t.pdev, 2, g.pos.data(), font.fo(), run, g.so.pwszOrg));
    EXPECT_NE(t.text().find("(ab)[60 0 ]100 200 M Tx\n"), std::string::npos);
    ASSERT_TRUE(pdlShowGlyphRun(&t.pdev, 1, g.pos.data(), font.fo(), run, g.so.pwszOrg));
    EXPECT_NE(t.text().find("(a)100 200 M _T\n"), std::string::npos);
}

// The plain word leaves Courier in its own encoding. The accented character U+00E9 is outside
// ASCII, so the next call writes the reencoding and selects the underscored name; the call after
// that finds both done. In the string the character appears as octal 351, which is 0xE9.
TEST_F(TextCase, NonAsciiDeviceTextIsReencodedOnceThenShownInTheUnderscoredFont) {
    DeviceFontObject font(100, 1);
    Glyphs ascii = Glyphs::along(u"cafe", 100, 200, 50, SO_FLAG_DEFAULT_PLACEMENT);
    ASSERT_TRUE(textOut(ascii, font.fo()));
    EXPECT_EQ(t.text().find("reencode"), std::string::npos);
    Glyphs accented = Glyphs::along(u"caf\u00e9", 100, 300, 50, SO_FLAG_DEFAULT_PLACEMENT);
    ASSERT_TRUE(textOut(accented, font.fo()));
    ASSERT_TRUE(textOut(accented, font.fo()));
    const std::string out = t.text();
    EXPECT_EQ(count(out, "LATENC /_Courier /Courier reencode\n[100 0 0 -100 0 0]/_Courier MF\n"), 1u) << out;
    EXPECT_EQ(count(out, "(caf\\351)100 300 M _T\n"), 2u) << out;
}

// Decorative and symbol fonts keep their own encoding.
TEST_F(TextCase, SymbolAndDecorativeFontsAreNotReencoded) {
    // These replace the fixture's fonts. The second has an ANSI charset, so the charset alone
    // cannot be what keeps a font from being reencoded.
    t.deviceFonts({deviceFont("Symbol", SYMBOL_CHARSET), deviceFont("ZapfDingbats", ANSI_CHARSET, 0x52)});
    for (ULONG face : {1u, 2u}) {
        DeviceFontObject font(100, face);
        Glyphs g = Glyphs::along(u"\u00e9", 100, 200, 0);
        ASSERT_TRUE(textOut(g, font.fo()));
        EXPECT_EQ(t.text().find("reencode"), std::string::npos) << face;
    }
}

// The bold factor follows the font selection, and the italics are switched on by _SIF and off by
// _RF around the glyphs. With default placement the string is shown whole with BT; with placed
// glyphs each gets its own BTZ line, the second at 100 + 60 = 160.
TEST_F(TextCase, BoldAndItalicSimulationsOfADeviceFont) {
    DeviceFontObject font(100, 1, 0, FO_SIM_BOLD | FO_SIM_ITALIC);
    Glyphs plain = Glyphs::along(u"ab", 100, 200, 60, SO_FLAG_DEFAULT_PLACEMENT);
    ASSERT_TRUE(textOut(plain, font.fo()));
    std::string out = t.text();
    // 100 x 100 points' em (12 at 600 dpi) x 600 / 250000: 2.88 pixels.
    EXPECT_NE(out.find("/Courier MF\n2.8"), std::string::npos) << out;
    EXPECT_NE(out.find(" _sbld\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" _SIF\n(ab)100 200 M BT\n _RF\n"), std::string::npos) << out;
    // Placed bold glyphs of a device font are shown one by one, shifted.
    Glyphs placed = Glyphs::along(u"ab", 100, 200, 60);
    ASSERT_TRUE(textOut(placed, font.fo()));
    out = t.text();
    EXPECT_NE(out.find(" _SIF\n(a)100 200 M BTZ\n(b)160 200 M BTZ\n _RF\n"), std::string::npos) << out;
}

// The font still asks for bold, but a factor of 0 keeps fSimBold off, so neither the selection nor
// the show procedure changes.
TEST_F(TextCase, NoBoldFactorMeansNoBoldSimulation) {
    t.pdev.iPercentage = 0;
    DeviceFontObject font(100, 1, 0, FO_SIM_BOLD);
    Glyphs g = Glyphs::along(u"ab", 100, 200, 60, SO_FLAG_DEFAULT_PLACEMENT);
    ASSERT_TRUE(textOut(g, font.fo()));
    const std::string out = t.text();
    EXPECT_EQ(out.find("_sbld"), std::string::npos) << out;
    EXPECT_NE(out.find("(ab)100 200 M _T\n"), std::string::npos) << out;
}

// One mode is cleared before the other is checked alone. A default-placed run is shown as one
// string, while placed glyphs go out one per line at their own positions, and for outlines each
// then starts with its own newpath.
TEST_F(TextCase, WatermarkModesShowOutlinesAndPatternFills) {
    DeviceFontObject font(100, 1);
    Glyphs g = Glyphs::along(u"ab", 100, 200, 60, SO_FLAG_DEFAULT_PLACEMENT);
    t.gs().iWatermarkOutlineWidth = 3;
    ASSERT_TRUE(textOut(g, font.fo()));
    EXPECT_NE(t.text().find("(ab)100 200 M 0.359 TO\n"), std::string::npos);
    t.gs().iWatermarkOutlineWidth = 0;
    t.gs().fWatermarkTransparent = 1;
    ASSERT_TRUE(textOut(g, font.fo()));
    EXPECT_NE(t.text().find("(ab)100 200 M TT\n"), std::string::npos);
    Glyphs placed = Glyphs::along(u"ab", 100, 200, 60);
    ASSERT_TRUE(textOut(placed, font.fo()));
    EXPECT_NE(t.text().find("(a)100 200 M TT\n(b)160 200 M TT\n"), std::string::npos);
    t.gs().fWatermarkTransparent = 0;
    t.gs().iWatermarkOutlineWidth = 2;
    ASSERT_TRUE(textOut(placed, font.fo()));
    EXPECT_NE(t.text().find("(a)n 100 200 M 0.238 TO\n(b)n 160 200 M 0.238 TO\n"), std::string::npos);
}

TEST_F(TextCase, OpaqueAndExtraRectanglesAreFilled) {
    DeviceFontObject font(100, 1);
    Glyphs g = Glyphs::along(u"ab", 100, 200, 60, SO_FLAG_DEFAULT_PLACEMENT);
    BRUSHOBJ white{};
    white.iSolidColor = 0xFFFFFF;
    RECTL opaque{90, 100, 300, 230};
    // The all-zero entry ends the list. B takes width, height, left and top, so the opaque
    // rectangle gives 300 - 90 = 210 and 230 - 100 = 130, and the first extra one gives 120 and 5.
    // Both extra rectangles share one path and one fill.
    RECTL extra[] = {{100, 210, 220, 215}, {100, 160, 220, 165}, {0, 0, 0, 0}};
    ASSERT_TRUE(textOut(g, font.fo(), extra, &opaque, &white));
    const std::string out = t.text();
    EXPECT_NE(out.find("n\n210 130 90 100 B\n1 g\nf\n"), std::string::npos) << out;
    EXPECT_NE(out.find("(ab)100 200 M _T\nn\n120 5 100 210 B\n120 5 100 160 B\nf\n"), std::string::npos) << out;
}

TEST_F(TextCase, AnEmptyFirstExtraRectangleStillWritesNewpath) {
    DeviceFontObject font(100, 1);
    Glyphs g = Glyphs::along(u"ab", 100, 200, 60, SO_FLAG_DEFAULT_PLACEMENT);
    // The empty rectangle comes first and ends the list, so the real one behind it must not be
    // drawn.
    RECTL extra[] = {{0, 0, 0, 0}, {100, 210, 220, 215}};
    ASSERT_TRUE(textOut(g, font.fo(), extra));
    const std::string out = t.text();
    EXPECT_TRUE(out.ends_with("(ab)100 200 M _T\nn\n")) << out;
}

TEST_F(TextCase, BadCallsAreInvalidParameters) {
    // The fixture has two device fonts, so face 3 is just past the end and face 0 is below the
    // first valid index.
    DeviceFontObject font(100, 1), beyond(100, 3), zero(100, 0);
    Glyphs g = Glyphs::along(u"ab", 100, 200, 60);
    // The last error is cleared before each call so that a value left by an earlier one cannot
    // satisfy the check. The empty transcript at the end shows that rejected calls write nothing.
    SetLastError(0);
    EXPECT_FALSE(pdlTextOut(t.surface(), nullptr, font.fo(), nullptr, nullptr, nullptr, &black, nullptr, nullptr, kCopyPen));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    SetLastError(0);
    EXPECT_FALSE(pdlTextOut(t.surface(), g.str(), nullptr, nullptr, nullptr, nullptr, &black, nullptr, nullptr, kCopyPen));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    for (DeviceFontObject* bad : {&beyond, &zero}) {
        SetLastError(0);
        EXPECT_FALSE(textOut(g, bad->fo()));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    EXPECT_EQ(t.text(), "");
}

// With the page output closed the call reports success and writes nothing; with no output at all
// it fails. The first flag is cleared in between so that the second is tested by itself.
TEST_F(TextCase, SuppressedDrawingSucceedsWithoutOutputAndNoOutputFails) {
    DeviceFontObject font(100, 1);
    Glyphs g = Glyphs::along(u"ab", 100, 200, 60);
    t.pdev.flags |= kJobPageOutputClosed;
    EXPECT_TRUE(textOut(g, font.fo()));
    t.pdev.flags &= ~static_cast<DWORD>(kJobPageOutputClosed);
    t.pdev.flags |= kJobNoOutput;
    EXPECT_FALSE(textOut(g, font.fo()));
    EXPECT_EQ(t.text(), "");
}

// Hostile names from the font database come out as one regular name token.
TEST_F(TextCase, HostileDeviceFontNamesComeOutSafe) {
    // The name holds string delimiters, spaces, a line end and percent signs, any of which would
    // break up a PostScript name or a comment line. The accented glyph forces a reencoding, so the
    // name is checked in all three places where it is written.
    t.deviceFonts({deviceFont("Evil) show (x\n%%EOF")});
    DeviceFontObject font(100, 1);
    Glyphs g = Glyphs::along(u"\u00e9", 100, 200, 0);
    ASSERT_TRUE(textOut(g, font.fo()));
    const std::string out = t.text();
    EXPECT_NE(out.find("%%IncludeFont: Evil*_show_*xk__EOF\n"), std::string::npos) << out;
    EXPECT_NE(out.find("/Evil*_show_*xk__EOF MF\n"), std::string::npos) << out;
    EXPECT_NE(out.find("LATENC /_Evil*_show_*xk__EOF /Evil*_show_*xk__EOF reencode\n"), std::string::npos) << out;
}

TEST_F(TextCase, AsciiEightyFiveOutputWritesLongStringsInItsForm) {
    // In this protocol "Hello" goes out as a base-85 string: its first four bytes become five
    // characters and the fifth becomes two. A one-character string stays in parentheses.
    t.pdev.iOutputProtocol = 1;
    DeviceFontObject font(100, 1);
    Glyphs g = Glyphs::along(u"Hello", 100, 200, 60, SO_FLAG_DEFAULT_PLACEMENT);
    ASSERT_TRUE(textOut(g, font.fo()));
    EXPECT_NE(t.text().find("<~87cURDZ~>100 200 M _T\n"), std::string::npos);
    Glyphs one = Glyphs::along(u"H", 100, 200, 0);
    ASSERT_TRUE(textOut(one, font.fo()));
    EXPECT_NE(t.text().find("(H)100 200 M _T\n"), std::string::npos);
}

TEST(TextSelection, EmSizeAndVectorLength) {
    EXPECT_EQ(pdlVectorLength(0, -7), 7);
    EXPECT_EQ(pdlVectorLength(3, 4), 5);
    // The true length is about 1.41, so the expected 2 shows rounding up, not to the nearest
    // number. With one component 0 the result is the other's absolute value.
    EXPECT_EQ(pdlVectorLength(1, 1), 2);
    EXPECT_EQ(pdlVectorLength(-1600, 0), 1600);
    dxtest::MachineRoot root;
    TextPdev t;
    t.deviceFonts({deviceFont("Courier")});
    DeviceFontObject font(100, 1);
    FLOATL xform[4];
    // 100 pixels at 600 dpi: 12 points.
    EXPECT_EQ(pdlComputeEmSize(&t.pdev, font.fo(), xform), 12 * 256);
    EXPECT_NEAR(xform[0], 100.0 / 2048, 1e-6);
}

TEST(TextOutputMark, StepsUntilItsLimitAndWritesItsPatternAfterMF) {
    PdlPdev pdev{};
    pdev.dwOutputMark = kOutputMarkStart;
    std::string written;
    for (int call = 0; call < 20; ++call) {
        pdlStepOutputMark(&pdev);
        char mark[4];
        pdlTakeOutputMark(&pdev, mark);
        written += std::string("|") + mark;
    }
    // A bar starts each of the 20 calls, so the pending characters show up after the 3rd, 6th and
    // 10th bars and nothing follows later. The counter in the top byte stops at 12 although the
    // calls go on.
    EXPECT_EQ(written, "||| |||\t|||| \t ||||||||||");
    EXPECT_EQ(pdev.dwOutputMark >> 24, 12u);
}

// ---- Code writers ----

struct CodePdev : TextPdev {
    std::string bytes() { return text(); }
};

TEST(CodeWriters, TwoHundredGlyphsAlternatingSubfontsDecode) {
    CodePdev t;
    std::vector<WORD> codeOf(500);
    // The identity map makes each code equal its glyph index, so the decoded codes can be compared
    // with the indices directly.
    for (WORD i = 0; i < 500; ++i) codeOf[i] = i;
    DownloadedFontEntry font{};
    font.cGlyphs = 500;
    font.pCodeOf = codeOf.data();
    std::vector<WORD> indices;
    // Even positions stay in sub-font 0 and odd ones fall in sub-font 1: position 1 is index 251,
    // sent as 255, 1, 5 and decoded as 250 + 5 - 4.
    for (int i = 0; i < 200; ++i) indices.push_back(static_cast<WORD>(i % 2 ? 250 + i : i));
    indices.push_back(kMissingGlyph);  // never an index of the code map
    // Also past the 500 glyphs, so it must be skipped like the missing glyph; both are cut from
    // the expected list below.
    indices.push_back(600);
    ASSERT_TRUE(pdlEmitSubfontCodes(&t.pdev, static_cast<ULONG>(indices.size()), indices.data(), font));
    const std::string out = t.bytes();
    // Decoded: 255 n switches the sub-font, any other byte is code - 4 of it.
    std::vector<WORD> decoded;
    DWORD subfont = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const BYTE b = static_cast<BYTE>(out[i]);
        // A glyph byte cannot be mistaken for the selector, since 250 glyphs starting at 4 end at
        // 253.
        if (b == kSubfontSelector) {
            ASSERT_LT(i + 1, out.size());
            subfont = static_cast<BYTE>(out[++i]);
            continue;
        }
        decoded.push_back(static_cast<WORD>(subfont * kSubfontGlyphs + b - 4));
    }
    indices.resize(200);
    EXPECT_EQ(decoded, indices);
    // The first glyph is of sub-font 0, each later one switches.
    EXPECT_EQ(out.size(), 1u + 199u * 3);
}

// The writer hands out chunks of at most 255 bytes, never splitting a group.
struct ChunkCounter {
    std::vector<DWORD> sizes;
    // Matches the filter callback's signature, with the counter itself passed as the user pointer;
    // only the size of each chunk is kept.
    static void take(void* user, PdlPdev*, const BYTE*, DWORD count) noexcept {
        static_cast<ChunkCounter*>(user)->sizes.push_back(count);
    }
};

TEST(CodeWriters, ChunksNeverSplitAGroup) {
    CodePdev t;
    std::vector<WORD> codeOf(500);
    for (WORD i = 0; i < 500; ++i) codeOf[i] = i;
    DownloadedFontEntry font{};
    font.cGlyphs = 500;
    font.pCodeOf = codeOf.data();
    std::vector<WORD> indices;
    // Index 260 is in sub-font 1 and 3 is in sub-font 0, so every glyph switches and takes three
    // bytes. 85 such groups fill a chunk of 255.
    for (int i = 0; i < 300; ++i) indices.push_back(static_cast<WORD>(i % 2 ? 3 : 260));
    ChunkCounter counter;
    FilterCallback callback{&ChunkCounter::take, &counter};
    FilterStage* mark = pdlPushFilter(&t.pdev, kFilterCallbackSink, &callback);
    ASSERT_TRUE(pdlPushed(&t.pdev, mark));
    ASSERT_TRUE(pdlEmitSubfontCodes(&t.pdev, static_cast<ULONG>(indices.size()), indices.data(), font));
    // Each code takes two bytes, so 127 codes make 254 and the next one has to wait for a new
    // chunk. The 600 bytes leave 92 for the last.
    std::vector<WORD> wide(300, 0x8140);
    ASSERT_TRUE(pdlEmitDbcsCodes(&t.pdev, static_cast<ULONG>(wide.size()), wide.data(), nullptr));
    pdlPopFilters(&t.pdev, mark);
    ASSERT_FALSE(counter.sizes.empty());
    for (DWORD n : counter.sizes) EXPECT_LE(n, kCodeChunk);
    // Groups of three (sub-font switches) fill 255 exactly; pairs stop at 254.
    EXPECT_EQ(counter.sizes[0], 255u);
    EXPECT_EQ(counter.sizes.back() % 2, 0u);
}

TEST(CodeWriters, DoubleByteCodesAtTheAdjustmentLimits) {
    struct Case {
        WORD code;
        DWORD flags;
        WORD adjusted;
    } cases[] = {
        {0xEB3F, 0x40, 0xEB3F}, {0xEB40, 0x40, 0x8145}, {0xFFFF, 0x40, 0x8145}, {0xEB40, 0x00, 0xEB40},
        {0x80FF, 0x60, 0x80FF}, {0x8100, 0x60, 0xEB00}, {0x83FF, 0x60, 0xEDFF}, {0x8400, 0x60, 0x8400},
        {0x8740, 0x60, 0xEE40}, {0x87FF, 0x60, 0xEEFF}, {0x9FFF, 0x60, 0x9FFF}, {0xEB40, 0x60, 0xEB45},
        {0xE000, 0x60, 0xE000}, {0x8740, 0x20, 0x8740},
    };
    for (const Case& c : cases) EXPECT_EQ(pdlAdjustDbcsCode(c.code, c.flags), c.adjusted) << std::hex << c.code;
    CodePdev t;
    t.deviceFonts({deviceFont("Mincho", SHIFTJIS_CHARSET, 0x11, 0x60)});
    const WORD codes[] = {0x41, 0x8100, 0x8740, 0xEB40};
    ASSERT_TRUE(pdlEmitDbcsCodes(&t.pdev, 4, codes, t.records[0].data()));
    // 0x41 is below 256 and goes out as one byte, the others as two. The length is given because
    // the expected bytes contain a zero, which would otherwise end the string.
    EXPECT_EQ(t.bytes(), std::string("\x41\xEB\x00\xEE\x40\xEB\x45", 7));
}

TEST(CodeWriters, ByteCodesGoOutWhole) {
    CodePdev t;
    std::string bytes(600, 'x');
    // 600 bytes need three chunks, of at most 255 each; the different last byte shows that the
    // tail arrives and arrives last.
    bytes[599] = 'y';
    ASSERT_TRUE(pdlEmitByteCodes(&t.pdev, 600, reinterpret_cast<const BYTE*>(bytes.data())));
    EXPECT_EQ(t.bytes(), bytes);
}

}  // namespace
}  // namespace pscore
