/*
 * Compiles small scripts in a fresh temporary directory and compares the resulting bytes with
 * expected ones built by hand from little-endian words and text. The fixture writes the input
 * files and the script, then runs the compiler in process; fault cases turn the thrown error into
 * text and look for a fragment of it. The expected layouts are spelled out with their lengths and
 * padding, so they also serve as worked examples of the binary formats.
 */
#include "emit.h"
#include "parser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;
using rescomp::compileScript;
using rescomp::Resource;
using Bytes = std::vector<std::uint8_t>;

namespace {

class RescompTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in the buffer itself, so pattern holds the real path
        // afterwards.
        std::string pattern = (fs::temp_directory_path() / "dxrescomp-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path write(const std::string& name, const std::string& content) {
        fs::path p = dir_ / name;
        fs::create_directories(p.parent_path());
        // The stream is a temporary, destroyed at the end of the statement, so the file is closed
        // before the compiler opens it.
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }
    std::vector<Resource> compile(const std::string& script) { return compileScript(write("script.rc", script)).resources; }
    // Gives an empty string when the script compiles, in which no expected message is found, so a
    // missing fault fails the test. Another kind of exception is let through.
    std::string errorOf(const std::string& script) {
        try {
            compile(script);
        } catch (const rescomp::ScriptError& e) {
            return e.what();
        }
        return "";
    }

    fs::path dir_;
};

// Little-endian UTF-16 units of ASCII text.
Bytes units(const std::string& ascii) {
    // Right for ASCII alone, where the high byte of a unit is zero. No terminator is added, so
    // expectations that need one append word(0).
    Bytes out;
    for (char c : ascii) out.insert(out.end(), {static_cast<std::uint8_t>(c), 0});
    return out;
}
Bytes word(std::uint16_t v) { return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)}; }
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
Bytes emptySlots(int n) { return Bytes(static_cast<size_t>(2 * n), 0); }

// An id falls in block id / 16 + 1 at slot id % 16. A block holds sixteen slots, which here add up
// as 1 + 1 + 1 + 1 + 12 and as 8 + 1 + 7. The comma after 19 is optional, as 17 has none.
TEST_F(RescompTest, StringBlocksAreStoredAsWindowsStoresThem) {
    auto r = compile(
        "STRINGTABLE\nBEGIN\n"
        "  17 \"ab\"\n"
        "  19, \"Q\"\n"
        "  40 \"x\"\n"
        "END\n");
    ASSERT_EQ(r.size(), 2u);
    // ids 16..31 are block 2: slot 1 "ab", slot 3 "Q"
    EXPECT_EQ(r[0].type.id, 6);
    EXPECT_EQ(r[0].name.id, 2);
    EXPECT_EQ(r[0].language, 0x409);
    EXPECT_EQ(r[0].data, cat({emptySlots(1), word(2), units("ab"), emptySlots(1), word(1), units("Q"), emptySlots(12)}));
    // id 40 is block 3, slot 8
    EXPECT_EQ(r[1].name.id, 3);
    EXPECT_EQ(r[1].data, cat({emptySlots(8), word(1), units("x"), emptySlots(7)}));
}

TEST_F(RescompTest, StringEscapesAndNonAsciiText) {
    // The length of the text with the embedded zero is passed explicitly, since the constructor
    // would otherwise stop at the zero. The U+1F600 case is one character but two UTF-16 units,
    // and the length word counts units.
    struct Case {
        const char* literal;
        std::u16string text;
    } cases[] = {
        {R"("a\nb\tc")", u"a\nb\tc"},
        {R"("say ""hi""")", u"say \"hi\""},
        {R"("back\\slash \"q\"")", u"back\\slash \"q\""},
        {R"("\x00e9\x41")", u"\u00e9A"},
        {R"("nul\0end")", std::u16string(u"nul\0end", 7)},
        {"\"caf\xc3\xa9 \xe2\x82\xac\"", u"caf\u00e9 \u20ac"},
        {"\"\xf0\x9f\x98\x80\"", u"\U0001F600"},
        {R"(L"wide")", u"wide"},
    };
    for (const Case& c : cases) {
        auto r = compile(std::string("STRINGTABLE BEGIN 0 ") + c.literal + " END\n");
        ASSERT_EQ(r.size(), 1u) << c.literal;
        Bytes expected = word(static_cast<std::uint16_t>(c.text.size()));
        for (char16_t u : c.text) expected.insert(expected.end(), {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8)});
        expected.resize(expected.size() + 30, 0);
        EXPECT_EQ(r[0].data, expected) << c.literal;
    }
}

// IDS_NEXT is 0x20 + 1 = 33, which lies in block 3. German is 1 << 10 | 7 = 1031, and the Spanish
// option is 3 << 10 | 10 = 3082. That option holds for its own table: the last string goes back to
// 2057. The first #ifdef branch is taken, as the include defines IDS_BASE.
TEST_F(RescompTest, LanguagesDefinesAndIncludes) {
    write("inc/ids.h", "#define IDS_BASE 0x20\n#define IDS_NEXT (IDS_BASE + 1) // comment\n");
    auto r = compile(
        "#include \"inc/ids.h\"\n"
        "STRINGTABLE BEGIN IDS_NEXT \"en\" END\n"
        "LANGUAGE LANG_GERMAN, SUBLANG_GERMAN\n"
        "STRINGTABLE BEGIN IDS_NEXT \"de\" END\n"
        "LANGUAGE 2057\n"
        "STRINGTABLE BEGIN IDS_NEXT \"uk\" END\n"
        "STRINGTABLE LANGUAGE 0x0a, 3 BEGIN IDS_NEXT \"es\" END\n"
        "#ifdef IDS_BASE\nSTRINGTABLE BEGIN 0 \"kept\" END\n#else\nSTRINGTABLE BEGIN 0 \"dropped\" END\n#endif\n");
    std::vector<std::pair<std::uint16_t, std::uint16_t>> seen;  // (block, language)
    for (const Resource& res : r) seen.push_back({res.name.id, res.language});
    // Sorted by block before language, so the string with id 0 comes first though it was written
    // last.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> expected = {{1, 2057}, {3, 1031}, {3, 1033}, {3, 2057}, {3, 3082}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(r[0].data, cat({word(4), units("kept"), emptySlots(15)}));
}

TEST_F(RescompTest, VersionInfoLayout) {
    auto r = compile(
        "1 VERSIONINFO\n"
        " FILEVERSION 1,2,3,4\n PRODUCTVERSION 5,6\n FILEFLAGSMASK VS_FFI_FILEFLAGSMASK\n FILEFLAGS 0\n"
        " FILEOS VOS_NT_WINDOWS32\n FILETYPE VFT_DRV\n FILESUBTYPE VFT2_DRV_PRINTER\n"
        "BEGIN\n"
        " BLOCK \"StringFileInfo\" BEGIN BLOCK \"040904b0\" BEGIN VALUE \"FileVersion\", \"1.2\" END END\n"
        " BLOCK \"VarFileInfo\" BEGIN VALUE \"Translation\", 0x409, 1200 END\n"
        "END\n");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].type.id, 16);
    auto dword = [](std::uint32_t v) { return cat({word(static_cast<std::uint16_t>(v)), word(static_cast<std::uint16_t>(v >> 16))}); };
    // Thirteen dwords, 52 bytes. A version packs two parts per dword with the first in the high
    // half: 1,2 gives 0x00010002, and the parts missing from PRODUCTVERSION give 0.
    Bytes fixed = cat({dword(0xfeef04bd), dword(0x00010000), dword(0x00010002), dword(0x00030004), dword(0x00050006), dword(0), dword(0x3f), dword(0),
                       dword(0x40004), dword(3), dword(1), dword(0), dword(0)});
    // header 6 + key 24, padded to 32, then "1.2" and its terminator
    Bytes value = cat({word(40), word(4), word(1), units("FileVersion"), word(0), word(0), units("1.2"), word(0)});
    Bytes table = cat({word(24 + 40), word(0), word(1), units("040904b0"), word(0), value});
    Bytes strings = cat({word(36 + 64), word(0), word(1), units("StringFileInfo"), word(0), table});
    // Both leaf values have length 4 but count differently: here it is bytes, two words, while the
    // text value above counts UTF-16 units, "1.2" and its terminator.
    Bytes var = cat({word(36), word(4), word(0), units("Translation"), word(0), word(0), word(0x409), word(1200)});
    Bytes vars = cat({word(32 + 36), word(0), word(1), units("VarFileInfo"), word(0), word(0), var});
    Bytes root = cat({word(40 + 52 + 100 + 68), word(52), word(0), units("VS_VERSION_INFO"), word(0), word(0), fixed, strings, vars});
    EXPECT_EQ(r[0].data, root);
}

TEST_F(RescompTest, FileAndInlineResources) {
    write("data/blob.bin", std::string("\x01\x02\x00\x03", 4));
    write("data/pic.bmp", std::string("BM\x12\x00\x00\x00\x00\x00\x00\x00\x0e\x00\x00\x00PIXL", 18));
    // The first script line has a doubled backslash, the third a single one, and both reach the
    // same file: in a file name, a backslash before b is not read as an escape.
    auto r = compile(
        "5 259 \"data\\\\blob.bin\"\n"
        "meta METAFILE \"data/blob.bin\"\n"
        "\"Other\" RCDATA DISCARDABLE \"data\\blob.bin\"\n"
        "9 BITMAP \"data/pic.bmp\"\n"
        "7 260 BEGIN \"AB\", 0x1234, 0x12345678L, -1, L\"W\" END\n");
    ASSERT_EQ(r.size(), 5u);
    // sorted by type (named first), then name, then language
    EXPECT_TRUE(r[0].type.named);
    EXPECT_EQ(r[0].type.name, u"METAFILE");
    EXPECT_EQ(r[0].name.name, u"META");
    EXPECT_EQ(r[0].data, Bytes({1, 2, 0, 3}));
    EXPECT_EQ(r[1].type.id, 2);
    EXPECT_EQ(r[1].data, Bytes({'P', 'I', 'X', 'L'}));
    EXPECT_EQ(r[2].type.id, 10);
    EXPECT_EQ(r[2].name.name, u"OTHER");
    EXPECT_EQ(r[3].type.id, 259);
    EXPECT_EQ(r[3].data, Bytes({1, 2, 0, 3}));
    EXPECT_EQ(r[4].type.id, 260);
    // Strings add no terminator, and a plain one takes a byte per character while L"W" takes two
    // bytes. The number -1 becomes the word ff ff.
    EXPECT_EQ(r[4].data, Bytes({'A', 'B', 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xff, 0xff, 'W', 0}));
}

TEST_F(RescompTest, IconFileBecomesImagesAndGroup) {
    // one 16x16 image of 8 bytes at offset 22
    std::string ico("\x00\x00\x01\x00\x01\x00"
                    "\x10\x10\x00\x00\x01\x00\x20\x00\x08\x00\x00\x00\x16\x00\x00\x00"
                    "IMAGE123",
                    30);
    write("a.ico", ico);
    auto r = compile("42 ICON \"a.ico\"\n");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].type.id, 3);
    EXPECT_EQ(r[0].name.id, 1);
    EXPECT_EQ(r[0].data, Bytes(ico.begin() + 22, ico.end()));
    EXPECT_EQ(r[1].type.id, 14);
    EXPECT_EQ(r[1].name.id, 42);
    // The group repeats the six header bytes and the first twelve bytes of the file's entry; the
    // four-byte offset gives way to the two-byte image id 1.
    EXPECT_EQ(r[1].data, Bytes({0, 0, 1, 0, 1, 0, 0x10, 0x10, 0, 0, 1, 0, 0x20, 0, 8, 0, 0, 0, 1, 0}));
}

TEST_F(RescompTest, DialogTemplateLayout) {
    auto r = compile(
        "#define IDC_X 1001\n"
        "100 DIALOG 0, 0, 341, 220\n"
        "STYLE WS_CHILD | WS_DISABLED | WS_CAPTION | DS_SETFONT\n"
        "CAPTION \"#7006\"\n"
        "FONT 8, \"MS Shell Dlg\"\n"
        "BEGIN\n"
        "  CONTROL \"Text\", IDC_X, \"Button\", BS_AUTOCHECKBOX | WS_TABSTOP, 7, 8, 50, 10\n"
        "  LTEXT \"Label\", -1, 1, 2, 3, 4\n"
        "  EDITTEXT 1002, 5, 6, 7, 8, ES_AUTOHSCROLL | NOT WS_TABSTOP\n"
        "  CONTROL \"\", 1003, \"DORVAXC_4_0_1_13_SPINNER\", 0x1, 1, 1, 1, 1\n"
        "END\n");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].type.id, 5);
    EXPECT_EQ(r[0].name.id, 100);
    auto dword = [](std::uint32_t v) { return cat({word(static_cast<std::uint16_t>(v)), word(static_cast<std::uint16_t>(v >> 16))}); };
    auto text = [](const std::string& t) { return cat({units(t), word(0)}); };
    // Items start on a four-byte boundary of the whole template, so the padding is applied to
    // everything before the next item, not to one item by itself.
    auto pad = [](Bytes b) {
        while (b.size() % 4) b.push_back(0);
        return b;
    };
    auto rect = [](int x, int y, int cx, int cy) {
        return cat({word(static_cast<std::uint16_t>(x)), word(static_cast<std::uint16_t>(y)), word(static_cast<std::uint16_t>(cx)), word(static_cast<std::uint16_t>(cy))});
    };
    // WS_CHILD, WS_DISABLED, WS_CAPTION and DS_SETFONT add up to 0x48C00040. Four items follow;
    // the two zero words after the rectangle mean no menu and the default class.
    Bytes expected = pad(cat({dword(0x48C00040), dword(0), word(4), rect(0, 0, 341, 220), word(0), word(0), text("#7006"), word(8), text("MS Shell Dlg")}));
    expected = pad(cat({expected, dword(0x50010003), dword(0), rect(7, 8, 50, 10), word(1001), word(0xffff), word(0x80), text("Text"), word(0)}));
    // The first 0xffff is the id -1; the second marks the class as an ordinal, 0x82.
    expected = pad(cat({expected, dword(0x50020000), dword(0), rect(1, 2, 3, 4), word(0xffff), word(0xffff), word(0x82), text("Label"), word(0)}));
    // EDITTEXT starts from 0x50810000; ES_AUTOHSCROLL adds 0x80 and NOT WS_TABSTOP takes
    // 0x00010000 away.
    expected = pad(cat({expected, dword(0x50800080), dword(0), rect(5, 6, 7, 8), word(1002), word(0xffff), word(0x81), word(0), word(0)}));
    expected = cat({expected, dword(0x50000001), dword(0), rect(1, 1, 1, 1), word(1003), text("DORVAXC_4_0_1_13_SPINNER"), word(0), word(0)});
    EXPECT_EQ(r[0].data, expected);
}

// The end flag 0x80 appears twice, once for the popup's last item and once for the menu's. The
// popup itself has none, as another item follows at its level. GRAYED and INACTIVE are 1 | 2 = 3.
TEST_F(RescompTest, MenuTemplateLayout) {
    auto r = compile(
        "300 MENU\nBEGIN\n"
        "  POPUP \"&File\"\n  BEGIN\n"
        "    MENUITEM \"&Open\", 301, CHECKED\n"
        "    MENUITEM SEPARATOR\n"
        "    MENUITEM \"E&xit\", 302, GRAYED INACTIVE\n"
        "  END\n"
        "  MENUITEM \"&Help\", 303 HELP\n"
        "END\n");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].type.id, 4);
    EXPECT_EQ(r[0].name.id, 300);
    Bytes end = word(0);
    EXPECT_EQ(r[0].data, cat({word(0), word(0),                                  // header
                              word(0x10), units("&File"), end,                    // popup, no id
                              word(0x08), word(301), units("&Open"), end,         // checked
                              word(0), word(0), end,                              // separator
                              word(0x80 | 0x03), word(302), units("E&xit"), end,  // last of the popup
                              word(0x80 | 0x4000), word(303), units("&Help"), end}));
}

TEST_F(RescompTest, FaultsAreReportedWithTheirLine) {
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"1 DIALOG 0, 0, 10, 10\nBEGIN\n LISTBOX 5, 1, 1, 1, 1\nEND\n", "script.rc:3: error: LISTBOX is not supported in dialogs"},
        {"1 DIALOG 0, 0, 10, 10\nFONT 8, \"X\", 400, 0, 1\nBEGIN\nEND\n", "a DIALOG font has a size and a name only"},
        {"1 DIALOG 0, 0, 40000, 10\nBEGIN\nEND\n", "dialog coordinate 40000 does not fit 16 bits"},
        {"1 DIALOGEX 0, 0, 10, 10\nBEGIN\nEND\n", "DIALOGEX resources are not supported"},
        {"STRINGTABLE\nBEGIN\n 1 \"a\" \"b\"\nEND\n", "script.rc:3: error: adjacent string literals are not joined"},
        {"STRINGTABLE BEGIN 1 \"a\"\n 1 \"b\" END\n", "script.rc:2: error: string id 1 is defined twice"},
        {"STRINGTABLE BEGIN\n IDS_MISSING \"a\" END\n", "'IDS_MISSING' is not a #defined number"},
        {"STRINGTABLE BEGIN 1 \"a END\n", "unterminated string"},
        {"STRINGTABLE BEGIN 1 \"\\q\" END\n", "unknown escape \\q"},
        {"1 259 \"missing.bin\"\n", "cannot open"},
        {"1 259 BEGIN 70000 END\n", "does not fit a WORD"},
        {"1 259 BEGIN 1 END\n1 259 BEGIN 2 END\n", "script.rc:2: error: duplicate resource"},
        {"#ifdef X\n", "#ifdef without #endif"},
        {"1 MENU\nBEGIN\nEND\n", "a menu or popup needs at least one item"},
        {"1 MENU\nBEGIN\n POPUP \"a\"\n BEGIN\n END\nEND\n", "script.rc:3: error: a menu or popup needs at least one item"},
        {"1 MENU\nBEGIN\n MENUITEM \"a\", 70000\nEND\n", "menu item id 70000 does not fit 16 bits"},
        {"1 MENU\nBEGIN\n BUTTON \"a\", 1\nEND\n", "script.rc:3: error: expected MENUITEM, POPUP or END"},
        {"MENU\n", "MENU needs a name before it"},
        {"#if 1\n#endif\n", "#if is not supported"},
        {"STRINGTABLE BEGIN 1 \"\xff\" END\n", "not valid UTF-8"},
    };
    // A fragment of the message is enough, and one such as script.rc:3 also pins the line.
    for (const Case& c : cases) EXPECT_NE(errorOf(c.script).find(c.message), std::string::npos) << c.script << " -> " << errorOf(c.script);
}

// The order is that of the compiled inputs: script, include, then the data file. The space in the
// name is escaped, since make would otherwise read two names.
TEST_F(RescompTest, DepfileListsScriptIncludesAndFiles) {
    write("ids.h", "#define A 1\n");
    write("my data.bin", "x");
    fs::path script = write("script.rc", "#include \"ids.h\"\nA 259 \"my data.bin\"\n");
    auto compiled = compileScript(script);
    std::string text = rescomp::depfileText("out.cpp", compiled.inputs);
    std::string d = dir_.string();
    EXPECT_EQ(text, "out.cpp: \\\n  " + d + "/script.rc \\\n  " + d + "/ids.h \\\n  " + d + "/my\\ data.bin\n");
}

// Checks fragments of the generated source. METAFILE appears as its UTF-16 units with a closing
// zero, and the row gives language 1033 and two data bytes, the size of the word 1.
TEST_F(RescompTest, GeneratedSourceDeclaresTheTable) {
    std::string source = rescomp::resourceTableSource(compile("x METAFILE BEGIN 1 END\n"));
    EXPECT_NE(source.find("const WCHAR type0[] = {0x4d, 0x45, 0x54, 0x41, 0x46, 0x49, 0x4c, 0x45, 0};"), std::string::npos);
    EXPECT_NE(source.find("{type0, 0, name0, 0, 1033, data0, 2},"), std::string::npos);
    EXPECT_NE(source.find("extern \"C\" __attribute__((visibility(\"default\"))) const dx::ResourceTable dxModuleResources = {1, entries};"),
              std::string::npos);
}

}  // namespace
