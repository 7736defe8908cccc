/*
 * Exercises MultiByteToWideChar and WideCharToMultiByte, along with the ansiToWide and wideToAnsi
 * helpers, over 1252, 437, Latin-1, UTF-8 and 932. Full 256-byte round trips cover the single-byte
 * tables, while small case lists pin down replacement characters, surrogates, counts and error
 * codes. The ANSI page is state shared by the whole process, and the tests that pass CP_ACP
 * expecting 1252 depend on the last test putting it back.
 */
#include "win/strings.h"

#include "dx/text.h"
#include "win/errors.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CodePages, EveryAnsiByteRoundTrips) {
    char bytes[256];
    for (int i = 0; i < 256; ++i) bytes[i] = static_cast<char>(i);
    WCHAR wide[256];
    ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, bytes, 256, wide, 256), 256);
    EXPECT_EQ(wide[0x41], u'A');
    EXPECT_EQ(wide[0x80], u'\u20ac');
    EXPECT_EQ(wide[0x8a], u'\u0160');
    EXPECT_EQ(wide[0x81], u'\u0081');
    EXPECT_EQ(wide[0x99], u'\u2122');
    EXPECT_EQ(wide[0x9f], u'\u0178');
    EXPECT_EQ(wide[0xe9], u'\u00e9');
    char back[256];
    // Starts as TRUE so that the check below proves the call cleared it.
    BOOL usedDefault = TRUE;
    ASSERT_EQ(WideCharToMultiByte(1252, 0, wide, 256, back, 256, nullptr, &usedDefault), 256);
    EXPECT_FALSE(usedDefault);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(static_cast<BYTE>(back[i]), i);
}

// The platform's one 1252 table serves both the conversion calls and the A
// forms' helpers: every byte agrees with MultiByteToWideChar and comes back.
TEST(CodePages, AnsiHelpersAgreeWithTheConversionCalls) {
    std::string bytes(256, '\0');
    for (int i = 0; i < 256; ++i) bytes[i] = static_cast<char>(i);
    std::u16string wide(256, u'\0');
    ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, bytes.data(), 256, wide.data(), 256), 256);
    EXPECT_EQ(dx::ansiToWide(bytes), wide);
    EXPECT_EQ(dx::wideToAnsi(wide), bytes);
}

TEST(CodePages, AnsiHelpersMarkEachMissingCharacterOnce) {
    // Each row is checked against wideToAnsi, which makes no best fit. A valid pair costs one '?',
    // and each unpaired surrogate costs one of its own.
    struct Case {
        std::u16string wide;
        std::string ansi;
    } cases[] = {
        {u"\u20ac\u2122\u0178", "\x80\x99\x9f"},
        {u"a\u0100b", "a?b"},                  // no best fit: A with macron stays missing
        {u"\uff21", "?"},                      // nor full-width letters
        {u"x\U0001F600y", "x?y"},              // a surrogate pair is one character
        {u"\xd83d", "?"},                      // a lone high surrogate
        {std::u16string(u"\xde00z"), "?z"},    // a lone low surrogate
        {u"\xd83d\xd83d\xde00", "??"},       // a lone high one, then a pair
    };
    for (const Case& c : cases) EXPECT_EQ(dx::wideToAnsi(c.wide), c.ansi);
}

TEST(CodePages, UnmappableCharactersUseBestFitOrTheDefault) {
    // The third row shows three outcomes in one string: U+0141 and U+017A are fitted to 'L' and
    // 'z', while U+00F3 is exact. Best fit does not count as using the default. Its expected
    // literal is split so that the 'd' is not read as part of the hex escape.
    struct Case {
        const WCHAR* text;
        DWORD flags;
        const char* defaultChar;
        const char* expected;
        BOOL usedDefault;
    } cases[] = {
        {u"\u0416", 0, nullptr, "?", TRUE},
        {u"\u0416", 0, "*", "*", TRUE},
        {u"\u0141\u00f3d\u017a", 0, nullptr, "L\xf3" "dz", FALSE},
        {u"\u0141", WC_NO_BEST_FIT_CHARS, nullptr, "?", TRUE},
        {u"\uff21\uff42", 0, nullptr, "Ab", FALSE},
        {u"\xd83d\xde00!", 0, nullptr, "?!", TRUE},
        {u"\u20ac\u2019", 0, nullptr, "\x80\x92", FALSE},
    };
    for (const Case& c : cases) {
        char out[16] = {};
        // Neither TRUE nor FALSE, so a call that failed to write the flag would show up.
        BOOL used = -1;
        int n = WideCharToMultiByte(CP_ACP, c.flags, c.text, -1, out, sizeof out, c.defaultChar, &used);
        EXPECT_EQ(std::string(out), c.expected);
        // The input length of -1 includes the terminator, hence one more than the visible text.
        EXPECT_EQ(n, static_cast<int>(std::string(c.expected).size()) + 1);
        EXPECT_EQ(used, c.usedDefault) << c.expected;
    }
}

TEST(CodePages, SizeQueriesAndShortBuffers) {
    // Five letters and the terminator make 6; with an explicit count of 5 no terminator is
    // counted.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "hello", -1, nullptr, 0), 6);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "hello", 5, nullptr, 0), 5);
    WCHAR small[3];
    // Clears any earlier error, so the code read below must come from the short-buffer call.
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "hello", -1, small, 3), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // The euro sign takes three bytes in UTF-8, plus one for the terminator.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u20ac", -1, nullptr, 0, nullptr, nullptr), 4);
    char narrow[2];
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u20ac", -1, narrow, 2, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "x", 0, small, 3), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // 936 is not among the supported pages, which is reported as a bad parameter.
    EXPECT_EQ(MultiByteToWideChar(936, 0, "x", 1, small, 3), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    BOOL used;
    // UTF-8 refuses the used-default pointer even though the text itself would fit.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"x", -1, narrow, 2, nullptr, &used), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(CodePages, Utf8BothWays) {
    const char* text = "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80";
    WCHAR wide[8];
    // Three single units, a surrogate pair and the terminator make 6.
    ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, -1, wide, 8), 6);
    EXPECT_EQ(std::u16string(wide), u"a\u00e9\u20ac\xd83d\xde00");
    char back[16];
    // The characters take 1, 2, 3 and 4 bytes, and the terminator makes 11.
    ASSERT_EQ(WideCharToMultiByte(CP_UTF8, 0, wide, -1, back, 16, nullptr, nullptr), 11);
    EXPECT_STREQ(back, text);
}

TEST(CodePages, IllFormedUtf8) {
    // The number of U+FFFD expected differs by kind: C0 AF gives two, whereas the cut-off E2 82
    // and the encoded surrogate ED A0 80 give one each. A valid byte after a broken sequence
    // survives, as the 'z' does.
    struct Case {
        const char* bytes;
        const WCHAR* expected;
    } cases[] = {
        {"a\xff" "b", u"a\ufffdb"}, {"\xc0\xaf", u"\ufffd\ufffd"}, {"\xe2\x82", u"\ufffd"},
        {"\xed\xa0\x80", u"\ufffd"}, {"\xe2\x82z", u"\ufffdz"},
    };
    for (const Case& c : cases) {
        WCHAR out[8] = {};
        int n = MultiByteToWideChar(CP_UTF8, 0, c.bytes, -1, out, 8);
        EXPECT_EQ(std::u16string(out), c.expected) << c.bytes;
        EXPECT_EQ(n, lstrlenW(c.expected) + 1);
        // The strict flag turns the same input from a replacement into a failure.
        EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, c.bytes, -1, out, 8), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
    }
    char narrow[8];
    // A lone surrogate still produces three bytes by default, but fails under the strict flag.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\xd800", 1, narrow, 8, nullptr, nullptr), 3);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, u"\xd800", 1, narrow, 8, nullptr, nullptr), 0);
}

TEST(CodePages, Latin1IsTheFirst256Characters) {
    char bytes[256];
    for (int i = 0; i < 256; ++i) bytes[i] = static_cast<char>(i);
    WCHAR wide[256];
    ASSERT_EQ(MultiByteToWideChar(28591, 0, bytes, 256, wide, 256), 256);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(wide[i], i);
    char out[4];
    BOOL used = FALSE;
    // The euro sign lies above U+00FF, and Latin-1 makes no substitution for it beyond the
    // default.
    EXPECT_EQ(WideCharToMultiByte(28591, 0, u"\u20ac", 1, out, 4, nullptr, &used), 1);
    EXPECT_EQ(out[0], '?');
    EXPECT_TRUE(used);
}

TEST(CodePages, OemBytesRoundTrip) {
    char bytes[256];
    for (int i = 0; i < 256; ++i) bytes[i] = static_cast<char>(i);
    WCHAR wide[256];
    ASSERT_EQ(MultiByteToWideChar(CP_OEMCP, 0, bytes, 256, wide, 256), 256);
    EXPECT_EQ(wide[0x80], u'\u00c7');
    EXPECT_EQ(wide[0xc4], u'\u2500');
    EXPECT_EQ(wide[0xe1], u'\u00df');
    EXPECT_EQ(wide[0xff], u'\u00a0');
    char back[256];
    BOOL used = TRUE;
    ASSERT_EQ(WideCharToMultiByte(437, 0, wide, 256, back, 256, nullptr, &used), 256);
    EXPECT_FALSE(used);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(static_cast<BYTE>(back[i]), i);
    // Code page 437 has no euro sign, so this one character takes the default and sets the flag
    // that the round trip left clear.
    EXPECT_EQ(WideCharToMultiByte(437, 0, u"\u20ac", 1, back, 4, nullptr, &used), 1);
    EXPECT_EQ(back[0], '?');
    EXPECT_TRUE(used);
}

}  // namespace

namespace {

// A process running with code page 932: Shift-JIS through CP_ACP, its lead
// bytes, and back to 1252.
TEST(CodePages, ThePageCanBeShiftJis) {
    // Changes the page for the whole process, so it must be set back to 1252 before the test ends.
    ASSERT_TRUE(dx::setAnsiCodePage(932));
    EXPECT_EQ(GetACP(), 932u);
    EXPECT_TRUE(IsDBCSLeadByte(0x93));
    EXPECT_TRUE(IsDBCSLeadByte(0xE0));
    EXPECT_FALSE(IsDBCSLeadByte(0x41));
    EXPECT_FALSE(IsDBCSLeadByte(0xB1));  // half-width katakana: one byte
    const std::u16string text = u"A\u65e5\u672c\uff71";  // A, two kanji, half-width A
    char bytes[16] = {};
    const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), 4, bytes, sizeof bytes, nullptr, nullptr);
    // One byte for 'A', two for each kanji and one for the half-width katakana.
    ASSERT_EQ(n, 6);
    EXPECT_EQ(std::string(bytes, 6), "A\x93\xfa\x96\x7b\xb1");
    WCHAR back[8] = {};
    ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, bytes, 6, back, 8), 4);
    EXPECT_EQ(std::u16string(back, 4), text);
    EXPECT_EQ(dx::ansiToWide(std::string(bytes, 6)), text);
    EXPECT_EQ(dx::wideToAnsi(text), std::string(bytes, 6));
    // A character 932 lacks takes the default; a broken pair gives U+30FB.
    BOOL used = FALSE;
    const std::u16string euro = u"\u00e9";
    ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, euro.data(), 1, bytes, sizeof bytes, nullptr, &used), 1);
    EXPECT_EQ(bytes[0], '?');
    EXPECT_TRUE(used);
    // 0x81 is a lead byte and claims the 0x20 after it; the pair is invalid, so both bytes
    // together give one unit.
    ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, "\x81\x20", 2, back, 8), 1);
    EXPECT_EQ(back[0], 0x30fb);
    // A refused page must leave the current one in force, which the next line confirms.
    EXPECT_FALSE(dx::setAnsiCodePage(1251));
    EXPECT_EQ(GetACP(), 932u);
    ASSERT_TRUE(dx::setAnsiCodePage(1252));
    EXPECT_EQ(GetACP(), 1252u);
    // The same byte was a lead byte under 932, so this shows that the answer follows the current
    // page.
    EXPECT_FALSE(IsDBCSLeadByte(0x93));
}

}  // namespace
