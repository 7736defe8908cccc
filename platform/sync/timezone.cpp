// Time-zone rules: the bias in force at a moment, with daylight saving time
// switched on the zone's transition dates.
#include "dx/clock.h"

namespace dx {
namespace {

// The local moment a transition happens in `year`: an absolute date when
// wYear is set (that year only), else "the wDay-th wDayOfWeek of wMonth"
// (5: the last). False when the rule names no moment in that year.
bool transitionIn(const SYSTEMTIME& rule, WORD year, FileTimeValue& moment) {
    if (rule.wMonth < 1 || rule.wMonth > 12) return false;
    SYSTEMTIME t = rule;
    if (rule.wYear != 0) {
        if (rule.wYear != year) return false;
        return systemTimeToFileTime(t, moment);
    }
    if (rule.wDay < 1 || rule.wDay > 5 || rule.wDayOfWeek > 6) return false;
    t.wYear = year;
    t.wDay = 1;
    t.wDayOfWeek = 0;
    FileTimeValue first;
    if (!systemTimeToFileTime(t, first)) return false;
    SYSTEMTIME firstDay;
    fileTimeToSystemTime(first, firstDay);
    int day = 1 + (rule.wDayOfWeek - firstDay.wDayOfWeek + 7) % 7 + (rule.wDay - 1) * 7;
    for (; day > 28; day -= 7) {
        t.wDay = static_cast<WORD>(day);
        if (systemTimeToFileTime(t, moment)) return true;
    }
    t.wDay = static_cast<WORD>(day);
    return systemTimeToFileTime(t, moment);
}

LONGLONG minutes(LONG m) { return static_cast<LONGLONG>(m) * static_cast<LONGLONG>(kTicksPerMinute); }

}  // namespace

LONG zoneBiasAt(const TIME_ZONE_INFORMATION& zone, FileTimeValue utc, bool* daylight) noexcept {
    if (daylight) *daylight = false;
    const LONG standard = zone.Bias + zone.StandardBias;
    if (zone.DaylightDate.wMonth == 0 || zone.StandardDate.wMonth == 0) return standard;
    SYSTEMTIME local;
    if (!fileTimeToSystemTime(utc - static_cast<FileTimeValue>(minutes(standard)), local)) return standard;
    FileTimeValue start, end;
    if (!transitionIn(zone.DaylightDate, local.wYear, start) || !transitionIn(zone.StandardDate, local.wYear, end)) {
        return standard;
    }
    // Daylight time starts at a local standard-time moment and ends at a local daylight-time moment.
    const auto startUtc = static_cast<LONGLONG>(start) + minutes(standard);
    const auto endUtc = static_cast<LONGLONG>(end) + minutes(zone.Bias + zone.DaylightBias);
    const auto now = static_cast<LONGLONG>(utc);
    const bool inDaylight = startUtc < endUtc ? (now >= startUtc && now < endUtc) : !(now >= endUtc && now < startUtc);
    if (!inDaylight) return standard;
    if (daylight) *daylight = true;
    return zone.Bias + zone.DaylightBias;
}

}  // namespace dx
