#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <regex>

#include "download/download_parts.h"
#include "download/download_test_support.h"
#include "download/font_download.h"
#include "download/font_names.h"
#include "download/standard_names.h"
#include "download/type1_encoding.h"
#include <win/errors.h>
#include "fonts/font_bits.h"
#include "images/image_test_support.h"
#include <dxtest/engine_fonts.h>
#include <dxtest/engine_objects.h>
#include <dxtest/root.h>
#include <win/gdi_text.h>
#include <win/modules.h>
#include <win/strings.h>

namespace pscore {
namespace {

using testing::GstatePdev;

constexpr const char16_t* kModulePath = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXP.DLL";

class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::defaultFontSettings(t);
        t.pdev.iPrinterMemory = 5242880;
        root.installPackageFiles();
        module = LoadLibraryW(kModulePath);
        ASSERT_NE(module, nullptr);
        t.pdev.hModule = module;
    }
    void TearDown() override {
        if (module) FreeLibrary(module);
    }

    std::vector<HGLYPH> glyphsOf(dxtest::EngineFont& font, const std::u16string& text) {
        std::vector<HGLYPH> glyphs;
        for (char16_t c : text) glyphs.push_back(font.glyphOf(c));
        return glyphs;
    }
    std::string download(dxtest::EngineFont& font, const std::vector<HGLYPH>& glyphs, BOOL outline, BOOL* written = nullptr) {
        dxtest::EngineRun run(glyphs, {});
        t.text();
        EXPECT_TRUE(pdlDownloadFont(&t.pdev, font.fo(), nullptr, run.so(), outline, written));
        return t.text();
    }
    PdlFontState& fonts() { return *t.pdev.pFontState; }

    dxtest::MachineRoot root;
    GstatePdev t;
    HMODULE module = nullptr;
};

// The programs of a download, each from its "%%BeginFont:" line to its "%%EndFont".
std::vector<std::string> programs(const std::string& text) {
    std::vector<std::string> out;
    for (size_t at = text.find("%%BeginFont: "); at != std::string::npos; at = text.find("%%BeginFont: ", at + 1)) {
        const size_t end = text.find("%%EndFont", at);
        out.push_back(text.substr(at, end - at));
    }
    return out;
}

// The job around downloaded fonts: the main procset and a page in device
// pixels, y down.
std::string jobProlog(LONG width, LONG height) {
    return "%!PS-Adobe-3.0\n" + testing::procsetText("zel_ps_97") + "end\n%%EndResource\nZEL_PS_97 begin\nuserdict begin\n" +
           "<</PageSize [" + std::to_string(width) + " " + std::to_string(height) +
           "]>> setpagedevice\n0 " + std::to_string(height) + " translate 1 -1 scale\n";
}

// ---- The Type 1 program against the TrueType outlines -------------------------

// Each case downloads other glyphs into the one outline font that the
// file's realisations share: a turned realisation's glyphs are the same
// glyphs as an upright one's, their widths as horizontal.
TEST_F(DownloadTest, Type1CharstringsDrawTheTrueTypeOutlinesAndWidths) {
    // A face of its own 200 glyphs: a simple font, codes are glyph indices.
    const std::string path = (root.path() / "c" / "fonts200.ttf").string();
    std::filesystem::create_directories(root.path() / "c");
    testing::type1Oracle("font 200 'Dorvax Two Hundred' " + path);
    ASSERT_EQ(AddFontResourceW(u"C:\\fonts200.ttf"), 1);
    struct Case {
        LONG em;          // pixels
        LONG escapement;  // tenths of a degree
        double outline;   // font units a point may stray: the 28.4 grid is 2048 / (16 em)
    };
    const Case cases[] = {{-1000, 0, 1.0}, {-100, 300, 2.0}, {-100, 0, 2.0}, {-100, 900, 2.0}};
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(::testing::Message() << c.em << " pixels turned " << c.escapement);
        LOGFONTW lf = dxtest::logFont(u"Dorvax Two Hundred", c.em);
        lf.lfEscapement = lf.lfOrientation = c.escapement;
        dxtest::EngineFont font(lf);
        ASSERT_NE(font.fo(), nullptr);
        std::vector<HGLYPH> glyphs;
        std::string pairs;
        for (HGLYPH g = 1 + static_cast<HGLYPH>(k); g < 200; g += 7) {
            glyphs.push_back(g);
            pairs += " G" + std::to_string(g) + "=" + std::to_string(g);
        }
        const std::string text = download(font, glyphs, TRUE);
        ASSERT_EQ(programs(text).size(), 1u);
        if (k == 0) {
            EXPECT_NE(text.find("/FontMatrix [1 2048 div 0 0 1 2048 div 0 0] def"), std::string::npos);
        }
        const std::string worst = testing::type1Oracle("compare " + testing::tempFile("t1.txt", text) + " " + path + " 1" + pairs);
        double outline = -1, width = -1;
        ASSERT_EQ(std::sscanf(worst.c_str(), "%lf %lf", &outline, &width), 2) << worst;
        EXPECT_LE(outline, c.outline) << worst;
        // The face's advance exactly, with no vertical part.
        EXPECT_EQ(width, 0.0) << worst;
    }
}

// ---- Ghostscript renders against FreeType's bitmaps ----------------------------

// The codes that show glyph g of a downloaded font: one byte, or for a
// composite the sub-font escape and the code in its sub-font.
std::string showCodes(const DownloadedFontEntry& entry, DWORD g) {
    char hex[16];
    if (!pdlIsBigFont(entry)) {
        std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(g));
    } else {
        const unsigned c = entry.pCodeOf[g];
        std::snprintf(hex, sizeof hex, "FF%02X%02X", c / 250, c % 250 + 4);
    }
    return hex;
}

struct GridRender {
    LONG differing = 0;
    LONG inked = 0;  // pixels FreeType sets
    std::string log;
};

// Shows each glyph in its own cell of a grid with the downloaded font and
// compares the page with the glyphs' FreeType bitmaps.
GridRender renderGrid(DownloadTest& test, GstatePdev& t, dxtest::EngineFont& font, const std::string& fonts,
                      const std::vector<HGLYPH>& glyphs, BOOL outline, LONG em, LONG cell = 0) {
    if (cell == 0) cell = em * 2;
    const LONG columns = glyphs.size() < 25 ? static_cast<LONG>(glyphs.size()) : 25;
    const LONG rows = static_cast<LONG>((glyphs.size() + columns - 1) / columns);
    const LONG width = cell * columns, height = cell * rows;
    const DownloadedFontEntry* entry = pdlFindDownloadedFont(&t.pdev, font.fo(), outline);
    GridRender result;
    if (!entry) return result;
    std::string job = jobProlog(width, height) + fonts + "/" + entry->szName + " findfont [" + std::to_string(em) +
                      " 0 0 " + std::to_string(-em) + " 0 0] makefont setfont\n";
    std::vector<BYTE> expected(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const LONG x = static_cast<LONG>(i % columns) * cell + em / 2, y = static_cast<LONG>(i / columns) * cell + em;
        job += std::to_string(x) + " " + std::to_string(y) + " moveto <" + showCodes(*entry, glyphs[i]) + "> show\n";
        void* fetched = nullptr;
        HGLYPH g = glyphs[i];
        if (FONTOBJ_cGetGlyphs(font.fo(), FO_GLYPHBITS, 1, &g, &fetched) != 1) continue;
        const GLYPHBITS* bits = static_cast<GLYPHDATA*>(fetched)->gdf.pgb;
        const LONG pitch = (bits->sizlBitmap.cx + 7) / 8;
        for (LONG r = 0; r < bits->sizlBitmap.cy; ++r) {
            for (LONG c = 0; c < bits->sizlBitmap.cx; ++c) {
                if (!(bits->aj[r * pitch + c / 8] & (0x80 >> (c % 8)))) continue;
                const LONG px = x + bits->ptlOrigin.x + c, py = y + bits->ptlOrigin.y + r;
                if (px >= 0 && py >= 0 && px < width && py < height) expected[static_cast<size_t>(py) * width + px] = 1;
            }
        }
    }
    job += "showpage\n";
    auto raster = testing::render(job, width, height, &result.log);
    if (!raster) {
        result.differing = -1;
        return result;
    }
    for (LONG y = 0; y < height; ++y) {
        for (LONG x = 0; x < width; ++x) {
            const bool ink = raster->at(x, y)[0] < 128;
            const bool want = expected[static_cast<size_t>(y) * width + x] != 0;
            result.inked += want ? 1 : 0;
            result.differing += ink != want ? 1 : 0;
        }
    }
    return result;
}

TEST_F(DownloadTest, SixHundredGlyphsRenderAsFreeTypeDrawsThem) {
    if (!testing::ghostscriptInstalled()) GTEST_SKIP() << "Ghostscript is not installed";
    dxtest::EngineFont font(dxtest::logFont(u"DejaVu Sans", -40));
    ASSERT_NE(font.fo(), nullptr);
    std::vector<HGLYPH> glyphs;
    for (HGLYPH g = 1; glyphs.size() < 600; ++g) glyphs.push_back(g);
    for (BOOL outline : {FALSE, TRUE}) {
        const std::string fonts = download(font, glyphs, outline);
        // Three sub-fonts of 250 glyphs under the composite.
        EXPECT_NE(fonts.find("_002\n"), std::string::npos);
        const GridRender r = renderGrid(*this, t, font, fonts, glyphs, outline, 40);
        ASSERT_GE(r.differing, 0) << r.log;
        EXPECT_GT(r.inked, 600 * 40);
        // Type 3 is FreeType's own bitmaps; Type 1 differs by Ghostscript's scan conversion along the edges.
        EXPECT_LE(r.differing, outline ? 600 * 4 : 0) << (outline ? "Type 1" : "Type 3") << " " << r.log;
    }
}

// A string that shows a glyph more than once sends it once, in the section
// its first occurrence opens; a later string sends only the glyphs it adds.
// In a big font each glyph sent takes the next code, so the codes count the
// glyphs sent. The font shows every glyph as FreeType draws it.
TEST_F(DownloadTest, AGlyphTwiceInOneStringIsSentOnce) {
    if (!testing::ghostscriptInstalled()) GTEST_SKIP() << "Ghostscript is not installed";
    struct Kind {
        const char* name;
        BOOL outline;
        LONG format;  // the download format setting: 0 by size, 2 Type 42
        DWORD kind;
    } kinds[] = {{"Type 3", FALSE, 0, kKindType3}, {"Type 1", TRUE, 0, kKindType1}, {"Type 42", TRUE, 2, kKindType42}};
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        GstatePdev p;
        testing::defaultFontSettings(p);
        p.pdev.iPrinterMemory = 12582912;
        p.pdev.hModule = module;
        p.store(2051, k.format);
        dxtest::EngineFont font(dxtest::logFont(u"DejaVu Sans", -40));
        ASSERT_NE(font.fo(), nullptr);
        auto send = [&](const std::u16string& text) {
            dxtest::EngineRun run(glyphsOf(font, text), {});
            p.text();
            EXPECT_TRUE(pdlDownloadFont(&p.pdev, font.fo(), nullptr, run.so(), k.outline, nullptr));
            return p.text();
        };
        const std::string first = send(u"abacab");
        const DownloadedFontEntry* entry = pdlFindDownloadedFont(&p.pdev, font.fo(), k.outline);
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(pdlIsBigFont(*entry));
        ASSERT_EQ(entry->iKind, k.kind);
        const WORD afterFirst = entry->iNextCode;
        EXPECT_EQ(afterFirst, 3) << "a, b and c once each";
        const std::string second = send(u"ddbeda");
        EXPECT_EQ(entry->iNextCode - afterFirst, 2) << "only d and e, once each";
        auto addChars = [](const std::string& text) {
            size_t n = 0;
            for (size_t at = text.find(" AddChar\n"); at != std::string::npos; at = text.find(" AddChar\n", at + 1)) ++n;
            return n;
        };
        if (k.kind == kKindType42) {
            EXPECT_EQ(addChars(first), 3u) << first.substr(first.size() > 800 ? first.size() - 800 : 0);
            EXPECT_EQ(addChars(second), 2u) << second;
        }
        const GridRender r = renderGrid(*this, p, font, first + second, glyphsOf(font, u"abcde"), k.outline, 40);
        ASSERT_GE(r.differing, 0) << r.log;
        EXPECT_GT(r.inked, 5 * 40);
        // Type 3 is FreeType's bitmaps; Type 1 differs along the edges; Ghostscript's
        // TrueType rasteriser places a Type 42 glyph's edges a pixel apart from FreeType's.
        const LONG allowed = k.kind == kKindType3 ? 0 : k.kind == kKindType1 ? 5 * 12 : r.inked / 3;
        EXPECT_LE(r.differing, allowed) << r.inked << " " << r.log;
    }
}

// ---- Font sizes: simple fonts, code maps and composites --------------------------


TEST_F(DownloadTest, Ascii85OutputRendersTheSame) {
    if (!testing::ghostscriptInstalled()) GTEST_SKIP() << "Ghostscript is not installed";
    t.pdev.iOutputProtocol = 1;
    dxtest::EngineFont font(dxtest::logFont(testing::addGlyphFont(root, 200), -40));
    ASSERT_NE(font.fo(), nullptr);
    std::vector<HGLYPH> first, second;
    for (HGLYPH g = 1; g < 100; ++g) (g % 2 ? first : second).push_back(g);
    for (BOOL outline : {FALSE, TRUE}) {
        // The header with its first glyphs, then a section of more.
        std::string fonts = download(font, first, outline);
        fonts += download(font, second, outline);
        // Type 1 programs run from ASCII85 data ("currentfile eexec" inside it); bitmaps are ASCII85 strings.
        EXPECT_NE(fonts.find(outline ? "type1def\n" : "<~"), std::string::npos);
        if (outline) {
            EXPECT_EQ(fonts.find("currentfile eexec"), std::string::npos);
        }
        EXPECT_NE(fonts.find("~>"), std::string::npos);
        std::vector<HGLYPH> all = first;
        all.insert(all.end(), second.begin(), second.end());
        const GridRender r = renderGrid(*this, t, font, fonts, all, outline, 40);
        ASSERT_GE(r.differing, 0) << r.log;
        EXPECT_LE(r.differing, outline ? static_cast<LONG>(all.size()) * 4 : 0) << r.log;
    }
}

TEST_F(DownloadTest, TwoHundredFiftyGlyphsAreSimpleFontsAboveAreSubFonts) {
    struct Case {
        DWORD glyphs;
        bool codeMap, composite;
    } cases[] = {{250, false, false}, {251, true, false}, {255, true, false}, {256, true, true}};
    for (const Case& c : cases) {
        dxtest::EngineFont font(dxtest::logFont(testing::addGlyphFont(root, c.glyphs), -40));
        ASSERT_NE(font.fo(), nullptr);
        std::vector<HGLYPH> glyphs;
        for (HGLYPH g = 240; g < c.glyphs; ++g) glyphs.push_back(g);
        const std::string text = download(font, glyphs, TRUE);
        const DownloadedFontEntry* entry = pdlFindDownloadedFont(&t.pdev, font.fo(), TRUE);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->cGlyphs, c.glyphs);
        EXPECT_EQ(entry->pCodeOf != nullptr, c.codeMap) << c.glyphs;
        EXPECT_EQ(entry->fComposite != FALSE, c.composite) << c.glyphs;
        const std::string name = entry->szName;
        EXPECT_EQ(text.find("%%BeginFont: " + name + "_000\n") != std::string::npos, c.composite) << c.glyphs;
        if (c.composite) {
            // Codes 0-249 in sub-font 0, the rest in sub-font 1: text across both renders as FreeType draws it.
            std::vector<HGLYPH> more = glyphs;
            for (HGLYPH g = 1; g < 240; ++g) more.push_back(g);
            const std::string added = download(font, more, TRUE);
            EXPECT_NE(added.find("%%BeginFont: " + name + "_001\n"), std::string::npos);
            EXPECT_NE(added.find("/" + name + " $origff begin FDepVector 1 /" + name + "_001 $origff put end\n"),
                      std::string::npos);
            const std::string fonts = text + added;
            if (!testing::ghostscriptInstalled()) continue;
            const GridRender r = renderGrid(*this, t, font, fonts, more, TRUE, 40);
            ASSERT_GE(r.differing, 0) << r.log;
            EXPECT_LE(r.differing, static_cast<LONG>(more.size()) * 4) << r.log;
            EXPECT_EQ(pdlFindDownloadedFont(&t.pdev, font.fo(), TRUE)->iNextCode, 255);
        }
    }
}

// The prediction of the sub-fonts a string needs counts each glyph it adds
// once, however often the string shows it: 40 new glyphs after 200 still fit
// sub-font 0, 60 reach into sub-font 1.
TEST_F(DownloadTest, ARepeatedNewGlyphCountsOnceInTheSubFontsAStringNeeds) {
    dxtest::EngineFont font(dxtest::logFont(testing::addGlyphFont(root, 600), -40));
    ASSERT_NE(font.fo(), nullptr);
    std::vector<HGLYPH> first;
    for (HGLYPH g = 1; g <= 200; ++g) first.push_back(g);
    download(font, first, TRUE);
    DownloadedFontEntry* entry = pdlFindDownloadedFont(&t.pdev, font.fo(), TRUE);
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->fComposite);
    const auto predicted = [&](HGLYPH fresh) {
        std::vector<HGLYPH> repeated;
        for (int pass = 0; pass < 3; ++pass)
            for (HGLYPH g = 300; g < 300 + fresh; ++g) repeated.push_back(g);
        dxtest::EngineRun run(repeated, {});
        return pdlCountNewSubfonts(&t.pdev, *entry, run.so());
    };
    EXPECT_EQ(predicted(40), 0u);
    EXPECT_EQ(predicted(60), 1u);
}

// Every Type 1 section, the first and each that adds glyphs later, closes its
// encrypted part with eight lines of 64 zeros and cleartomark, as a Type 1
// reader expects (an interpreter that takes fewer would hide a short count).
TEST_F(DownloadTest, EachType1SectionEndsWithEightLinesOfZerosAndCleartomark) {
    dxtest::EngineFont font(dxtest::logFont(u"DejaVu Sans", -40));
    ASSERT_NE(font.fo(), nullptr);
    const auto zeroLinesBeforeEachCleartomark = [](const std::string& text) {
        std::vector<int> counts;
        const std::string zeros(64, '0');
        for (size_t at = text.find("\ncleartomark\n"); at != std::string::npos;
             at = text.find("\ncleartomark\n", at + 1)) {
            int n = 0;
            for (size_t end = at; end >= 65 && text.compare(end - 64, 64, zeros) == 0 && text[end - 65] == '\n';
                 end -= 65) {
                ++n;
            }
            counts.push_back(n);
        }
        return counts;
    };
    const std::string first = download(font, glyphsOf(font, u"Hamburg"), TRUE);
    const std::string added = download(font, glyphsOf(font, u"Wien"), TRUE);
    ASSERT_NE(pdlFindDownloadedFont(&t.pdev, font.fo(), TRUE), nullptr);
    for (const std::string* text : {&first, &added}) {
        const std::vector<int> counts = zeroLinesBeforeEachCleartomark(*text);
        EXPECT_FALSE(counts.empty());
        EXPECT_EQ(counts, std::vector<int>(counts.size(), 8));
    }
}

// A string that adds no glyph, as an opaque box drawn with no text, is the
// first download of a big font: its composite comes after sub-font 0, in the
// font's kind, and the text that follows renders.
TEST_F(DownloadTest, ACompositeFirstDownloadedForNoGlyphHasItsFirstSubFont) {
    dxtest::EngineFont font(dxtest::logFont(u"DejaVu Sans", -40));
    ASSERT_NE(font.fo(), nullptr);
    std::vector<HGLYPH> glyphs;
    for (HGLYPH g = 1; g < 300; g += 3) glyphs.push_back(g);
    for (BOOL outline : {FALSE, TRUE}) {
        SCOPED_TRACE(outline ? "outline" : "bitmap");
        BOOL written = FALSE;
        const std::string first = download(font, {}, outline, &written);
        EXPECT_TRUE(written);
        const DownloadedFontEntry* entry = pdlFindDownloadedFont(&t.pdev, font.fo(), outline);
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(pdlIsBigFont(*entry));
        EXPECT_EQ(entry->iKind, outline ? DWORD{kKindType1} : DWORD{kKindType3});
        const std::string name = entry->szName;
        const size_t subfont = first.find("%%BeginFont: " + name + "_000\n"), composite = first.find("%%BeginFont: " + name + "\n");
        EXPECT_NE(subfont, std::string::npos) << first;
        EXPECT_NE(composite, std::string::npos) << first;
        EXPECT_LT(subfont, composite);
        const std::string fonts = first + download(font, glyphs, outline);
        EXPECT_EQ(pdlFindDownloadedFont(&t.pdev, font.fo(), outline)->iKind, outline ? DWORD{kKindType1} : DWORD{kKindType3});
        if (!testing::ghostscriptInstalled()) continue;
        const GridRender r = renderGrid(*this, t, font, fonts, glyphs, outline, 40);
        ASSERT_GE(r.differing, 0) << r.log;
        EXPECT_GT(r.inked, static_cast<LONG>(glyphs.size()) * 40);
        EXPECT_LE(r.differing, outline ? static_cast<LONG>(glyphs.size()) * 4 : 0) << r.log;
    }
}

// An IFIMETRICS with its names behind it.
struct TestMetrics {
    std::vector<BYTE> bytes;
    TestMetrics(const std::u16string& face, BYTE weight = 0) : bytes(sizeof(IFIMETRICS) + 4 * (face.size() + 1) * 2) {
        auto* ifi = reinterpret_cast<IFIMETRICS*>(bytes.data());
        ifi->cjThis = static_cast<ULONG>(bytes.size());
        ifi->fwdUnitsPerEm = 2048;
        ifi->panose.bWeight = weight;
        const PTRDIFF at = sizeof(IFIMETRICS);
        std::memcpy(bytes.data() + at, face.c_str(), (face.size() + 1) * 2);
        ifi->dpwszFaceName = ifi->dpwszFamilyName = ifi->dpwszUniqueName = at;
    }
    IFIMETRICS* ifi() { return reinterpret_cast<IFIMETRICS*>(bytes.data()); }
};

// ---- The format table --------------------------------------------------------

// A face of the 200-glyph font under a family name.
std::u16string addFamily(const dxtest::MachineRoot& root, const std::string& family, const std::string& file) {
    std::filesystem::create_directories(root.path() / "c");
    testing::type1Oracle("font 200 '" + family + "' " + (root.path() / "c" / file).string());
    const std::u16string path = u"C:\\" + std::u16string(file.begin(), file.end());
    EXPECT_EQ(AddFontResourceW(path.c_str()), 1);
    return std::u16string(family.begin(), family.end());
}

TEST_F(DownloadTest, FormatAndSizeChooseType1Type3OrType42) {
    // (The font table matches families in any case: "wingding" is tested on its metrics below.)
    const std::string families[] = {"WingDing", "WingDings"};
    std::vector<std::u16string> faces;
    for (size_t i = 0; i < 2; ++i) faces.push_back(addFamily(root, families[i], "family" + std::to_string(i) + ".ttf"));
    // Em heights at 600 dpi of 11, 12, 72 and 73 points.
    const LONG pixels[] = {92, 100, 600, 609};
    // Type 1 (true) or Type 3 by format and size.
    const bool outline[3][4] = {{false, true, true, true}, {false, false, false, true}, {true, true, true, true}};
    for (LONG format = 0; format < 3; ++format) {
        for (size_t size = 0; size < 4; ++size) {
            for (size_t f = 0; f < 2; ++f) {
                GstatePdev p;
                testing::defaultFontSettings(p);
                p.pdev.iPrinterMemory = 5242880;
                p.pdev.hModule = module;
                p.store(2051, format);
                dxtest::EngineFont font(dxtest::logFont(faces[f], -pixels[size]));
                ASSERT_NE(font.fo(), nullptr);
                const BOOL want = pdlWantOutline(&p.pdev, font.fo());
                EXPECT_EQ(want != FALSE, outline[format][size]) << format << " " << size;
                // Type 42 for format 2 but for the exact family "WingDing", and for format 1 above 72 points.
                const bool type42 = want && format != 0 && !(format == 2 && f == 0);
                EXPECT_EQ(pdlWantsType42(&p.pdev, FONTOBJ_pifi(font.fo()), want) != FALSE, type42)
                    << format << " " << size << " " << f;
                dxtest::EngineRun run({36}, {});
                p.text();
                ASSERT_TRUE(pdlDownloadFont(&p.pdev, font.fo(), nullptr, run.so(), want, nullptr));
                const std::string text = p.text();
                EXPECT_NE(text.find(type42 ? "/FontType 42 def" : want ? "%!FontType1-1.0" : "/FontType 3 def"), std::string::npos)
                    << format << " " << size << " " << f;
                // The memory estimate: the file, seven times for format 2.
                ULONG fileSize = 0;
                FONTOBJ_pvTrueTypeFontFile(font.fo(), &fileSize);
                EXPECT_EQ(p.pdev.pFontState->cbFontVmUsed, fileSize * (format == 2 ? 7 : 1));
            }
        }
    }
    // The exclusion compares the whole family name, in its case.
    GstatePdev p;
    p.store(2051, 2);
    for (const char16_t* family : {u"WingDing", u"wingding", u"WingDings", u"WingDin"}) {
        TestMetrics metrics(family);
        EXPECT_EQ(pdlWantsType42(&p.pdev, metrics.ifi(), TRUE) == FALSE, family == std::u16string(u"WingDing"));
    }
    EXPECT_FALSE(pdlWantsType42(&p.pdev, TestMetrics(u"Arial").ifi(), FALSE));
}

// ---- Faces downloaded by name ---------------------------------------------------

TEST_F(DownloadTest, AFaceDownloadIsOneNamedType1FontThatT1disasmReads) {
    const std::u16string face = addFamily(root, "Bad%{}>) Face", "bad.ttf");
    dxtest::EngineFont font(dxtest::logFont(face, -100));
    ASSERT_NE(font.fo(), nullptr);
    // Codes 0-255: the glyph of each character of code page 1252, glyph 0 where the face lacks one.
    std::vector<HGLYPH> glyphs(kFaceDownloadGlyphs);
    for (DWORD c = 0; c < kFaceDownloadGlyphs; ++c) {
        WCHAR wide = 0;
        const char byte = static_cast<char>(c);
        MultiByteToWideChar(1252, 0, &byte, 1, &wide, 1);
        glyphs[c] = font.glyphOf(wide);
    }
    ASSERT_NE(glyphs['A'], 0u);
    t.text();
    BOOL written = FALSE;
    ASSERT_TRUE(pdlDownloadFont(&t.pdev, font.fo(), glyphs.data(), nullptr, TRUE, &written));
    EXPECT_TRUE(written);
    const std::string text = t.text();
    EXPECT_EQ(fonts().cDownloaded, 0u);
    const std::string name = "Bad____*_Face_Regular";
    EXPECT_NE(text.find("%%BeginFont: " + name + "\n"), std::string::npos) << text.substr(0, 300);
    EXPECT_NE(text.find("def 0 1 255 { Encoding exch dup LATENC exch 1 add get dup 0 eq { pop /.notdef } if put }for\n"),
              std::string::npos);
    // The program as a font file: t1disasm reads it, and names each glyph of a code whose handle is not code 0's.
    const size_t begin = text.find("%!FontType1"), end = text.find("cleartomark\n") + 12;
    const std::string file = testing::tempFile("face.pfa", text.substr(begin, end - begin));
    int status = -1;
    const std::string disassembled = testing::runCommand("t1disasm '" + file + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << disassembled.substr(0, 400);
    EXPECT_NE(disassembled.find("/A {"), std::string::npos);
    EXPECT_NE(disassembled.find("/.notdef {"), std::string::npos);
    size_t charstrings = 0, expected = 1;
    for (size_t at = disassembled.find(" {\n"); at != std::string::npos; at = disassembled.find(" {\n", at + 1)) ++charstrings;
    for (DWORD c = 1; c < 255; ++c) {
        if (glyphs[c] != glyphs[0] && kStandardGlyphNames[c]) ++expected;
    }
    EXPECT_GE(charstrings, expected);
    EXPECT_EQ(disassembled.find("/G1 {"), std::string::npos);

    // Ghostscript defines the font under its safe name only, with the Latin encoding.
    if (!testing::ghostscriptInstalled()) return;
    const std::string job = jobProlog(100, 100) + text + "/" + name +
                            " findfont /Encoding get 65 get == FontDirectory {pop ==} forall showpage\n";
    std::string log;
    testing::render(job, 100, 100, &log);
    EXPECT_NE(log.find("/A\n"), std::string::npos) << log;
    EXPECT_NE(log.find("/" + name + "\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Bad%"), std::string::npos) << log;
}

// ---- Glyphs beyond one string -----------------------------------------------------

TEST_F(DownloadTest, AHugeGlyphBitmapGoesAsStringsOfAProcedure) {
    if (!testing::ghostscriptInstalled()) GTEST_SKIP() << "Ghostscript is not installed";
    // 300 points at 600 dpi.
    dxtest::EngineFont font(dxtest::logFont(u"DejaVu Sans", -2500));
    ASSERT_NE(font.fo(), nullptr);
    // Twice: the procedure hands out its strings again for the second show.
    const std::vector<HGLYPH> glyphs{font.glyphOf(u'W'), font.glyphOf(u'W')};
    const std::string text = download(font, glyphs, FALSE);
    EXPECT_NE(text.find("{null dup dup 0 get 1 add dup 2 index length ge {pop 1} if dup 3 1 roll 0 exch put get}bind dup 0 [0\n<"),
              std::string::npos);
    EXPECT_NE(text.find(">]put ]put\n"), std::string::npos);
    const GridRender r = renderGrid(*this, t, font, text, glyphs, FALSE, 2500, 2600);
    ASSERT_GE(r.differing, 0) << r.log;
    EXPECT_GT(r.inked, 100000);
    EXPECT_EQ(r.differing, 0) << r.log;
}

// ---- The table: shared entries, the budget and the flush ------------------------

TEST_F(DownloadTest, FontsOfOneFileAndSimulationsShareTheOutlineEntry) {
    const std::u16string face = testing::addGlyphFont(root, 200);
    dxtest::EngineFont small(dxtest::logFont(face, -100)), large(dxtest::logFont(face, -300));
    dxtest::EngineFont bold(dxtest::logFont(face, -300, 700));
    const std::vector<HGLYPH> glyphs{36, 37};
    BOOL written = FALSE;
    EXPECT_NE(download(small, glyphs, TRUE, &written).find("%!FontType1-1.0"), std::string::npos);
    EXPECT_TRUE(written);
    EXPECT_EQ(download(large, glyphs, TRUE, &written), "");
    EXPECT_FALSE(written);
    EXPECT_EQ(fonts().cDownloaded, 1u);
    // A simulated bold face is another entry; a bitmap font is one of each realisation.
    ASSERT_TRUE(bold.fo()->flFontType & FO_SIM_BOLD);
    EXPECT_NE(download(bold, glyphs, TRUE).find("%!FontType1-1.0"), std::string::npos);
    EXPECT_NE(download(large, glyphs, FALSE).find("/FontType 3 def"), std::string::npos);
    EXPECT_EQ(fonts().cDownloaded, 3u);
    // A glyph goes once: the second run sends only the new one.
    const std::string more = download(small, {36, 38}, TRUE);
    EXPECT_EQ(programs(more).size(), 1u);
    EXPECT_EQ(more.find("%!FontType1"), std::string::npos);
}

// A font forgotten at a page's end and downloaded again on the next page:
// its glyphs' charstrings are the ones built the first time, the same bytes;
// another size or a simulated face builds its own.
TEST_F(DownloadTest, AFontDownloadedAgainReusesTheCharstringsBuiltBefore) {
    const std::u16string face = testing::addGlyphFont(root, 200);
    dxtest::EngineFont small(dxtest::logFont(face, -100)), large(dxtest::logFont(face, -300));
    dxtest::EngineFont bold(dxtest::logFont(face, -100, 700));
    const std::vector<HGLYPH> glyphs{36, 37, 40};
    const std::vector<std::string> first = programs(download(small, glyphs, TRUE));
    ASSERT_EQ(first.size(), 1u);
    ASSERT_NE(fonts().pKeptGlyphs, nullptr);
    auto programOf = [](dxtest::EngineFont& font, DownloadedFontEntry* entry, GstatePdev& p) {
        return FontProgram{&p.pdev, font.fo(), FONTOBJ_pxoGetXform(font.fo()), FONTOBJ_pifi(font.fo()), entry};
    };
    DownloadedFontEntry entry{};
    for (HGLYPH g : glyphs) {
        SCOPED_TRACE(g);
        // The kept bytes are those the outline builds.
        ASSERT_TRUE(pdlBuiltCharstring(programOf(small, &entry, t), g));
        DWORD count = 0;
        const BYTE* kept = pdlCharstringBytes(&t.pdev, &count);
        const std::vector<BYTE> keptBytes(kept, kept + count);
        void* fetched = nullptr;
        HGLYPH handle = g;
        ASSERT_EQ(FONTOBJ_cGetGlyphs(small.fo(), FO_PATHOBJ, 1, &handle, &fetched), 1u);
        pdlCharstringClear(&t.pdev);
        ASSERT_TRUE(pdlBuildType1Charstring(programOf(small, &entry, t), *static_cast<const GLYPHDATA*>(fetched)));
        const BYTE* built = pdlCharstringBytes(&t.pdev, &count);
        EXPECT_EQ(keptBytes, std::vector<BYTE>(built, built + count));
        pdlCharstringClear(&t.pdev);
    }
    EXPECT_FALSE(pdlBuiltCharstring(programOf(small, &entry, t), 41));
    EXPECT_FALSE(pdlBuiltCharstring(programOf(large, &entry, t), 36));
    ASSERT_TRUE(bold.fo()->flFontType & FO_SIM_BOLD);
    EXPECT_FALSE(pdlBuiltCharstring(programOf(bold, &entry, t), 36));
    // The next page's download is the first one's but for the font's name.
    const std::string firstName = pdlFindDownloadedFont(&t.pdev, small.fo(), TRUE)->szName;
    pdlForgetDownloadedFonts(&t.pdev);
    const std::vector<std::string> again = programs(download(small, glyphs, TRUE));
    ASSERT_EQ(again.size(), 1u);
    const std::string againName = pdlFindDownloadedFont(&t.pdev, small.fo(), TRUE)->szName;
    auto unnamed = [](std::string text, const std::string& name) {
        for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at)) text.replace(at, name.size(), "F");
        return text;
    };
    EXPECT_EQ(unnamed(again[0], againName), unnamed(first[0], firstName));
}

// A font the job sends again after "flushfonts" (or a page's end) is sent
// as a fresh job would send it first, byte for byte under the same name: the
// glyphs the job keeps (Type 1 charstrings, Type 3 bitmaps) are the ones the
// engine and the encoder make, for a small font and for one of sub-fonts.
TEST_F(DownloadTest, AFontSentAgainAfterAFlushIsAFreshJobsFirstDownload) {
    struct Row {
        const char* what;
        BOOL outline;
        DWORD faceGlyphs;
        LONG height;
    };
    const Row rows[] = {
        {"Type 1", TRUE, 200, -300},
        {"Type 3", FALSE, 200, -60},
        {"Type 1 of sub-fonts", TRUE, 300, -300},
        {"Type 3 of sub-fonts", FALSE, 300, -60},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::u16string face = testing::addGlyphFont(root, row.faceGlyphs, "Dorvax Again " + std::to_string(row.outline));
        dxtest::EngineFont font(dxtest::logFont(face, row.height));
        std::vector<HGLYPH> glyphs{36, 37, 40, 36, 68};
        if (row.faceGlyphs > 255) glyphs.insert(glyphs.end(), {260, 290, 37});
        auto sent = [&](GstatePdev& p) {
            dxtest::EngineRun run(glyphs, {});
            p.text();
            EXPECT_TRUE(pdlDownloadFont(&p.pdev, font.fo(), nullptr, run.so(), row.outline, nullptr));
            return p.text();
        };
        auto job = [&](GstatePdev& p) {
            testing::defaultFontSettings(p);
            p.pdev.iPrinterMemory = 5242880;
            p.pdev.hModule = module;
        };
        GstatePdev printing;
        job(printing);
        sent(printing);
        ASSERT_TRUE(pdlFlushDownloadedFonts(&printing.pdev));
        ASSERT_GT(pdlKeptGlyphBytes(&printing.pdev), 0u);
        const DWORD counter = printing.pdev.pFontState->iNameCounter;
        const std::string again = sent(printing);
        // A fresh job, its font named as the second download is named.
        GstatePdev fresh;
        job(fresh);
        fresh.pdev.pFontState->iNameCounter = counter;
        EXPECT_EQ(again, sent(fresh));
        EXPECT_NE(again.find(row.outline ? "eexec" : "imagemask"), std::string::npos);
    }
}

// The kept glyphs stay under their bound: past it glyphs are sent as made,
// and not kept.
TEST_F(DownloadTest, TheKeptGlyphsStayUnderTheirBound) {
    const std::u16string face = testing::addGlyphFont(root, 200, "Dorvax Bound ");
    std::vector<std::unique_ptr<dxtest::EngineFont>> sizes;
    std::string first;
    size_t kept = 0;
    bool full = false;
    for (LONG height = 400; height <= 2000 && !full; height += 100) {
        sizes.push_back(std::make_unique<dxtest::EngineFont>(dxtest::logFont(face, -height)));
        first = download(*sizes.back(), {36, 37, 38, 39, 40, 41}, FALSE);
        const size_t now = pdlKeptGlyphBytes(&t.pdev);
        EXPECT_LE(now, kKeptGlyphsLimit);
        full = now == kept;
        kept = now;
    }
    ASSERT_TRUE(full) << "the glyphs never filled the store";
    // The last font's glyphs, not kept, go again as they went.
    pdlForgetDownloadedFonts(&t.pdev);
    const std::string again = download(*sizes.back(), {36, 37, 38, 39, 40, 41}, FALSE);
    const std::string firstName = first.substr(first.find("%%BeginFont: ") + 13, first.find('\n', first.find("%%BeginFont: ")) - first.find("%%BeginFont: ") - 13);
    const std::string againName = again.substr(again.find("%%BeginFont: ") + 13, again.find('\n', again.find("%%BeginFont: ")) - again.find("%%BeginFont: ") - 13);
    std::string renamed = again;
    for (size_t at = renamed.find(againName); at != std::string::npos; at = renamed.find(againName, at)) {
        renamed.replace(at, againName.size(), firstName);
    }
    EXPECT_EQ(renamed, first);
    EXPECT_EQ(pdlKeptGlyphBytes(&t.pdev), kept);
}

TEST_F(DownloadTest, The129thFontFlushesOnceAndTheBudgetOnlyWithEntries) {
    const std::u16string face = testing::addGlyphFont(root, 200);
    std::vector<std::unique_ptr<dxtest::EngineFont>> sizes;
    std::string all;
    for (LONG i = 0; i < 129; ++i) {
        sizes.push_back(std::make_unique<dxtest::EngineFont>(dxtest::logFont(face, -(20 + i))));
        all += download(*sizes.back(), {36}, FALSE);
        EXPECT_EQ(fonts().cDownloaded, i < 128 ? static_cast<DWORD>(i + 1) : 1u);
    }
    EXPECT_EQ(all.find("flushfonts\n"), all.rfind("flushfonts\n"));
    EXPECT_NE(all.find("flushfonts\n"), std::string::npos);
    // After the flush the first font goes again, header and all.
    EXPECT_NE(download(*sizes.front(), {36}, FALSE).find("/FontType 3 def"), std::string::npos);

    // A budget smaller than one font: the first font is made, the second flushes.
    GstatePdev tight;
    testing::defaultFontSettings(tight);
    tight.pdev.iPrinterMemory = 1;
    for (int i = 0; i < 2; ++i) {
        dxtest::EngineRun run({36}, {});
        tight.text();
        ASSERT_TRUE(pdlDownloadFont(&tight.pdev, sizes[i]->fo(), nullptr, run.so(), FALSE, nullptr));
        EXPECT_EQ(tight.text().find("flushfonts") != std::string::npos, i == 1);
        EXPECT_EQ(tight.pdev.pFontState->cDownloaded, 1u);
    }
}

// ---- Names ---------------------------------------------------------------------

TEST(FontNames, UniqueNamesFitWithTheirCounterAndCrc) {
    GstatePdev t;
    const std::u16string face = u"DorvaxFaceWithAVeryLongNameThatKeepsGoingOnAndOnForSixtyFour1234";
    ASSERT_EQ(face.size(), 64u);
    TestMetrics metrics(face);
    FONTOBJ fo{};
    fo.flFontType = FO_TYPE_TRUETYPE | FO_SIM_BOLD | FO_SIM_ITALIC;
    dxtest::EngineTransform xform(XFORML{0.5f, 0.25f, -0.25f, 0.5f, 0, 0});
    t.pdev.pFontState->iNameCounter = 0xFFFFFFFE;
    for (int i = 0; i < 3; ++i) {
        char name[kFontNameSize];
        pdlMakeFontName(&t.pdev, &fo, xform.xo(), metrics.ifi(), name, FALSE);
        const std::string made = name;
        EXPECT_LE(made.size(), 79u);
        // The vector (0, 2048) x 16 through the transform: (-8192, 16384).
        const std::string counter = i == 0 ? "FFFFFFFE" : i == 1 ? "FFFFFFFF" : "1";
        const std::string tail = "ib-819216384_" + counter + "_";
        ASSERT_GT(made.size(), tail.size() + 8);
        const std::string facePart = made.substr(0, made.size() - 8 - tail.size());
        EXPECT_EQ(made.substr(made.size() - 8 - tail.size(), tail.size()), tail);
        EXPECT_EQ(std::string(face.begin(), face.begin() + static_cast<long>(facePart.size())), facePart);
        const std::string s = facePart + tail;
        const std::string crc = testing::runCommand(std::string(DOWNLOAD_PYTHON) + " -c \"import zlib; print('%08X' % zlib.crc32(b'" + s + "'))\"");
        EXPECT_EQ(made.substr(made.size() - 8) + "\n", crc);
    }
    EXPECT_EQ(t.pdev.pFontState->iNameCounter, 2u);
    // Sub-font suffixes: code / 25000, then (code / 250) mod 100.
    char sub[kFontNameSize] = "F";
    pdlAppendSubfontSuffix(sub, 26500);
    EXPECT_STREQ(sub, "F_106");
}

TEST(FontNames, PlainNamesAreSafe) {
    GstatePdev t;
    TestMetrics metrics(u"Bad%{}>) Face");
    FONTOBJ fo{};
    fo.flFontType = FO_TYPE_TRUETYPE | FO_SIM_ITALIC;
    char name[kFontNameSize];
    pdlMakeFontName(&t.pdev, &fo, nullptr, metrics.ifi(), name, TRUE);
    EXPECT_STREQ(name, "Bad____*_Facei");
}

// ---- Type 1 header fields and the charstring builder ---------------------------

TEST(Type1Header, WeightFromPanose) {
    const char* expected[] = {"Light", "Light", "Light", "Light", "Book", "Book", "Medium",
                              "Bold",  "Bold",  "Heavy", "Black", "BoldCondensed"};
    for (BYTE weight = 0; weight < 12; ++weight) {
        GstatePdev t;
        TestMetrics metrics(u"Face", weight);
        DownloadedFontEntry entry{};
        FontProgram font{&t.pdev, nullptr, nullptr, metrics.ifi(), &entry};
        t.text();
        ASSERT_TRUE(pdlWriteType1Header(font, nullptr, 10, "Face", 0));
        const std::string text = t.text();
        EXPECT_NE(text.find("/Weight (" + std::string(expected[weight]) + ") def\n"), std::string::npos) << int(weight);
        EXPECT_NE(text.find("/Encoding 256 array 9 EA\n10 1 255 {1 index exch /.notdef put} for def\n"), std::string::npos);
        pdlCharstringFree(&t.pdev);
    }
}

TEST(Type1Charstring, ASingularTransformGivesAnEmptyGlyph) {
    GstatePdev t;
    TestMetrics metrics(u"Face");
    DownloadedFontEntry entry{};
    dxtest::EngineTransform flat(XFORML{1, 0, 2, 0, 0, 0});
    FontProgram font{&t.pdev, nullptr, flat.xo(), metrics.ifi(), &entry};
    GLYPHDATA glyph{};
    glyph.fxA = 16;
    glyph.ptqD.x.QuadPart = 160ll << 32;
    ASSERT_TRUE(pdlBuildType1Charstring(font, glyph));
    DWORD count = 0;
    const BYTE* bytes = pdlCharstringBytes(&t.pdev, &count);
    EXPECT_EQ(std::vector<BYTE>(bytes, bytes + count), (std::vector<BYTE>{139, 139, 13, 14}));
    pdlCharstringFree(&t.pdev);
}

TEST(Type1Charstring, LinesTakeTheirShortFormsAndABadCurveCountSkipsTheGlyph) {
    GstatePdev t;
    TestMetrics metrics(u"Face");
    metrics.ifi()->fwdUnitsPerEm = 256;  // below the precision limit: numbers undivided
    DownloadedFontEntry entry{};
    dxtest::EngineTransform identity(XFORML{1, 0, 0, 1, 0, 0});
    FontProgram font{&t.pdev, nullptr, identity.xo(), metrics.ifi(), &entry};
    dxtest::EnginePath path;
    path.add(PD_BEGINSUBPATH, {{0, 0}, {100, 0}, {100, -50}});
    path.add(PD_ENDSUBPATH, {{30, -20}});
    GLYPHDATA glyph{};
    glyph.gdf.ppo = path.po();
    glyph.ptqD.x.QuadPart = 200ll << 32;
    ASSERT_TRUE(pdlBuildType1Charstring(font, glyph));
    DWORD count = 0;
    const BYTE* bytes = pdlCharstringBytes(&t.pdev, &count);
    // hsbw 0 200, hmoveto 0, hlineto 100, vlineto 50, rlineto -70 -30, closepath, endchar.
    EXPECT_EQ(std::vector<BYTE>(bytes, bytes + count),
              (std::vector<BYTE>{139, 247, 92, 13, 139, 22, 239, 6, 189, 7, 69, 109, 5, 9, 14}));
    pdlCharstringFree(&t.pdev);

    dxtest::EnginePath bad;
    bad.add(PD_BEGINSUBPATH | PD_BEZIERS, {{0, 0}, {10, 10}, {20, 0}});
    glyph.gdf.ppo = bad.po();
    SetLastError(0);
    EXPECT_FALSE(pdlBuildType1Charstring(font, glyph));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    pdlCharstringFree(&t.pdev);
}

}  // namespace
}  // namespace pscore
