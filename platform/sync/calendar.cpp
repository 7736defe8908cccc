// FILETIME values and SYSTEMTIME dates: the proleptic Gregorian calendar
// counted from 1601-01-01, a Monday.
#include "dx/clock.h"

namespace dx {
namespace {

constexpr LONGLONG kTicksPerSecond = 10'000'000;
constexpr LONGLONG kTicksPerDay = kTicksPerSecond * 86'400;
constexpr FileTimeValue kLargestFileTime = 0x7FFFFFFFFFFFFFFFull;

bool isLeap(LONGLONG year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(LONGLONG year, int month) {
    constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeap(year) ? 29 : kDays[month - 1];
}

// Days from 1601-01-01 to a date (civil-from-days arithmetic on 400-year eras
// starting in March).
LONGLONG daysFromDate(LONGLONG year, LONGLONG month, LONGLONG day) {
    year -= month <= 2;
    const LONGLONG era = year / 400;
    const LONGLONG yearOfEra = year - era * 400;
    const LONGLONG dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const LONGLONG dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    constexpr LONGLONG kDaysTo1601 = 584'694;  // 0000-03-01 to 1601-01-01
    return era * 146'097 + dayOfEra - kDaysTo1601;
}

void dateFromDays(LONGLONG days, LONGLONG& year, int& month, int& day) {
    const LONGLONG z = days + 584'694;
    const LONGLONG era = z / 146'097;
    const LONGLONG dayOfEra = z - era * 146'097;
    const LONGLONG yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    const LONGLONG dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const LONGLONG mp = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = yearOfEra + era * 400 + (month <= 2);
}

}  // namespace

bool fileTimeToSystemTime(FileTimeValue time, SYSTEMTIME& out) noexcept {
    if (time > kLargestFileTime) return false;
    const auto value = static_cast<LONGLONG>(time);
    const LONGLONG days = value / kTicksPerDay;
    LONGLONG rest = value % kTicksPerDay;
    LONGLONG year;
    int month, day;
    dateFromDays(days, year, month, day);
    out.wYear = static_cast<WORD>(year);
    out.wMonth = static_cast<WORD>(month);
    out.wDay = static_cast<WORD>(day);
    out.wDayOfWeek = static_cast<WORD>((days + 1) % 7);
    out.wHour = static_cast<WORD>(rest / (kTicksPerSecond * 3600));
    rest %= kTicksPerSecond * 3600;
    out.wMinute = static_cast<WORD>(rest / (kTicksPerSecond * 60));
    rest %= kTicksPerSecond * 60;
    out.wSecond = static_cast<WORD>(rest / kTicksPerSecond);
    out.wMilliseconds = static_cast<WORD>(rest % kTicksPerSecond / 10'000);
    return true;
}

bool systemTimeToFileTime(const SYSTEMTIME& t, FileTimeValue& out) noexcept {
    if (t.wYear < 1601 || t.wYear > 30827 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1 ||
        t.wDay > daysInMonth(t.wYear, t.wMonth) || t.wHour > 23 || t.wMinute > 59 || t.wSecond > 59 ||
        t.wMilliseconds > 999) {
        return false;
    }
    const LONGLONG days = daysFromDate(t.wYear, t.wMonth, t.wDay);
    const LONGLONG seconds = ((days * 24 + t.wHour) * 60 + t.wMinute) * 60 + t.wSecond;
    out = static_cast<FileTimeValue>(seconds * kTicksPerSecond + t.wMilliseconds * 10'000LL);
    return true;
}

}  // namespace dx
