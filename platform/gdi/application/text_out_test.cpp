// Text output through the test driver: what DrvTextOut is handed (glyph
// positions, flags, boxes, the font and its services), device fonts, the
// font escapes, and the engine's own drawing on a memory DC.
#include "font_object.h"
#include "gdi_object.h"
#include "printer_fixture.h"
#include "text_layout.h"
#include "engine/text_object.h"
#include "engine/clip_region.h"

#include "dx/text.h"
#include "dxtest/memory_canvas.h"
#include "win/bitmaps.h"
#include "win/errors.h"
#include "win/gdi.h"
#include "win/gdi_text.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>

using namespace dxgdi_test;

namespace {

ULONG g_glyphMode = FO_GLYPHBITS;
bool g_positionsOnly = false;

}  // namespace

extern "C" __attribute__((visibility("default"))) ULONG dxgdiTestGlyphMode() { return g_glyphMode; }
extern "C" __attribute__((visibility("default"))) bool dxgdiTestPositionsOnly() { return g_positionsOnly; }

namespace {

LOGFONTW logFont(const char16_t* face, LONG height, LONG escapement = 0) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfEscapement = escapement;
    lf.lfOrientation = escapement;
    for (int i = 0; face[i]; ++i) lf.lfFaceName[i] = face[i];
    return lf;
}

// The value after "key=" in a log line, up to the next space.
std::string field(const std::string& line, const std::string& key) {
    size_t at = line.find(" " + key + "=");
    if (at == std::string::npos) at = line.find("[" + key + "=");
    if (at == std::string::npos) return "";
    at += key.size() + 2;
    return line.substr(at, line.find_first_of(" ]", at) - at);
}

// The "glyph@x,y:def" entries at the end of a TextOut line.
std::vector<std::string> glyphEntries(const std::string& line) {
    std::vector<std::string> out;
    std::regex entry(R"( (\d+@-?\d+,-?\d+:\w+))");
    for (auto it = std::sregex_iterator(line.begin(), line.end(), entry); it != std::sregex_iterator(); ++it) out.push_back((*it)[1]);
    return out;
}

class TextTest : public PrinterDcTest {
protected:
    void SetUp() override {
        PrinterDcTest::SetUp();
        g_glyphMode = FO_GLYPHBITS;
        g_positionsOnly = false;
        dc = open();
    }
    HDC open() {
        HDC made = CreateDCW(nullptr, kPrinterName.c_str(), nullptr, nullptr);
        EXPECT_NE(made, nullptr);
        DOCINFOW doc{sizeof(DOCINFOW), u"Text", nullptr, nullptr, 0};
        EXPECT_GT(StartDocW(made, &doc), 0);
        EXPECT_GT(StartPage(made), 0);
        takeLog();
        return made;
    }
    void close(HDC which) {
        HGDIOBJ old = SelectObject(which, GetStockObject(SYSTEM_FONT));
        EndPage(which);
        EndDoc(which);
        DeleteDC(which);
        if (old != GetStockObject(SYSTEM_FONT)) DeleteObject(old);
    }
    void TearDown() override {
        close(dc);
        PrinterDcTest::TearDown();
    }
    void select(const LOGFONTW& lf, HDC which = nullptr) {
        which = which ? which : dc;
        HGDIOBJ old = SelectObject(which, CreateFontIndirectW(&lf));
        if (old != GetStockObject(SYSTEM_FONT)) DeleteObject(old);
    }
    std::shared_ptr<dx::gdi::FontRealization> realized(HDC which = nullptr) {
        auto object = dx::gdi::dcGet(which ? which : dc);
        std::lock_guard guard(object->lock);
        return dx::gdi::realizeSelectedFont(*object);
    }
    // The TextOut lines the call leaves.
    std::vector<std::string> textOut(const std::function<BOOL()>& call) {
        takeLog();
        EXPECT_TRUE(call()) << GetLastError();
        std::vector<std::string> lines;
        for (auto& l : takeLog()) {
            if (l.rfind("TextOut", 0) == 0 || l.rfind("BitBlt", 0) == 0 || l.rfind("FontManagement", 0) == 0) lines.push_back(l);
        }
        return lines;
    }
    // Where each glyph's origin falls: the sum of the 28.4 advances from x0, each rounded.
    std::vector<std::string> expectedPositions(const std::u16string& text, LONG x0, LONG y0) {
        auto font = realized();
        std::vector<std::string> out;
        long long pen = x0 * 16LL;
        for (char16_t c : text) {
            HGLYPH g = font->glyphOf(c);
            out.push_back(std::to_string(g) + "@" + std::to_string((pen + 8) >> 4) + "," + std::to_string(y0) + ":def");
            double device = font->advanceUnits(g) * font->glyphToDevice.m11;
            pen += std::lround(device * 16);
        }
        return out;
    }
    HDC dc = nullptr;
};

TEST_F(TextTest, UprightRunPositionsAndObjects) {
    select(logFont(u"DejaVu Sans", -50));
    SetTextAlign(dc, TA_BASELINE);
    auto lines = textOut([&] { return TextOutW(dc, 100, 200, u"AVAWa", 5); });
    ASSERT_EQ(lines.size(), 1u);
    const std::string& l = lines[0];
    EXPECT_EQ(field(l, "accel"), "3");  // SO_HORIZONTAL | SO_FLAG_DEFAULT_PLACEMENT
    EXPECT_EQ(field(l, "inc"), "0");
    EXPECT_EQ(field(l, "cp"), "0");
    EXPECT_EQ(field(l, "text"), "AVAWa");
    EXPECT_EQ(field(l, "mix"), "d0d");
    EXPECT_EQ(field(l, "fore"), "0");
    EXPECT_EQ(field(l, "back"), "ffffff");
    EXPECT_EQ(field(l, "opaque"), field(l, "bk"));  // OPAQUE background mode
    EXPECT_EQ(field(l, "family"), "DejaVu");
    EXPECT_EQ(field(l, "upem"), "2048");
    EXPECT_EQ(field(l, "xform"), "0.0244141,0,0,0.0244141");  // 50 pixels per 2048-unit em
    EXPECT_EQ(field(l, "type"), "40004");                     // TrueType, unhinted
    EXPECT_EQ(glyphEntries(l), expectedPositions(u"AVAWa", 100, 200));
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(dc, &tm));
    SIZE extent{};
    ASSERT_TRUE(GetTextExtentPoint32W(dc, u"AVAWa", 5, &extent));
    EXPECT_EQ(field(l, "bk"), "100," + std::to_string(200 - tm.tmAscent) + "-" + std::to_string(100 + extent.cx) + "," +
                                  std::to_string(200 + tm.tmDescent));
}

TEST_F(TextTest, SpacingAlignmentAndBackground) {
    select(logFont(u"Liberation Serif", -40));
    const INT dx[] = {30, 31, 32};
    SetBkMode(dc, TRANSPARENT);
    auto l = textOut([&] { return ExtTextOutW(dc, 10, 20, 0, nullptr, u"abc", 3, dx); })[0];
    EXPECT_EQ(field(l, "accel"), "2");
    EXPECT_EQ(field(l, "opaque"), "none");
    auto entries = glyphEntries(l);
    ASSERT_EQ(entries.size(), 3u);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    std::string y = std::to_string(20 + tm.tmAscent);  // TA_TOP: the baseline an ascent below
    EXPECT_EQ(entries[1].substr(entries[1].find('@')), "@40," + y + ":def");
    EXPECT_EQ(entries[2].substr(entries[2].find('@')), "@71," + y + ":def");
    // Right and bottom: the run ends at the reference point.
    SetTextAlign(dc, TA_RIGHT | TA_BOTTOM);
    l = textOut([&] { return ExtTextOutW(dc, 500, 300, 0, nullptr, u"abc", 3, dx); })[0];
    entries = glyphEntries(l);
    EXPECT_EQ(entries[0].substr(entries[0].find('@')), "@407," + std::to_string(300 - tm.tmDescent) + ":def");
    // Character extra leaves the default placement.
    SetTextAlign(dc, TA_BASELINE);
    SetTextCharacterExtra(dc, 5);
    l = textOut([&] { return TextOutW(dc, 0, 100, u"ab", 2); })[0];
    EXPECT_EQ(field(l, "accel"), "2");
    SetTextCharacterExtra(dc, 0);
    // ETO_OPAQUE hands the rectangle; ETO_CLIPPED clips to it.
    RECT box{5, 6, 70, 80};
    SetBkColor(dc, 0x00ff00);
    l = textOut([&] { return ExtTextOutW(dc, 10, 50, ETO_OPAQUE | ETO_CLIPPED, &box, u"abc", 3, nullptr); })[0];
    EXPECT_EQ(field(l, "opaque"), "5,6-70,80");
    EXPECT_EQ(field(l, "back"), "ff00");
    EXPECT_EQ(field(l, "clip"), "1");  // DC_RECT: the box cuts the run
    // An empty run with ETO_OPAQUE fills the box alone.
    l = textOut([&] { return ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &box, u"", 0, nullptr); })[0];
    EXPECT_EQ(field(l, "n"), "0");
    EXPECT_EQ(field(l, "opaque"), "5,6-70,80");
}

TEST_F(TextTest, FixedPitchStepsByTheCharacterIncrement) {
    select(logFont(u"Courier New", -40));
    SetTextAlign(dc, TA_BASELINE);
    auto l = textOut([&] { return TextOutW(dc, 0, 100, u"iiWW", 4); })[0];
    INT width = 0;
    GetCharWidth32W(dc, 'i', 'i', &width);
    EXPECT_EQ(field(l, "inc"), std::to_string(width));
    auto entries = glyphEntries(l);
    EXPECT_EQ(entries[3].substr(entries[3].find('@')), "@" + std::to_string(3 * width) + ",100:def");
}

TEST_F(TextTest, UpdateCpMovesTheCurrentPosition) {
    select(logFont(u"DejaVu Sans", -30));
    SIZE extent{};
    GetTextExtentPoint32W(dc, u"xyz", 3, &extent);
    // The reference point moves along the baseline, keeping its height.
    struct Case {
        UINT align;
        LONG dx;
    } cases[] = {{TA_BASELINE, extent.cx}, {TA_TOP, extent.cx}, {TA_BOTTOM | TA_RIGHT, -extent.cx}, {TA_CENTER, 0}};
    for (const Case& c : cases) {
        SetTextAlign(dc, TA_UPDATECP | c.align);
        MoveToEx(dc, 140, 90, nullptr);
        textOut([&] { return TextOutW(dc, 0, 0, u"xyz", 3); });
        POINT cp{};
        GetCurrentPositionEx(dc, &cp);
        EXPECT_NEAR(cp.x, 140 + c.dx, 1) << c.align;
        EXPECT_EQ(cp.y, 90) << c.align;
    }
}

TEST_F(TextTest, RotatedRunsGoUpTheirBaseline) {
    select(logFont(u"DejaVu Sans", -50, 900));
    SetTextAlign(dc, TA_BASELINE);
    auto l = textOut([&] { return TextOutW(dc, 300, 400, u"AB", 2); })[0];
    EXPECT_EQ(field(l, "accel"), "d");  // vertical, bottom to top, default placement
    EXPECT_EQ(field(l, "xform"), "0,-0.0244141,0.0244141,0");
    auto entries = glyphEntries(l);
    ASSERT_EQ(entries.size(), 2u);
    auto font = realized();
    long step = std::lround(font->advanceUnits(font->glyphOf('A')) * 50.0 / 2048 * 16);
    EXPECT_EQ(entries[1].substr(entries[1].find('@')), "@300," + std::to_string((400 * 16 - step + 8) >> 4) + ":def");
    // A rotated underline is a filled path: here the breakdown's blit.
    LOGFONTW lf = logFont(u"DejaVu Sans", -50, 300);
    lf.lfUnderline = 1;
    select(lf);
    auto lines = textOut([&] { return TextOutW(dc, 300, 400, u"AB", 2); });
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(field(lines[0], "extra"), "");
    EXPECT_EQ(lines[1].rfind("BitBlt", 0), 0u);
}

TEST_F(TextTest, UnderlineAndStrikeOutAreExtraRectangles) {
    LOGFONTW lf = logFont(u"Liberation Sans", -100);
    lf.lfUnderline = 1;
    lf.lfStrikeOut = 1;
    select(lf);
    SetTextAlign(dc, TA_BASELINE);
    auto l = textOut([&] { return TextOutW(dc, 50, 500, u"Hi", 2); })[0];
    std::string extra = field(l, "extra");
    OUTLINETEXTMETRICW otm{};
    ASSERT_GT(GetOutlineTextMetricsW(dc, sizeof(otm), &otm), 0u);
    SIZE extent{};
    GetTextExtentPoint32W(dc, u"Hi", 2, &extent);
    RECTL under{};
    ASSERT_EQ(std::sscanf(extra.c_str(), "%d,%d-%d,%d;", &under.left, &under.top, &under.right, &under.bottom), 4);
    EXPECT_EQ(under.left, 50);
    EXPECT_EQ(under.right, 50 + extent.cx);
    EXPECT_EQ(under.top, 500 - otm.otmsUnderscorePosition);
    EXPECT_NEAR(under.bottom - under.top, otm.otmsUnderscoreSize, 1);
    EXPECT_EQ(std::count(extra.begin(), extra.end(), ';'), 2);
}

TEST_F(TextTest, GlyphIndicesAndLongRuns) {
    select(logFont(u"DejaVu Sans", -20));
    const WCHAR glyphs[] = {36, 37, 38};
    auto l = textOut([&] { return ExtTextOutW(dc, 0, 50, ETO_GLYPH_INDEX, nullptr, glyphs, 3, nullptr); })[0];
    EXPECT_EQ(field(l, "accel"), "103");
    EXPECT_EQ(field(l, "text"), "none");
    EXPECT_EQ(glyphEntries(l)[0].substr(0, 3), "36@");
    std::u16string longText(300, u'x');
    l = textOut([&] { return TextOutW(dc, 0, 50, reinterpret_cast<LPCWSTR>(longText.c_str()), 300); })[0];
    EXPECT_EQ(field(l, "n"), "300");
    EXPECT_EQ(field(l, "batches"), "256+44");
    EXPECT_NE(l.find(" batches batches"), std::string::npos);  // no whole array beyond a batch
    // A character the font lacks is glyph 0; in FO_HGLYPHS mode no definitions come.
    g_glyphMode = FO_HGLYPHS;
    HDC other = open();
    select(logFont(u"DejaVu Sans", -20), other);
    l = textOut([&] { return TextOutW(other, 0, 50, u"\xe000", 1); })[0];
    EXPECT_EQ(glyphEntries(l)[0].substr(0, 2), "0@");
    EXPECT_EQ(glyphEntries(l)[0].substr(glyphEntries(l)[0].size() - 4), "none");
    close(other);
}

TEST_F(TextTest, UniquenessAcrossSizesAndDcs) {
    select(logFont(u"DejaVu Serif", -30));
    auto a = textOut([&] { return TextOutW(dc, 0, 50, u"a", 1); })[0];
    auto again = textOut([&] { return TextOutW(dc, 0, 90, u"a", 1); })[0];
    select(logFont(u"DejaVu Serif", -60));
    auto bigger = textOut([&] { return TextOutW(dc, 0, 50, u"a", 1); })[0];
    HDC other = open();
    select(logFont(u"DejaVu Serif", -30), other);
    auto elsewhere = textOut([&] { return TextOutW(other, 0, 50, u"a", 1); })[0];
    close(other);
    EXPECT_EQ(field(a, "uniq"), field(again, "uniq"));
    EXPECT_NE(field(a, "uniq"), field(bigger, "uniq"));
    EXPECT_NE(field(a, "uniq"), field(elsewhere, "uniq"));
    EXPECT_NE(field(bigger, "uniq"), field(elsewhere, "uniq"));
    EXPECT_EQ(field(a, "tt"), field(bigger, "tt"));
    EXPECT_EQ(field(a, "tt"), field(elsewhere, "tt"));
    std::string file = field(a, "file");
    EXPECT_EQ(file, std::to_string(std::filesystem::file_size("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf")) + "/10000");
}

// Two HFONTs of equal LOGFONTs on one DC are one realisation there, as
// GDI realises a logical font once per DC: the driver sees one font.
TEST_F(TextTest, EqualLogicalFontsShareTheirRealisationOnADc) {
    std::vector<std::string> uniqs;
    for (int i = 0; i < 3; ++i) {
        select(logFont(u"DejaVu Serif", -30));  // each a new HFONT, the previous one deleted
        uniqs.push_back(field(textOut([&] { return TextOutW(dc, 0, 50, u"a", 1); })[0], "uniq"));
    }
    EXPECT_EQ(uniqs[0], uniqs[1]);
    EXPECT_EQ(uniqs[0], uniqs[2]);
    LOGFONTW underlined = logFont(u"DejaVu Serif", -30);
    underlined.lfUnderline = 1;
    select(underlined);
    EXPECT_NE(field(textOut([&] { return TextOutW(dc, 0, 50, u"a", 1); })[0], "uniq"), uniqs[0]) << "another request";
    HDC other = open();
    select(logFont(u"DejaVu Serif", -30), other);
    EXPECT_NE(field(textOut([&] { return TextOutW(other, 0, 50, u"a", 1); })[0], "uniq"), uniqs[0]) << "another DC";
    close(other);
}

// A long document realises many fonts on one printer DC: each keeps its
// identity at the driver, but only the most recently used keep their glyphs,
// so the memory of a job does not grow with its count of sizes and faces.
TEST_F(TextTest, OlderRealisationsKeepTheirIdentityButNotTheirGlyphs) {
    auto madeBits = [](const std::shared_ptr<dx::gdi::FontRealization>& font) {
        std::lock_guard guard(font->lock);
        return font->glyphsMade(FO_GLYPHBITS);
    };
    select(logFont(u"DejaVu Sans", -20));
    auto first = realized();
    std::string uniq = field(textOut([&] { return TextOutW(dc, 0, 50, u"ab", 2); })[0], "uniq");
    ASSERT_EQ(madeBits(first), 2u);
    for (int size = 21; size < 21 + 15; ++size) {
        select(logFont(u"DejaVu Sans", -size));
        textOut([&] { return TextOutW(dc, 0, 50, u"c", 1); });
    }
    EXPECT_EQ(madeBits(first), 2u) << "among the sixteen most recent";
    select(logFont(u"DejaVu Sans", -40));
    textOut([&] { return TextOutW(dc, 0, 50, u"c", 1); });
    EXPECT_EQ(madeBits(first), 0u) << "seventeenth from the newest";
    select(logFont(u"DejaVu Sans", -20));
    auto again = realized();
    EXPECT_EQ(again.get(), first.get());
    auto entries = glyphEntries(textOut([&] { return TextOutW(dc, 0, 50, u"ab", 2); })[0]);
    EXPECT_EQ(field(textOut([&] { return TextOutW(dc, 0, 50, u"ab", 2); })[0], "uniq"), uniq);
    for (const auto& e : entries) EXPECT_EQ(e.substr(e.size() - 4), ":def") << "made again: " << e;
    EXPECT_EQ(madeBits(first), 2u);
}

// Glyph data are made when the driver asks for them: a driver reading only
// positions (as one downloading outlines does) has none made; STROBJ_bEnum
// and FONTOBJ_cGetGlyphs make them, once each, kept by the realised font.
TEST_F(TextTest, GlyphDataAreMadeOnlyWhenTheDriverAsks) {
    g_positionsOnly = true;
    select(logFont(u"DejaVu Sans", -40));
    auto font = realized();
    auto made = [&](ULONG mode) {
        std::lock_guard guard(font->lock);
        return font->glyphsMade(mode);
    };
    auto l = textOut([&] { return TextOutW(dc, 0, 50, u"lazy", 4); })[0];
    EXPECT_EQ(field(l, "batches"), "4");
    for (const auto& e : glyphEntries(l)) EXPECT_EQ(e.substr(e.size() - 5), ":none") << e;
    EXPECT_EQ(made(FO_GLYPHBITS), 0u);
    EXPECT_EQ(made(FO_PATHOBJ), 0u);
    // Asked for one glyph's bitmap, the engine makes it; later runs carry it.
    HGLYPH z = font->glyphOf(u'z');
    PVOID data = nullptr;
    ASSERT_EQ(FONTOBJ_cGetGlyphs(&font->fo, FO_GLYPHBITS, 1, &z, &data), 1u);
    EXPECT_EQ(made(FO_GLYPHBITS), 1u);
    auto entries = glyphEntries(textOut([&] { return TextOutW(dc, 0, 50, u"lazy", 4); })[0]);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[2].substr(entries[2].size() - 4), ":def") << "the z made before";
    EXPECT_EQ(entries[0].substr(entries[0].size() - 5), ":none");
    // Enumerating the positions alone of a long run makes nothing either.
    std::u16string longText(300, u'q');
    textOut([&] { return TextOutW(dc, 0, 50, reinterpret_cast<LPCWSTR>(longText.c_str()), 300); });
    EXPECT_EQ(made(FO_GLYPHBITS), 1u);
    // A driver enumerating with STROBJ_bEnum gets the data, made once.
    g_positionsOnly = false;
    entries = glyphEntries(textOut([&] { return TextOutW(dc, 0, 50, u"lazy", 4); })[0]);
    for (const auto& e : entries) EXPECT_EQ(e.substr(e.size() - 4), ":def") << e;
    EXPECT_EQ(made(FO_GLYPHBITS), 4u);
    textOut([&] { return TextOutW(dc, 0, 90, u"lazy", 4); });
    EXPECT_EQ(made(FO_GLYPHBITS), 4u) << "kept by the realisation";
    EXPECT_EQ(made(FO_PATHOBJ), 0u) << "in the driver's mode only";
}

// With ETO_PDY the advances are pairs: along the baseline, then up from it.
TEST_F(TextTest, PairedAdvancesMoveAlongAndUpTheBaseline) {
    select(logFont(u"DejaVu Sans", -40));
    SetTextAlign(dc, TA_BASELINE);
    const INT pairs[] = {30, 0, 20, 10, 25, -5};
    auto l = textOut([&] { return ExtTextOutW(dc, 100, 200, ETO_PDY, nullptr, u"abc", 3, pairs); })[0];
    auto entries = glyphEntries(l);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].substr(entries[0].find('@')), "@100,200:def");
    EXPECT_EQ(entries[1].substr(entries[1].find('@')), "@130,200:def");
    EXPECT_EQ(entries[2].substr(entries[2].find('@')), "@150,190:def");
    EXPECT_NE(std::stoul(field(l, "accel"), nullptr, 16) & SO_DXDY, 0u);
    // Turned by 90 degrees, up the baseline is to the left.
    select(logFont(u"DejaVu Sans", -40, 900));
    entries = glyphEntries(textOut([&] { return ExtTextOutW(dc, 100, 200, ETO_PDY, nullptr, u"abc", 3, pairs); })[0]);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].substr(entries[1].find('@')), "@100,170:def");
    EXPECT_EQ(entries[2].substr(entries[2].find('@')), "@90,150:def");
}

TEST_F(TextTest, CollectionFileIsHandedWhole) {
    auto dir = root_.path() / "c" / "private";
    std::filesystem::create_directories(dir);
    std::string ttc = (dir / "pair.ttc").string();
    std::string command = std::string(DXGDI_PYTHON) + " " + DXGDI_FONT_ORACLE + " ttc " + ttc +
                          " 'Dorvax Pair' /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "
                          "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_EQ(AddFontResourceW(u"C:\\private\\pair.ttc"), 2);
    select(logFont(u"Dorvax Pair 2", -30));
    auto l = textOut([&] { return TextOutW(dc, 0, 50, u"a", 1); })[0];
    EXPECT_EQ(field(l, "file"), std::to_string(std::filesystem::file_size(ttc)) + "/74746366");  // "ttcf"
    EXPECT_EQ(field(l, "face"), "2");
    select(logFont(u"DejaVu Sans", -30));
    EXPECT_TRUE(RemoveFontResourceW(u"C:\\private\\pair.ttc"));
}

TEST_F(TextTest, DeviceFontsAreMatchedFirstAndEnumerated) {
    select(logFont(u"NORVA Mono", -40));
    auto font = realized();
    ASSERT_TRUE(font);
    EXPECT_TRUE(font->face().device());
    EXPECT_EQ(font->fo.iFace, 1u);
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(dc, &tm));
    EXPECT_EQ(tm.tmAscent, 36);  // the driver's maximum (QFD_MAXEXTENTS), 9/10 of the em
    EXPECT_EQ(tm.tmPitchAndFamily & TMPF_DEVICE, TMPF_DEVICE);
    INT width = 0;
    ASSERT_TRUE(GetCharWidth32W(dc, 'M', 'M', &width));
    EXPECT_EQ(width, 24);  // the driver's 600 of 1000 units
    auto l = textOut([&] { return TextOutW(dc, 0, 100, u"MM", 2); })[0];
    EXPECT_EQ(field(l, "type"), "40002");
    EXPECT_EQ(field(l, "file"), "0");
    EXPECT_EQ(glyphEntries(l)[1].substr(0, 7), "77@24,1");  // handles are the 1252 codes
    // TrueType asked for: the device font is passed over.
    LOGFONTW tt = logFont(u"NORVA Mono", -40);
    tt.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    tt.lfPitchAndFamily = FIXED_PITCH;
    select(tt);
    EXPECT_FALSE(realized()->face().device());
    // Font 2's record is refused; font 1 is enumerated as a device font.
    std::vector<std::string> seen;
    auto proc = [](const LOGFONTW* lf, const TEXTMETRICW*, DWORD type, LPARAM p) -> int {
        reinterpret_cast<std::vector<std::string>*>(p)->push_back(dx::utf16ToUtf8(lf->lfFaceName) + "/" + std::to_string(type));
        return 1;
    };
    EnumFontsW(dc, nullptr, proc, reinterpret_cast<LPARAM>(&seen));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0], "NORVA Mono/2");
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](auto& s) { return s.find("/2") != std::string::npos; }), 1);
}

// A device font's realisation asks its driver for the font's maxima once
// (QFD_MAXEXTENTS): they, not the metrics record's, are the text metrics
// and the FONTOBJ's cxMax. Its outlines are the driver's too
// (QFD_GLYPHANDOUTLINE), for FONTOBJ_cGetGlyphs and for a driver that
// takes its runs as paths.
TEST_F(TextTest, DeviceFontsTakeTheirMaximaAndOutlinesFromTheDriver) {
    auto asked = [&](const std::string& mode) {
        auto log = takeLog();
        return std::count_if(log.begin(), log.end(), [&](auto& l) { return l.rfind("QueryFontData mode=" + mode, 0) == 0; });
    };
    select(logFont(u"NORVA Mono", -40));
    takeLog();
    auto font = realized();
    ASSERT_TRUE(font && font->face().device());
    EXPECT_EQ(asked("3"), 1);
    EXPECT_EQ(font->fo.cxMax, 30u);  // 3/4 of the 40-pixel em; the record's widest is 24
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(dc, &tm));
    EXPECT_EQ(tm.tmAscent, 36);
    EXPECT_EQ(tm.tmDescent, 10);
    EXPECT_EQ(tm.tmHeight, 46);
    EXPECT_EQ(tm.tmInternalLeading, 6);
    EXPECT_EQ(tm.tmMaxCharWidth, 30);
    EXPECT_EQ(asked("3"), 0) << "the realisation is kept with its maxima";

    HGLYPH g = font->glyphOf('M');
    GLYPHDATA* data = nullptr;
    ASSERT_EQ(FONTOBJ_cGetGlyphs(&font->fo, FO_PATHOBJ, 1, &g, reinterpret_cast<PVOID*>(&data)), 1u);
    ASSERT_NE(data->gdf.ppo, nullptr);
    RECTFX box{};
    PATHOBJ_vGetBounds(data->gdf.ppo, &box);
    EXPECT_EQ(box.xLeft, 0);
    EXPECT_EQ(box.yTop, -20 * 16);  // a square of half the em above the baseline
    EXPECT_EQ(box.xRight, 20 * 16);
    EXPECT_EQ(box.yBottom, 0);
    EXPECT_EQ(asked("2"), 1);
    ASSERT_EQ(FONTOBJ_cGetGlyphs(&font->fo, FO_PATHOBJ, 1, &g, reinterpret_cast<PVOID*>(&data)), 1u);
    EXPECT_EQ(asked("2"), 0) << "the outline is kept";

    g_glyphMode = FO_PATHOBJ;
    select(logFont(u"NORVA Mono", -48));
    auto l = textOut([&] { return TextOutW(dc, 0, 100, u"MM", 2); })[0];
    auto entries = glyphEntries(l);
    ASSERT_EQ(entries.size(), 2u);
    for (const auto& e : entries) EXPECT_EQ(e.substr(e.size() - 4), ":def") << e;
}

// A realisation made for a printer DC whose PDEV has ended is no longer
// valid, and the logical font drops it at its next lookup, on any DC.
TEST_F(TextTest, RealisationsOfAnEndedPdevAreDroppedAtTheNextLookup) {
    LOGFONTW lf = logFont(u"NORVA Mono", -40);
    HFONT font = CreateFontIndirectW(&lf);
    auto logical = std::dynamic_pointer_cast<dx::gdi::LogicalFont>(dx::gdi::gdiObjectGet(font));
    ASSERT_TRUE(logical);
    HDC other = open();
    SelectObject(other, font);
    auto ended = realized(other);
    ASSERT_TRUE(ended && ended->valid());
    SelectObject(other, GetStockObject(SYSTEM_FONT));
    close(other);
    EXPECT_FALSE(ended->valid());
    ASSERT_EQ(logical->realizations.size(), 1u);
    HGDIOBJ old = SelectObject(dc, font);
    auto made = realized();
    ASSERT_TRUE(made && made->valid());
    EXPECT_NE(made, ended);
    ASSERT_EQ(logical->realizations.size(), 1u);
    EXPECT_EQ(logical->realizations[0].realization, made);
    SelectObject(dc, old);
    DeleteObject(font);
}

// In GM_ADVANCED a font's lfOrientation turns its glyphs and lfEscapement
// its baseline, each apart (GM_COMPATIBLE turns both by the escapement);
// and text follows the world transform, its size and turn.
TEST_F(TextTest, AdvancedModeTurnsGlyphsByTheirOrientationAndFollowsTheWorldTransform) {
    SetTextAlign(dc, TA_BASELINE);
    auto run = [&](LONG x, LONG y) {
        auto lines = textOut([&] { return TextOutW(dc, x, y, u"AB", 2); });
        return lines.empty() ? std::string() : lines[0];
    };
    auto at = [](const std::string& entry) { return entry.substr(entry.find('@') + 1, entry.find(':') - entry.find('@') - 1); };
    LOGFONTW turned = logFont(u"DejaVu Sans", -50, 0);
    turned.lfOrientation = 900;
    ASSERT_EQ(SetGraphicsMode(dc, GM_ADVANCED), GM_COMPATIBLE);
    select(turned);
    std::string l = run(300, 400);
    EXPECT_EQ(field(l, "xform"), "0,-0.0244141,0.0244141,0") << "glyphs a quarter turn counterclockwise";
    auto entries = glyphEntries(l);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(at(entries[0]), "300,400");
    auto font = realized();
    const long step = std::lround(font->advanceUnits(font->glyphOf('A')) * 50.0 / 2048 * 16);
    EXPECT_EQ(at(entries[1]), std::to_string((300 * 16 + step + 8) >> 4) + ",400") << "the baseline stays level";

    ASSERT_EQ(SetGraphicsMode(dc, GM_COMPATIBLE), GM_ADVANCED);
    select(turned);
    EXPECT_EQ(field(run(300, 400), "xform"), "0.0244141,0,0,0.0244141") << "the orientation is the escapement's";

    // Twice the size, then a quarter turn of the world: the baseline goes up the page.
    ASSERT_EQ(SetGraphicsMode(dc, GM_ADVANCED), GM_COMPATIBLE);
    select(logFont(u"DejaVu Sans", -50));
    const XFORM twice{2, 0, 0, 2, 0, 0}, quarter{0, -1, 1, 0, 0, 0};
    ASSERT_TRUE(SetWorldTransform(dc, &twice));
    l = run(100, 200);
    EXPECT_EQ(field(l, "xform"), "0.0488281,0,0,0.0488281");
    entries = glyphEntries(l);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(at(entries[0]), "200,400");
    ASSERT_TRUE(SetWorldTransform(dc, &quarter));
    l = run(-300, 200);  // (x, y) goes to (y, -x)
    EXPECT_EQ(field(l, "xform"), "0,-0.0244141,0.0244141,0");
    entries = glyphEntries(l);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(at(entries[0]), "200,300");
    EXPECT_EQ(at(entries[1]), "200," + std::to_string((300 * 16 - step + 8) >> 4));
    ASSERT_TRUE(ModifyWorldTransform(dc, nullptr, MWT_IDENTITY));
    ASSERT_EQ(SetGraphicsMode(dc, GM_COMPATIBLE), GM_ADVANCED);
}

// A symbol font (a single Microsoft Symbol cmap) is matched as
// SYMBOL_CHARSET, and its characters are found at F000 plus their code: 'A'
// prints the glyph the font keeps at F041.
TEST_F(TextTest, SymbolFontsFindTheirCharactersInTheSymbolRange) {
    auto dir = root_.path() / "c" / "private";
    std::filesystem::create_directories(dir);
    const std::string made = (dir / "symbol.ttf").string();
    const std::string command = std::string(DXGDI_PYTHON) + " " + DXGDI_FONT_ORACLE + " symbol " +
                                "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf " + made + " 'Dorvax Symbol'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    select(logFont(u"DejaVu Sans", -30));
    const HGLYPH a = realized()->glyphOf('A');
    ASSERT_NE(a, 0u);
    ASSERT_EQ(AddFontResourceW(u"C:\\private\\symbol.ttf"), 1);
    LOGFONTW lf = logFont(u"Dorvax Symbol", -30);
    lf.lfCharSet = SYMBOL_CHARSET;
    select(lf);
    auto font = realized();
    ASSERT_TRUE(font);
    EXPECT_TRUE(font->face().symbol);
    EXPECT_EQ(dx::utf16ToUtf8(font->face().family), "Dorvax Symbol");
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(dc, &tm));
    EXPECT_EQ(tm.tmCharSet, SYMBOL_CHARSET);
    EXPECT_EQ(font->glyphOf('A'), a);
    auto entries = glyphEntries(textOut([&] { return TextOutW(dc, 0, 50, u"A", 1); })[0]);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].substr(0, entries[0].find('@')), std::to_string(a));
    select(logFont(u"DejaVu Sans", -30));
    EXPECT_TRUE(RemoveFontResourceW(u"C:\\private\\symbol.ttf"));
}

TEST_F(TextTest, FontEscapesGoToFontManagement) {
    select(logFont(u"Arial", -30));
    char name[32] = {};
    auto lines = textOut([&] { return ExtEscape(dc, GETFACENAME, 0, nullptr, sizeof(name), name) == 1; });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(field(lines[0], "mode"), std::to_string(GETFACENAME));
    EXPECT_EQ(field(lines[0], "family"), "Liberation");
    EXPECT_STREQ(name, "TestFace");
    DWORD asked = DOWNLOADFACE;
    lines = textOut([&] { return ExtEscape(dc, QUERYESCSUPPORT, 4, reinterpret_cast<LPCSTR>(&asked), 0, nullptr) == 1; });
    EXPECT_EQ(field(lines[0], "mode"), std::to_string(QUERYESCSUPPORT));
}

TEST_F(TextTest, GlyphBitsInkLiesOnTheOutline) {
    select(logFont(u"DejaVu Serif", -80, 250));
    auto font = realized();
    std::lock_guard guard(font->lock);
    for (WCHAR c : std::u16string(u"AgQ&@W")) {
        HGLYPH g = font->glyphOf(c);
        PVOID data = nullptr;
        ASSERT_EQ(FONTOBJ_cGetGlyphs(&font->fo, FO_PATHOBJ, 1, &g, &data), 1u);
        RECTFX box{};
        PATHOBJ_vGetBounds(static_cast<GLYPHDATA*>(data)->gdf.ppo, &box);
        ASSERT_EQ(FONTOBJ_cGetGlyphs(&font->fo, FO_GLYPHBITS, 1, &g, &data), 1u);
        const GLYPHBITS* gb = static_cast<GLYPHDATA*>(data)->gdf.pgb;
        LONG pitch = (gb->sizlBitmap.cx + 7) / 8;
        LONG l = 1 << 30, t = 1 << 30, r = -(1 << 30), b = -(1 << 30);
        for (LONG y = 0; y < gb->sizlBitmap.cy; ++y) {
            for (LONG x = 0; x < gb->sizlBitmap.cx; ++x) {
                if (!(gb->aj[y * pitch + x / 8] & (0x80 >> (x % 8)))) continue;
                l = std::min(l, x + gb->ptlOrigin.x);
                r = std::max(r, x + gb->ptlOrigin.x + 1);
                t = std::min(t, y + gb->ptlOrigin.y);
                b = std::max(b, y + gb->ptlOrigin.y + 1);
            }
        }
        // The control points bound the outline; the ink is within a pixel of them.
        EXPECT_NEAR(l, box.xLeft / 16.0, 1.5) << char(c);
        EXPECT_NEAR(r, box.xRight / 16.0, 1.5) << char(c);
        EXPECT_NEAR(t, box.yTop / 16.0, 1.5) << char(c);
        EXPECT_NEAR(b, box.yBottom / 16.0, 1.5) << char(c);
    }
    EXPECT_EQ(FONTOBJ_cGetAllGlyphHandles(&font->fo, nullptr), font->face().glyphCount);
    HGLYPH none = 0;
    PVOID data = nullptr;
    EXPECT_EQ(FONTOBJ_cGetGlyphs(&font->fo, 7, 1, &none, &data), 0u);
}

TEST_F(TextTest, SimulationsWidenAndSlant) {
    LOGFONTW lf = logFont(u"DejaVu Serif", -100);
    lf.lfWeight = FW_BOLD;
    select(lf);
    INT real = 0, simulated = 0;
    ASSERT_TRUE(GetCharWidth32W(dc, 'l', 'l', &real));
    lf.lfWeight = 1000;
    select(lf);
    auto heavy = realized();
    ASSERT_EQ(heavy->choice.simulations, FO_SIM_BOLD);
    EXPECT_EQ(heavy->boldStrength, 64);  // a 32nd of the em
    ASSERT_TRUE(GetCharWidth32W(dc, 'l', 'l', &simulated));
    EXPECT_NEAR(simulated - real, 64 * 100.0 / 2048, 1.0);
    // The italic outline leans right by 0.375 of the height above the baseline.
    select(logFont(u"DejaVu Sans", -100));
    auto upright = realized();
    lf = logFont(u"DejaVu Sans", -100);
    lf.lfItalic = 1;
    select(lf);
    auto slanted = realized();
    ASSERT_EQ(slanted->choice.simulations, FO_SIM_ITALIC);
    std::lock_guard guard(slanted->lock);
    std::lock_guard guard2(upright->lock);
    auto* leaning = slanted->glyph(slanted->glyphOf('l'), FO_PATHOBJ);
    auto* straight = upright->glyph(upright->glyphOf('l'), FO_PATHOBJ);
    ASSERT_TRUE(leaning && straight);
    RECTFX a{}, b{};
    PATHOBJ_vGetBounds(&leaning->path->po, &a);
    PATHOBJ_vGetBounds(&straight->path->po, &b);
    EXPECT_NEAR((a.xRight - b.xRight) / 16.0, 0.375 * -b.yTop / 16.0, 1.0);
    EXPECT_EQ(a.xLeft, b.xLeft);  // 'l' stands on the baseline
}

// A memory DC has no driver: the engine draws the run on its bitmap.
TEST(MemoryDcText, TextOutDrawsIntoTheBitmap) {
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 200;
    info.bmiHeader.biHeight = -100;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    std::memset(bits, 0xff, 200 * 100 * 4);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    LOGFONTW lf = logFont(u"DejaVu Sans", -60);
    HFONT font = CreateFontIndirectW(&lf);
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    ASSERT_TRUE(TextOutW(dc, 10, 10, u"II", 2)) << GetLastError();
    int black = 0;
    for (int i = 0; i < 200 * 100; ++i) black += (static_cast<const DWORD*>(bits)[i] & 0xffffff) == 0;
    EXPECT_GT(black, 400);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SelectObject(dc, oldBitmap);
    DeleteObject(font);
    DeleteDC(dc);
    DeleteObject(bitmap);
}

// At the sizes dialogs are drawn in, the short bars of a bracket are
// thinner than a pixel: they still show beside its stem, so "]" reads as a
// bracket and not as "|".
TEST(MemoryDcText, ThinBarsOfSmallGlyphsStillShow) {
    dx::test::MemoryCanvas canvas(40, 40);
    ASSERT_TRUE(canvas.ready());
    SetBkMode(canvas.dc(), TRANSPARENT);
    for (LONG height : {-10, -11, -12, -13}) {
        for (const char16_t* bracket : {u"]", u"["}) {
            SCOPED_TRACE(testing::Message() << height << " " << static_cast<char>(bracket[0]));
            canvas.clear();
            LOGFONTW lf = logFont(u"DejaVu Sans", height);
            HFONT font = CreateFontIndirectW(&lf);
            HGDIOBJ oldFont = SelectObject(canvas.dc(), font);
            ASSERT_TRUE(TextOutW(canvas.dc(), 10, 5, bracket, 1));
            const RECT ink = canvas.ink();
            EXPECT_GE(ink.right - ink.left, 2) << "the bars beside the stem";
            SelectObject(canvas.dc(), oldFont);
            DeleteObject(font);
        }
    }
}

// The engine draws a run on an engine bitmap from the glyph bitmaps.
TEST(EngineText, DrawsTheGlyphsInsideTheClip) {
    HDC dc = CreateCompatibleDC(nullptr);
    LOGFONTW lf = logFont(u"DejaVu Sans", -60);
    HFONT font = CreateFontIndirectW(&lf);
    SelectObject(dc, font);
    std::shared_ptr<dx::gdi::FontRealization> realized;
    {
        auto object = dx::gdi::dcGet(dc);
        std::lock_guard guard(object->lock);
        realized = dx::gdi::realizeSelectedFont(*object);
    }
    ASSERT_TRUE(realized);
    HBITMAP bitmap = EngCreateBitmap(SIZEL{200, 100}, 0, BMF_8BPP, BMF_TOPDOWN, nullptr);
    SURFOBJ* so = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
    ASSERT_NE(so, nullptr);
    std::memset(so->pvBits, 0, static_cast<size_t>(so->cjBits));
    dx::gdi::TextObject text;
    text.positions = {GLYPHPOS{realized->glyphOf('I'), nullptr, POINTL{10, 70}}, GLYPHPOS{realized->glyphOf('I'), nullptr, POINTL{150, 70}}};
    text.publish();
    dx::gdi::ClipRegion clip(std::vector<RECTL>{RECTL{0, 0, 100, 100}});
    BRUSHOBJ fore{};
    fore.iSolidColor = 7;
    RECTL extra[2] = {{0, 90, 50, 92}, {}};
    ASSERT_TRUE(EngTextOut(so, &text.so, &realized->fo, &clip.co, extra, nullptr, &fore, nullptr, nullptr, 0x0d0d));
    int left = 0, right = 0, line = 0;
    for (LONG y = 0; y < 100; ++y) {
        for (LONG x = 0; x < 200; ++x) {
            BYTE v = static_cast<const BYTE*>(so->pvScan0)[y * so->lDelta + x];
            if (v != 7) continue;
            if (y >= 90) ++line;
            else (x < 100 ? left : right)++;
        }
    }
    EXPECT_GT(left, 200);   // the first I, 60 pixels per em
    EXPECT_EQ(right, 0);    // the second is clipped away
    EXPECT_EQ(line, 100);   // the extra rectangle
    EngUnlockSurface(so);
    EngDeleteSurface(reinterpret_cast<HSURF>(bitmap));
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
    DeleteDC(dc);
}

}  // namespace
