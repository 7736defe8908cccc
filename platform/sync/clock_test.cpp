#include "dx/clock.h"

#include "win/errors.h"
#include "win/time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

constexpr ULONGLONG kMinute = dx::kTicksPerMinute;
constexpr ULONGLONG k2026_01_02_030405 = 134117966450000000ull;

ULONGLONG at(WORD y, WORD mo, WORD d, WORD h, WORD mi = 0, WORD s = 0) {
    SYSTEMTIME st{y, mo, 0, d, h, mi, s, 0};
    dx::FileTimeValue v = 0;
    EXPECT_TRUE(dx::systemTimeToFileTime(st, v));
    return v;
}

// Restores host time and UTC after each test.
class SyncClock : public ::testing::Test {
protected:
    void TearDown() override {
        unsetenv("DORVAX_FIXED_TIME");
        unsetenv("DORVAX_TZ");
        dx::resetClocksFromEnvironment();
    }
};

std::u16string zoneName(const WCHAR (&name)[32]) { return std::u16string(name); }

TIME_ZONE_INFORMATION rules(LONG bias, SYSTEMTIME standard, SYSTEMTIME daylight) {
    TIME_ZONE_INFORMATION z{};
    z.Bias = bias;
    z.StandardDate = standard;
    z.DaylightDate = daylight;
    z.DaylightBias = -60;
    return z;
}

// wYear 0: the wDay-th (5 = last) wDayOfWeek of wMonth at wHour.
const TIME_ZONE_INFORMATION kEastern = rules(300, {0, 11, 0, 1, 2, 0, 0, 0}, {0, 3, 0, 2, 2, 0, 0, 0});
const TIME_ZONE_INFORMATION kCentralEurope = rules(-60, {0, 10, 0, 5, 3, 0, 0, 0}, {0, 3, 0, 5, 2, 0, 0, 0});
const TIME_ZONE_INFORMATION kSouthern = rules(-600, {0, 4, 0, 1, 3, 0, 0, 0}, {0, 10, 0, 1, 2, 0, 0, 0});

TEST_F(SyncClock, FixedTimeFreezesTheWallClockNotTheTicks) {
    dx::setFixedTime(k2026_01_02_030405);
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    EXPECT_EQ((ULONGLONG(ft.dwHighDateTime) << 32) | ft.dwLowDateTime, k2026_01_02_030405);
    SYSTEMTIME st;
    GetSystemTime(&st);
    EXPECT_EQ(st.wYear, 2026);
    EXPECT_EQ(st.wSecond, 5);
    const ULONGLONG ticks = GetTickCount64();
    EXPECT_GE(GetTickCount64(), ticks);
    LARGE_INTEGER frequency, a, b;
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(frequency.QuadPart, 10'000'000);
    QueryPerformanceCounter(&a);
    QueryPerformanceCounter(&b);
    EXPECT_GE(b.QuadPart, a.QuadPart);
}

TEST_F(SyncClock, OffsetMovesHostTime) {
    dx::useHostTime();
    const ULONGLONG host = dx::systemTimeNow();
    dx::setTimeOffset(-static_cast<LONGLONG>(365 * 24 * 60 * kMinute));
    const ULONGLONG moved = dx::systemTimeNow();
    EXPECT_LT(moved, host);
    EXPECT_GT(moved, host - 366 * 24 * 60 * kMinute);
}

TEST_F(SyncClock, EnvironmentIsHonoured) {
    setenv("DORVAX_FIXED_TIME", "2026-01-02T03:04:05", 1);
    setenv("DORVAX_TZ", "UTC+01:00", 1);
    dx::resetClocksFromEnvironment();
    EXPECT_EQ(dx::systemTimeNow(), k2026_01_02_030405);
    SYSTEMTIME local;
    GetLocalTime(&local);
    EXPECT_EQ(local.wHour, 4);
    EXPECT_EQ(local.wMinute, 4);
    TIME_ZONE_INFORMATION z;
    EXPECT_EQ(GetTimeZoneInformation(&z), TIME_ZONE_ID_UNKNOWN);
    EXPECT_EQ(z.Bias, -60);
    EXPECT_EQ(zoneName(z.StandardName), u"UTC+01:00");

    setenv("DORVAX_FIXED_TIME", "not a time", 1);
    unsetenv("DORVAX_TZ");
    dx::resetClocksFromEnvironment();
    EXPECT_NE(dx::systemTimeNow(), k2026_01_02_030405);
    EXPECT_EQ(GetTimeZoneInformation(&z), TIME_ZONE_ID_UNKNOWN);
    EXPECT_EQ(z.Bias, 0);
    EXPECT_EQ(zoneName(z.StandardName), u"Coordinated Universal Time");
}

TEST_F(SyncClock, ParsesFixedTimes) {
    EXPECT_EQ(dx::parseFixedTime("2026-01-02T03:04:05"), k2026_01_02_030405);
    EXPECT_EQ(dx::parseFixedTime("2026-01-02T03:04:05Z"), k2026_01_02_030405);
    EXPECT_EQ(dx::parseFixedTime("2026-01-02T03:04:05.5"), k2026_01_02_030405 + 500 * dx::kTicksPerMillisecond);
    EXPECT_EQ(dx::parseFixedTime("2026-01-02T03:04:05.123"), k2026_01_02_030405 + 123 * dx::kTicksPerMillisecond);
    for (const char* bad : {"", "2026-01-02", "2026-01-02 03:04:05", "2026-02-30T00:00:00", "2026-01-02T24:00:00",
                            "2026-01-02T03:04:05.1234", "2026-01-02T03:04:05.", "2026-1-02T03:04:05", "x026-01-02T03:04:05"}) {
        EXPECT_FALSE(dx::parseFixedTime(bad).has_value()) << bad;
    }
}

TEST_F(SyncClock, ParsesZoneOffsets) {
    struct Case {
        const char* text;
        std::optional<LONG> minutes;
    } cases[] = {
        {"UTC", 0},          {"UTC+01:00", 60},  {"UTC-05:30", -330}, {"UTC+9", 540},   {"UTC+14:00", 840},
        {"UTC+14:01", {}},   {"UTC+01:60", {}},  {"GMT+01:00", {}},   {"UTC01:00", {}}, {"UTC+", {}},
        {"UTC+1:00x", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(dx::parseTimeZoneOffset(c.text), c.minutes) << c.text;
}

TEST_F(SyncClock, FixedOffsetZoneShiftsLocalTimes) {
    dx::setTimeZoneOffset(-330);
    dx::setFixedTime(at(2026, 1, 2, 3, 4, 5));
    FILETIME utc{}, local{}, back{};
    GetSystemTimeAsFileTime(&utc);
    ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
    SYSTEMTIME st;
    FileTimeToSystemTime(&local, &st);
    EXPECT_EQ(st.wDay, 1);
    EXPECT_EQ(st.wHour, 21);
    EXPECT_EQ(st.wMinute, 34);
    ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
    EXPECT_EQ(CompareFileTime(&utc, &back), 0);
    TIME_ZONE_INFORMATION z;
    GetTimeZoneInformation(&z);
    EXPECT_EQ(z.Bias, 330);
    EXPECT_EQ(zoneName(z.StandardName), u"UTC-05:30");
}

struct DstCase {
    const TIME_ZONE_INFORMATION* zone;
    ULONGLONG utc;
    LONG bias;
    bool daylight;
};

TEST_F(SyncClock, DaylightRulesSwitchAtTheirMoments) {
    const DstCase cases[] = {
        {&kEastern, at(2026, 1, 15, 12), 300, false},
        {&kEastern, at(2026, 7, 1, 12), 240, true},
        {&kEastern, at(2026, 3, 8, 6, 59, 59), 300, false},  // second Sunday of March, 2:00 standard
        {&kEastern, at(2026, 3, 8, 7), 240, true},
        {&kEastern, at(2026, 11, 1, 5, 59, 59), 240, true},  // first Sunday of November, 2:00 daylight
        {&kEastern, at(2026, 11, 1, 6), 300, false},
        {&kCentralEurope, at(2026, 3, 29, 0, 59, 59), -60, false},  // last Sunday of March
        {&kCentralEurope, at(2026, 3, 29, 1), -120, true},
        {&kCentralEurope, at(2026, 10, 25, 0, 59, 59), -120, true},  // last Sunday of October (not the 5th week's Nov 1)
        {&kCentralEurope, at(2026, 10, 25, 1), -60, false},
        {&kSouthern, at(2026, 1, 15, 0), -660, true},
        {&kSouthern, at(2026, 6, 15, 0), -600, false},
        {&kSouthern, at(2026, 12, 31, 0), -660, true},
    };
    for (const DstCase& c : cases) {
        bool daylight = !c.daylight;
        EXPECT_EQ(dx::zoneBiasAt(*c.zone, c.utc, &daylight), c.bias) << c.utc;
        EXPECT_EQ(daylight, c.daylight) << c.utc;
    }
}

TEST_F(SyncClock, TzSpecificLocalTimeUsesTheRuleOfTheDate) {
    SYSTEMTIME summer{2026, 7, 0, 1, 12, 30, 15, 250}, local{};
    ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(&kEastern, &summer, &local));
    EXPECT_EQ(local.wHour, 8);
    EXPECT_EQ(local.wMinute, 30);
    EXPECT_EQ(local.wMilliseconds, 250);
    EXPECT_EQ(local.wDayOfWeek, 3);
    SYSTEMTIME newYear{2026, 1, 0, 1, 2, 0, 0, 0};
    ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(&kEastern, &newYear, &local));
    EXPECT_EQ(local.wYear, 2025);
    EXPECT_EQ(local.wDay, 31);
    EXPECT_EQ(local.wHour, 21);

    dx::setTimeZone(kEastern);
    dx::setFixedTime(at(2026, 7, 1, 12));
    TIME_ZONE_INFORMATION z;
    EXPECT_EQ(GetTimeZoneInformation(&z), TIME_ZONE_ID_DAYLIGHT);
    ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &newYear, &local));  // null: the current zone
    EXPECT_EQ(local.wHour, 21);
    // File-time conversion applies the bias in force now, whatever the date converted.
    FILETIME winterUtc{}, winterLocal{};
    SystemTimeToFileTime(&newYear, &winterUtc);
    FileTimeToLocalFileTime(&winterUtc, &winterLocal);
    FileTimeToSystemTime(&winterLocal, &local);
    EXPECT_EQ(local.wHour, 22);

    SYSTEMTIME bad{2026, 2, 0, 30, 0, 0, 0, 0};
    SetLastError(0);
    EXPECT_FALSE(SystemTimeToTzSpecificLocalTime(&kEastern, &bad, &local));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
