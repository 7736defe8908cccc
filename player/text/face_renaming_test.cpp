// The 'name' rewrite of embedded TrueType files: which candidate is taken,
// which records change, and what malformed tables answer.
#include "text/fonts.h"

#include <dxtest/root.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

using Bytes = std::vector<BYTE>;

// Numbers in a font file stand high byte first, so 0x409 is appended as 04 09. Bits above the low
// sixteen are dropped.
void be16(Bytes& b, unsigned v) {
    b.push_back(static_cast<BYTE>(v >> 8));
    b.push_back(static_cast<BYTE>(v));
}
void be32(Bytes& b, unsigned v) {
    be16(b, v >> 16);
    be16(b, v & 0xFFFF);
}

// Platform 1 makes a Mac record of one byte per character, 3 a Windows record of two. Of the ids,
// the rewrite changes 1 (family) and 4 (full name), and looks at 3 (unique name) only for the
// reported name.
struct NameSpec {
    WORD platform, id;
    std::u16string text;
    long offsetShift = 0;  // moves the string's offset, e.g. past the data
};

// A font file of one 'name' table holding the records given.
Bytes fontWithNames(const std::vector<NameSpec>& names) {
    // The places are fixed, and recordText and the malformed rows count on them: the directory
    // header at 0, its one entry at 12, the table at 28, the records from 34, then the strings.
    Bytes b;
    be32(b, 0x00010000);
    be16(b, 1), be16(b, 16), be16(b, 0), be16(b, 0);
    b.insert(b.end(), {'n', 'a', 'm', 'e'});
    // Checksum, offset and length of the table. The rewrite skips the first and the last, so zeros
    // will do.
    be32(b, 0), be32(b, 28), be32(b, 0);
    // The strings' offset counts from the start of the table: 6 bytes of head and 12 per record,
    // so 54 for four records.
    be16(b, 0), be16(b, static_cast<unsigned>(names.size())), be16(b, static_cast<unsigned>(6 + 12 * names.size()));
    Bytes strings;
    for (const NameSpec& n : names) {
        // Encoding 1 with language 0x409 lets a Windows record supply the reported full name.
        be16(b, n.platform), be16(b, n.platform == 3 ? 1 : 0), be16(b, n.platform == 3 ? 0x409 : 0), be16(b, n.id);
        const std::size_t length = n.platform == 1 ? n.text.size() : 2 * n.text.size();
        be16(b, static_cast<unsigned>(length));
        // Taken before the text is appended, so it is where this string begins. A shift moves only
        // the reference; the text is still stored in sequence.
        be16(b, static_cast<unsigned>(static_cast<long>(strings.size()) + n.offsetShift));
        for (char16_t c : n.text) {
            if (n.platform == 1) strings.push_back(static_cast<BYTE>(c));
            else be16(strings, c);
        }
    }
    b.insert(b.end(), strings.begin(), strings.end());
    return b;
}

// Tests pick these by index: 0 and 1 are the Mac family and full name, 2 and 3 the Windows ones.
std::vector<NameSpec> familyAndFull(std::u16string family, std::u16string full) {
    return {{1, 1, family}, {1, 4, full}, {3, 1, family}, {3, 4, full}};
}

// The text of a record of the rewritten file, by its index.
std::u16string recordText(const Bytes& b, std::size_t index) {
    // A record holds its platform at byte 0, its length in bytes at 8 and its string's offset at
    // 10. Bounds are not checked, so the index must be that of a record whose text lies inside the
    // data.
    const std::size_t r = 34 + 12 * index;
    const unsigned platform = b[r] << 8 | b[r + 1];
    const std::size_t length = b[r + 8] << 8 | b[r + 9];
    const std::size_t stringsAt = 28 + (b[32] << 8 | b[33]);
    const std::size_t at = stringsAt + (b[r + 10] << 8 | b[r + 11]);
    std::u16string s;
    for (std::size_t k = 0; k < length; k += platform == 1 ? 1 : 2)
        s.push_back(platform == 1 ? b[at + k] : static_cast<char16_t>(b[at + k] << 8 | b[at + k + 1]));
    return s;
}

// One name per letter, each the stem with that letter at its end.
std::set<std::u16string> range(const std::u16string& stem, std::u16string_view letters) {
    std::set<std::u16string> out;
    for (char16_t c : letters) out.insert(stem + c);
    return out;
}

constexpr std::u16string_view kLetters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::u16string_view kDigits = u"123456789";

TEST(FaceRenaming, CandidatesRunThroughLettersThenDigits) {
    // All 35 names that differ from ~AAAA only in the last character, which forces the move to the
    // position before it. The 9 stays behind when that happens, hence ~AAB9 and not ~AABA.
    std::set<std::u16string> allLast = range(u"~AAA", kLetters);
    allLast.merge(range(u"~AAA", kDigits));
    struct Row {
        const char* name;
        std::set<std::u16string> taken;
        std::u16string expected;
    } rows[] = {
        {"first", {}, u"~AAAA"},
        {"~AAAA taken", {u"~AAAA"}, u"~AAAB"},
        {"after Z comes 1", range(u"~AAA", kLetters), u"~AAA1"},
        {"after 9 the position moves left", allLast, u"~AAB9"},
    };
    for (const Row& row : rows) {
        Bytes font = fontWithNames(familyAndFull(u"Abcde", u"Abcde"));
        std::u16string face;
        ASSERT_TRUE(player::jpRewriteFaceName(font, [&](std::u16string_view c) { return row.taken.contains(std::u16string(c)); },
                                              face))
            << row.name;
        EXPECT_EQ(face, row.expected) << row.name;
        // Both platforms must agree, though the name is written in one byte per character for Mac
        // and two for Windows.
        for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(recordText(font, i), row.expected) << row.name;
    }
}

// Five characters give 137 candidates: 35 at the last position, then 34 at each of the three
// before it, whose A was already used. Two characters give only 35, as the '~' never changes.
TEST(FaceRenaming, NoNameLeftOrNamesTooShortAnswerFalse) {
    struct Row {
        const char* name;
        std::u16string family;
        bool allTaken;
    } rows[] = {
        {"every candidate taken", u"Abcde", true},
        {"two letters, every candidate taken", u"Ab", true},
        {"one character", u"A", false},
        {"no characters", u"", false},
    };
    // The full name has eight characters, so it is the shorter family name that sets the
    // candidate's length. The short rows leave every name free, which shows that the length alone
    // refuses them.
    for (const Row& row : rows) {
        Bytes font = fontWithNames(familyAndFull(row.family, u"Abcdefgh"));
        const Bytes before = font;
        std::u16string face;
        EXPECT_FALSE(player::jpRewriteFaceName(font, [&](std::u16string_view) { return row.allTaken; }, face)) << row.name;
        // Records are written only once a free name is found, so a refusal leaves the file byte
        // for byte as it was.
        EXPECT_EQ(font, before) << row.name;
    }
}

// The candidate is as long as the shortest family or full name, here 5. It overwrites the first
// five characters of the longer one and the record lengths stay, so " Bold" survives.
TEST(FaceRenaming, LongerFullNameKeepsItsEnd) {
    Bytes font = fontWithNames(familyAndFull(u"Abcde", u"Abcde Bold"));
    std::u16string face, full;
    ASSERT_TRUE(player::jpRewriteFaceName(font, [](std::u16string_view) { return false; }, face, &full));
    EXPECT_EQ(recordText(font, 0), u"~AAAA");
    EXPECT_EQ(recordText(font, 1), u"~AAAA Bold");
    EXPECT_EQ(recordText(font, 3), u"~AAAA Bold");
    // Without a unique name, GDI reports the full name.
    EXPECT_EQ(full, u"~AAAA Bold");
}

TEST(FaceRenaming, UniqueNameIsWhatGdiReportsAsFullName) {
    auto names = familyAndFull(u"Abcde", u"Abcde Bold");
    // Id 3 is not a face name, so its text keeps the old family name and is reported as it stands.
    names.push_back({3, 3, u"Maker: Abcde Bold"});
    Bytes font = fontWithNames(names);
    std::u16string face, full;
    ASSERT_TRUE(player::jpRewriteFaceName(font, [](std::u16string_view) { return false; }, face, &full));
    EXPECT_EQ(full, u"Maker: Abcde Bold");
}

TEST(FaceRenaming, RecordOutsideTheDataStays) {
    auto names = familyAndFull(u"Abcde", u"Abcde Bold");
    // The string would start at byte 4139 of a file of 153. Its length of 7 still counts towards
    // the shortest name, but 5 remains the minimum.
    names.push_back({3, 4, u"Abcdefg", 4000});
    Bytes font = fontWithNames(names);
    std::u16string face;
    ASSERT_TRUE(player::jpRewriteFaceName(font, [](std::u16string_view) { return false; }, face));
    EXPECT_EQ(recordText(font, 0), u"~AAAA");
    EXPECT_EQ(recordText(font, 2), u"~AAAA");
}

// Each row breaks one field of a good file at its fixed place, so that a different check refuses
// it.
TEST(FaceRenaming, MalformedTablesAnswerFalse) {
    const Bytes good = fontWithNames(familyAndFull(u"Abcde", u"Abcde"));
    struct Row {
        const char* name;
        Bytes font;
    } rows[] = {
        {"empty", {}},
        {"no tables", [&] { Bytes b = good; b[4] = b[5] = 0; return b; }()},
        {"directory past the end", [&] { Bytes b = good; b[5] = 200; return b; }()},
        {"no name table", [&] { Bytes b = good; b[12] = 'x'; return b; }()},
        {"table past the end", [&] { Bytes b = good; b[22] = 0x7F; return b; }()},
        {"records past the end", [&] { Bytes b = good; b[30] = 0x10; return b; }()},
        {"cut inside the records", Bytes(good.begin(), good.begin() + 40)},
        {"no family or full name", fontWithNames({{3, 2, u"Regular"}, {1, 6, u"PostScriptName"}})},
    };
    for (Row& row : rows) {
        std::u16string face;
        EXPECT_FALSE(player::jpRewriteFaceName(row.font, [](std::u16string_view) { return false; }, face)) << row.name;
    }
}

// The system's own reader of font files sees the new names.
TEST(FaceRenaming, RenamedDejaVuReadsBackWithFontTools) {
    const char* python = "/usr/bin/python3";
    if (std::system((std::string(python) + " -c 'import fontTools' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "python3-fonttools is missing (scripts/deps.sh installs it)";
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", std::ios::binary);
    ASSERT_TRUE(in);
    Bytes font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::u16string face;
    ASSERT_TRUE(player::jpRewriteFaceName(font, [](std::u16string_view) { return false; }, face));
    // "DejaVu Sans" has 11 characters: the '~' and ten letters.
    EXPECT_EQ(face, u"~AAAAAAAAAA");
    dxtest::MachineRoot root;
    const auto file = root.path() / "renamed.ttf";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before Python opens it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(font.data()),
                                                static_cast<std::streamsize>(font.size()));
    const std::string command = std::string(python) +
                                " -c 'import sys; from fontTools.ttLib import TTFont; n = TTFont(sys.argv[1])[\"name\"];"
                                " print(n.getDebugName(1)); print(n.getDebugName(4))' " +
                                file.string();
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[256];
    std::string out;
    while (std::fgets(line, sizeof line, pipe)) out += line;
    // An exception in the script gives a non-zero exit status, so a file that fontTools cannot
    // parse fails here as well.
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(out, "~AAAAAAAAAA\n~AAAAAAAAAA Bold\n");
}

}  // namespace
