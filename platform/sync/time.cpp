// The time functions over the monotonic host clock and the settable wall clock.
#include "dx/clock.h"

#include "win/errors.h"
#include "win/time.h"

#include <atomic>

#include <time.h>

namespace {

using dx::FileTimeValue;

// Setting the wall clock does not move this count, so it suits measuring intervals. The seconds
// are widened before multiplying to keep the product in 64 bits.
ULONGLONG monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<ULONGLONG>(now.tv_sec) * 1'000'000'000ull + static_cast<ULONGLONG>(now.tv_nsec);
}

// Joins the halves: high 1 and low 2 give 0x100000002. The high half is widened first, as a 32-bit
// value cannot be shifted by 32.
FileTimeValue valueOf(const FILETIME& ft) {
    return (static_cast<FileTimeValue>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

FILETIME fileTimeOf(FileTimeValue value) {
    return FILETIME{static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
}

BOOL invalidParameter() {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

// Local time in the current zone for a UTC value; the rule in force at that time.
FileTimeValue toLocal(FileTimeValue utc) {
    // The bias is UTC minus local time in minutes, so it is subtracted: a bias of -60 puts local
    // time one hour ahead.
    LONG bias = dx::zoneBiasAt(dx::currentTimeZone(), utc);
    return utc - static_cast<FileTimeValue>(static_cast<LONGLONG>(bias) * static_cast<LONGLONG>(dx::kTicksPerMinute));
}

// The bias in force now, in ticks. The two file time conversions apply it whatever date they are
// given, so a summer date converted in winter gets the winter bias; toLocal() looks the bias up
// for the moment it converts.
LONGLONG currentBiasTicks() {
    LONG bias = dx::zoneBiasAt(dx::currentTimeZone(), dx::systemTimeNow());
    return static_cast<LONGLONG>(bias) * static_cast<LONGLONG>(dx::kTicksPerMinute);
}

// Moves a file time by `delta` ticks, refusing results outside the FILETIME range.
BOOL shifted(const FILETIME* in, LPFILETIME out, LONGLONG delta) {
    if (!in || !out) return invalidParameter();
    const auto value = static_cast<LONGLONG>(valueOf(*in));
    // The sum is done in signed 64 bits, so a value with the top bit set has no place in it.
    if (value < 0) return invalidParameter();
    LONGLONG result;
    // Catches both ends: a sum past the signed maximum, and one below zero, such as file time 0
    // moved back by an hour. The output is written only after this check.
    if (__builtin_add_overflow(value, delta, &result) || result < 0) return invalidParameter();
    *out = fileTimeOf(static_cast<FileTimeValue>(result));
    return TRUE;
}

}  // namespace

namespace {

// Null means the host clock. Atomic, because threads may read the ticks or sleep while the source
// is being changed.
std::atomic<const dx::TickSource*> ticksFrom{nullptr};

}  // namespace

namespace dx {

// Only the pointer is kept, so the source must live until it is replaced and no thread still uses
// it.
void setTickSource(const TickSource* source) noexcept { ticksFrom = source; }

const TickSource* tickSource() noexcept { return ticksFrom; }

}  // namespace dx

// Keeps the low 32 bits, so it wraps to 0 after 2^32 milliseconds, about 49.7 days.
DX_API DWORD GetTickCount() noexcept { return static_cast<DWORD>(GetTickCount64()); }

DX_API ULONGLONG GetTickCount64() noexcept {
    // Loaded once into a local, so a change of source between the test and the call cannot leave a
    // null pointer here.
    if (const dx::TickSource* source = ticksFrom) return source->ticks();
    return monotonicNanoseconds() / 1'000'000;
}

DX_API BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount) noexcept {
    if (!lpPerformanceCount) {
        SetLastError(ERROR_NOACCESS);
        return FALSE;
    }
    // Counts units of 100 ns, which must agree with the 10,000,000 per second that
    // QueryPerformanceFrequency reports. The tick source is not consulted, so this counter follows
    // the host even on a test's clock.
    lpPerformanceCount->QuadPart = static_cast<LONGLONG>(monotonicNanoseconds() / 100);
    return TRUE;
}

DX_API BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency) noexcept {
    if (!lpFrequency) {
        SetLastError(ERROR_NOACCESS);
        return FALSE;
    }
    lpFrequency->QuadPart = 10'000'000;
    return TRUE;
}

DX_API void GetSystemTime(LPSYSTEMTIME lpSystemTime) noexcept {
    if (lpSystemTime) dx::fileTimeToSystemTime(dx::systemTimeNow(), *lpSystemTime);
}

DX_API void GetLocalTime(LPSYSTEMTIME lpSystemTime) noexcept {
    if (lpSystemTime) dx::fileTimeToSystemTime(toLocal(dx::systemTimeNow()), *lpSystemTime);
}

DX_API void GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime) noexcept {
    if (lpSystemTimeAsFileTime) *lpSystemTimeAsFileTime = fileTimeOf(dx::systemTimeNow());
}

DX_API BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime) noexcept {
    if (!lpFileTime || !lpSystemTime) return invalidParameter();
    // Converted into a local first, so a failure leaves the caller's structure untouched.
    SYSTEMTIME result;
    if (!dx::fileTimeToSystemTime(valueOf(*lpFileTime), result)) return invalidParameter();
    *lpSystemTime = result;
    return TRUE;
}

DX_API BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime) noexcept {
    if (!lpSystemTime || !lpFileTime) return invalidParameter();
    FileTimeValue value;
    if (!dx::systemTimeToFileTime(*lpSystemTime, value)) return invalidParameter();
    *lpFileTime = fileTimeOf(value);
    return TRUE;
}

DX_API BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime) noexcept {
    // Local time is UTC minus the bias, hence the minus sign: with a bias of 300, 12:00 becomes
    // 07:00. LocalFileTimeToFileTime adds the same amount back.
    return shifted(lpFileTime, lpLocalFileTime, -currentBiasTicks());
}

DX_API BOOL LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime) noexcept {
    return shifted(lpLocalFileTime, lpFileTime, currentBiasTicks());
}

DX_API LONG CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2) noexcept {
    // Both pointers must be valid. Comparing the joined values lets the high half decide before
    // the low one.
    const FileTimeValue a = valueOf(*lpFileTime1), b = valueOf(*lpFileTime2);
    return a < b ? -1 : a > b ? 1 : 0;
}

DX_API DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION lpTimeZoneInformation) noexcept {
    if (!lpTimeZoneInformation) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return TIME_ZONE_ID_INVALID;
    }
    TIME_ZONE_INFORMATION zone = dx::currentTimeZone();
    *lpTimeZoneInformation = zone;
    // Month 0 marks a zone without daylight saving; the caller has its zone data by then.
    if (zone.DaylightDate.wMonth == 0) return TIME_ZONE_ID_UNKNOWN;
    bool daylight = false;
    // Called for the flag alone; the bias it returns is not needed.
    dx::zoneBiasAt(zone, dx::systemTimeNow(), &daylight);
    return daylight ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

DX_API BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* lpTimeZoneInformation,
                                            const SYSTEMTIME* lpUniversalTime, LPSYSTEMTIME lpLocalTime) noexcept {
    if (!lpUniversalTime || !lpLocalTime) return invalidParameter();
    // Going through a file time lets the shift carry across days and years: 02:00 on 1 January
    // with a bias of 300 becomes 21:00 on 31 December.
    FileTimeValue utc;
    if (!dx::systemTimeToFileTime(*lpUniversalTime, utc)) return invalidParameter();
    const TIME_ZONE_INFORMATION zone = lpTimeZoneInformation ? *lpTimeZoneInformation : dx::currentTimeZone();
    const LONGLONG delta = static_cast<LONGLONG>(dx::zoneBiasAt(zone, utc)) * static_cast<LONGLONG>(dx::kTicksPerMinute);
    const auto local = static_cast<LONGLONG>(utc) - delta;
    SYSTEMTIME result;
    // Tested while still signed, since a moment just after the start of 1601 can fall below zero
    // in a zone behind UTC.
    if (local < 0 || !dx::fileTimeToSystemTime(static_cast<FileTimeValue>(local), result)) return invalidParameter();
    *lpLocalTime = result;
    return TRUE;
}
