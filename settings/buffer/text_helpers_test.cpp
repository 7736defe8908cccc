/*
 * Checks the path helper and both text conversions at their edges: missing or trailing backslash,
 * null, and capacities that cut the text or allow none.
 */
#include "settings/text_helpers.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

TEST(TextHelpers, FileNamePartIsBehindTheLastBackslash) {
    const struct {
        const char16_t* path;
        const char16_t* part;
    } cases[] = {
        {u"C:\\WINDOWS\\system32\\DORVAXU.DLL", u"DORVAXU.DLL"},
        {u"DORVAXU.DLL", u"DORVAXU.DLL"},
        {u"C:\\dir\\", u""},
        {u"", u""},
    };
    // Both sides are compared as text, not as pointers; the path's length in the message tells
    // which case failed.
    for (const auto& c : cases) EXPECT_EQ(std::u16string(dsFileNamePart(c.path)), c.part) << std::u16string(c.path).size();
    EXPECT_EQ(dsFileNamePart(nullptr), nullptr);
}

// Both conversions take the destination's capacity: at most capacity - 1
// characters and a terminator; a capacity of 0 or less writes nothing.
TEST(TextHelpers, ConversionsStayWithinTheCapacity) {
    // The '#' fill shows which elements a call has left alone.
    std::array<WCHAR, 8> wide;
    wide.fill(u'#');
    EXPECT_EQ(dsAnsiToWide(wide.data(), "abcdef", 4), wide.data());
    EXPECT_EQ(std::u16string(wide.data()), u"abc");
    // Capacity 4 covers elements 0 to 3, the last being the terminator, so element 4 must still
    // hold the fill.
    EXPECT_EQ(wide[4], u'#');
    wide.fill(u'#');
    dsAnsiToWide(wide.data(), "abc", 0);
    dsAnsiToWide(wide.data(), "abc", -1);
    EXPECT_EQ(wide[0], u'#') << "nothing converted";
    dsAnsiToWide(wide.data(), "\x80 \xe9", 8);
    EXPECT_EQ(std::u16string(wide.data()), u"\u20ac \u00e9") << "the ANSI code page is 1252";
    // Capacity 1 has room for the terminator only.
    dsAnsiToWide(wide.data(), "abc", 1);
    EXPECT_EQ(wide[0], 0);

    std::array<char, 8> narrow;
    narrow.fill('#');
    EXPECT_EQ(dsWideToAnsi(narrow.data(), u"abcdef", 3), narrow.data());
    EXPECT_EQ(std::string(narrow.data()), "ab");
    EXPECT_EQ(narrow[3], '#');
    narrow.fill('#');
    dsWideToAnsi(narrow.data(), u"abc", 0);
    EXPECT_EQ(narrow[0], '#');
    // The euro sign must come back as the single byte it was converted from above.
    dsWideToAnsi(narrow.data(), u"\u20ac", 8);
    EXPECT_EQ(std::string(narrow.data()), "\x80");
}

}  // namespace
