/*
 * Drives the variadic entry points in both widths and compares the text they produce with
 * literals. The two format helpers do the calling and check each time that the returned count
 * equals the length of the terminated result. Conversions between narrow and wide text depend on
 * the current ANSI code page, so the one test that changes it sets it back. The last test calls
 * the functions directly to look at the buffer around the limit.
 */
#include "win/strings.h"

#include "dx/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// Widens byte by byte without a code page, so it suits ASCII expectations only.
std::u16string w(const char* s) { return std::u16string(s, s + std::char_traits<char>::length(s)); }

template <class... Args>
std::u16string formatWide(const WCHAR* format, Args... args) {
    // The spare characters lie past the limit, so a small overrun would stay inside the array.
    WCHAR out[DX_WSPRINTF_LIMIT + 8];
    int n = wsprintfW(out, format, args...);
    EXPECT_EQ(n, lstrlenW(out));
    return std::u16string(out, static_cast<size_t>(n));
}

template <class... Args>
std::string formatNarrow(const char* format, Args... args) {
    char out[DX_WSPRINTF_LIMIT + 8];
    int n = wsprintfA(out, format, args...);
    EXPECT_EQ(n, lstrlenA(out));
    return std::string(out, static_cast<size_t>(n));
}

TEST(Wsprintf, IntegerConversions) {
    struct Case {
        const WCHAR* format;
        // Every case passes the same 32-bit type, so "%u" with -1 shows how the bits are reread,
        // and 65536 + 7 shows the upper half being dropped.
        LONG value;
        const char* expected;
    } cases[] = {
        {u"%d", 42, "42"},          {u"%i", -42, "-42"},        {u"%5d", 42, "   42"},      {u"%-5d|", 42, "42   |"},
        {u"%05d", -42, "-0042"},    {u"%.3d", 7, "007"},        {u"%1.1u", 5, "5"},        {u"%2.2u", 5, "05"},
        {u"%3.3u", 42, "042"},      {u"%u", -1, "4294967295"},  {u"%x", 255, "ff"},         {u"%X", 255, "FF"},
        {u"%#x", 255, "0xff"},      {u"%#X", 255, "0XFF"},      {u"%08X", 0xbeef, "0000BEEF"}, {u"%ld", INT_MIN, "-2147483648"},
        {u"%lu", -2, "4294967294"}, {u"%hd", 65535, "-1"},      {u"%hu", 65536 + 7, "7"},  {u"%d%%", 50, "50%"},
        {u"[%y]", 0, "[y]"},        {u"%lx", 0x7fffffff, "7fffffff"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatWide(c.format, c.value), w(c.expected)) << c.expected;
}

TEST(Wsprintf, SixtyFourBitSizes) {
    EXPECT_EQ(formatWide(u"%I64d", LONGLONG{-1234567890123}), u"-1234567890123");
    EXPECT_EQ(formatWide(u"%I64u", ULONGLONG{18446744073709551615u}), u"18446744073709551615");
    EXPECT_EQ(formatWide(u"%I64X", ULONGLONG{0x123456789abcdef0}), u"123456789ABCDEF0");
    // The trailing "%d" proves that the 64-bit read moved the argument list on by the right
    // amount.
    EXPECT_EQ(formatWide(u"%lld|%d", LONGLONG{1} << 40, 3), u"1099511627776|3");
}

TEST(Wsprintf, StringsAndCharactersInBothWidths) {
    EXPECT_EQ(formatWide(u"<%s>", u"wide"), u"<wide>");
    EXPECT_EQ(formatWide(u"<%ls>", u"wide"), u"<wide>");
    EXPECT_EQ(formatWide(u"<%S>", "narrow\xe9"), u"<narrow\u00e9>");
    // Byte 0x80 is the euro sign in code page 1252, so a plain widening of the byte would fail
    // here.
    EXPECT_EQ(formatWide(u"<%hs>", "\x80"), u"<\u20ac>");
    EXPECT_EQ(formatWide(u"<%6s|%-6s|%.2s>", u"ab", u"cd", u"efgh"), u"<    ab|cd    |ef>");
    EXPECT_EQ(formatWide(u"<%s>", static_cast<const WCHAR*>(nullptr)), u"<(null)>");
    EXPECT_EQ(formatWide(u"%c%C%3c", int{u'\u0416'}, int{'x'}, int{u'y'}), u"\u0416x  y");
    // U+0416 does not exist in code page 1252 and comes out as '?'.
    EXPECT_EQ(formatNarrow("<%s|%S|%ls|%hs>", "a", u"\u20ac", u"\u0416", "d"), "<a|\x80|?|d>");
    EXPECT_EQ(formatNarrow("%c%C", int{'q'}, int{u'\u00e9'}), "q\xe9");
    EXPECT_EQ(formatNarrow("%s%d", "Job", 3), "Job3");
}

// Under code page 932 a narrow insert of two-byte characters widens to as
// many characters, nothing after them.
TEST(Wsprintf, NarrowInsertsOfTwoByteCharacters) {
    ASSERT_TRUE(dx::setAnsiCodePage(932));
    EXPECT_EQ(formatWide(u"<%hs>", "\x93\xFA\x96\x7B"), u"<\u65e5\u672c>");
    EXPECT_EQ(formatNarrow("<%ls>", u"\u65e5\u672c"), "<\x93\xFA\x96\x7B>");
    // The setting outlives this test, and the expectations above need 1252. A failed EXPECT does
    // not return early, so this line is still reached.
    dx::setAnsiCodePage(1252);
}

TEST(Wsprintf, Pointers) {
    // Only the length and the last three digits are compared, which holds for both 32-bit and
    // 64-bit pointers.
    std::u16string p = formatWide(u"%p", reinterpret_cast<void*>(UINT_PTR{0xabc}));
    EXPECT_EQ(p.size(), sizeof(void*) * 2);
    EXPECT_EQ(p.substr(p.size() - 3), u"ABC");
}

TEST(Wsprintf, OutputStopsAt1024CharactersWithTheTerminator) {
    std::u16string longText(2000, u'x');
    WCHAR out[DX_WSPRINTF_LIMIT + 8];
    // A known filler shows whether anything was written after the terminator.
    for (WCHAR& c : out) c = u'#';
    EXPECT_EQ(wsprintfW(out, u"%s", longText.c_str()), 1023);
    EXPECT_EQ(out[1023], u'\0');
    EXPECT_EQ(out[1024], u'#');
    // Here the padding alone overruns the limit, so the digit itself is never written.
    EXPECT_EQ(wsprintfW(out, u"%2000d", 5), 1023);
    EXPECT_EQ(out[1023], u'\0');
    std::string narrowLong(1500, 'y');
    char narrow[DX_WSPRINTF_LIMIT + 8];
    // The long text is the format itself, which tests the limit on literal characters.
    EXPECT_EQ(wsprintfA(narrow, narrowLong.c_str()), 1023);
    EXPECT_EQ(narrow[1023], '\0');
}

}  // namespace
