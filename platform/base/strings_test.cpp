/*
 * Pins down the Win32 string calls: copying, comparing, case conversion, stepping through
 * characters, character classes, MulDiv and the default code pages. Most tests run a table of
 * inputs against exact results, so a changed sign, count or return pointer shows up at once. The
 * tests share no data, but the code page test expects the process to be on its default ANSI code
 * page when it runs.
 */
#include "win/strings.h"

#include "win/errors.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

std::u16string wide(const WCHAR* s) { return s; }

TEST(LStrings, LengthCopyConcatenate) {
    WCHAR buffer[32];
    EXPECT_EQ(lstrlenW(u"abc"), 3);
    EXPECT_EQ(lstrlenW(nullptr), 0);
    EXPECT_EQ(lstrlenA("abcd"), 4);
    EXPECT_EQ(lstrcpyW(buffer, u"abc"), buffer);
    EXPECT_EQ(lstrcatW(buffer, u"def"), buffer);
    EXPECT_EQ(wide(buffer), u"abcdef");
    // A null destination gives null back instead of a fault, just as a null string has length 0
    // above.
    EXPECT_EQ(lstrcpyW(nullptr, u"x"), nullptr);
    char narrow[8];
    lstrcpyA(narrow, "ab");
    lstrcatA(narrow, "cd");
    EXPECT_STREQ(narrow, "abcd");
}

// The count includes the terminator: with "abcdef" and 4, three characters and a terminator are
// written.
TEST(LStrings, CopyBoundedAlwaysTerminatesWithinTheCount) {
    struct Case {
        const WCHAR* source;
        int max;
        const WCHAR* expected;
    } cases[] = {
        {u"abcdef", 4, u"abc"}, {u"abc", 4, u"abc"}, {u"abc", 10, u"abc"}, {u"abc", 1, u""}, {u"", 5, u""},
    };
    for (const Case& c : cases) {
        WCHAR buffer[16];
        // The filler makes a stray write visible. The largest count is 10, so buffer[c.max] stays
        // inside the 16 elements.
        for (WCHAR& w : buffer) w = u'#';
        EXPECT_EQ(lstrcpynW(buffer, c.source, c.max), buffer);
        EXPECT_EQ(wide(buffer), c.expected) << c.max;
        EXPECT_EQ(buffer[c.max], u'#') << "wrote past the count";
    }
    WCHAR untouched[2] = {u'#', u'#'};
    // With a count of 0 there is no room even for a terminator, so nothing is written, yet the
    // destination is still returned.
    EXPECT_EQ(lstrcpynW(untouched, u"abc", 0), untouched);
    EXPECT_EQ(untouched[0], u'#');
    char narrow[4];
    lstrcpynA(narrow, "abcdef", 4);
    EXPECT_STREQ(narrow, "abc");
}

TEST(LStrings, CompareInWordSortOrder) {
    struct Case {
        const WCHAR* a;
        const WCHAR* b;
        int exact;
        int ignoringCase;
    } cases[] = {
        {u"abc", u"abc", 0, 0},     {u"abc", u"ABC", -1, 0},   {u"a", u"B", -1, -1},  {u"B", u"a", 1, 1},
        {u"abc", u"abcd", -1, -1},  {u"\u00e9t\u00e9", u"ETE", 1, 1}, {u"\u00e9", u"f", -1, -1},
        {u"1", u"a", -1, -1},       {u"_", u"a", -1, -1},      {u"\u00c9T\u00c9", u"\u00e9t\u00e9", 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lstrcmpW(c.a, c.b), c.exact) << std::string(c.a, c.a + lstrlenW(c.a));
        EXPECT_EQ(lstrcmpiW(c.a, c.b), c.ignoringCase);
        // Swapping the arguments must flip the sign, which a sort relies on.
        EXPECT_EQ(lstrcmpW(c.b, c.a), -c.exact);
    }
    // The word sort keeps "coop" and "co-op" together; the string sort does not.
    EXPECT_EQ(lstrcmpW(u"co-op", u"coop"), 1);
    // The hyphen only breaks ties: "coop" is a prefix of "cooperate", so the shorter word comes
    // first, although "co-op" follows "coop".
    EXPECT_EQ(lstrcmpW(u"co-op", u"cooperate"), -1);
    EXPECT_EQ(lstrcmpW(u"it's", u"its"), 1);
    // The string sort weighs the hyphen as a character, before "a". The word sort passes over it
    // at first and compares "coop" with "coa", where o follows a.
    EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, SORT_STRINGSORT, u"co-op", -1, u"coa", -1), CSTR_LESS_THAN);
    EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, 0, u"co-op", -1, u"coa", -1), CSTR_GREATER_THAN);
    EXPECT_EQ(lstrcmpiA("Port", "PORT"), 0);
    EXPECT_EQ(lstrcmpA("a", "b"), -1);
    EXPECT_EQ(lstrcmpW(nullptr, u"a"), -1);
}

TEST(CompareString, FlagsCountsAndErrors) {
    EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, u"Letter", -1, u"LETTER", -1), CSTR_EQUAL);
    EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, 0, u"Letter", -1, u"LETTER", -1), CSTR_LESS_THAN);
    // The count of 3 ends both strings before the X and the Y that differ.
    EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, 0, u"abcX", 3, u"abcY", 3), CSTR_EQUAL);
    EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, 0, u"b", -1, u"a", -1), CSTR_GREATER_THAN);
    EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORENONSPACE, u"\u00e9", -1, u"e", -1), CSTR_EQUAL);
    EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORESYMBOLS, u"a-b", -1, u"ab", -1), CSTR_EQUAL);
    // 0 means failure here, which is why equality has its own nonzero value, CSTR_EQUAL.
    EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, 0, nullptr, -1, u"a", -1), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, 0x40000000, u"a", -1, u"a", -1), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
}

TEST(Characters, CaseConversionInBothForms) {
    // The sharp s has no single upper-case character and stays as it is, so the text keeps its
    // length and can be converted in place.
    WCHAR text[] = u"Gr\u00fc\u00dfe \u0436";
    EXPECT_EQ(CharUpperW(text), text);
    EXPECT_EQ(wide(text), u"GR\u00dc\u00dfE \u0416");
    EXPECT_EQ(CharLowerW(text), text);
    EXPECT_EQ(wide(text), u"gr\u00fc\u00dfe \u0436");
    // A character in the low word instead of a string.
    EXPECT_EQ(reinterpret_cast<UINT_PTR>(CharUpperW(MAKEINTRESOURCEW(u'q'))), static_cast<UINT_PTR>(u'Q'));
    EXPECT_EQ(reinterpret_cast<UINT_PTR>(CharLowerW(MAKEINTRESOURCEW(0xc9))), 0xe9u);
    WCHAR part[] = u"abcd";
    // The Buff forms work by count rather than up to a terminator, and return the number of
    // characters processed.
    EXPECT_EQ(CharUpperBuffW(part, 2), 2u);
    EXPECT_EQ(wide(part), u"ABcd");
    EXPECT_EQ(CharLowerBuffW(part, 4), 4u);
    EXPECT_EQ(wide(part), u"abcd");
}

TEST(Characters, NextAndPrevious) {
    // Positions: 0 is "a", 1 and 2 are the surrogate pair, 3 is "z" and 4 the terminator.
    const WCHAR text[] = u"a\xd83d\xde00z";
    EXPECT_EQ(CharNextW(text), text + 1);
    EXPECT_EQ(CharNextW(text + 1), text + 3);  // a surrogate pair is one character
    EXPECT_EQ(CharNextW(text + 4), text + 4);  // the terminator stays
    EXPECT_EQ(CharPrevW(text, text + 3), text + 1);
    EXPECT_EQ(CharPrevW(text, text + 1), text);
    // At the start of the text there is nothing before, so the pointer does not move.
    EXPECT_EQ(CharPrevW(text, text), text);
}

TEST(Characters, Classes) {
    // Results are compared with exactly 1 or 0, not merely nonzero. 0xd7, the multiplication sign,
    // lies among the accented capitals but is no letter, and 0xdf counts as lower case although it
    // has no single capital.
    struct Case {
        WCHAR c;
        BOOL alpha, alnum, upper, lower;
    } cases[] = {
        {u'a', 1, 1, 0, 1}, {u'Z', 1, 1, 1, 0}, {u'5', 0, 1, 0, 0}, {u' ', 0, 0, 0, 0}, {u'_', 0, 0, 0, 0},
        {0xe9, 1, 1, 0, 1}, {0xc9, 1, 1, 1, 0}, {0xdf, 1, 1, 0, 1}, {0xd7, 0, 0, 0, 0}, {0x416, 1, 1, 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsCharAlphaW(c.c), c.alpha) << int(c.c);
        EXPECT_EQ(IsCharAlphaNumericW(c.c), c.alnum) << int(c.c);
        EXPECT_EQ(IsCharUpperW(c.c), c.upper) << int(c.c);
        EXPECT_EQ(IsCharLowerW(c.c), c.lower) << int(c.c);
    }
}

// The product needs more than 32 bits: INT_MAX * 2 / 2 must return INT_MAX. Halves move away from
// zero, so 5 * 1 / 2 gives 3 and -5 gives -3. A zero denominator or a result that does not fit
// gives -1, as with INT_MIN * -1, but -2 * 1 / 3 also rounds to -1, so a caller cannot tell the
// two apart by the value.
TEST(MulDiv, RoundsHalfAwayFromZeroAndReportsOverflow) {
    struct Case {
        int number, numerator, denominator, expected;
    } cases[] = {
        {10, 3, 4, 8},          {-10, 3, 4, -8},        {10, -3, 4, -8},     {10, 3, -4, -8},
        {-10, -3, -4, -8},      {5, 1, 2, 3},           {-5, 1, 2, -3},      {7, 1, 2, 4},
        {1, 1, 3, 0},           {2, 1, 3, 1},           {-2, 1, 3, -1},      {100, 254, 300, 85},
        {INT_MAX, 2, 2, INT_MAX}, {INT_MAX, INT_MAX, INT_MAX, INT_MAX},  {INT_MAX, 2, 1, -1},
        {INT_MIN, 1, 1, INT_MIN}, {INT_MIN, -1, 1, -1}, {1, 1, 0, -1},       {0, 5, 7, 0},
        {3, 5, -1, -15},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected) << c.number << "*" << c.numerator << "/" << c.denominator;
}

TEST(CodePages, AnsiAndOem) {
    EXPECT_EQ(GetACP(), 1252u);
    EXPECT_EQ(GetOEMCP(), 437u);
    // 0x81 starts a two-byte character in code pages such as 932, but 1252 has single bytes only.
    EXPECT_FALSE(IsDBCSLeadByte(0x81));
}

}  // namespace
