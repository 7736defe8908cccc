// The validating entry: the buddy refuses what is no part of a number and,
// unless the spinner defers it, corrects a text outside the range once a
// key, a cut or a paste has changed it.
#include "spinner/spinner_data.h"

#include <win/user_windows.h>

namespace uic {
namespace {

// The buffer in validate is one WCHAR longer than this, so the length passed to readBuddyLine
// leaves room for a terminating null.
constexpr int kValidateLength = 39;

bool isSeparatorChar(WCHAR c, const DecimalSeparator& separator) {
    for (int i = 0; i < separator.length; ++i)
        if (separator.text[i] == c) return true;
    return false;
}

// Corrects the buddy's text only when its number lies outside minimum..maximum. With a range of 10
// to 50, "75" becomes 50, and an empty text that gets past the range test starts from 0 and
// becomes 10.
void validate(SpinnerData* s, HWND edit) {
    if (s->deferred != 0) return;
    WCHAR line[kValidateLength + 1];
    readBuddyLine(edit, line, kValidateLength);
    LONG v = readSignedNumber(line, s->decimals, currentDecimalSeparator());
    if (v >= s->minimum && v <= s->maximum) return;
    const bool empty = line[0] == 0;
    if (!empty && !s->rangeValid) return;  // left as typed
    if (empty) v = 0;
    if (s->rangeValid) v = v < s->minimum ? s->minimum : (v > s->maximum ? s->maximum : v);
    // With a live spinner window the value goes through SPM_SETVALUE; otherwise only the stored
    // value changes.
    if (s->self && IsWindow(s->self)) {
        SendMessageW(s->self, SPM_SETVALUE, static_cast<WPARAM>(v), 1);
    } else {
        s->value = v;
    }
    // Selects the whole text, so the next character typed replaces it.
    SendMessageW(edit, EM_SETSEL, 0, -1);
}

// WM_CHAR: true when the character goes on to the edit.
bool characterPasses(SpinnerData* s, HWND edit, WCHAR c) {
    if (!s->rangeValid) return true;
    // 8 is the backspace, which also arrives as WM_CHAR.
    if ((c >= u'0' && c <= u'9') || c == 8) return true;
    if (s->decimals > 0 && isSeparatorChar(c, currentDecimalSeparator())) return true;
    // The minus sign itself never reaches the edit: toggleSign handles it wherever the caret
    // stands.
    if (c == u'-' && s->minimum < 0) {
        toggleSign(s, edit);
        return false;
    }
    MessageBeep(0xFFFFFFFFu);
    return false;
}

// Goes through the edit's window procedure instead of calling validate, so validatingEntryProc
// looks the spinner up again first.
void validateSelf(SpinnerData* s, HWND edit) { SendMessageW(edit, s->editMessage, kEditValidate, 0); }

}  // namespace

LRESULT CALLBACK validatingEntryProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    SpinnerData* s = attachedSpinner(edit);
    if (linkMessage(edit, message, wParam, lParam, s)) return 0;
    if (s == nullptr) return passToEdit(s, edit, message, wParam, lParam);
    if (message == s->editMessage && wParam == kEditValidate) {
        validate(s, edit);
        return 0;
    }
    switch (message) {
    case WM_CHAR:
        if (!characterPasses(s, edit, static_cast<WCHAR>(wParam))) return 0;
        break;
    case WM_KEYDOWN:
    case WM_KEYUP: {
        if (isArrowOrPageKey(wParam)) return s->self ? SendMessageW(s->self, message, wParam, lParam) : 0;
        // The edit handles the key first, so that validation reads the changed text. A typed digit
        // enters with WM_CHAR, after its WM_KEYDOWN, and is checked at WM_KEYUP.
        const LRESULT r = passToEdit(s, edit, message, wParam, lParam);
        // Caret keys change no text, and a correction would select everything and lose the caret
        // position they just set.
        if (wParam != VK_END && wParam != VK_HOME && wParam != VK_LEFT && wParam != VK_RIGHT) validateSelf(s, edit);
        return r;
    }
    case WM_CUT:
    case WM_PASTE: {
        const LRESULT r = passToEdit(s, edit, message, wParam, lParam);
        validateSelf(s, edit);
        return r;
    }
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
