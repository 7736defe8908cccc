/*
 * Tests the Type 42 path at three levels. The preparation tests call pdlPrepareType42File on real,
 * damaged and built fonts and look at the state it fills. The fixture tests download fonts through
 * a simulated device and check the PostScript text, partly by handing it to fontTools scripts and
 * Ghostscript. The soft-font tests drive pdlFontManagement and compare its record, names and
 * widths with the font's own tables. Expected values mostly come from an outside reader of the
 * same font file, so an error in the driver's table parsing is not repeated in the expectation.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <utility>

#include "download/download_parts.h"
#include "download/download_test_support.h"
#include "download/font_download.h"
#include "download/type42_font.h"
#include "fonts/device_font_record.h"
#include "fonts/font_database.h"
#include "fontqueries/font_management.h"
#include <settings/setting_codes.h>
#include "gstate/graphics_state.h"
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
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr LONG kFormatType42 = 2;
constexpr INT kDownloadFormatId = 2051;

// Runs the helper script and returns what it prints. The first word of the arguments picks the
// job, such as cmap, hmtx, bad or sfnts. The arguments go into a command line as they are, so a
// family name with spaces must arrive already quoted.
std::string oracle(const std::string& arguments) {
    return testing::runCommand(std::string(DOWNLOAD_PYTHON) + " " + TYPE42_ORACLE + " " + arguments);
}

// A file that cannot be opened gives an empty vector, not an error, so callers check the size
// where an empty file could let a test pass for the wrong reason.
std::vector<BYTE> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The state must be freshly zeroed for each call, because the preparation adds to its counters.
// The face matters only for collections; a plain font file is accepted whatever name is given.
bool prepared(const std::vector<BYTE>& file, PdlType42State& state, const WCHAR* face = u"DejaVu Sans", DWORD limit = 0) {
    return pdlPrepareType42File(ByteSpan{file.data(), static_cast<DWORD>(file.size())}, face, limit, state);
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    // Each search resumes one character after the last hit, so overlapping occurrences are counted
    // too.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class Type42Test : public ::testing::Test {
protected:
    void SetUp() override {
        testing::defaultFontSettings(t);
        t.pdev.iPrinterMemory = 12582912;
        t.store(kDownloadFormatId, kFormatType42);
        // The package files must be in place before LoadLibraryW, which opens the driver module by
        // its path under the simulated root.
        root.installPackageFiles();
        module = LoadLibraryW(kModulePath);
        ASSERT_NE(module, nullptr);
        t.pdev.hModule = module;
        std::filesystem::create_directories(root.path() / "c");
    }
    // googletest calls this even when SetUp stopped at a failed assertion, so the module may still
    // be null.
    void TearDown() override {
        if (module) FreeLibrary(module);
    }
    // A font file of the test's under C:\ added to the font table.
    std::u16string addFont(const std::string& file, const std::string& family) {
        // Each byte becomes one UTF-16 unit, so file and family names must be plain ASCII.
        const std::u16string path = u"C:\\" + std::u16string(file.begin(), file.end());
        EXPECT_EQ(AddFontResourceW(path.c_str()), 1) << file;
        return std::u16string(family.begin(), family.end());
    }
    std::string cFile(const std::string& name) { return (root.path() / "c" / name).string(); }
    std::string download(GstatePdev& p, dxtest::EngineFont& font, const std::vector<HGLYPH>& glyphs) {
        dxtest::EngineRun run(glyphs, {});
        // Reading the text also clears it, so this call drops whatever was written before and the
        // return below holds this download's output alone. Tests that look for something not being
        // sent again depend on that.
        p.text();
        EXPECT_TRUE(pdlDownloadFont(&p.pdev, font.fo(), nullptr, run.so(), TRUE, nullptr));
        return p.text();
    }
    std::string download(dxtest::EngineFont& font, const std::vector<HGLYPH>& glyphs) { return download(t, font, glyphs); }

    dxtest::MachineRoot root;
    GstatePdev t;
    HMODULE module = nullptr;
};

// ---- Preparing: directory, pieces, code map, bad files ---------------------------

TEST(Type42Prepare, DejaVuSansGetsNineTablesAndPiecesAtEvenGlyphStarts) {
    const std::vector<BYTE> file = fileBytes(kDejaVu);
    ASSERT_FALSE(file.empty());
    PdlType42State s{};
    ASSERT_TRUE(prepared(file, s));
    EXPECT_EQ(s.cDirTables, 9u);
    // Eleven tables are loaded but nine are listed, because cmap and post are used for preparing
    // and not sent.
    EXPECT_EQ(s.cLoaded, 11u);
    const BYTE* d = s.abDirectory;
    // Bytes 4 to 11 of the offset table, big-endian: 9 tables, search range 8 x 16 = 128, selector
    // 3, and shift 9 x 16 - 128 = 16.
    EXPECT_EQ((std::vector<BYTE>(d + 4, d + 12)), (std::vector<BYTE>{0, 9, 0, 128, 0, 3, 0, 16}));
    EXPECT_EQ(s.aDirTable[8], DWORD{kT42Glyf});
    // Pieces: consecutive, at glyph starts an even distance apart, at most
    // 16384 bytes unless one glyph is larger, together the padded table.
    const DWORD glyf = static_cast<DWORD>(s.apTable[kT42Glyf].size());
    // Makes sure the font is large enough to be cut several times; with a single piece the loop
    // below would prove little.
    ASSERT_GT(glyf, 5u * kType42PieceSize);
    ASSERT_GT(s.pieceLen.size(), 5u);
    DWORD start = 0;
    for (size_t p = 0; p < s.pieceLen.size(); ++p) {
        EXPECT_EQ(s.pieceLen[p] % 2, 0) << p;
        EXPECT_LE(s.pieceLen[p], kType42PieceSize) << p;
        // Checks where a piece begins, before its length is added. The end of the last piece is
        // left out on purpose: it is the padded table size, which need not be a glyph start.
        EXPECT_TRUE(std::binary_search(s.glyphStart.begin(), s.glyphStart.end(), start)) << p;
        start += s.pieceLen[p];
    }
    EXPECT_EQ(start, (glyf + 3) & ~3u);
}

TEST(Type42Prepare, TheCodeMapIsFontToolsCmapButForTheAnsiRules) {
    PdlType42State s{};
    ASSERT_TRUE(prepared(fileBytes(kDejaVu), s));
    ASSERT_TRUE(s.fCmapReady);
    // Holds codes 0 to 0xFFFE, with glyph 0 for those the script does not list. That matches the
    // loop below, which treats codes past the end of the map as glyph 0.
    std::vector<WORD> expected(0xFFFF, 0);
    std::istringstream lines(oracle(std::string("cmap ") + kDejaVu));
    DWORD code, glyph, listed = 0;
    while (lines >> code >> glyph) {
        expected[code] = static_cast<WORD>(glyph);
        ++listed;
    }
    ASSERT_GT(listed, 3000u);
    // The map reaches the last segment below the final one at 0xFFFF.
    ASSERT_GT(s.codeMap.size(), 0xFF00u);
    for (DWORD c = 0; c < 0xFFFF; ++c) {
        // These codes follow the ANSI rules and not the font's cmap directly; the checks after the
        // loop cover them.
        if (c >= 0x7F && c <= 0x9F) continue;
        ASSERT_EQ(c < s.codeMap.size() ? s.codeMap[c] : 0, expected[c]) << std::hex << c;
    }
    // 0x7F and the ANSI codes without a glyph give none; the others their character's.
    for (DWORD c : {0x7Fu, 0x80u, 0x81u, 0x8Du, 0x8Eu, 0x8Fu, 0x90u, 0x9Du, 0x9Eu}) EXPECT_EQ(s.codeMap[c], 0) << std::hex << c;
    // In Windows ANSI, 0x82 is the low single quote U+201A, 0x99 the trade mark sign U+2122 and
    // 0x9F the capital Y with dieresis U+0178. The map must give those characters' glyphs.
    EXPECT_EQ(s.codeMap[0x82], expected[0x201A]);
    EXPECT_EQ(s.codeMap[0x99], expected[0x2122]);
    EXPECT_EQ(s.codeMap[0x9F], expected[0x0178]);
}

TEST(Type42Prepare, MalformedFilesAreRefused) {
    for (const char* kind : {"loca", "glyfend", "selfref", "symbol", "upem0", "pastend", "collection"}) {
        const std::string path = testing::tempFile(std::string("bad_") + kind + ".ttf", "");
        oracle(std::string("bad ") + kind + " " + path);
        const std::vector<BYTE> file = fileBytes(path);
        // Confirms that the script really wrote a font. An empty or missing file would also be
        // refused, and the case would pass without testing its own kind of damage.
        ASSERT_GT(file.size(), 1000u) << kind;
        PdlType42State s{};
        EXPECT_FALSE(prepared(file, s)) << kind;
    }
    // Every cut of the file fails cleanly (a sample of lengths).
    const std::vector<BYTE> file = fileBytes(kDejaVu);
    // The lengths stop at different stages: 3 bytes cannot hold the version, 12 hold the header
    // without an entry, and 100 end inside the directory, which needs 12 + 16 x 11 = 188 bytes for
    // the tables read. The last one is a single byte short.
    for (size_t n : {size_t{0}, size_t{3}, size_t{12}, size_t{100}, size_t{4000}, file.size() / 2, file.size() - 1}) {
        PdlType42State s{};
        EXPECT_FALSE(prepared(std::vector<BYTE>(file.begin(), file.begin() + static_cast<long>(n)), s)) << n;
    }
}

// A minimal font of the given glyph sizes (each a header of no contours
// and filler), long loca.
std::vector<BYTE> sizedFont(const std::vector<DWORD>& sizes, WORD upem = 1000) {
    auto be16 = [](std::vector<BYTE>& v, DWORD at, DWORD x) {
        v[at] = static_cast<BYTE>(x >> 8);
        v[at + 1] = static_cast<BYTE>(x);
    };
    auto be32 = [&](std::vector<BYTE>& v, DWORD at, DWORD x) {
        be16(v, at, x >> 16);
        be16(v, at + 2, x & 0xFFFF);
    };
    // The map sorts by tag, so the directory runs glyf, head, hhea, hmtx, loca, maxp. These six
    // are the required tables; without a cmap, preparation succeeds and simply builds no code map.
    std::map<std::string, std::vector<BYTE>> tables;
    tables["head"].resize(54);
    be16(tables["head"], 18, upem);
    be16(tables["head"], 50, 1);
    tables["hhea"].resize(36);
    // One long metric, with the advance 500 set below, so hmtx needs just 4 bytes whatever the
    // number of glyphs.
    be16(tables["hhea"], 34, 1);
    tables["hmtx"].resize(4);
    be16(tables["hmtx"], 0, 500);
    tables["maxp"].resize(6);
    be16(tables["maxp"], 4, static_cast<DWORD>(sizes.size()));
    // References into a std::map stay valid while other entries are added, so loca and glyf can be
    // held across the rest of the function.
    std::vector<BYTE>& loca = tables["loca"];
    std::vector<BYTE>& glyf = tables["glyf"];
    loca.resize(4 * (sizes.size() + 1));
    for (size_t g = 0; g < sizes.size(); ++g) {
        be32(loca, static_cast<DWORD>(4 * g), static_cast<DWORD>(glyf.size()));
        // The new bytes are zero, which reads as a glyph of no contours and so not a composite. A
        // size from 1 to 9 would be refused as shorter than the glyph header.
        glyf.resize(glyf.size() + sizes[g]);
    }
    be32(loca, static_cast<DWORD>(4 * sizes.size()), static_cast<DWORD>(glyf.size()));
    // The directory is sized before any table is added, here 12 + 16 x 6 = 108 bytes. The offsets
    // written below are therefore final, although the file keeps growing.
    std::vector<BYTE> file(12 + 16 * tables.size());
    be32(file, 0, 0x00010000);
    be16(file, 4, static_cast<DWORD>(tables.size()));
    DWORD i = 0;
    for (auto& [tag, data] : tables) {
        const DWORD at = 12 + 16 * i++;
        std::memcpy(file.data() + at, tag.data(), 4);
        // The table's offset is the file's size just before its data is appended. The padding at
        // the end of each round keeps the next offset a multiple of four.
        be32(file, at + 8, static_cast<DWORD>(file.size()));
        be32(file, at + 12, static_cast<DWORD>(data.size()));
        file.insert(file.end(), data.begin(), data.end());
        file.resize((file.size() + 3) & ~size_t{3});
    }
    return file;
}

TEST(Type42Prepare, GlyfPiecesSplitAtEvenGlyphStarts) {
    struct Case {
        std::vector<DWORD> sizes;
        std::vector<WORD> pieces;  // empty: refused
    };
    // 1024 glyphs of 16 bytes fill a piece exactly: 16384 is not over the limit, so there is no
    // cut.
    const std::vector<DWORD> sixteen(1024, 16);
    std::vector<DWORD> over = sixteen;
    over.push_back(18);
    std::vector<DWORD> odd(2000, 11);  // even starts every second glyph
    // The second case has 16402 bytes: one full piece, then 18 bytes padded to 20. The fourth and
    // fifth hold a glyph of 20000 bytes, which stays whole and has a piece to itself. The last
    // glyph, 0xFFFA bytes, is over the string limit of 0xFFF8, so the font is refused.
    const Case cases[] = {
        {sixteen, {16384}},
        {over, {16384, 20}},
        // 1489 glyphs of 11 bytes pass 16384 bytes; the cut is the last even start, 1488 x 11.
        {odd, {16368, 5632}},
        {{20000, 16}, {20000, 16}},
        {{16, 20000}, {16, 20000}},
        {{0xFFFA}, {}},
    };
    for (const Case& c : cases) {
        PdlType42State s{};
        const bool ok = prepared(sizedFont(c.sizes), s);
        EXPECT_EQ(ok, !c.pieces.empty()) << c.sizes.size();
        if (ok) {
            EXPECT_EQ(s.pieceLen, c.pieces) << c.sizes.size();
        }
    }
    // unitsPerEm 0 cannot be the FontBBox's divisor; the model's glyf limit in kilobytes.
    PdlType42State s{};
    // The glyph sizes are ones that succeed in the table above, so the refusal can come only from
    // the zero unitsPerEm.
    EXPECT_FALSE(prepared(sizedFont(sixteen, 0), s));
    PdlType42State limited{}, within{};
    // The limit of 16 kilobytes is 16384 bytes. This font's glyf has 16402 and is refused; the
    // next one has exactly 16384 and passes, so the limit itself is allowed.
    EXPECT_FALSE(prepared(sizedFont(over), limited, u"", 16));
    EXPECT_TRUE(prepared(sizedFont(sixteen), within, u"", 16));
}

TEST(Type42Prepare, ACompositeSendsItsComponentOnceAndFirst) {
    const std::string path = testing::tempFile("composite.ttf", "");
    std::istringstream ids(oracle("composite " + path));
    DWORD a = 0, b = 0;
    // The script prints the composite's glyph id first, then its component's.
    ASSERT_TRUE(ids >> a >> b);
    PdlType42State s{};
    ASSERT_TRUE(prepared(fileBytes(path), s));
    std::vector<DWORD> order;
    ASSERT_TRUE(pdlType42SendOrder(s, a, order));
    EXPECT_EQ(order, (std::vector<DWORD>{b, a}));
    // With the component marked as sent, the next order must hold the composite alone. The
    // composite itself was never marked, so asking for its order did not change the state.
    pdlType42SetDone(s, b);
    ASSERT_TRUE(pdlType42SendOrder(s, a, order));
    EXPECT_EQ(order, (std::vector<DWORD>{a}));
    // The first id past the last glyph, so the walk refuses it before reading any data.
    EXPECT_FALSE(pdlType42SendOrder(s, s.cGlyphs, order));
}

// ---- The program through fontTools and Ghostscript --------------------------------

TEST_F(Type42Test, FontToolsReadsTheSentFontBackFromABigFont) {
    dxtest::EngineFont font(dxtest::logFont(u"DejaVu Sans", -200));
    ASSERT_NE(font.fo(), nullptr);
    std::vector<HGLYPH> glyphs;
    for (char16_t c : std::u16string(u"Type 42: \u00c5ngstr\u00f6m \u2122 fi")) glyphs.push_back(font.glyphOf(c));
    // Past the first sub-font: codes of sub-font 1 as well.
    for (HGLYPH g = 3000; g < 3260; g += 1) glyphs.push_back(g);
    const std::string text = download(font, glyphs);
    const DownloadedFontEntry* entry = pdlFindDownloadedFont(&t.pdev, font.fo(), TRUE);
    ASSERT_NE(entry, nullptr);
    // Stops here if the font fell back to another format, and shows the start of the output. The
    // checks below would otherwise fail one by one without saying why.
    ASSERT_EQ(entry->iKind, DWORD{kKindType42}) << text.substr(0, 2000);
    EXPECT_TRUE(entry->fT42Ready);
    const std::string name = entry->szName;
    // The procset once, Check42 once; sub-font 1 shares sub-font 0's data, whose name AddGlyf gives.
    EXPECT_EQ(count(text, "%%BeginResource: file QUBA_Type42 2.0 0"), 1u);
    EXPECT_EQ(count(text, "Check42\n"), 1u);
    EXPECT_NE(text.find("/" + name + "_001 dup 13 dict dup begin"), std::string::npos);
    EXPECT_NE(text.find("/sfnts " + name + "_000 /sfnts get def end dup 3 1 roll def"), std::string::npos);
    EXPECT_EQ(count(text, "/sfnts [\n"), 1u);
    // The two counts agree only if each AddGlyf line names sub-font 0, which owns the shared glyph
    // data, even for glyphs that sub-font 1 shows.
    EXPECT_EQ(count(text, " AddGlyf\n"), count(text, " " + name + "_000 AddGlyf\n"));
    EXPECT_NE(text.find(" " + name + "_001 AddChar\n"), std::string::npos);

    const std::string job = testing::tempFile("t42job.ps", text);
    const std::string rebuilt = testing::tempFile("t42.ttf", "");
    // The script rebuilds a TrueType file from the job's strings and prints what it found: four
    // header numbers, a line of tag, offset and length for each table, then the number of strings
    // and the longest one.
    const std::string directory = oracle("sfnts " + job + " " + name + "_000 " + rebuilt);
    std::istringstream lines(directory);
    DWORD tables = 0, range = 0, selector = 0, shift = 0;
    ASSERT_TRUE(lines >> tables >> range >> selector >> shift) << directory;
    EXPECT_EQ(tables, 9u);
    EXPECT_EQ(range, 128u);
    EXPECT_EQ(selector, 3u);
    EXPECT_EQ(shift, 16u);
    // Table order, offsets one after another from the directory's end, each at a multiple of 4.
    const char* order[] = {"cvt", "fpgm", "head", "hhea", "hmtx", "loca", "maxp", "prep", "glyf"};
    DWORD expectedOffset = 12 + 16 * 9;
    for (const char* tag : order) {
        std::string got;
        DWORD offset = 0, length = 0;
        ASSERT_TRUE(lines >> got >> offset >> length);
        EXPECT_EQ(got, tag);
        EXPECT_EQ(offset, expectedOffset) << tag;
        EXPECT_EQ(offset % 4, 0u);
        // The next offset is computed from the one just read, so a single misplaced table fails on
        // its own line and does not make the later ones fail as well.
        expectedOffset = offset + ((length + 3) & ~3u);
    }
    std::string word;
    DWORD strings = 0, longest = 0;
    ASSERT_TRUE(lines >> word >> strings >> word >> longest) << directory;
    // A PostScript string holds at most 65535 bytes.
    EXPECT_LT(longest, 65535u);
    const std::string compared = oracle("compare " + rebuilt + " " + kDejaVu);
    // Eight of the nine tables must match the original byte for byte. The ninth is glyf, where
    // glyphs that were not sent stay blank, so the script compares it glyph by glyph instead.
    EXPECT_EQ(count(compared, " equal\n"), 8u) << compared;
    EXPECT_EQ(compared.find("differs"), std::string::npos) << compared;
    EXPECT_NE(compared.find(" 0 differ"), std::string::npos) << compared;
    std::istringstream sent(compared.substr(compared.find("glyphs ")));
    DWORD sentGlyphs = 0;
    sent >> word >> sentGlyphs;
    // The range from 3000 alone gives 260 glyphs. The other ten must come from the text and from
    // components that were sent along with composites.
    EXPECT_GE(sentGlyphs, 270u) << compared;
}

// The job of a downloaded font (simple, named name) showing each glyph in its cell.
std::string glyphJob(const std::string& name, const std::string& fonts, const std::vector<HGLYPH>& glyphs, LONG em, LONG& width,
                     LONG& height) {
    // Cells are one and a half em wide, five to a row. Ten glyphs at em 200 give cells of 300, two
    // rows, and a page of 1500 by 600.
    const LONG cell = em * 3 / 2, columns = 5;
    const LONG rows = static_cast<LONG>((glyphs.size() + columns - 1) / columns);
    width = cell * columns;
    height = cell * rows;
    // The page is flipped so that y grows downward from the top left corner, and the font matrix
    // has a negative vertical scale to turn the glyphs upright again. Changing one without the
    // other would draw them upside down.
    std::string job = "%!PS-Adobe-3.0\n" + testing::procsetText("zel_ps_97") + "end\n%%EndResource\nZEL_PS_97 begin\nuserdict begin\n" +
                      "<</PageSize [" + std::to_string(width) + " " + std::to_string(height) + "]>> setpagedevice\n0 " +
                      std::to_string(height) + " translate 1 -1 scale\n" + fonts + "/" + name + " findfont [" + std::to_string(em) +
                      " 0 0 " + std::to_string(-em) + " 0 0] makefont setfont\n";
    for (size_t i = 0; i < glyphs.size(); ++i) {
        char hex[8];
        // Each glyph is shown as a one-byte string, so ids must stay at or below 0xFF. Glyph 36
        // becomes the hex string 24.
        std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(glyphs[i]));
        // The origin lies a quarter em from the cell's left edge and one em below its top. At em
        // 200 the glyph with index 7 is in column 2 of row 1, at x = 600 + 50 and y = 300 + 200.
        job += std::to_string(static_cast<LONG>(i % columns) * cell + em / 4) + " " +
               std::to_string(static_cast<LONG>(i / columns) * cell + em) + " moveto <" + hex + "> show\n";
    }
    return job + "showpage\n";
}

std::optional<testing::Raster> renderGlyphs(const std::string& name, const std::string& fonts, const std::vector<HGLYPH>& glyphs,
                                            LONG em, std::string* log) {
    LONG width = 0, height = 0;
    // glyphJob also sets width and height, so it must run before render uses them.
    const std::string job = glyphJob(name, fonts, glyphs, em, width, height);
    return testing::render(job, width, height, log);
}

TEST_F(Type42Test, GhostscriptDrawsType42AsItDrawsType1) {
    if (!testing::ghostscriptInstalled()) GTEST_SKIP() << "Ghostscript is not installed";
    testing::type1Oracle("font 200 'Dorvax Render' " + cFile("render.ttf"));
    const std::u16string face = addFont("render.ttf", "Dorvax Render");
    std::vector<HGLYPH> glyphs;
    for (HGLYPH g = 36; g < 46; ++g) glyphs.push_back(g);
    // A download on a fresh PDEV of its own (outline fonts of one file share
    // their entry): its text and the font's name.
    auto fresh = [&](dxtest::EngineFont& font, LONG format) {
        // A separate device for each format is needed because t, or a reused device, would find
        // the font already downloaded and send it in the first format again.
        GstatePdev p;
        testing::defaultFontSettings(p);
        p.pdev.iPrinterMemory = 12582912;
        p.pdev.hModule = module;
        p.store(kDownloadFormatId, format);
        const std::string text = download(p, font, glyphs);
        const DownloadedFontEntry* entry = pdlFindDownloadedFont(&p.pdev, font.fo(), TRUE);
        return std::make_pair(text, std::string(entry ? entry->szName : ""));
    };
    // 8, 24 and 100 points at 600 dpi.
    for (LONG em : {67L, 200L, 833L}) {
        dxtest::EngineFont font(dxtest::logFont(face, -em));
        ASSERT_NE(font.fo(), nullptr);
        // The same font object is sent once in each format. The two assertions below confirm that
        // the formats really differ, since two identical programs would draw alike and prove
        // nothing.
        const auto [t42, name42] = fresh(font, kFormatType42);
        const auto [t1, name1] = fresh(font, 0);
        ASSERT_NE(t42.find("/FontType 42 def"), std::string::npos) << t42.substr(0, 400);
        ASSERT_NE(t1.find("%!FontType1-1.0"), std::string::npos) << t1.substr(0, 300);
        std::string log42, log1;
        const auto a = renderGlyphs(name42, t42, glyphs, em, &log42), b = renderGlyphs(name1, t1, glyphs, em, &log1);
        ASSERT_TRUE(a) << log42;
        ASSERT_TRUE(b) << log1;
        LONG inked = 0, differing = 0, inked42 = 0;
        for (LONG y = 0; y < a->height; ++y) {
            for (LONG x = 0; x < a->width; ++x) {
                // A pixel counts as ink when its first channel is in the darker half, which
                // settles antialiased edges one way or the other.
                const bool p = a->at(x, y)[0] < 128, q = b->at(x, y)[0] < 128;
                inked += q;
                inked42 += p;
                differing += p != q;
            }
        }
        // Guards against two blank pages agreeing. For ten glyphs at em 200 there must be more
        // than 200 x 200 / 20 x 10 = 20000 dark pixels.
        EXPECT_GT(inked, em * em / 20 * static_cast<LONG>(glyphs.size())) << em;
        // The same ink within 3%, differing along the edges only (about a pixel of them).
        EXPECT_LE(std::abs(inked42 - inked), inked / 33) << em;
        // Total ink can match while the shapes are shifted, so pixels that differ are counted as
        // well. They may reach a twelfth of the ink, which leaves room for edges that the two
        // formats round differently.
        EXPECT_LE(differing, inked / 12) << em << " " << log42;
    }
}

TEST_F(Type42Test, Ps2pdfEmbedsTheFontAsTrueType) {
    if (!testing::ghostscriptInstalled()) GTEST_SKIP() << "Ghostscript is not installed";
    testing::type1Oracle("font 200 'Dorvax Embedded' " + cFile("embedded.ttf"));
    dxtest::EngineFont font(dxtest::logFont(addFont("embedded.ttf", "Dorvax Embedded"), -200));
    const std::vector<HGLYPH> glyphs{36, 37, 38};
    const std::string fonts = download(font, glyphs);
    const DownloadedFontEntry* entry = pdlFindDownloadedFont(&t.pdev, font.fo(), TRUE);
    ASSERT_NE(entry, nullptr);
    LONG width = 0, height = 0;
    const std::string job = testing::tempFile("embedded.ps", glyphJob(entry->szName, fonts, glyphs, 200, width, height));
    const std::string pdf = job + ".pdf";
    int status = -1;
    // Page compression is turned off for the search below. The status starts at -1, so a command
    // that never reports a result fails the test.
    const std::string log = testing::runCommand("ps2pdf -dSAFER -dCompressPages=false '" + job + "' '" + pdf + "' 2>&1", &status);
    ASSERT_EQ(status, 0) << log;
    std::ifstream in(pdf, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find("/Subtype/TrueType"), std::string::npos);
    // In a PDF, FontFile2 is the key for an embedded TrueType program, so finding it shows that
    // the font was not converted to another kind.
    EXPECT_NE(bytes.find("/FontFile2"), std::string::npos);
}

// ---- The format rows, fallbacks and page state -----------------------------------------

TEST_F(Type42Test, MalformedFontsGoAsType1) {
    // (A collection's face always carries its own name: the preparation's test covers that case.)
    for (const char* kind : {"selfref", "symbol", "upem0", "loca", "pastend"}) {
        const std::string file = std::string("bad_") + kind + ".ttf";
        // The family name has spaces and passes through the command line, hence the single quotes
        // around it.
        oracle(std::string("bad ") + kind + " " + cFile(file) + " 'Dorvax Bad " + kind + "'");
        const std::u16string path = u"C:\\" + std::u16string(file.begin(), file.end());
        if (AddFontResourceW(path.c_str()) != 1) continue;  // the font table refused the file itself
        const std::string family = std::string("Dorvax Bad ") + kind;
        dxtest::EngineFont font(dxtest::logFont(std::u16string(family.begin(), family.end()), -200));
        ASSERT_NE(font.fo(), nullptr) << kind;
        const std::string text = download(font, {36, 37});
        EXPECT_NE(text.find("%!FontType1-1.0"), std::string::npos) << kind;
        EXPECT_EQ(text.find("/FontType 42"), std::string::npos) << kind;
        // The Type 42 procset must be absent too: the font is checked before anything is written,
        // so falling back leaves no trace of the first attempt in the output.
        EXPECT_EQ(text.find("QUBA_Type42"), std::string::npos) << kind;
        // Unregisters the font so that the next kind starts without it in the font table.
        RemoveFontResourceW(path.c_str());
    }
}

TEST_F(Type42Test, AFailedType42FontCountsAsType1InTheBudget) {
    oracle("bad symbol " + cFile("symbol.ttf") + " 'Dorvax Symbol'");
    dxtest::EngineFont font(dxtest::logFont(addFont("symbol.ttf", "Dorvax Symbol"), -200));
    ASSERT_NE(font.fo(), nullptr);
    // The symbol cmap makes preparation fail, so the font goes out in the fallback format and must
    // be charged that way.
    download(font, {36});
    ULONG size = 0;
    FONTOBJ_pvTrueTypeFontFile(font.fo(), &size);
    // The charge is the size of the whole font file, and it must be made once, not once for each
    // format tried.
    EXPECT_EQ(t.pdev.pFontState->cbFontVmUsed, size);
}

TEST_F(Type42Test, EachPageOfItsOwnSaveSendsTheProcsetAndCheckAgain) {
    // Two different fonts are needed: the second must be new to the printer, so that it is defined
    // in full, yet arrive on the same page, so that the procset and the check are not repeated.
    dxtest::EngineFont font(dxtest::logFont(u"DejaVu Sans", -200)), bold(dxtest::logFont(u"DejaVu Sans", -300, 700));
    const std::string first = download(font, {36});
    EXPECT_EQ(count(first, "QUBA_Type42"), 1u);
    EXPECT_EQ(count(first, "Check42\n"), 1u);
    const std::string second = download(bold, {36});
    EXPECT_NE(second.find("/FontType 42 def"), std::string::npos);
    EXPECT_EQ(second.find("Check42"), std::string::npos);
    // The page's drawing state goes with its save.
    pdlForgetDownloadedFonts(&t.pdev);
    pdlForgetPageProcsets(&t.pdev);
    const std::string next = download(font, {36});
    EXPECT_EQ(count(next, "QUBA_Type42"), 1u);
    EXPECT_EQ(count(next, "Check42\n"), 1u);
}

// The underline of a Type 42 font is the face's own, each value from its
// field of the post table as fontTools reads it (DejaVu Sans: -40 and 90).
TEST_F(Type42Test, TheUnderlineComesFromThePostTablesTwoFields) {
    std::istringstream fields(oracle(std::string("post ") + kDejaVu));
    LONG position = 0, thickness = 0, upem = 0;
    ASSERT_TRUE(fields >> position >> thickness >> upem);
    // If the two values were equal, reading one field in place of the other would go unnoticed.
    ASSERT_NE(position, thickness);
    dxtest::EngineFont font(dxtest::logFont(u"DejaVu Sans", -200));
    const std::string text = download(font, {36, 37});
    const std::string u = " " + std::to_string(upem) + " div ";
    // Each value must appear twice, once in FontInfo and once in the font dictionary, as a
    // division by the font's units per em. Searching for the four lines as one string also fixes
    // their order.
    EXPECT_NE(text.find("FontInfo /UnderlinePosition " + std::to_string(position) + u + "put\n" +
                        "FontInfo /UnderlineThickness " + std::to_string(thickness) + u + "put\n" +
                        "/UnderlinePosition " + std::to_string(position) + u + "def\n" +
                        "/UnderlineThickness " + std::to_string(thickness) + u + "def\n"),
              std::string::npos)
        << text.substr(0, 2000);
}

TEST_F(Type42Test, GlyphsAddedLaterAreRedefinedAndAdvanceAsHmtxSays) {
    testing::type1Oracle("font 200 'Dorvax Widths' " + cFile("widths.ttf"));
    dxtest::EngineFont font(dxtest::logFont(addFont("widths.ttf", "Dorvax Widths"), -200));
    const std::string first = download(font, {36, 37});
    // The glyph is named by its id in hex, so glyph 36 is G24.
    EXPECT_NE(first.find("/G24 36 36 "), std::string::npos) << first.substr(first.size() > 600 ? first.size() - 600 : 0);
    // Glyph 36 is already in the printer and 38 is asked for twice, so exactly one character may
    // be added.
    const std::string more = download(font, {36, 38, 38});
    const DownloadedFontEntry* entry = pdlFindDownloadedFont(&t.pdev, font.fo(), TRUE);
    ASSERT_NE(entry, nullptr);
    const std::string name = entry->szName;
    EXPECT_EQ(count(more, " AddChar\n"), 1u);
    // A font that has been shown may be cached by the printer under its old definition, so adding
    // a glyph must be followed by defining the font again under the same name.
    EXPECT_NE(more.find(" /" + name + " " + name + " RedefineFont\n"), std::string::npos) << more;
    // The code map's glyph's advance for codes A-Z.
    std::map<DWORD, DWORD> advances;
    std::istringstream lines(oracle("hmtx " + cFile("widths.ttf")));
    for (DWORD g, w; lines >> g >> w;) advances[g] = w;
    const PdlType42State& s = *entry->pT42;
    for (DWORD c = 'A'; c <= 'Z'; ++c) {
        ASSERT_LT(c, s.codeMap.size());
        // The expected advance is looked up by the glyph that the code map gives, not by the code
        // itself, because the script lists advances by glyph id.
        EXPECT_EQ(pdlType42AdvanceWidth(s, c), advances[s.codeMap[c]]) << c;
    }
    // Only the low byte of the code counts, so 0x141 is looked up as 0x41.
    EXPECT_EQ(pdlType42AdvanceWidth(s, 0x141), pdlType42AdvanceWidth(s, 0x41));
}

// ---- Soft fonts: the face downloaded by name with its record ---------------------------

TEST_F(Type42Test, ASoftFontIsTheFaceDownloadedByNameWithItsRecord) {
    dxtest::EngineFont font(dxtest::logFont(u"DejaVu Sans", -200));
    ASSERT_NE(font.fo(), nullptr);
    SURFOBJ surface{};
    surface.dhpdev = reinterpret_cast<DHPDEV>(&t.pdev);
    // dest is an input, the number that setting 3102 must hold afterwards, so it gets a value that
    // is neither zero nor the default. size is an output: the length of the record that the build
    // makes.
    DWORD dest = 7, size = 0;
    t.text();
    ASSERT_EQ(pdlFontManagement(&surface, font.fo(), kFontBuildSoftFont, sizeof dest, &dest, sizeof size, &size), 1u);
    const std::string text = t.text();
    EXPECT_NE(text.find("%%BeginFont: DejaVu_Sans\n"), std::string::npos) << text.substr(0, 300);
    EXPECT_NE(text.find("/FontType 42 def"), std::string::npos);
    // The fields are the character name, glyph 36, code 65 and the font that receives it.
    EXPECT_NE(text.find("/A 36 65 DejaVu_Sans AddChar\n"), std::string::npos);
    auto setting = [&](INT id) { return t.host.view().read32(dsGetSettingCode(id)); };
    EXPECT_EQ(setting(3101), 0);
    EXPECT_EQ(setting(3102), 7);
    EXPECT_EQ(t.host.view().wideText(dsGetSettingCode(3105)), u"DejaVu_Sans");

    // The record as mode 516 copies it: a device-font record the database reader takes.
    std::vector<BYTE> record(size);
    // The second half of a two-step exchange: the build call reported the size, and this call
    // fills a buffer of that size. The build has to come first, since it makes the record.
    ASSERT_EQ(pdlFontManagement(&surface, font.fo(), kFontCopySoftFont, 0, nullptr, size, record.data()), size);
    DWORD magic = 0, total = 0;
    std::memcpy(&magic, record.data(), 4);
    std::memcpy(&total, record.data() + 4, 4);
    EXPECT_EQ(magic, kSoftFontMagic);
    EXPECT_EQ(total, size);
    // The record proper starts after the 8 bytes of magic and total size, so its own length is
    // size - 8.
    const BYTE* body = record.data() + 8;
    ASSERT_TRUE(pdlDeviceFontRecordValid(body, size - 8));
    EXPECT_STREQ(pdlRecordPsName(body), "DejaVu_Sans");
    EXPECT_EQ(pdlRecordField(body, kRecordGlyphCountField), 256u);
    const IFIMETRICS* ifi = pdlRecordIfi(body);
    EXPECT_EQ(ifi->cjThis, FONTOBJ_pifi(font.fo())->cjThis);
    EXPECT_EQ(ifi->fwdTypoLineGap, 0);
    EXPECT_EQ(ifi->dpFontSim, 0);
    // The total is the 8 leading bytes, the fixed parts of the record and the IFIMETRICS at its
    // own stated size, with no gap or slack left over.
    EXPECT_EQ(size, 8 + 92 + 12 + 512 + ifi->cjThis);
    // Widths: the hmtx advance of each code's glyph in the font's cmap.
    std::map<DWORD, DWORD> glyphOf, advance;
    std::istringstream cmap(oracle(std::string("cmap ") + kDejaVu)), hmtx(oracle(std::string("hmtx ") + kDejaVu));
    for (DWORD c, g; cmap >> c >> g;) glyphOf[c] = g;
    for (DWORD g, w; hmtx >> g >> w;) advance[g] = w;
    // Covers the printable ASCII codes. Each width goes through two tables, code to glyph in cmap
    // and glyph to advance in hmtx, both read by the script.
    for (DWORD c = 0x20; c < 0x7F; ++c) EXPECT_EQ(pdlGlyphWidth(body, c), advance[glyphOf[c]]) << c;

    // Mode 517 names the face for a later download; mode 513 answers the same name.
    DWORD other = 9;
    EXPECT_EQ(pdlFontManagement(&surface, font.fo(), kFontSelectSoftFont, sizeof other, &other, 0, nullptr), 1u);
    // Setting 3101 was 0 after the build and is 1 now, which tells a selected font from one just
    // built; 3102 takes the new number.
    EXPECT_EQ(setting(3101), 1);
    EXPECT_EQ(setting(3102), 9);
    // Two bytes cannot hold the DWORD that the mode expects, so the call must answer 0.
    EXPECT_EQ(pdlFontManagement(&surface, font.fo(), kFontSelectSoftFont, 2, &other, 0, nullptr), 0u);
    t.store(1102, 1);
    char name[80] = {};
    EXPECT_EQ(pdlFontManagement(&surface, font.fo(), kFontGetFaceName, 0, nullptr, sizeof name, name), 1u);
    EXPECT_STREQ(name, "DejaVu_Sans");
    // A short buffer gives a cut name and still succeeds. Seven bytes hold six characters and the
    // terminator, so the name ends after DejaVu.
    EXPECT_EQ(pdlFontManagement(&surface, font.fo(), kFontGetFaceName, 0, nullptr, 7, name), 1u);
    EXPECT_STREQ(name, "DejaVu");
}

TEST_F(Type42Test, ASoftFontRefusesBadBuffersAndMetrics) {
    dxtest::EngineFont font(dxtest::logFont(u"DejaVu Sans", -200));
    SURFOBJ surface{};
    surface.dhpdev = reinterpret_cast<DHPDEV>(&t.pdev);
    DWORD dest = 1, size = 0;
    // The first pair has an input too short for its DWORD, the second an output too short.
    for (auto [inSize, outSize] : {std::pair<ULONG, ULONG>{2, 4}, {4, 2}}) {
        // Cleared before each call so that an error left by an earlier one cannot satisfy the
        // check.
        SetLastError(0);
        EXPECT_EQ(pdlFontManagement(&surface, font.fo(), kFontBuildSoftFont, inSize, &dest, outSize, &size), 0u);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    // An IFIMETRICS whose size is none an IFIMETRICS can have is refused, not copied.
    IFIMETRICS* metrics = FONTOBJ_pifi(font.fo());
    ASSERT_NE(metrics, nullptr);
    // The test changes the font's live metrics, so the true size is kept and put back at the end.
    // The checks inside the loop use EXPECT so that a failure cannot skip the restoring line.
    const ULONG real = metrics->cjThis;
    // The first size would wrap a 32-bit sum: 0xFFFFFFF0 plus the record's other 624 bytes comes
    // to 608, a small allocation for a huge copy. The second is shorter than the structure's fixed
    // part.
    for (ULONG claimed : {0xFFFFFFF0u, 8u}) {
        metrics->cjThis = claimed;
        SetLastError(0);
        EXPECT_EQ(pdlFontManagement(&surface, font.fo(), kFontBuildSoftFont, sizeof dest, &dest, sizeof size, &size), 0u);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA)) << claimed;
        // A refused build must leave no record behind for a later copy call to find.
        EXPECT_EQ(t.pdev.pFontState->pSoftFont, nullptr);
    }
    metrics->cjThis = real;
}

// ---- Fields from the face's tables, against fontTools and the published names ----------

// fontTools' answer to a few lines of Python about the font file at path.
std::string fontTools(const std::string& program, const std::string& path) {
    // The program stands between single quotes in the command line, so it must not contain any
    // itself; callers use double quotes for Python strings. The opened font is available to it as
    // f.
    return testing::runCommand(std::string(DOWNLOAD_PYTHON) + " -c 'import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1])\n" +
                               program + "' '" + path + "'");
}

// The face downloaded by name, as DrvFontManagement's soft-font mode sends it.
std::string softFont(GstatePdev& t, const std::u16string& face) {
    dxtest::EngineFont font(dxtest::logFont(face, -200));
    // EXPECT and not ASSERT, because the fatal form can be used only in functions that return
    // nothing.
    EXPECT_NE(font.fo(), nullptr);
    SURFOBJ surface{};
    surface.dhpdev = reinterpret_cast<DHPDEV>(&t.pdev);
    DWORD dest = 7, size = 0;
    t.text();
    EXPECT_EQ(pdlFontManagement(&surface, font.fo(), kFontBuildSoftFont, sizeof dest, &dest, sizeof size, &size), 1u);
    return t.text();
}

TEST_F(Type42Test, TheFontBoxIsTheHeadTablesBox) {
    struct Face {
        std::u16string name;
        const char* file;
    } faces[] = {{u"DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
                 {u"DejaVu Serif", "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"}};
    for (const Face& face : faces) {
        SCOPED_TRACE(face.file);
        std::istringstream head(fontTools("h = f[\"head\"]\nprint(h.unitsPerEm, h.xMin, h.yMin, h.xMax, h.yMax)", face.file));
        LONG upem = 0, xMin = 0, yMin = 0, xMax = 0, yMax = 0;
        // Also catches a script that failed, since its output would not parse as five numbers.
        ASSERT_TRUE(head >> upem >> xMin >> yMin >> xMax >> yMax) << head.str();
        // Four different numbers, so that one read from another's place shows.
        ASSERT_EQ((std::set<LONG>{xMin, yMin, xMax, yMax}).size(), 4u);
        const std::string text = softFont(t, face.name);
        ASSERT_NE(text.find("/FontType 42 def"), std::string::npos) << text.substr(0, 400);
        const std::string u = " " + std::to_string(upem) + " div";
        // Each edge is written as its own division by units per em, in the order left, bottom,
        // right, top that a FontBBox uses.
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
// The leading zeros matter: they make the numbers octal in C++ as well. The hyphen's 055 is 45 and
// quoteright's 0222 is 0x92.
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
TEST_F(Type42Test, EachCharacterGoesUnderItsPublishedName) {
    const char* file = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::map<DWORD, DWORD> glyphOf;
    // Prints a character code and its glyph id on each line, taken from the Unicode cmap that
    // fontTools prefers.
    std::istringstream cmap(fontTools("for c, g in f.getBestCmap().items(): print(c, f.getGlyphID(g))", file));
    for (DWORD c, g; cmap >> c >> g;) glyphOf[c] = g;
    ASSERT_GT(glyphOf.size(), 3000u);
    const std::string text = softFont(t, u"DejaVu Sans");
    // "/name glyph code owner AddChar"
    std::map<std::string, DWORD> named;
    // A match starts at the line break before an entry and stops before the next one, so entries
    // on consecutive lines are all found. The groups are the name, the glyph and the code.
    const std::regex line(R"(\n/(\S+) (\d+) (\d+) \S+ AddChar)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it) {
        // The first code of a name: the soft hyphen and the no-break space share theirs.
        named.emplace((*it)[1].str(), static_cast<DWORD>(std::stoul((*it)[2].str())));
    }
    ASSERT_GT(named.size(), 150u) << text.substr(0, 400);
    for (const PublishedName& p : kPublished) {
        SCOPED_TRACE(p.name);
        // Codes above 0x7F become negative where char is signed, but the byte passed on is the
        // same.
        const char byte = static_cast<char>(p.code);
        WCHAR character = 0;
        // Code page 1252 turns the published code into its character: 0222 is 0x92, which gives
        // U+2019. The face's cmap is then asked for that character, not for the code.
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
    // The subtable begins at 12, after the 4-byte cmap header and one 8-byte encoding record. It
    // takes 16 bytes and 8 for each segment, because there are four arrays of 16-bit values;
    // eleven segments make 104 bytes.
    const DWORD n = static_cast<DWORD>(segments.size()), sub = 12;
    std::vector<BYTE> v(sub + 16 + 8 * n);
    put16(v, 2, 1);
    // Platform 3 with encoding 1 marks the subtable as Windows Unicode; encoding 0 would make it a
    // symbol cmap.
    put16(v, 4, 3);
    put16(v, 6, 1);
    put16(v, 10, sub);
    put16(v, sub, 4);
    put16(v, sub + 2, static_cast<DWORD>(v.size() - sub));
    // Format 4 stores twice the number of segments, not the number itself.
    put16(v, sub + 6, 2 * n);
    for (DWORD i = 0; i < n; ++i) {
        const Segment& s = segments[i];
        put16(v, sub + 14 + 2 * i, s.end);
        // The start codes follow the end codes after a reserved 16-bit field, which is why this
        // offset is 16 and the one above is 14.
        put16(v, sub + 16 + 2 * n + 2 * i, s.start);
        // The delta works modulo 65536, so it may wrap. For start 0x2010 and glyph 100 it is
        // 0xE054, and code 0x2014 gives 0x2014 + 0xE054 = 0x10068, which is glyph 104.
        put16(v, sub + 16 + 4 * n + 2 * i, static_cast<WORD>(s.firstGlyph - s.start));
        // A range offset of zero means that the glyph is the code plus the delta, without a glyph
        // array.
        put16(v, sub + 16 + 6 * n + 2 * i, 0);
    }
    return v;
}

// The ANSI codes 0x80-0x9F are looked up by their characters: each of them
// ends, or is alone in, a segment of its own; each is found in its own.
TEST(Type42CodeMap, ACharacterAtItsSegmentsEndIsFoundInThatSegment) {
    // The segments are in rising order, as format 4 requires, and end with the closing segment at
    // 0xFFFF. Several characters sit next to each other in segments of their own with unrelated
    // glyphs, so a search that stops one segment early or late gives a visibly wrong number.
    const std::vector<Segment> segments = {
        {0x0020, 0x007E, 3},   {0x2010, 0x2014, 100}, {0x2018, 0x2018, 200}, {0x2019, 0x2019, 201},
        {0x201A, 0x201A, 202}, {0x201C, 0x201D, 210}, {0x201E, 0x201E, 220}, {0x2020, 0x2022, 230},
        {0x2026, 0x2026, 240}, {0x2122, 0x2122, 250}, {0xFFFF, 0xFFFF, 0},
    };
    const std::vector<BYTE> cmap = format4Cmap(segments);
    std::vector<WORD> map;
    ASSERT_TRUE(pdlBuildType42CodeMap(ByteSpan{cmap.data(), static_cast<DWORD>(cmap.size())}, map));
    // Expected glyphs follow from the segments. Code 0x95 is the bullet U+2022, two past 0x2020,
    // so it gets 230 + 2 = 232; code 0x41 is 0x21 past 0x20 and gets 3 + 33 = 36.
    const std::pair<DWORD, WORD> expected[] = {
        {0x96, 103}, {0x97, 104},  // en and em dash: the em dash ends its segment
        {0x91, 200}, {0x92, 201}, {0x82, 202}, {0x93, 210}, {0x94, 211}, {0x84, 220},
        {0x86, 230}, {0x87, 231}, {0x95, 232}, {0x85, 240}, {0x99, 250},
        {0x20, 3},   {0x41, 36},  {0x7E, 97},  // ASCII, the last at its segment's end
        {0x8B, 0},   {0x7F, 0},   // a character of no segment, and the code that has none
    };
    for (const auto& [code, glyph] : expected) {
        // Ends the test before the map is read past its end, which would happen if the builder
        // made it too short.
        ASSERT_LT(code, map.size());
        EXPECT_EQ(map[code], glyph) << std::hex << code;
    }
}

}  // namespace
}  // namespace pscore
