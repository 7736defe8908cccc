#include "dx/clock.h"

#include "win/errors.h"
#include "win/time.h"

#include <gtest/gtest.h>

namespace {

FILETIME fileTime(ULONGLONG value) { return FILETIME{static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)}; }
ULONGLONG valueOf(const FILETIME& ft) { return (ULONGLONG(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; }

struct Known {
    ULONGLONG value;
    SYSTEMTIME time;  // year, month, day of week, day, hour, minute, second, ms
};

// Values worked out independently of this code (seconds since 1601 times 10^7).
const Known kKnown[] = {
    {0, {1601, 1, 1, 1, 0, 0, 0, 0}},
    {116444736000000000ull, {1970, 1, 4, 1, 0, 0, 0, 0}},
    {125962560000000000ull, {2000, 2, 2, 29, 0, 0, 0, 0}},
    {133801200000000000ull, {2024, 12, 2, 31, 12, 0, 0, 0}},
    {134117966450000000ull, {2026, 1, 5, 2, 3, 4, 5, 0}},
    {157521023999990000ull, {2100, 3, 1, 1, 23, 59, 59, 999}},
};

void expectSame(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    EXPECT_EQ(a.wYear, b.wYear);
    EXPECT_EQ(a.wMonth, b.wMonth);
    EXPECT_EQ(a.wDayOfWeek, b.wDayOfWeek);
    EXPECT_EQ(a.wDay, b.wDay);
    EXPECT_EQ(a.wHour, b.wHour);
    EXPECT_EQ(a.wMinute, b.wMinute);
    EXPECT_EQ(a.wSecond, b.wSecond);
    EXPECT_EQ(a.wMilliseconds, b.wMilliseconds);
}

TEST(SyncCalendar, KnownValuesBothWays) {
    for (const Known& k : kKnown) {
        SCOPED_TRACE(k.time.wYear);
        FILETIME ft = fileTime(k.value);
        SYSTEMTIME st{};
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
        expectSame(st, k.time);
        SYSTEMTIME in = k.time;
        in.wDayOfWeek = 6;  // ignored
        FILETIME back{};
        ASSERT_TRUE(SystemTimeToFileTime(&in, &back));
        EXPECT_EQ(valueOf(back), k.value);
    }
}

TEST(SyncCalendar, EveryDayOfFourCenturiesRoundTrips) {
    // 1601..2001 spans a whole 400-year cycle, leap centuries and all.
    WORD lastDayOfWeek = 0;
    for (ULONGLONG day = 0; day < 146097; ++day) {
        const ULONGLONG value = day * 864'000'000'000ull + 1234560000ull;
        FILETIME ft = fileTime(value), back{};
        SYSTEMTIME st{};
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
        ASSERT_TRUE(SystemTimeToFileTime(&st, &back));
        ASSERT_EQ(valueOf(back), value) << st.wYear << "-" << st.wMonth << "-" << st.wDay;
        if (day > 0) {
            ASSERT_EQ(st.wDayOfWeek, (lastDayOfWeek + 1) % 7);
        }
        lastDayOfWeek = st.wDayOfWeek;
    }
}

TEST(SyncCalendar, InvalidDatesAreRefused) {
    const SYSTEMTIME bad[] = {
        {1900, 2, 0, 29, 0, 0, 0, 0},   // 1900 is not a leap year
        {2023, 2, 0, 29, 0, 0, 0, 0},   // nor 2023
        {1600, 12, 0, 31, 0, 0, 0, 0},  // before 1601
        {30828, 1, 0, 1, 0, 0, 0, 0},   // past the last year
        {2024, 13, 0, 1, 0, 0, 0, 0},  {2024, 4, 0, 31, 0, 0, 0, 0}, {2024, 1, 0, 0, 0, 0, 0, 0},
        {2024, 1, 0, 1, 24, 0, 0, 0},  {2024, 1, 0, 1, 0, 60, 0, 0}, {2024, 1, 0, 1, 0, 0, 60, 0},
        {2024, 1, 0, 1, 0, 0, 0, 1000},
    };
    for (const SYSTEMTIME& st : bad) {
        FILETIME ft{1, 2};
        SetLastError(0);
        EXPECT_FALSE(SystemTimeToFileTime(&st, &ft)) << st.wYear << "-" << st.wMonth << "-" << st.wDay;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        EXPECT_EQ(ft.dwLowDateTime, 1u);
    }
    SYSTEMTIME leap{2000, 2, 0, 29, 0, 0, 0, 0}, leap2024{2024, 2, 0, 29, 23, 59, 59, 999};
    FILETIME ft;
    EXPECT_TRUE(SystemTimeToFileTime(&leap, &ft));
    EXPECT_TRUE(SystemTimeToFileTime(&leap2024, &ft));
}

TEST(SyncCalendar, LargestFileTimeAndBeyond) {
    FILETIME largest = fileTime(0x7FFFFFFFFFFFFFFFull), beyond = fileTime(0x8000000000000000ull);
    SYSTEMTIME st{};
    ASSERT_TRUE(FileTimeToSystemTime(&largest, &st));
    EXPECT_EQ(st.wYear, 30828);
    EXPECT_EQ(st.wMonth, 9);
    EXPECT_EQ(st.wDay, 14);
    EXPECT_EQ(st.wHour, 2);
    EXPECT_EQ(st.wMinute, 48);
    EXPECT_EQ(st.wSecond, 5);
    EXPECT_EQ(st.wMilliseconds, 477);
    SetLastError(0);
    EXPECT_FALSE(FileTimeToSystemTime(&beyond, &st));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(SyncCalendar, CompareFileTime) {
    struct Case {
        ULONGLONG a, b;
        LONG expected;
    } cases[] = {{1, 2, -1}, {2, 1, 1}, {5, 5, 0}, {0x100000000ull, 0xFFFFFFFFull, 1}, {0x1FFFFFFFFull, 0x200000000ull, -1}};
    for (const auto& c : cases) {
        FILETIME a = fileTime(c.a), b = fileTime(c.b);
        EXPECT_EQ(CompareFileTime(&a, &b), c.expected);
    }
}

}  // namespace
