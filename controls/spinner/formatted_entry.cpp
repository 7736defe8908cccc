// The formatted entry: the buddy always holds a formatted number; a typed
// digit overwrites what follows the caret, a digit after a whole-text
// replacement starts a new number grown to the minimum, and a text outside
// the range is put back to its nearest limit. Growing runs in 64 bits and
// stops past the maximum, so a large minimum always ends.
#include "spinner/spinner_data.h"

#include <win/user_windows.h>

#include <string>

namespace uic {
namespace {

// Turns typing in the buddy into whole-text rewrites: formattedEntryProc hands characters to
// character, which picks startNumber, insertCharacter, backspace or toggleSign. The number paths
// read the line, work out a value and write it back formatted, then place the selection so that
// the next digit overwrites what follows. The record's fresh flag links the steps: replaceAll and
// setText set it when they select a replaced text, startNumber, backspace and the caret keys clear
// it, and while it is set the next digit begins a new number.
constexpr int kLine = 63;
constexpr LPARAM kRightScan = 0x27 << 16;
constexpr LPARAM kLeftScan = 0x25 << 16;
// Bits 30 and 31 mark a key that was down and is now released; bit 0 is a repeat count of one.
constexpr LPARAM kKeyUpBits = static_cast<LPARAM>(0xC0000001u);

bool isSeparatorChar(WCHAR c, const DecimalSeparator& separator) {
    for (int i = 0; i < separator.length; ++i)
        if (separator.text[i] == c) return true;
    return false;
}

// A range without negatives is read unsigned, so "3000000000" keeps its value and compares as too
// large; the signed reader would saturate it at 2147483647.
long long readValue(const SpinnerData* s, LPCWSTR text, const DecimalSeparator& separator) {
    if (s->minimum < 0) return readSignedNumber(text, s->decimals, separator);
    return readUnsignedNumber(text, s->decimals, separator);
}

// Positive values in the unsigned format, others in the signed one.
void formatValue(const SpinnerData* s, long long v, const DecimalSeparator& separator, WCHAR* out) {
    if (v > 0) {
        formatUnsignedNumber(static_cast<DWORD>(v), s->decimals, separator, out);
    } else {
        formatSignedNumber(static_cast<LONG>(v), s->decimals, separator, out);
    }
}

void replaceAll(SpinnerData* s, HWND edit, long long v, const DecimalSeparator& separator) {
    WCHAR text[kNumberTextLength];
    formatValue(s, v, separator, text);
    setEditText(edit, s, text);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    s->fresh = 1;
}

std::u16string lineOf(HWND edit) {
    WCHAR line[kLine + 1];
    readBuddyLine(edit, line, kLine);
    return std::u16string(line);
}

void rangeFix(SpinnerData* s, HWND edit) {
    const DecimalSeparator separator = currentDecimalSeparator();
    const std::u16string line = lineOf(edit);
    const long long v = readValue(s, line.c_str(), separator);
    // An empty line and a lone minus both read as 0, which could pass the range test and leave no
    // number on show. They become 0, or the maximum in an all-negative range: -3 for -9 to -3.
    if ((line.empty() && s->minimum <= 0) || line == u"-") {
        replaceAll(s, edit, s->maximum < 0 ? s->maximum : 0, separator);
    } else if (v < s->minimum) {
        replaceAll(s, edit, s->minimum, separator);
    } else if (v > s->maximum) {
        replaceAll(s, edit, s->maximum, separator);
    }
}

// WM_SETTEXT: a text outside the range becomes its nearest limit.
LRESULT setText(SpinnerData* s, HWND edit, WPARAM wParam, LPARAM lParam) {
    std::u16string text;
    for (auto p = reinterpret_cast<LPCWSTR>(lParam); p && *p && text.size() < kLine; ++p) text.push_back(*p);
    const DecimalSeparator separator = currentDecimalSeparator();
    const long long v = readValue(s, text.c_str(), separator);
    // A text in range goes on exactly as the caller gave it, without reformatting and without
    // touching fresh. With 1 to 100, "250" is replaced by "100" below.
    if (v >= s->minimum && v <= s->maximum) return passToEdit(s, edit, WM_SETTEXT, wParam, lParam);
    WCHAR limit[kNumberTextLength];
    formatValue(s, v < s->minimum ? s->minimum : s->maximum, separator, limit);
    const LRESULT r = passToEdit(s, edit, WM_SETTEXT, wParam, reinterpret_cast<LPARAM>(limit));
    SendMessageW(edit, EM_SETSEL, 0, -1);
    s->fresh = 1;
    return r;
}

struct Selection {
    DWORD start = 0, end = 0;
};

Selection selectionOf(HWND edit) {
    Selection sel;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&sel.start), reinterpret_cast<LPARAM>(&sel.end));
    return sel;
}

// The keys go through the subclass, not straight to the edit, so its WM_KEYDOWN case clears fresh
// before the caret moves.
void stepCaret(HWND edit, WPARAM key, LPARAM scan) {
    SendMessageW(edit, WM_KEYDOWN, key, scan | 1);
    SendMessageW(edit, WM_KEYUP, key, scan | kKeyUpBits);
}

// v grown by tens until it reaches the minimum; the minimum itself when it
// passes the maximum on the way.
long long growToMinimum(long long v, long long minimum, long long maximum) {
    // Zero would stay zero however often it is multiplied, and the loop would not end. With 50 to
    // 200, 7 grows to 70; with 150 to 200 it goes 70, 700, passes the maximum and yields 150.
    if (v == 0) return minimum;
    while (v < minimum) {
        v *= 10;
        if (v > maximum) return minimum;
    }
    return v > maximum ? minimum : v;
}

void setAndSelect(SpinnerData* s, HWND edit, long long v, const DecimalSeparator& separator, DWORD from) {
    WCHAR text[kNumberTextLength];
    formatValue(s, v, separator, text);
    setEditText(edit, s, text);
    if (!s->fresh) SendMessageW(edit, EM_SETSEL, from, static_cast<LPARAM>(-1));
}

void insertCharacter(SpinnerData* s, HWND edit, WCHAR c) {
    const DecimalSeparator separator = currentDecimalSeparator();
    const std::u16string line = lineOf(edit);
    const Selection sel = selectionOf(edit);
    // Both ends are held within the line that was read, with end not before start, so the substr
    // calls cannot throw.
    const size_t start = sel.start < line.size() ? sel.start : line.size();
    const size_t end = sel.end < line.size() ? (sel.end < start ? start : sel.end) : line.size();
    // Nothing may be put in front of the minus sign.
    if (end < line.size() && line[end] == u'-') return;
    const std::u16string typed = line.substr(0, start) + c + line.substr(end);
    const long long v = readValue(s, typed.c_str(), separator);
    // Only the minimum is tested here; a value above the maximum is written, and rangeFix pulls it
    // back on a later key such as Delete.
    if (v >= s->minimum) {
        setAndSelect(s, edit, v, separator, static_cast<DWORD>(end + 1));
        return;
    }
    // Too small a value drops the tail and grows what was typed. With 100 to 900 and "100" wholly
    // selected, a 2 gives 2, 20, 200, and "00" is selected for the next digits.
    const std::u16string prefix = line.substr(0, start) + c;
    const long long grown = growToMinimum(readValue(s, prefix.c_str(), separator), s->minimum, s->maximum);
    setAndSelect(s, edit, grown, separator, static_cast<DWORD>(start + 1));
}

// A digit after a whole-text replacement starts a new number.
void startNumber(SpinnerData* s, HWND edit, WCHAR digit) {
    const DecimalSeparator separator = currentDecimalSeparator();
    const bool negative = s->minimum < 0 && s->maximum < 0;
    const long long lo = s->minimum > 0 ? s->minimum : 0;
    const long long hi = negative ? -static_cast<long long>(s->maximum) : s->maximum;
    long long v = lo;
    if (digit != u'0') v = growToMinimum(digit - u'0', lo, hi);
    if (negative) v = -v;
    WCHAR text[kNumberTextLength];
    formatValue(s, v, separator, text);
    setEditText(edit, s, text);
    // The selection starts after the typed digit: with 10 to 500, a 3 shows "30" with the 0
    // selected, and a following 5 makes "35". A typed 0 selects the whole text instead.
    DWORD from = digit == u'0' ? 0 : 1;
    if (negative) ++from;
    SendMessageW(edit, EM_SETSEL, from, static_cast<LPARAM>(-1));
    s->fresh = 0;
}

void backspace(SpinnerData* s, HWND edit, WPARAM wParam, LPARAM lParam) {
    s->fresh = 0;
    const Selection sel = selectionOf(edit);
    const std::u16string line = lineOf(edit);
    const DecimalSeparator separator = currentDecimalSeparator();
    // The separator of a scaled number is not deleted; the caret steps over it, from 2 to 1 in
    // "1.5".
    if (sel.start == sel.end && sel.start > 0 && sel.start <= line.size() && scaledDecimals(s->decimals) > 0 &&
        isSeparatorChar(line[sel.start - 1], separator)) {
        stepCaret(edit, VK_LEFT, kLeftScan);
    } else {
        passToEdit(s, edit, WM_CHAR, wParam, lParam);
    }
    // Deleting can leave the range: with 10 to 99, "10" cut to "1" comes back as a selected "10",
    // and fresh is set again.
    rangeFix(s, edit);
}

void character(SpinnerData* s, HWND edit, WPARAM wParam, LPARAM lParam) {
    const auto c = static_cast<WCHAR>(wParam);
    const DecimalSeparator separator = currentDecimalSeparator();
    if (isSeparatorChar(c, separator)) {
        if (scaledDecimals(s->decimals) == 0) return;
        const std::u16string line = lineOf(edit);
        const Selection sel = selectionOf(edit);
        // A separator typed in front of the existing one moves past it, since a second one would
        // make the readers return 0.
        if (sel.end < line.size() && isSeparatorChar(line[sel.end], separator)) {
            stepCaret(edit, VK_RIGHT, kRightScan);
        } else {
            insertCharacter(s, edit, c);
        }
        return;
    }
    if (c == 8) return backspace(s, edit, wParam, lParam);
    if (c == u'-') {
        if (s->minimum < 0) toggleSign(s, edit);
        return;
    }
    if (c >= u'0' && c <= u'9') {
        if (s->fresh) return startNumber(s, edit, c);
        if (c == u'0') {
            const std::u16string line = lineOf(edit);
            const Selection sel = selectionOf(edit);
            const DWORD firstDigit = !line.empty() && line[0] == u'-' ? 1 : 0;
            // A zero ahead of remaining digits would add nothing to the value, so it is dropped:
            // "25" with the caret at 0 stays as it is.
            if (sel.start == firstDigit && sel.end < line.size()) return;
        }
        return insertCharacter(s, edit, c);
    }
    MessageBeep(0);
}

}  // namespace

LRESULT CALLBACK formattedEntryProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    SpinnerData* s = attachedSpinner(edit);
    // This comes before the null test because the attach message arrives while there is no record
    // yet.
    if (linkMessage(edit, message, wParam, lParam, s)) return 0;
    if (s == nullptr) return passToEdit(s, edit, message, wParam, lParam);
    if (message == s->editMessage) return 0;  // validation is the typing's own
    switch (message) {
    case WM_SETTEXT: return setText(s, edit, wParam, lParam);
    case WM_LBUTTONDOWN:
        // The click that brings the focus is swallowed, so it does not place the caret.
        if (GetFocus() != edit) {
            SetFocus(edit);
            return 0;
        }
        break;
    case WM_KEYDOWN: {
        if (isArrowOrPageKey(wParam)) return s->self ? SendMessageW(s->self, message, wParam, lParam) : 0;
        if (wParam == VK_END || wParam == VK_HOME || wParam == VK_LEFT || wParam == VK_RIGHT) {
            s->fresh = 0;
            break;
        }
        // The edit acts first, so that rangeFix judges the text as the key left it.
        const LRESULT r = passToEdit(s, edit, message, wParam, lParam);
        rangeFix(s, edit);
        return r;
    }
    case WM_KEYUP:
        if (isArrowOrPageKey(wParam)) return s->self ? SendMessageW(s->self, message, wParam, lParam) : 0;
        break;
    case WM_CHAR: character(s, edit, wParam, lParam); return 0;
    case WM_CANCELMODE: {
        const LRESULT r = passToEdit(s, edit, message, wParam, lParam);
        if (s->self) SendMessageW(s->self, WM_CANCELMODE, 0, 0);
        return r;
    }
    case WM_DESTROY: return buddyDestroyed(s, edit, wParam, lParam);
    default: break;
    }
    return passToEdit(s, edit, message, wParam, lParam);
}

}  // namespace uic
