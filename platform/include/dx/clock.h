// The clocks behind the time functions, settable by tests. The wall clock is
// the host's, or fixed, or the host's moved by an offset; the time zone is
// UTC unless set. At first use they are taken from the environment:
//   DORVAX_FIXED_TIME="2026-01-02T03:04:05" (UTC; ".mmm" and "Z" allowed)
//     freezes the wall clock, so that child processes and golden files are
//     deterministic;
//   DORVAX_TZ="UTC+01:00" (or "UTC", "UTC-05:30", "UTC+9") sets a fixed
//     offset from UTC, without daylight saving time.
// Malformed values are ignored. Tick counts and the performance counter are
// never affected.
#pragma once

#include "win/time.h"

#include <optional>
#include <string_view>

namespace dx {

// 100-nanosecond intervals since 1601-01-01 00:00 UTC.
using FileTimeValue = ULONGLONG;

constexpr FileTimeValue kTicksPerMillisecond = 10'000;
constexpr FileTimeValue kTicksPerMinute = 600'000'000;

// The wall clock now, in UTC.
FileTimeValue systemTimeNow() noexcept;

// Freezes the wall clock at `time`.
void setFixedTime(FileTimeValue time) noexcept;
// Runs the wall clock at the host's pace, `offset` ticks from the host's time.
void setTimeOffset(LONGLONG offset) noexcept;
// Back to the host's time.
void useHostTime() noexcept;

// The current time zone, and setting it (a full zone with daylight rules, or
// a fixed offset).
TIME_ZONE_INFORMATION currentTimeZone() noexcept;
void setTimeZone(const TIME_ZONE_INFORMATION& zone) noexcept;
void setTimeZoneOffset(LONG minutesEastOfUtc) noexcept;

// What tick counts (GetTickCount, GetTickCount64) and Sleep follow instead
// of the host's monotonic clock, while one is set: `ticks` answers the time
// in milliseconds and `sleep` waits by moving it on. The window system sets
// its message clock here when a test asks (dx/window_system.h). Null: the
// host's clock again.
struct TickSource {
    DWORD (*ticks)() noexcept;
    void (*sleep)(DWORD milliseconds) noexcept;
};
void setTickSource(const TickSource* source) noexcept;
const TickSource* tickSource() noexcept;

// Reads DORVAX_FIXED_TIME and DORVAX_TZ again (unset: host time, UTC).
void resetClocksFromEnvironment() noexcept;

// The parsers behind the environment variables.
std::optional<FileTimeValue> parseFixedTime(std::string_view text) noexcept;
std::optional<LONG> parseTimeZoneOffset(std::string_view text) noexcept;

// Calendar conversions on plain values (proleptic Gregorian, from 1601).
// False for a time outside what SYSTEMTIME / FILETIME can hold.
bool fileTimeToSystemTime(FileTimeValue time, SYSTEMTIME& out) noexcept;
bool systemTimeToFileTime(const SYSTEMTIME& time, FileTimeValue& out) noexcept;

// The bias (minutes, UTC = local + bias) a zone applies at UTC time `utc`,
// with daylight saving time where its rules say so; `daylight` tells which.
LONG zoneBiasAt(const TIME_ZONE_INFORMATION& zone, FileTimeValue utc, bool* daylight = nullptr) noexcept;

}  // namespace dx
