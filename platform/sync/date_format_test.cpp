/*
 * Compares GetDateFormatW and GetTimeFormatW with expected texts, buffer sizes and error codes.
 * The date and time helpers call them with an 80-character buffer and hand back the text, so that
 * tests can be tables of flags or pictures against results. The size and refusal tests call the
 * functions directly, because they need the raw return value and the last error. The final test
 * fixes the clock and the time zone offset and puts both back at its end.
 */
#include "dx/clock.h"

#include "win/errors.h"
#include "win/time.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// 2 January 2026, 13:07:00. The members run year, month, day of week, day, then the time, so the
// third one claims Sunday and a result of Friday shows that it was recomputed. An afternoon hour
// keeps h (1) and H (13) apart.
const SYSTEMTIME kFriday{2026, 1, 0 /* wrong on purpose: worked out */, 2, 13, 7, 0, 0};

// The result counts the terminator, so the text is n - 1 characters long; an empty picture gives n
// = 1 and still counts as success. A failed call yields <failed>, so the caller's comparison fails
// as well.
std::u16string date(DWORD flags, const char16_t* picture, const SYSTEMTIME& st = kFriday, LCID locale = 1033) {
    WCHAR buffer[80];
    int n = GetDateFormatW(locale, flags, &st, picture, buffer, 80);
    EXPECT_GT(n, 0) << "error " << GetLastError();
    return n > 0 ? std::u16string(buffer, n - 1) : u"<failed>";
}

// Counterpart of date for GetTimeFormatW, with the same default moment and the same handling of n.
std::u16string time(DWORD flags, const char16_t* picture, const SYSTEMTIME& st = kFriday, LCID locale = 1033) {
    WCHAR buffer[80];
    int n = GetTimeFormatW(locale, flags, &st, picture, buffer, 80);
    EXPECT_GT(n, 0) << "error " << GetLastError();
    return n > 0 ? std::u16string(buffer, n - 1) : u"<failed>";
}

TEST(SyncDateFormat, LocaleFormats) {
    struct Case {
        LCID locale;
        DWORD flags;
        const char16_t* expected;
    } cases[] = {
        {1033, 0, u"1/2/2026"},
        {1033, DATE_SHORTDATE, u"1/2/2026"},
        {LOCALE_USER_DEFAULT, DATE_LONGDATE, u"Friday, January 02, 2026"},
        {LOCALE_SYSTEM_DEFAULT, DATE_YEARMONTH, u"January, 2026"},
        {1033, DATE_SHORTDATE | LOCALE_NOUSEROVERRIDE, u"1/2/2026"},
        {LOCALE_INVARIANT, DATE_SHORTDATE, u"01/02/2026"},
        {LOCALE_INVARIANT, DATE_LONGDATE, u"Friday, 02 January 2026"},
    };
    // The null picture makes the function take the locale's default, which the flags choose. The
    // flags are printed to tell which row failed.
    for (const auto& c : cases) EXPECT_EQ(date(c.flags, nullptr, kFriday, c.locale), c.expected) << c.flags;
}

TEST(SyncDateFormat, Pictures) {
    // A Thursday, again with 0 in the day-of-week place. Day, month and year within the century
    // are single digits, which shows where padding applies: d/M/yy gives 5/3/09.
    const SYSTEMTIME march{2009, 3, 0, 5, 0, 0, 0, 0};
    struct Case {
        const char16_t* picture;
        const SYSTEMTIME& st;
        const char16_t* expected;
    } cases[] = {
        {u"yyyy'-'MM'-'dd", kFriday, u"2026-01-02"},
        {u"ddd, dd MMM yyyy ", kFriday, u"Fri, 02 Jan 2026 "},
        {u"d/M/yy", march, u"5/3/09"},
        {u"y", march, u"9"},
        {u"yyyyy", march, u"2009"},
        {u"dddd MMMM", march, u"Thursday March"},
        {u"'Today is' dddd", kFriday, u"Today is Friday"},
        {u"'It''s' yyyy", kFriday, u"It's 2026"},
        {u"''yyyy''", kFriday, u"'2026'"},
        {u"'unclosed d", kFriday, u"unclosed d"},
        {u"dd.MM.yyyy gg", kFriday, u"02.01.2026 A.D."},
        {u"hh:mm", kFriday, u"hh:mm"},  // time letters are text in a date picture
        {u"", kFriday, u""},
    };
    // The flags stay 0 because a picture may not be combined with a choice of default format.
    for (const auto& c : cases) EXPECT_EQ(date(0, c.picture, c.st), c.expected);
}

TEST(SyncTimeFormat, FlagsOnTheLocaleFormat) {
    // Hour 0 is the edge of the 12-hour clock: h gives 12 with AM, while the forced 24-hour clock
    // gives 0.
    const SYSTEMTIME midnight{2026, 1, 0, 2, 0, 5, 9, 0};
    struct Case {
        DWORD flags;
        const SYSTEMTIME& st;
        const char16_t* expected;
    } cases[] = {
        {0, kFriday, u"1:07:00 PM"},
        {0, midnight, u"12:05:09 AM"},
        {TIME_NOSECONDS, kFriday, u"1:07 PM"},
        {TIME_NOMINUTESORSECONDS, kFriday, u"1 PM"},
        {TIME_NOTIMEMARKER, kFriday, u"1:07:00"},
        {TIME_FORCE24HOURFORMAT, kFriday, u"13:07:00 PM"},
        {TIME_FORCE24HOURFORMAT | TIME_NOTIMEMARKER | TIME_NOSECONDS, midnight, u"0:05"},
    };
    // Without a picture the English h:mm:ss tt applies, and a dropped field takes its separator
    // along: TIME_NOSECONDS turns 1:07:00 PM into 1:07 PM.
    for (const auto& c : cases) EXPECT_EQ(time(c.flags, nullptr, c.st), c.expected) << c.flags;
    // The invariant default is HH:mm:ss, so 13 stays 13 and no marker follows.
    EXPECT_EQ(time(0, nullptr, kFriday, LOCALE_INVARIANT), u"13:07:00");
}

TEST(SyncTimeFormat, Pictures) {
    // Hour, minute and second are single digits, so H:m:s (9:3:4) and HH:mm:ss (09:03:04) differ.
    const SYSTEMTIME morning{2026, 1, 0, 2, 9, 3, 4, 0};
    struct Case {
        DWORD flags;
        const char16_t* picture;
        const char16_t* expected;
    } cases[] = {
        {0, u"HH':'mm':'ss", u"09:03:04"},
        {0, u"HH:mm:ss", u"09:03:04"},
        {0, u"H:m:s t", u"9:3:4 A"},
        {0, u"hh 'h' mm", u"09 h 03"},
        {TIME_NOSECONDS, u"HH:mm:ss", u"09:03"},
        {TIME_NOTIMEMARKER, u"tt h:mm", u"9:03"},
        {0, u"dd HH", u"dd 09"},  // date letters are text in a time picture
    };
    // The flags work on a caller's picture too: without its marker, tt h:mm also loses the space
    // after tt and gives 9:03.
    for (const auto& c : cases) EXPECT_EQ(time(c.flags, c.picture, morning), c.expected) << c.flags;
}

TEST(SyncDateFormat, BufferSizes) {
    WCHAR buffer[16];
    // Ten characters plus the terminator. The null buffer is allowed because the size is 0.
    EXPECT_EQ(GetDateFormatW(1033, 0, &kFriday, u"yyyy-MM-dd", nullptr, 0), 11);
    SetLastError(0);
    // One short of the 11 needed, so the call must fail; the call with 11 below is the exact fit.
    EXPECT_EQ(GetDateFormatW(1033, 0, &kFriday, u"yyyy-MM-dd", buffer, 10), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(GetDateFormatW(1033, 0, &kFriday, u"yyyy-MM-dd", buffer, 11), 11);
    EXPECT_EQ(std::u16string(buffer), u"2026-01-02");
    EXPECT_EQ(GetTimeFormatW(1033, 0, &kFriday, u"HH:mm", nullptr, 0), 6);
    SetLastError(0);
    EXPECT_EQ(GetTimeFormatW(1033, 0, &kFriday, u"HH:mm", buffer, 5), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(SyncDateFormat, Refusals) {
    // Static, because a lambda converts to the function pointer in Case only if it captures
    // nothing, and statics need no capture.
    static WCHAR buffer[32];
    // 2026 is not a leap year, so 29 February does not exist; hour 24 is one past the last.
    static const SYSTEMTIME badDate{2026, 2, 0, 29, 0, 0, 0, 0}, badTime{2026, 1, 0, 1, 24, 0, 0, 0};
    struct Case {
        int (*call)();
        DWORD error;
    } cases[] = {
        {[] { return GetDateFormatW(1033, DATE_SHORTDATE, &kFriday, u"yyyy", buffer, 32); }, ERROR_INVALID_FLAGS},
        {[] { return GetDateFormatW(1033, DATE_SHORTDATE | DATE_LONGDATE, &kFriday, nullptr, buffer, 32); },
         ERROR_INVALID_FLAGS},
        {[] { return GetDateFormatW(1033, DATE_LTRREADING | DATE_RTLREADING, &kFriday, nullptr, buffer, 32); },
         ERROR_INVALID_FLAGS},
        {[] { return GetDateFormatW(1033, 0x100, &kFriday, nullptr, buffer, 32); }, ERROR_INVALID_FLAGS},
        {[] { return GetDateFormatW(1031, 0, &kFriday, nullptr, buffer, 32); }, ERROR_INVALID_PARAMETER},
        {[] { return GetDateFormatW(1033, 0, &badDate, nullptr, buffer, 32); }, ERROR_INVALID_PARAMETER},
        {[] { return GetDateFormatW(1033, 0, &kFriday, nullptr, nullptr, 32); }, ERROR_INVALID_PARAMETER},
        {[] { return GetDateFormatW(1033, 0, &kFriday, nullptr, buffer, -1); }, ERROR_INVALID_PARAMETER},
        {[] { return GetTimeFormatW(1033, 0, &badTime, nullptr, buffer, 32); }, ERROR_INVALID_PARAMETER},
        {[] { return GetTimeFormatW(1033, LOCALE_NOUSEROVERRIDE, &kFriday, u"HH", buffer, 32); }, ERROR_INVALID_FLAGS},
        {[] { return GetTimeFormatW(1033, 0x10, &kFriday, nullptr, buffer, 32); }, ERROR_INVALID_FLAGS},
        {[] { return GetTimeFormatW(2057, 0, &kFriday, nullptr, buffer, 32); }, ERROR_INVALID_PARAMETER},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // A code left by the row before could pass for the expected one, so it is cleared each
        // time.
        SetLastError(0);
        EXPECT_EQ(cases[i].call(), 0) << i;
        EXPECT_EQ(GetLastError(), cases[i].error) << i;
    }
}

TEST(SyncDateFormat, NullMeansLocalNow) {
    // An offset of 60 minutes puts local time one hour ahead: 03:04:05 UTC must come out as
    // 04:04:05 on the same date.
    dx::setTimeZoneOffset(60);
    dx::setFixedTime(134117966450000000ull);  // 2026-01-02 03:04:05 UTC
    WCHAR buffer[32];
    ASSERT_GT(GetDateFormatW(1033, 0, nullptr, u"yyyy-MM-dd", buffer, 32), 0);
    EXPECT_EQ(std::u16string(buffer), u"2026-01-02");
    ASSERT_GT(GetTimeFormatW(1033, 0, nullptr, u"HH:mm:ss", buffer, 32), 0);
    EXPECT_EQ(std::u16string(buffer), u"04:04:05");
    // Later tests would otherwise run with the fixed time and the shifted zone.
    dx::useHostTime();
    dx::setTimeZoneOffset(0);
}

}  // namespace
