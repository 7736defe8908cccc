// The fields of a downloaded Type 42 font that come from the face's tables,
// judged against the tables themselves (read by fontTools) and against the
// published names of the standard Latin character set: the font's box,
// the names a face's characters take, and the character map's search.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <utility>

#include "download/download_test_support.h"
#include "download/type42_font.h"
#include "fontqueries/font_management.h"
#include <dxtest/engine_fonts.h>
#include <dxtest/root.h>
#include <win/modules.h>
#include <win/strings.h>

namespace pscore {
namespace {

using testing::GstatePdev;

constexpr const char16_t* kModulePath = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXP.DLL";
constexpr INT kDownloadFormatId = 2051;
constexpr LONG kFormatType42 = 2;

// fontTools' answer to a few lines of Python about the font file at path.
std::string fontTools(const std::string& program, const std::string& path) {
    return testing::runCommand(std::string(DOWNLOAD_PYTHON) + " -c 'import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1])\n" +
                               program + "' '" + path + "'");
}

class Type42Fields : public ::testing::Test {
protected:
    void SetUp() override {
        testing::defaultFontSettings(t);
        t.pdev.iPrinterMemory = 12582912;
        t.store(kDownloadFormatId, kFormatType42);
        root.installPackageFiles();
        module = LoadLibraryW(kModulePath);
        ASSERT_NE(module, nullptr);
        t.pdev.hModule = module;
    }
    void TearDown() override {
        if (module) FreeLibrary(module);
    }
    // The face downloaded by name, as DrvFontManagement's soft-font mode sends it.
    std::string softFont(const std::u16string& face) {
        dxtest::EngineFont font(dxtest::logFont(face, -200));
        EXPECT_NE(font.fo(), nullptr);
        SURFOBJ surface{};
        surface.dhpdev = reinterpret_cast<DHPDEV>(&t.pdev);
        DWORD dest = 7, size = 0;
        t.text();
        EXPECT_EQ(pdlFontManagement(&surface, font.fo(), kFontBuildSoftFont, sizeof dest, &dest, sizeof size, &size), 1u);
        return t.text();
    }

    dxtest::MachineRoot root;
    GstatePdev t;
    HMODULE module = nullptr;
};

TEST_F(Type42Fields, TheFontBoxIsTheHeadTablesBox) {
    struct Face {
        std::u16string name;
        const char* file;
    } faces[] = {{u"DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
                 {u"DejaVu Serif", "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"}};
    for (const Face& face : faces) {
        SCOPED_TRACE(face.file);
        std::istringstream head(fontTools("h = f[\"head\"]\nprint(h.unitsPerEm, h.xMin, h.yMin, h.xMax, h.yMax)", face.file));
        LONG upem = 0, xMin = 0, yMin = 0, xMax = 0, yMax = 0;
        ASSERT_TRUE(head >> upem >> xMin >> yMin >> xMax >> yMax) << head.str();
        // Four different numbers, so that one read from another's place shows.
        ASSERT_EQ((std::set<LONG>{xMin, yMin, xMax, yMax}).size(), 4u);
        const std::string text = softFont(face.name);
        ASSERT_NE(text.find("/FontType 42 def"), std::string::npos) << text.substr(0, 400);
        const std::string u = " " + std::to_string(upem) + " div";
        const std::string box = "/FontBBox [" + std::to_string(xMin) + u + " " + std::to_string(yMin) + u + " " +
                                std::to_string(xMax) + u + " " + std::to_string(yMax) + u + "] def\n";
        EXPECT_NE(text.find(box), std::string::npos) << box << text.substr(text.find("/FontBBox"), 80);
    }
}

// Names of the standard Latin character set with their codes in the
// Windows ANSI encoding, as published (octal): every quote and dash, and a
// sample of the rest.
struct PublishedName {
    const char* name;
    int code;
};
constexpr PublishedName kPublished[] = {
    {"quotesingle", 047},    {"quotedbl", 042},       {"grave", 0140},          {"quoteleft", 0221},
    {"quoteright", 0222},    {"quotedblleft", 0223},  {"quotedblright", 0224},  {"quotesinglbase", 0202},
    {"quotedblbase", 0204},  {"guilsinglleft", 0213}, {"guilsinglright", 0233}, {"guillemotleft", 0253},
    {"guillemotright", 0273}, {"hyphen", 055},        {"endash", 0226},         {"emdash", 0227},
    {"bullet", 0225},        {"ellipsis", 0205},      {"dagger", 0206},         {"daggerdbl", 0207},
    {"circumflex", 0210},    {"tilde", 0230},         {"perthousand", 0211},    {"florin", 0203},
    {"trademark", 0231},     {"OE", 0214},            {"oe", 0234},             {"Scaron", 0212},
    {"scaron", 0232},        {"Ydieresis", 0237},     {"asciicircum", 0136},    {"asciitilde", 0176},
    {"underscore", 0137},    {"exclamdown", 0241},    {"questiondown", 0277},   {"section", 0247},
    {"dieresis", 0250},      {"acute", 0264},         {"cedilla", 0270},        {"macron", 0257},
    {"periodcentered", 0267}, {"brokenbar", 0246},    {"germandbls", 0337},     {"A", 0101},
    {"a", 0141},             {"zero", 060},           {"thorn", 0376},          {"Aring", 0305},
};

// A face downloaded by name gives each code of the encoding the glyph its
// character has in the face, under the character's standard name.
TEST_F(Type42Fields, EachCharacterGoesUnderItsPublishedName) {
    const char* file = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::map<DWORD, DWORD> glyphOf;
    std::istringstream cmap(fontTools("for c, g in f.getBestCmap().items(): print(c, f.getGlyphID(g))", file));
    for (DWORD c, g; cmap >> c >> g;) glyphOf[c] = g;
    ASSERT_GT(glyphOf.size(), 3000u);
    const std::string text = softFont(u"DejaVu Sans");
    // "/name glyph code owner AddChar"
    std::map<std::string, DWORD> named;
    const std::regex line(R"(\n/(\S+) (\d+) (\d+) \S+ AddChar)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it) {
        // The first code of a name: the soft hyphen and the no-break space share theirs.
        named.emplace((*it)[1].str(), static_cast<DWORD>(std::stoul((*it)[2].str())));
    }
    ASSERT_GT(named.size(), 150u) << text.substr(0, 400);
    for (const PublishedName& p : kPublished) {
        SCOPED_TRACE(p.name);
        const char byte = static_cast<char>(p.code);
        WCHAR character = 0;
        ASSERT_EQ(MultiByteToWideChar(1252, 0, &byte, 1, &character, 1), 1);
        ASSERT_NE(glyphOf.count(character), 0u) << "the face has the character";
        auto found = named.find(p.name);
        ASSERT_NE(found, named.end()) << "no glyph goes by the name";
        EXPECT_EQ(found->second, glyphOf[character]);
    }
}

// ---- The character map's search ------------------------------------------------

void put16(std::vector<BYTE>& v, size_t at, DWORD x) {
    v[at] = static_cast<BYTE>(x >> 8);
    v[at + 1] = static_cast<BYTE>(x);
}

struct Segment {
    WORD start, end;
    WORD firstGlyph;  // of start; the rest follow by the segment's delta
};

// A cmap table of one Windows Unicode subtable of format 4 holding the
// segments, each glyph its code plus its segment's delta.
std::vector<BYTE> format4Cmap(const std::vector<Segment>& segments) {
    const DWORD n = static_cast<DWORD>(segments.size()), sub = 12;
    std::vector<BYTE> v(sub + 16 + 8 * n);
    put16(v, 2, 1);
    put16(v, 4, 3);
    put16(v, 6, 1);
    put16(v, 10, sub);
    put16(v, sub, 4);
    put16(v, sub + 2, static_cast<DWORD>(v.size() - sub));
    put16(v, sub + 6, 2 * n);
    for (DWORD i = 0; i < n; ++i) {
        const Segment& s = segments[i];
        put16(v, sub + 14 + 2 * i, s.end);
        put16(v, sub + 16 + 2 * n + 2 * i, s.start);
        put16(v, sub + 16 + 4 * n + 2 * i, static_cast<WORD>(s.firstGlyph - s.start));
        put16(v, sub + 16 + 6 * n + 2 * i, 0);
    }
    return v;
}

// The ANSI codes 0x80-0x9F are looked up by their characters: each of them
// ends, or is alone in, a segment of its own; each is found in its own.
TEST(Type42CodeMap, ACharacterAtItsSegmentsEndIsFoundInThatSegment) {
    const std::vector<Segment> segments = {
        {0x0020, 0x007E, 3},   {0x2010, 0x2014, 100}, {0x2018, 0x2018, 200}, {0x2019, 0x2019, 201},
        {0x201A, 0x201A, 202}, {0x201C, 0x201D, 210}, {0x201E, 0x201E, 220}, {0x2020, 0x2022, 230},
        {0x2026, 0x2026, 240}, {0x2122, 0x2122, 250}, {0xFFFF, 0xFFFF, 0},
    };
    const std::vector<BYTE> cmap = format4Cmap(segments);
    std::vector<WORD> map;
    ASSERT_TRUE(pdlBuildType42CodeMap(ByteSpan{cmap.data(), static_cast<DWORD>(cmap.size())}, map));
    const std::pair<DWORD, WORD> expected[] = {
        {0x96, 103}, {0x97, 104},  // en and em dash: the em dash ends its segment
        {0x91, 200}, {0x92, 201}, {0x82, 202}, {0x93, 210}, {0x94, 211}, {0x84, 220},
        {0x86, 230}, {0x87, 231}, {0x95, 232}, {0x85, 240}, {0x99, 250},
        {0x20, 3},   {0x41, 36},  {0x7E, 97},  // ASCII, the last at its segment's end
        {0x8B, 0},   {0x7F, 0},   // a character of no segment, and the code that has none
    };
    for (const auto& [code, glyph] : expected) {
        ASSERT_LT(code, map.size());
        EXPECT_EQ(map[code], glyph) << std::hex << code;
    }
}

}  // namespace
}  // namespace pscore
