// GetDateFormatW and GetTimeFormatW for English (United States) and the
// invariant locale: picture expansion, the locale's default pictures, and the
// flags that drop parts of a time picture.
#include "dx/clock.h"

#include "win/errors.h"
#include "win/time.h"

#include <string>
#include <vector>

namespace {

constexpr LCID kEnglishUs = 1033;

// The pictures a locale uses when the caller passes none: time for GetTimeFormatW, the other three
// for GetDateFormatW.
struct LocaleFormats {
    const char16_t* shortDate;
    const char16_t* longDate;
    const char16_t* yearMonth;
    const char16_t* time;
};

constexpr LocaleFormats kEnglishUsFormats = {u"M/d/yyyy", u"dddd, MMMM dd, yyyy", u"MMMM, yyyy", u"h:mm:ss tt"};
constexpr LocaleFormats kInvariantFormats = {u"MM/dd/yyyy", u"dddd, dd MMMM yyyy", u"yyyy MMMM", u"HH:mm:ss"};

// Indexed by wDayOfWeek, where 0 is Sunday.
constexpr const char16_t* kDayNames[7] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                          u"Thursday", u"Friday", u"Saturday"};
constexpr const char16_t* kDayAbbreviations[7] = {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
// Indexed by wMonth - 1, since wMonth counts from 1.
constexpr const char16_t* kMonthNames[12] = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
                                             u"July",    u"August",   u"September", u"October", u"November", u"December"};
constexpr const char16_t* kMonthAbbreviations[12] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                                     u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};

// Null means an unsupported locale, which both callers report as ERROR_INVALID_PARAMETER. The
// result points to a constant, so nobody frees it.
const LocaleFormats* formatsFor(LCID locale) {
    switch (locale) {
    case kEnglishUs:
    case LOCALE_USER_DEFAULT:
    case LOCALE_SYSTEM_DEFAULT:
    case 0:  // the neutral locale means the user's
        return &kEnglishUsFormats;
    case LOCALE_INVARIANT: return &kInvariantFormats;
    default: return nullptr;
    }
}

// One piece of a picture: a run of one field letter, or literal text.
struct Piece {
    char16_t letter;  // 0 for literal text
    // Length of the run, which selects the form of the field: d gives "2" where dddd gives
    // "Friday". It is 0 for literal text.
    size_t count;
    std::u16string text;
    // Set by dropTimeFields alone; date pictures leave it false.
    bool dropped = false;
};

// Splits a picture. Quoted text is literal, and '' is a quote wherever it stands.
std::vector<Piece> splitPicture(std::u16string_view picture, std::u16string_view letters) {
    // A character outside the given letters becomes literal text, which is how hh:mm passes
    // through a date picture unchanged. With the time letters, h:mm tt splits into h, ":", mm, " "
    // and tt.
    std::vector<Piece> pieces;
    auto literal = [&](char16_t c) {
        // Neighbouring literal characters share one piece, quoted or not. dropTimeFields relies on
        // this: between two fields there is at most one piece of text.
        if (pieces.empty() || pieces.back().letter != 0) pieces.push_back({0, 0, {}});
        pieces.back().text.push_back(c);
    };
    for (size_t i = 0; i < picture.size();) {
        char16_t c = picture[i];
        if (c == u'\'') {
            // Outside quoted text a doubled quote yields one quote and opens nothing, so ''yyyy''
            // gives '2026'.
            if (i + 1 < picture.size() && picture[i + 1] == u'\'') {
                literal(u'\'');
                i += 2;
                continue;
            }
            for (++i; i < picture.size(); ++i) {
                if (picture[i] == u'\'') {
                    // Inside quoted text a doubled quote adds one quote and the text goes on,
                    // while a single one ends it: 'It''s' gives It's.
                    if (i + 1 < picture.size() && picture[i + 1] == u'\'') {
                        literal(u'\'');
                        ++i;
                        continue;
                    }
                    break;
                }
                literal(picture[i]);
            }
            ++i;  // past the closing quote (an unclosed quote runs to the end)
            continue;
        }
        if (letters.find(c) == std::u16string_view::npos) {
            literal(c);
            ++i;
            continue;
        }
        // Only the same letter extends a run, so hH is two fields of one letter each.
        size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == c) ++run;
        pieces.push_back({c, run, {}});
        i += run;
    }
    return pieces;
}

void appendNumber(std::u16string& out, unsigned value, size_t minDigits) {
    std::u16string digits;
    // Digits come out lowest first, hence the insertion at the front. The body runs once even for
    // 0, which gives "0". minDigits only pads: 7 with 2 gives "07", while 2026 with 1 stays
    // "2026".
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
        value /= 10;
    } while (value != 0);
    while (digits.size() < minDigits) digits.insert(digits.begin(), u'0');
    out += digits;
}

// Expects a date already normalised by GetDateFormatW, because wDayOfWeek and wMonth - 1 index the
// name tables directly.
void expandDateField(std::u16string& out, const Piece& p, const SYSTEMTIME& date) {
    switch (p.letter) {
    case u'd':
        if (p.count <= 2) appendNumber(out, date.wDay, p.count);
        else out += (p.count == 3 ? kDayAbbreviations : kDayNames)[date.wDayOfWeek];
        break;
    case u'M':
        if (p.count <= 2) appendNumber(out, date.wMonth, p.count);
        else out += (p.count == 3 ? kMonthAbbreviations : kMonthNames)[date.wMonth - 1];
        break;
    case u'y':
        // One or two letters show the year within its century: 2009 gives "9" and "09". Three or
        // more show the full year, not padded to the run length.
        if (p.count <= 2) appendNumber(out, date.wYear % 100, p.count);
        else appendNumber(out, date.wYear, 1);
        break;
    case u'g': out += u"A.D."; break;
    }
}

void expandTimeField(std::u16string& out, const Piece& p, const SYSTEMTIME& time) {
    // Runs longer than two count as two, so hhh is the same as hh.
    const size_t width = p.count >= 2 ? 2 : 1;
    switch (p.letter) {
    // On the 12-hour clock 0 and 12 both show as 12, and 13 shows as 1.
    case u'h': appendNumber(out, time.wHour % 12 == 0 ? 12 : time.wHour % 12, width); break;
    case u'H': appendNumber(out, time.wHour, width); break;
    case u'm': appendNumber(out, time.wMinute, width); break;
    case u's': appendNumber(out, time.wSecond, width); break;
    // A single t keeps just the first character, A or P.
    case u't': out += std::u16string_view(time.wHour < 12 ? u"AM" : u"PM").substr(0, width); break;
    }
}

// Drops the fields a time flag leaves out, with the separator before each
// (or after it, when it leads).
void dropTimeFields(std::vector<Piece>& pieces, DWORD flags) {
    // No flag drops the hour. Dropping the minutes drops the seconds with them.
    auto drops = [&](char16_t letter) {
        if (letter == u't') return (flags & TIME_NOTIMEMARKER) != 0;
        if (letter == u'm') return (flags & TIME_NOMINUTESORSECONDS) != 0;
        if (letter == u's') return (flags & (TIME_NOMINUTESORSECONDS | TIME_NOSECONDS)) != 0;
        return false;
    };
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].letter == 0 || !drops(pieces[i].letter)) continue;
        pieces[i].dropped = true;
        bool fieldBefore = false;
        for (size_t j = 0; j < i; ++j) fieldBefore |= pieces[j].letter != 0 && !pieces[j].dropped;
        // In h:mm:ss tt without seconds, fields stand before ss, so the colon before it goes too:
        // h:mm tt. In tt h:mm without the marker nothing shown precedes tt, so the space after it
        // goes instead: h:mm.
        if (fieldBefore && i > 0 && pieces[i - 1].letter == 0) pieces[i - 1].dropped = true;
        else if (i + 1 < pieces.size() && pieces[i + 1].letter == 0) pieces[i + 1].dropped = true;
    }
}

// Copies the result out as the National Language Support functions do.
int answer(const std::u16string& text, LPWSTR buffer, int cch) {
    const int needed = static_cast<int>(text.size()) + 1;
    // A size of 0 asks for the length, terminator included, and leaves the buffer untouched:
    // 2026-01-02 needs 11.
    if (cch == 0) return needed;
    // Text that does not fit is not written at all, so the caller never gets a truncated result.
    if (cch < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
    return needed;
}

int fail(DWORD error) {
    SetLastError(error);
    return 0;
}

SYSTEMTIME localNow() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return now;
}

}  // namespace

DX_API int GetDateFormatW(LCID Locale, DWORD dwFlags, const SYSTEMTIME* lpDate, LPCWSTR lpFormat, LPWSTR lpDateStr,
                          int cchDate) noexcept {
    constexpr DWORD kKnown = DATE_SHORTDATE | DATE_LONGDATE | DATE_USE_ALT_CALENDAR | DATE_YEARMONTH |
                             DATE_LTRREADING | DATE_RTLREADING | LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP;
    constexpr DWORD kChoice = DATE_SHORTDATE | DATE_LONGDATE | DATE_YEARMONTH;
    const LocaleFormats* formats = formatsFor(Locale);
    // A null buffer is accepted only with a size of 0, where answer does not touch it.
    if (!formats || cchDate < 0 || (cchDate > 0 && !lpDateStr)) return fail(ERROR_INVALID_PARAMETER);
    const DWORD choice = dwFlags & kChoice;
    // choice & (choice - 1) clears the lowest set bit, so anything left means that two default
    // pictures were asked for at once. A picture from the caller rules out such a choice
    // altogether.
    if ((dwFlags & ~kKnown) != 0 || (choice & (choice - 1)) != 0 || (lpFormat && choice != 0) ||
        (dwFlags & (DATE_LTRREADING | DATE_RTLREADING)) == (DATE_LTRREADING | DATE_RTLREADING)) {
        return fail(ERROR_INVALID_FLAGS);
    }
    // The day of the week is worked out from the date, not taken from the caller.
    SYSTEMTIME date = lpDate ? *lpDate : localNow();
    // The time of day plays no part in a date, so whatever the caller left there is cleared before
    // the conversion.
    date.wHour = date.wMinute = date.wSecond = date.wMilliseconds = 0;
    dx::FileTimeValue value;
    // The conversion refuses dates that do not exist, such as 29 February 2026. The way back then
    // fills in wDayOfWeek.
    if (!dx::systemTimeToFileTime(date, value)) return fail(ERROR_INVALID_PARAMETER);
    dx::fileTimeToSystemTime(value, date);
    // The function is noexcept, so an allocation failure in the string work has to be caught here;
    // if it escaped, the process would end.
    try {
        // The short date comes last, so no flag and DATE_SHORTDATE give the same text.
        const char16_t* picture = lpFormat                      ? lpFormat
                                  : choice == DATE_LONGDATE     ? formats->longDate
                                  : choice == DATE_YEARMONTH    ? formats->yearMonth
                                                                : formats->shortDate;
        std::u16string out;
        for (const Piece& p : splitPicture(picture, u"dMyg")) {
            if (p.letter == 0) out += p.text;
            else expandDateField(out, p, date);
        }
        return answer(out, lpDateStr, cchDate);
    } catch (const std::bad_alloc&) {
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

DX_API int GetTimeFormatW(LCID Locale, DWORD dwFlags, const SYSTEMTIME* lpTime, LPCWSTR lpFormat, LPWSTR lpTimeStr,
                          int cchTime) noexcept {
    constexpr DWORD kKnown = TIME_NOMINUTESORSECONDS | TIME_NOSECONDS | TIME_NOTIMEMARKER | TIME_FORCE24HOURFORMAT |
                             LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP;
    const LocaleFormats* formats = formatsFor(Locale);
    if (!formats || cchTime < 0 || (cchTime > 0 && !lpTimeStr)) return fail(ERROR_INVALID_PARAMETER);
    // LOCALE_NOUSEROVERRIDE is accepted with the locale's own picture only.
    if ((dwFlags & ~kKnown) != 0 || (lpFormat && (dwFlags & LOCALE_NOUSEROVERRIDE))) return fail(ERROR_INVALID_FLAGS);
    const SYSTEMTIME time = lpTime ? *lpTime : localNow();
    // Only the time members are checked; the date in lpTime is neither read nor validated.
    if (time.wHour > 23 || time.wMinute > 59 || time.wSecond > 59 || time.wMilliseconds > 999) {
        return fail(ERROR_INVALID_PARAMETER);
    }
    try {
        std::vector<Piece> pieces = splitPicture(lpFormat ? lpFormat : formats->time, u"hHmst");
        dropTimeFields(pieces, dwFlags);
        std::u16string out;
        for (Piece& p : pieces) {
            if (p.dropped) continue;
            // Only the hour letter changes, so a marker in the picture stays: 13:07:00 PM.
            // Removing it takes TIME_NOTIMEMARKER.
            if (p.letter == u'h' && (dwFlags & TIME_FORCE24HOURFORMAT)) p.letter = u'H';
            if (p.letter == 0) out += p.text;
            else expandTimeField(out, p, time);
        }
        return answer(out, lpTimeStr, cchTime);
    } catch (const std::bad_alloc&) {
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}
