// Numbers as the spinner and the numeric items write and read them: scaled
// integers with the user's decimal separator. Magnitudes are taken in
// unsigned arithmetic, so the most negative value formats like any other.
#include "controls/spinner.h"

#include <win/ini.h>

namespace uic {
namespace {

constexpr DWORD kPowers[] = {1, 10, 100, 1000};
constexpr unsigned long long kSignedMost = 2147483647;

bool isDigit(WCHAR c) { return c >= u'0' && c <= u'9'; }

// Writes the decimal digits of v at out, at least `width` of them; answers
// the position after the last.
WCHAR* putDigits(WCHAR* out, DWORD v, int width) {
    WCHAR digits[12];
    int n = 0;
    do {
        digits[n++] = static_cast<WCHAR>(u'0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (n < width) digits[n++] = u'0';
    while (n > 0) *out++ = digits[--n];
    return out;
}

void formatMagnitude(bool negative, DWORD magnitude, LONG decimals, const DecimalSeparator& separator, WCHAR* out) {
    const int d = scaledDecimals(decimals);
    if (negative) *out++ = u'-';
    if (d == 0) {
        out = putDigits(out, magnitude, 1);
    } else {
        out = putDigits(out, magnitude / kPowers[d], 1);
        for (int i = 0; i < separator.length; ++i) *out++ = separator.text[i];
        out = putDigits(out, magnitude % kPowers[d], d);
    }
    *out = 0;
}

bool separatorAt(LPCWSTR at, const DecimalSeparator& separator) {
    if (separator.length == 0) return false;
    for (int i = 0; i < separator.length; ++i)
        if (at[i] != separator.text[i]) return false;
    return true;
}

// The scan both readers share: integer digits, then at the first separator
// the fraction; a second separator makes the text unreadable (0). The
// integer part saturates past `most`; signed callers then saturate the sum.
struct Scanned {
    unsigned long long integer = 0;
    DWORD fraction = 0;
    bool valid = true;
};

Scanned scan(LPCWSTR at, int d, const DecimalSeparator& separator, unsigned long long most) {
    Scanned s;
    bool inFraction = false;
    int fractionDigits = 0;
    while (*at) {
        if (separatorAt(at, separator)) {
            if (inFraction) return Scanned{0, 0, false};
            inFraction = true;
            at += separator.length;
            continue;
        }
        if (!isDigit(*at)) break;
        const DWORD digit = static_cast<DWORD>(*at - u'0');
        if (!inFraction) {
            s.integer = s.integer * 10 + digit;
            if (s.integer > most) s.integer = most + 1;
        } else if (fractionDigits < d) {
            s.fraction = s.fraction * 10 + digit;
            ++fractionDigits;
        }
        ++at;
    }
    for (; fractionDigits < d; ++fractionDigits) s.fraction *= 10;
    return s;
}

}  // namespace

DecimalSeparator currentDecimalSeparator() noexcept {
    DecimalSeparator s{};
    GetProfileStringW(u"Intl", u"sDecimal", u".", s.text, 10);
    s.text[9] = 0;
    while (s.length < 9 && s.text[s.length]) ++s.length;
    return s;
}

int scaledDecimals(LONG decimals) noexcept { return decimals >= 1 && decimals <= 3 ? static_cast<int>(decimals) : 0; }

void formatSignedNumber(LONG value, LONG decimals, const DecimalSeparator& separator, WCHAR* out) noexcept {
    if (out == nullptr) return;
    const bool negative = value < 0;
    const DWORD magnitude = negative ? 0u - static_cast<DWORD>(value) : static_cast<DWORD>(value);
    formatMagnitude(negative, magnitude, decimals, separator, out);
}

void formatUnsignedNumber(DWORD value, LONG decimals, const DecimalSeparator& separator, WCHAR* out) noexcept {
    if (out != nullptr) formatMagnitude(false, value, decimals, separator, out);
}

LONG readSignedNumber(LPCWSTR text, LONG decimals, const DecimalSeparator& separator) noexcept {
    if (text == nullptr) return 0;
    const bool negative = *text == u'-';
    if (negative) ++text;
    const int d = scaledDecimals(decimals);
    const Scanned s = scan(text, d, separator, kSignedMost);
    if (!s.valid) return 0;
    unsigned long long magnitude = s.integer * kPowers[d] + s.fraction;
    if (magnitude > kSignedMost) magnitude = kSignedMost;
    const auto v = static_cast<LONG>(magnitude);
    return negative ? -v : v;
}

DWORD readUnsignedNumber(LPCWSTR text, LONG decimals, const DecimalSeparator& separator) noexcept {
    if (text == nullptr) return 0;
    const int d = scaledDecimals(decimals);
    DWORD integer = 0, fraction = 0;
    bool inFraction = false;
    int fractionDigits = 0;
    for (LPCWSTR at = text; *at;) {
        if (separatorAt(at, separator)) {
            if (inFraction) return 0;
            inFraction = true;
            at += separator.length;
            continue;
        }
        if (!isDigit(*at)) break;
        const DWORD digit = static_cast<DWORD>(*at - u'0');
        if (!inFraction) {
            integer = integer * 10 + digit;  // wraps at 32 bits, as the unsigned form says
        } else if (fractionDigits < d) {
            fraction = fraction * 10 + digit;
            ++fractionDigits;
        }
        ++at;
    }
    for (; fractionDigits < d; ++fractionDigits) fraction *= 10;
    return integer * kPowers[d] + fraction;
}

int numberTextLimit(LONG minimum, LONG maximum, LONG decimals, const DecimalSeparator& separator) noexcept {
    int limit = 1;
    for (LONG t = 9; t <= 999999999; t = t * 10 + 9) {
        if (maximum > t || minimum < -t) ++limit;
        if (t == 999999999) break;
    }
    // A scaled number shows at least its fraction and one integer digit
    // ("0.0"), however small the range.
    const int d = scaledDecimals(decimals);
    if (limit < d + 1) limit = d + 1;
    if (decimals > 0) limit += separator.length > 0 ? separator.length : 1;
    if (minimum < 0) ++limit;
    return limit;
}

}  // namespace uic
