// TrueType text through slot 6: faces the printer lacks are downloaded as
// bitmap (small) or outline fonts and selected by their unique names; the
// text renders in Ghostscript where FreeType draws its glyphs; a face the
// printer has a font for prints in that device font.
#include "text/text_output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "access/settings_by_id.h"
#include "download/download_test_support.h"
#include "download/font_download.h"
#include "fonts/device_font_record.h"
#include "fonts/fonts_test_support.h"
#include "gstate/graphics_state.h"
#include "images/image_test_support.h"
#include "text/text_test_support.h"
#include <dxtest/engine_fonts.h>
#include <dxtest/root.h>
#include <win/modules.h>

namespace pscore {
namespace {

using testing::deviceFont;
using testing::TextPdev;

constexpr MIX kCopyPen = 0x0D0D;
constexpr const char16_t* kModulePath = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXP.DLL";

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A run of a TrueType face as the engine hands it over: glyph handles at
// positions, enumerated in batches, with the characters they show.
struct TextRun {
    std::u16string text;
    std::vector<POINTL> at;
    std::vector<HGLYPH> glyphs;
    dxtest::EngineRun run;

    TextRun(dxtest::EngineFont& font, std::u16string chars, std::vector<POINTL> positions, FLONG accel = 0)
        : text(std::move(chars)), at(std::move(positions)), glyphs(handles(font, text)), run(glyphs, at) {
        run.so()->flAccel = accel;
        run.so()->pwszOrg = reinterpret_cast<LPWSTR>(text.data());
    }
    TextRun(std::vector<HGLYPH> handles, std::vector<POINTL> positions)
        : at(std::move(positions)), glyphs(std::move(handles)), run(glyphs, at) {}
    STROBJ* so() { return run.so(); }

    static std::vector<HGLYPH> handles(dxtest::EngineFont& font, const std::u16string& chars) {
        std::vector<HGLYPH> out;
        for (char16_t c : chars) out.push_back(font.glyphOf(c));
        return out;
    }
};

std::vector<POINTL> along(size_t n, LONG x, LONG y, LONG step) {
    std::vector<POINTL> at;
    for (size_t i = 0; i < n; ++i) at.push_back(POINTL{x + static_cast<LONG>(i) * step, y});
    return at;
}

struct TrueTypeText : ::testing::Test {
    dxtest::MachineRoot root;
    TextPdev t;
    BRUSHOBJ black{};
    HMODULE module = nullptr;

    void SetUp() override {
        testing::defaultFontSettings(t);
        t.pdev.iPrinterMemory = 5242880;
        // The Type 0 format of composite fonts comes from the driver's resources.
        root.installPackageFiles();
        module = LoadLibraryW(kModulePath);
        ASSERT_NE(module, nullptr);
        t.pdev.hModule = module;
        t.deviceFonts({deviceFont("Courier")});
    }
    void TearDown() override {
        if (module) FreeLibrary(module);
    }
    BOOL textOut(TextRun& g, FONTOBJ* fo) {
        return pdlTextOut(t.surface(), g.so(), fo, nullptr, nullptr, nullptr, &black, nullptr, nullptr, kCopyPen);
    }
    const DownloadedFontEntry* entryOf(FONTOBJ* fo) {
        const DownloadedFontEntry* e = pdlFindDownloadedFont(&t.pdev, fo, TRUE);
        return e ? e : pdlFindDownloadedFont(&t.pdev, fo, FALSE);
    }
};

TEST_F(TrueTypeText, SmallTextGoesAsABitmapFontSelectedAtItsEmSize) {
    // 40 pixels at 600 dpi: 4.8 points, below the 12-point outline threshold.
    dxtest::EngineFont font(dxtest::logFont(u"DejaVu Sans", -40));
    ASSERT_NE(font.fo(), nullptr);
    TextRun hi(font, u"Hi", along(2, 100, 200, 30), SO_FLAG_DEFAULT_PLACEMENT);
    ASSERT_TRUE(textOut(hi, font.fo()));
    std::string out = t.text();
    const DownloadedFontEntry* entry = entryOf(font.fo());
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->flKind & kFontBitmap);
    const std::string name = entry->szName;
    EXPECT_NE(out.find("%%BeginFont: " + name), std::string::npos) << out;
    // The em in pixels, as the bitmaps were drawn at the device's size.
    EXPECT_NE(out.find("[40.004 0 0 -40.004 0 0]/" + name + " MF\n"), std::string::npos) << out;
    // Glyph space is device pixels: the font's matrix undoes that very scale.
    EXPECT_NE(out.find("/FontMatrix [1 40.004 div 0 0 1 40.004 div 0 0] def\n"), std::string::npos) << out;
    EXPECT_LT(out.find("%%EndFont"), out.find(" MF\n")) << "the font before its selection";
    EXPECT_NE(out.find("100 200 M _T\n"), std::string::npos) << out;
    // Same font, glyphs in the printer: nothing but the text.
    ASSERT_TRUE(textOut(hi, font.fo()));
    out = t.text();
    EXPECT_EQ(out.find("%%BeginFont"), std::string::npos) << out;
    EXPECT_EQ(out.find(" MF"), std::string::npos) << out;
    // A new glyph: a section of the font, and the font selected again.
    TextRun ho(font, u"Ho", along(2, 100, 300, 30), SO_FLAG_DEFAULT_PLACEMENT);
    ASSERT_TRUE(textOut(ho, font.fo()));
    out = t.text();
    EXPECT_EQ(count(out, "%%BeginFont: "), 1u) << out;
    EXPECT_EQ(count(out, "/" + name + " MF\n"), 1u) << out;
}

// Bitmaps are drawn turned as the text is; their advances go along the
// turned baseline, so that a string shown at one point follows it.
TEST_F(TrueTypeText, ATurnedBitmapFontsGlyphsAdvanceAlongTheBaseline) {
    for (LONG turn : {0L, 300L, 900L}) {
        dxtest::EngineFont font(dxtest::logFont(u"DejaVu Sans", -40, 400, false, turn));
        ASSERT_NE(font.fo(), nullptr);
        TextRun h(font, u"H", along(1, 100, 200, 30), SO_FLAG_DEFAULT_PLACEMENT);
        ASSERT_TRUE(textOut(h, font.fo()));
        const std::string out = t.text();
        const size_t at = out.find("CD /c");
        ASSERT_NE(at, std::string::npos) << out;
        double x = 0, y = 0;
        ASSERT_EQ(std::sscanf(out.c_str() + out.find('[', at), "[%lf %lf", &x, &y), 2) << out.substr(at, 80);
        // H is 1540 of 2048 units wide; glyph space's y runs up the page.
        const double advance = 1540.0 * 40 / 2048, r = turn / 1800.0 * 3.14159265358979;
        EXPECT_NEAR(x, advance * std::cos(r), 0.01) << turn;
        EXPECT_NEAR(y, advance * std::sin(r), 0.01) << turn;
    }
}

TEST_F(TrueTypeText, LargeTextGoesAsAnOutlineFontScaledByItsTransform) {
    // 120 pixels: 14.4 points.
    dxtest::EngineFont font(dxtest::logFont(u"DejaVu Sans", -120));
    ASSERT_NE(font.fo(), nullptr);
    TextRun g(font, u"Ab", along(2, 100, 300, 80));
    ASSERT_TRUE(textOut(g, font.fo()));
    const std::string out = t.text();
    const DownloadedFontEntry* entry = entryOf(font.fo());
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->flKind & kFontBitmap);
    EXPECT_NE(out.find("eexec"), std::string::npos) << out;
    // DejaVu Sans has over 255 glyphs: a composite, its codes the sub-font's.
    EXPECT_TRUE(entry->fComposite);
    EXPECT_NE(out.find("[120 0 0 -120 0 0]/" + std::string(entry->szName) + " MF\n"), std::string::npos) << out;
    EXPECT_NE(out.find("[80 0 ]100 300 M Tx\n"), std::string::npos) << out;
}

TEST_F(TrueTypeText, ACharacterAType42FontLacksShowsItsNotdefInPlace) {
    t.store(2051, 2);
    // U+0378 is no character: the face's glyph 0 stands for it.
    dxtest::EngineFont font(dxtest::logFont(u"DejaVu Sans", -120));
    ASSERT_NE(font.fo(), nullptr);
    TextRun g(font, u"A\u0378B", along(3, 100, 300, 80), SO_FLAG_DEFAULT_PLACEMENT);
    ASSERT_EQ(g.glyphs[1], 0u);
    ASSERT_TRUE(textOut(g, font.fo()));
    const std::string out = t.text();
    EXPECT_NE(out.find("/FontType 42 def"), std::string::npos);
    const DownloadedFontEntry* entry = pdlFindDownloadedFont(&t.pdev, font.fo(), TRUE);
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->pCodeOf);
    // Three codes of sub-font 0, the second glyph 0's (its encoding .notdef).
    EXPECT_EQ(entry->pCodeOf[0], 1u);
    EXPECT_NE(out.find("(\\004\\005\\006)100 300 M _T\n"), std::string::npos) << out.substr(out.size() > 400 ? out.size() - 400 : 0);
}

TEST_F(TrueTypeText, BoldIsSimulatedOnlyOnEnginesThatLeaveItToTheDriver) {
    dxtest::EngineFont font(dxtest::logFont(u"DejaVu Sans", -40));
    ASSERT_NE(font.fo(), nullptr);
    font.fo()->flFontType |= FO_SIM_BOLD;
    TextRun placed(font, u"ab", along(2, 100, 200, 30));
    t.pdev.prefix.pHostObject->iOSVersion = 0x500;
    ASSERT_TRUE(textOut(placed, font.fo()));
    std::string out = t.text();
    EXPECT_NE(out.find(" _sbld\n"), std::string::npos) << out;
    // Bitmap fonts placed glyph by glyph: the shifted second show.
    EXPECT_EQ(count(out, " M BTZ\n"), 2u) << out;
    t.pdev.prefix.pHostObject->iOSVersion = 0x501;
    pdlResetGraphicsState(&t.pdev);
    ASSERT_TRUE(textOut(placed, font.fo()));
    out = t.text();
    EXPECT_EQ(out.find("_sbld"), std::string::npos) << out;
    EXPECT_EQ(out.find("BT"), std::string::npos) << out;
}

TEST_F(TrueTypeText, TheCodePageDecidesBetweenTheMatchedDeviceFontAndTheDownload) {
    // A resident font of the model, which the metric matcher may choose.
    testing::ByteVector courier = deviceFont("Courier");
    testing::put32(courier, kRecordModelBitField, 1);
    t.deviceFonts({courier});
    settings::set_fUsePrinterFonts(&t.pdev, 1);
    dxtest::EngineFont font(dxtest::logFont(u"DejaVu Sans", -100));
    ASSERT_NE(font.fo(), nullptr);
    TextRun latin(font, u"d\u00e9j\u00e0", along(4, 100, 200, 50), SO_FLAG_DEFAULT_PLACEMENT);
    t.gs().procsetsSent |= kSentReencode;
    ASSERT_TRUE(textOut(latin, font.fo()));
    std::string out = t.text();
    EXPECT_NE(out.find("%%IncludeFont: Courier\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("%%BeginFont"), std::string::npos) << out;
    // The characters in code page 1252, in the reencoded device font.
    EXPECT_NE(out.find("LATENC /_Courier /Courier reencode\n"), std::string::npos) << out;
    EXPECT_NE(out.find("(d\\351j\\340)100 200 M _T\n"), std::string::npos) << out;
    // The euro sign is not in the printer's code page: the face is downloaded.
    TextRun euro(font, u"\u20ac1", along(2, 100, 300, 50), SO_FLAG_DEFAULT_PLACEMENT);
    ASSERT_TRUE(textOut(euro, font.fo()));
    out = t.text();
    EXPECT_NE(out.find("%%BeginFont: "), std::string::npos) << out;
    // Glyph-index text never goes to a device font.
    TextRun indices(font, u"ab", along(2, 100, 400, 50), SO_FLAG_DEFAULT_PLACEMENT | SO_GLYPHINDEX_TEXTOUT);
    ASSERT_TRUE(textOut(indices, font.fo()));
    EXPECT_EQ(t.text().find("Courier"), std::string::npos);
}

TEST_F(TrueTypeText, SlowFontsPlaceEveryGlyphOfASubstitute) {
    testing::ByteVector courier = deviceFont("Courier");
    testing::put32(courier, kRecordModelBitField, 1);
    t.deviceFonts({courier});
    settings::set_fUsePrinterFonts(&t.pdev, 1);
    writeSetting(liveSettings(&t.pdev), 2059, 1);
    dxtest::EngineFont font(dxtest::logFont(u"DejaVu Sans", -100));
    ASSERT_NE(font.fo(), nullptr);
    TextRun one(font, u"a", along(1, 100, 200, 50), SO_FLAG_DEFAULT_PLACEMENT);
    ASSERT_TRUE(textOut(one, font.fo()));
    TextRun two(font, u"ab", along(2, 100, 300, 50), SO_FLAG_DEFAULT_PLACEMENT);
    ASSERT_TRUE(textOut(two, font.fo()));
    const std::string out = t.text();
    EXPECT_NE(out.find("(a)100 200 M _T\n"), std::string::npos) << out;
    EXPECT_NE(out.find("(ab)[50 0 ]100 300 M Tx\n"), std::string::npos) << out;
}

// ---- Glyphs a downloaded font lacks ---------------------------------------------


// An 8 x 6 block of ink whose top left is 2 right of and 6 above the origin.
struct BlockGlyph {
    alignas(GLYPHBITS) BYTE storage[sizeof(GLYPHBITS) + 8];
    GLYPHDEF def{};
    BlockGlyph() {
        auto* bits = reinterpret_cast<GLYPHBITS*>(storage);
        bits->ptlOrigin = POINTL{2, -6};
        bits->sizlBitmap = SIZEL{8, 6};
        std::memset(bits->aj, 0xFF, 6);
        def.pgb = bits;
    }
};

struct MissingGlyphs : TrueTypeText {
    std::unique_ptr<dxtest::EngineFont> font;
    BlockGlyph block;

    void SetUp() override {
        TrueTypeText::SetUp();
        font = std::make_unique<dxtest::EngineFont>(dxtest::logFont(testing::addGlyphFont(root, 200, "Dorvax Text Glyphs "), -40));
        ASSERT_NE(font->fo(), nullptr);
    }
    // Glyphs 1 and 2 of the font around glyph 230, which it lacks and
    // which comes with its bitmap, the three 30 pixels apart.
    std::string shown(FLONG accel, HGLYPH missing = 230) {
        TextRun run({1, missing, 2}, along(3, 100, 200, 30));
        run.so()->flAccel = accel;
        if (!run.so()->pgp) ADD_FAILURE() << "the run comes in one batch";
        run.so()->pgp[1].pgdf = &block.def;
        EXPECT_EQ(textOut(run, font->fo()), missing != 0xFFFFFFFF);
        const std::string out = t.text();
        return out.substr(out.find(" n ") + 3);
    }
};

TEST_F(MissingGlyphs, PlacedGlyphsAreShownEachAtItsPlaceAndTheMissingOneDrawn) {
    const std::string image = "gsave 2 -6 rm a translate\n8 6 scale\n"
                              "<</ImageType 1 /Width 8 /Height 6 /Decode [1 0] /ImageMatrix [8 0 0 6 0 0] /BitsPerComponent 1\n"
                              "/Interpolate F /DataSource <FFFFFFFFFFFF> >> im grestore\n";
    EXPECT_EQ(shown(0), "100 200 M\n(\\001)t\n130 200 M\n" + image + "160 200 M\n(\\002)t\n");
    // Unplaced: the string runs up to the missing glyph, which moves on by its advance.
    EXPECT_EQ(shown(SO_FLAG_DEFAULT_PLACEMENT), "100 200 M\n(\\001)t\n" + image + "30 0 rm (\\002)t\n");
}

TEST_F(MissingGlyphs, OutlinedTextPlacesEveryGlyphAsTheStrokeEndsThePath) {
    t.gs().iWatermarkOutlineWidth = 2;
    const std::string out = shown(SO_FLAG_DEFAULT_PLACEMENT);
    EXPECT_EQ(out.find("100 200 M\n(\\001)F charpath [] 0 setdash 0.238 slwmark s\n130 200 M\ngsave 2 -6 rm"), 0u) << out;
    EXPECT_NE(out.find("im grestore\n160 200 M\n(\\002)F charpath [] 0 setdash 0.238 slwmark s\n"), std::string::npos) << out;
    EXPECT_EQ(out.find(" rm (") , std::string::npos) << out;
}

TEST_F(MissingGlyphs, AGlyphWithoutAHandleFailsTheCall) {
    const std::string out = shown(0, 0xFFFFFFFF);
    EXPECT_EQ(out.find("im"), std::string::npos) << out;
}

TEST_F(MissingGlyphs, TheBitmapInksBesideTheShownGlyphs) {
    if (!testing::ghostscriptInstalled()) GTEST_SKIP() << "Ghostscript is not installed";
    TextRun run({1, 230, 2}, along(3, 100, 200, 30));
    run.so()->pgp[1].pgdf = &block.def;
    ASSERT_TRUE(textOut(run, font->fo()));
    const std::string job = "%!PS-Adobe-3.0\n" + testing::procsetText("zel_ps_97") + "end\n%%EndResource\nZEL_PS_97 begin\n" +
                            "userdict begin\n<</PageSize [300 300]>> setpagedevice\n0 300 translate 1 -1 scale\n" + t.text() +
                            "\nshowpage\n";
    std::string log;
    auto r = testing::render(job, 300, 300, &log);
    ASSERT_TRUE(r) << log;
    auto ink = [&](LONG x, LONG y) { return r->at(x, y)[0] < 128; };
    // The block spans x 132-139 and y 194-199.
    for (LONG y = 194; y < 200; ++y) {
        for (LONG x = 132; x < 140; ++x) EXPECT_TRUE(ink(x, y)) << x << "," << y;
    }
    EXPECT_FALSE(ink(131, 197));
    EXPECT_FALSE(ink(140, 197));
    EXPECT_FALSE(ink(135, 193));
    EXPECT_FALSE(ink(135, 200));
}

// ---- Ghostscript against FreeType ------------------------------------------------

struct Comparison {
    LONG differing = -1;
    LONG inked = 0;
    std::string log;
};

// The text's job rendered one pixel a device pixel, against the FreeType
// bitmaps of its glyphs placed at their GLYPHPOS.
Comparison compareWithFreeType(const std::string& text, FONTOBJ* fo, const TextRun& g, LONG width, LONG height) {
    const std::string job = "%!PS-Adobe-3.0\n" + testing::procsetText("zel_ps_97") + "end\n%%EndResource\nZEL_PS_97 begin\n" +
                            "userdict begin\n<</PageSize [" + std::to_string(width) + " " + std::to_string(height) +
                            "]>> setpagedevice\n0 " + std::to_string(height) + " translate 1 -1 scale\n" + text +
                            "\nshowpage\n";
    std::vector<BYTE> expected(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < g.glyphs.size(); ++i) {
        const POINTL p = g.at[i];
        void* fetched = nullptr;
        HGLYPH h = g.glyphs[i];
        if (FONTOBJ_cGetGlyphs(fo, FO_GLYPHBITS, 1, &h, &fetched) != 1) continue;
        const GLYPHBITS* bits = static_cast<GLYPHDATA*>(fetched)->gdf.pgb;
        const LONG pitch = (bits->sizlBitmap.cx + 7) / 8;
        for (LONG r = 0; r < bits->sizlBitmap.cy; ++r) {
            for (LONG c = 0; c < bits->sizlBitmap.cx; ++c) {
                if (!(bits->aj[r * pitch + c / 8] & (0x80 >> (c % 8)))) continue;
                const LONG x = p.x + bits->ptlOrigin.x + c, y = p.y + bits->ptlOrigin.y + r;
                if (x >= 0 && y >= 0 && x < width && y < height) expected[static_cast<size_t>(y) * width + x] = 1;
            }
        }
    }
    Comparison result;
    auto raster = testing::render(job, width, height, &result.log);
    if (!raster) return result;
    result.differing = 0;
    for (LONG y = 0; y < height; ++y) {
        for (LONG x = 0; x < width; ++x) {
            const bool ink = raster->at(x, y)[0] < 128, want = expected[static_cast<size_t>(y) * width + x] != 0;
            result.inked += want;
            result.differing += ink != want;
        }
    }
    return result;
}

// Glyph handles 1..n in a grid of cells, left to right and down.
std::vector<POINTL> gridOf(DWORD n, LONG cell, LONG columns, LONG em) {
    std::vector<POINTL> at;
    for (DWORD i = 0; i < n; ++i) {
        at.push_back(POINTL{static_cast<LONG>(i % columns) * cell + em / 2, static_cast<LONG>(i / columns) * cell + em});
    }
    return at;
}

std::vector<HGLYPH> firstGlyphs(DWORD n) {
    std::vector<HGLYPH> out;
    for (DWORD i = 1; i <= n; ++i) out.push_back(i);
    return out;
}

TEST_F(TrueTypeText, PlacedTextOverSubfontsRendersAsFreeTypeDrawsIt) {
    if (!testing::ghostscriptInstalled()) GTEST_SKIP() << "Ghostscript is not installed";
    // 300 glyphs, so that their codes run into a second sub-font.
    for (LONG em : {40L, 120L}) {
        dxtest::EngineFont font(dxtest::logFont(u"DejaVu Sans", -em));
        ASSERT_NE(font.fo(), nullptr);
        const LONG cell = em * 2, columns = 20;
        TextRun g(firstGlyphs(300), gridOf(300, cell, columns, em));
        ASSERT_TRUE(textOut(g, font.fo()));
        const std::string out = t.text();
        EXPECT_NE(out.find(" Txy\n"), std::string::npos);
        const Comparison c = compareWithFreeType(out, font.fo(), g, cell * columns, cell * 15);
        ASSERT_GE(c.differing, 0) << c.log;
        EXPECT_GT(c.inked, 300 * em / 2);
        // Bitmaps are FreeType's own; outlines differ by Ghostscript's scan
        // conversion along their edges (about 14 pixels a glyph here).
        EXPECT_LE(c.differing, em == 40 ? 0 : c.inked / 100) << em << " inked " << c.inked << " " << c.log;
    }
}

}  // namespace
}  // namespace pscore
