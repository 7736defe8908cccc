// The spinner window: its creation text, the private messages, stepping by
// buttons, keys and the auto-repeat timer, and the class itself.
#include "spinner/spinner_data.h"

#include "controls/legacy_look.h"
#include "controls/module_frame.h"

#include <win/commctrl.h>
#include <win/memory.h>
#include <win/strings.h>
#include <win/user_windows.h>

namespace uic {
namespace {

// Keeps a bounded whole number in a small window and carries it to an edit field and an up-down
// control beside it. One zeroed record per window is made at WM_NCCREATE, filled from the window
// text at WM_CREATE and freed at WM_NCDESTROY; the edit's replacement procedure works on the same
// record. Arrow keys, presses and timer ticks go through stepValue, private messages through
// privateMessage, and both change the record before the picture or the edit's text is renewed from
// it.
constexpr LONG kMostField = 0x7FFFFFFF;
constexpr int kLineLength = 31;

// The pointer lives in the window's extra bytes, which registerSpinnerClass reserves. It is null
// before WM_NCCREATE stores it and after WM_NCDESTROY clears it.
SpinnerData* dataOf(HWND w) { return reinterpret_cast<SpinnerData*>(GetWindowLongPtrW(w, 0)); }

LONG clampInto(LONG v, LONG lo, LONG hi) { return v < lo ? lo : (v > hi ? hi : v); }

// One field of the creation text: the digits wherever they stand up to the
// field's "," (a ";" ends the whole text), saturating rather than wrapping.
// Answers false at the end of the text.
bool readField(LPCWSTR& at, bool maySign, LONG& out) {
    // An empty field is not the end: for ",,10" the first two calls stand on a comma, answer true
    // and give 0.
    if (at == nullptr || *at == 0 || *at == u';') return false;
    bool negative = false, digits = false;
    long long v = 0;
    for (; *at && *at != u',' && *at != u';'; ++at) {
        if (*at >= u'0' && *at <= u'9') {
            digits = true;
            v = v * 10 + (*at - u'0');
            // Clamping after each digit keeps v * 10 far inside 64 bits however long the text is.
            // Eleven nines give 2147483647, or -2147483647 with a minus.
            if (v > kMostField) v = kMostField;
        } else if (*at == u'-' && maySign && !digits) {
            // A minus counts before the first digit; later, or in a field that takes no sign, it
            // is skipped like a letter, so "1-2" reads as 12.
            negative = true;
        }
    }
    if (*at == u',') ++at;
    out = static_cast<LONG>(negative ? -v : v);
    return true;
}

struct Creation {
    LONG buddyId = 0;
};

// A field the text does not reach leaves the record as createSpinner set it, so "abc" gives a
// minimum of 0 and keeps the maximum of 100. The up-down id is read only after a non-zero buddy
// id.
Creation parseCreationText(SpinnerData* s, LPCWSTR text) {
    Creation c;
    LPCWSTR at = text;
    LONG v = 0;
    if (readField(at, true, v)) s->minimum = v;
    if (readField(at, true, v)) s->maximum = v;
    if (readField(at, false, v)) s->step = v;
    if (readField(at, false, v)) s->decimals = v;
    if (readField(at, false, v)) s->deferred = static_cast<DWORD>(v);
    if (readField(at, false, v)) c.buddyId = v;
    if (c.buddyId != 0 && readField(at, false, v)) s->upDownId = v;
    if (s->step == 0) s->step = 1;
    return c;
}

HWND upDownOf(const SpinnerData* s) {
    if (s->upDownId <= 0) return nullptr;
    return GetDlgItem(GetParent(s->self), s->upDownId);
}

void updateUpDownRange(SpinnerData* s) {
    if (HWND ud = upDownOf(s)) {
        // UDM_SETRANGE takes the maximum in the low word and the minimum in the high one, the
        // reverse of SPM_GETRANGE. The position follows the range because the control holds it to
        // the range it has.
        SendMessageW(ud, UDM_SETRANGE, 0, MAKELONG(static_cast<WORD>(s->maximum), static_cast<WORD>(s->minimum)));
        SendMessageW(ud, UDM_SETPOS, 0, MAKELONG(static_cast<WORD>(s->value), 0));
    }
}

void updateUpDownPos(SpinnerData* s) {
    if (HWND ud = upDownOf(s)) SendMessageW(ud, UDM_SETPOS, 0, MAKELONG(static_cast<WORD>(s->value), 0));
}

void setAccel(SpinnerData* s) {
    if (HWND ud = upDownOf(s)) {
        UDACCEL accel{1, static_cast<UINT>(s->step)};
        SendMessageW(ud, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
    }
}

void invalidate(HWND w) { InvalidateRect(w, nullptr, FALSE); }

// The row at half height belongs to both halves: at height 26 the upper half is rows 0 to 13 and
// the lower one rows 13 to 25, so repainting either half also renews the divider.
RECT halfRect(HWND w, bool upper) {
    RECT r{};
    GetClientRect(w, &r);
    const LONG middle = r.bottom / 2;
    if (upper) {
        r.bottom = middle + 1;
    } else {
        r.top = middle;
    }
    return r;
}

void invalidateHalf(HWND w, bool upper) {
    const RECT r = halfRect(w, upper);
    InvalidateRect(w, &r, FALSE);
}

// The defaults must be set before the text is parsed, because missing fields fall back on them.
// The value starts at 1 and is not fitted to the range here.
void createSpinner(HWND w, const CREATESTRUCTW* cs) {
    SpinnerData* s = dataOf(w);
    s->style = static_cast<DWORD>(cs->style);
    s->self = w;
    s->minimum = 0;
    s->maximum = 100;
    s->step = 1;
    s->value = 1;
    s->repeatInterval = kFirstRepeat;
    // A first character of 0xFFFF marks a resource ordinal instead of text, so it is read as an
    // empty text.
    LPCWSTR text = cs->lpszName && cs->lpszName[0] != 0xFFFF ? cs->lpszName : u"";
    const Creation c = parseCreationText(s, text);
    // Taken as valid whatever the numbers: after "0,0" setSpinnerValue clamps to 0 until a range
    // message works the flag out anew.
    s->rangeValid = 1;
    s->loaded = 0;
    s->formattedEntry = (s->style & kSpinnerFormattedEntry) ? 1 : 0;
    if (c.buddyId != 0) {
        HWND buddy = GetDlgItem(cs->hwndParent ? cs->hwndParent : GetParent(w), c.buddyId);
        // A text naming the spinner's own id names no buddy: the spinner
        // would subclass itself.
        if (buddy == w) buddy = nullptr;
        if (buddy != nullptr) {
            // The order matters: the old procedure is saved before it is replaced, and the attach
            // message goes out afterwards so that the new procedure receives it with the record.
            // updateTextLimit needs s->buddy to be set.
            s->editMessage = RegisterWindowMessageW(kEditSubclassMessage);
            s->buddyOldProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(buddy, GWLP_WNDPROC));
            s->buddy = buddy;
            const WNDPROC entry = s->formattedEntry ? &formattedEntryProc : &validatingEntryProc;
            SetWindowLongPtrW(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(entry));
            SendMessageW(buddy, s->editMessage, kEditAttach, reinterpret_cast<LPARAM>(s));
            updateTextLimit(s);
        }
    }
    if (HWND ud = upDownOf(s)) {
        SendMessageW(ud, UDM_SETBUDDY, reinterpret_cast<WPARAM>(s->buddy), 0);
        SendMessageW(ud, UDM_SETRANGE, 0, MAKELONG(static_cast<WORD>(s->maximum), static_cast<WORD>(s->minimum)));
        setAccel(s);
        updateUpDownPos(s);
    }
}

void destroySpinner(SpinnerData* s) {
    if (s->timerRunning) KillTimer(s->self, static_cast<UINT_PTR>(GetDlgCtrlID(s->self)));
    s->timerRunning = 0;
    // The buddy may already be gone. If not, the detach code is sent while the subclass can still
    // receive it, and the edit's own procedure is put back after that.
    if (s->buddy && IsWindow(s->buddy)) {
        SendMessageW(s->buddy, s->editMessage, kEditDetach, 0);
        SetWindowLongPtrW(s->buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(s->buddyOldProc));
    }
    s->buddy = nullptr;
}

// One step up or down; answers whether the value changed. The auto-repeat
// repaints only when the value reaches a limit, so a held button does not
// flicker.
bool stepValue(SpinnerData* s, bool up, bool repeating) {
    // Worked in 64 bits so that a large step cannot overflow before the clamp. With a maximum of
    // 100 and a step of 5, 98 goes to 103 and back to 100; at 100 nothing is added and the answer
    // is false.
    const LONG old = s->value;
    long long v = old;
    if (up && old < s->maximum) v += s->step;
    if (!up && old > s->minimum) v -= s->step;
    if (v < s->minimum) v = s->minimum;
    if (v > s->maximum) v = s->maximum;
    if (v == old) return false;
    s->value = static_cast<LONG>(v);
    // Reaching or leaving a limit changes a grey arrow, perhaps in the half that is not pressed,
    // so the whole window is repainted; elsewhere one half is enough.
    const bool oldAtLimit = old == s->minimum || old == s->maximum;
    const bool newAtLimit = s->value == s->minimum || s->value == s->maximum;
    if (repeating) {
        if (newAtLimit) invalidate(s->self);
    } else if (oldAtLimit || newAtLimit) {
        invalidate(s->self);
    } else {
        invalidateHalf(s->self, up);
    }
    reformatBuddy(s);
    return true;
}

// The pressed half is read before its bits are cleared, because it decides what to repaint. The
// capture is released only if this window still holds it, so another window's capture is left
// alone.
void endPress(SpinnerData* s, bool all) {
    const bool upper = (s->state & kSpinUpperPressed) != 0;
    const bool pressed = (s->state & (kSpinUpperPressed | kSpinLowerPressed)) != 0;
    s->state &= ~(kSpinPointerAway | kSpinUpperPressed | kSpinLowerPressed);
    KillTimer(s->self, static_cast<UINT_PTR>(GetDlgCtrlID(s->self)));
    s->timerRunning = 0;
    if (GetCapture() == s->self) ReleaseCapture();
    if (all) {
        InvalidateRect(s->self, nullptr, TRUE);
    } else if (pressed) {
        invalidateHalf(s->self, upper);
    }
}

// SetTimer with the same window and id replaces the running timer, so a call starts the wait
// afresh. The control id serves as timer id and must match the one given to KillTimer.
void startTimer(SpinnerData* s, UINT period) {
    s->repeatInterval = period;
    s->timerRunning = SetTimer(s->self, static_cast<UINT_PTR>(GetDlgCtrlID(s->self)), period, nullptr) != 0;
}

// The first step happens on the press itself and the timer brings the others. At height 26 y 13
// still counts as upper and 14 as lower. The capture lets moves and the release arrive from
// outside the window.
void buttonDown(SpinnerData* s, POINT p) {
    RECT client{};
    GetClientRect(s->self, &client);
    const bool lower = p.y > client.bottom / 2;
    s->state &= ~(kSpinPointerAway | kSpinUpperPressed | kSpinLowerPressed);
    s->state |= lower ? kSpinLowerPressed : kSpinUpperPressed;
    stepValue(s, !lower, false);
    invalidateHalf(s->self, !lower);
    SetCapture(s->self);
    if (s->buddy) SetFocus(s->buddy);
    startTimer(s, kFirstRepeat);
}

// Turns the pressed look off and on as the pointer leaves and re-enters the pressed half. The
// timer is left alone, as timerTick reads the bit; an unchanged bit causes no repaint.
void pointerMoved(SpinnerData* s, POINT p) {
    const bool upper = (s->state & kSpinUpperPressed) != 0;
    if (!upper && !(s->state & kSpinLowerPressed)) return;
    const RECT half = halfRect(s->self, upper);
    const DWORD away = PtInRect(&half, p) ? 0 : kSpinPointerAway;
    if ((s->state & kSpinPointerAway) == away) return;
    s->state = (s->state & ~kSpinPointerAway) | away;
    invalidateHalf(s->self, upper);
}

void timerTick(SpinnerData* s) {
    const auto id = static_cast<UINT_PTR>(GetDlgCtrlID(s->self));
    if (GetCapture() != s->self) {
        KillTimer(s->self, id);
        s->timerRunning = 0;
        return;
    }
    // Outside the half the timer ticks on without stepping, and its period goes back to 200 ms, so
    // repeating starts slowly again on return.
    if (s->state & kSpinPointerAway) {
        if (s->repeatInterval != kFirstRepeat) startTimer(s, kFirstRepeat);
        return;
    }
    if (!(s->state & (kSpinUpperPressed | kSpinLowerPressed))) return;
    stepValue(s, (s->state & kSpinUpperPressed) != 0, true);
    // Successive waits are 200, 190, 180 ms and so on down to 10, where they stay because 10 is
    // not greater than kRepeatStep.
    UINT next = s->repeatInterval;
    if (next > kRepeatStep) next -= kRepeatStep;
    startTimer(s, next);
}

POINT pointOf(LPARAM lParam) {
    // The casts to SHORT keep the sign: under capture the pointer can be left of or above the
    // window, and 0xFFFF must mean -1.
    return POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
}

void setRange(SpinnerData* s, LONG minimum, LONG maximum) {
    const LONG oldValue = s->value, oldMin = s->minimum, oldMax = s->maximum;
    s->minimum = minimum;
    s->maximum = maximum;
    // Equal limits count as invalid, and the value is then kept as it is: after a range of 10 to
    // 10 it can be set to 99.
    s->rangeValid = maximum > minimum;
    if (s->rangeValid) s->value = clampInto(s->value, minimum, maximum);
    updateUpDownRange(s);
    updateTextLimit(s);
    if (oldValue != s->value || oldMin != minimum || oldMax != maximum) invalidate(s->self);
}

LRESULT privateMessage(SpinnerData* s, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto wValue = static_cast<LONG>(wParam);
    switch (message) {
    case SPM_SETVALUEANDRANGE: {
        const LONG oldValue = s->value, oldMin = s->minimum, oldMax = s->maximum;
        s->value = wValue;
        // An lParam of 0 means no new range, and the value is then stored unclamped. Otherwise the
        // words are signed 16-bit numbers, minimum in the low one: 0xFFFD reads as -3.
        if (lParam != 0) {
            s->minimum = static_cast<SHORT>(LOWORD(lParam));
            s->maximum = static_cast<SHORT>(HIWORD(lParam));
            s->rangeValid = s->maximum > s->minimum;
            if (s->rangeValid) s->value = clampInto(s->value, s->minimum, s->maximum);
        }
        updateUpDownRange(s);
        updateTextLimit(s);
        if (oldValue != s->value || oldMin != s->minimum || oldMax != s->maximum) invalidate(s->self);
        return 0;
    }
    case SPM_GETRANGE: return MAKELONG(static_cast<WORD>(s->minimum), static_cast<WORD>(s->maximum));
    case SPM_GETVALUE: return s->value;
    case SPM_SETVALUE: setSpinnerValue(s, wValue, lParam != 0); return 0;
    case SPM_GETDECIMALS: return s->decimals;
    case SPM_GETDEFERRED: return s->deferred;
    case SPM_SETDEFERRED: s->deferred = static_cast<DWORD>(wParam); return 0;
    case SPM_GETLOADED: return s->loaded;
    case SPM_SETLOADED: s->loaded = static_cast<DWORD>(wParam); return 0;
    case SPM_SETDECIMALS: {
        const bool changed = s->decimals != wValue;
        s->decimals = wValue;
        updateTextLimit(s);
        if (lParam) reformatBuddy(s);
        if (changed) invalidate(s->self);
        return 0;
    }
    case SPM_GETFORMATTEDENTRY: return s->formattedEntry;
    case SPM_GETUPDOWN: return reinterpret_cast<LRESULT>(upDownOf(s));
    case SPM_GETSTEP: return s->step;
    case SPM_SETSTEP:
        s->step = wValue;
        setAccel(s);
        return 0;
    case SPM_SETRANGE: setRange(s, wValue, static_cast<LONG>(lParam)); return 0;
    case SPM_GETMIN: return s->minimum;
    case SPM_GETMAX: return s->maximum;
    default: return 0;
    }
}

namespace {

// The window rectangle in the parent's client coordinates.
RECT rectInParent(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    // A RECT is two points in a row, so one call maps both corners; the null source window stands
    // for screen coordinates.
    MapWindowPoints(nullptr, GetParent(w), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// With the legacy look the spinner draws the sunken border around itself
// on its parent, joined to its buddy's on the left.
void drawLegacyBorder(HWND w, const SpinnerData* s) {
    HWND parent = GetParent(w);
    HDC dc = parent ? GetDC(parent) : nullptr;
    if (dc == nullptr) return;
    DrawSpinnerBorder(dc, rectInParent(w), s->buddy != nullptr);
    ReleaseDC(parent, dc);
}

// Hidden, it takes that border away in the face colour.
void eraseLegacyBorder(HWND w) {
    HWND parent = GetParent(w);
    HDC dc = parent ? GetDC(parent) : nullptr;
    if (dc == nullptr) return;
    RECT r = rectInParent(w);
    InflateRect(&r, 1, 1);
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    FillRect(dc, &r, face);
    DeleteObject(face);
    ReleaseDC(parent, dc);
}

}  // namespace

LRESULT CALLBACK spinnerProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    if (message == WM_NCCREATE) {
        // LPTR zeroes the record, which createSpinner relies on for fields it gives no default,
        // such as decimals. Answering FALSE makes the window creation fail.
        auto* s = static_cast<SpinnerData*>(LocalAlloc(LPTR, sizeof(SpinnerData)));
        if (s == nullptr) return FALSE;
        SetWindowLongPtrW(w, 0, reinterpret_cast<LONG_PTR>(s));
        DefWindowProcW(w, message, wParam, lParam);
        return TRUE;
    }
    SpinnerData* s = dataOf(w);
    if (s == nullptr) return DefWindowProcW(w, message, wParam, lParam);
    switch (message) {
    case WM_CREATE: createSpinner(w, reinterpret_cast<const CREATESTRUCTW*>(lParam)); return 1;
    case WM_DESTROY: destroySpinner(s); return 0;
    case WM_NCDESTROY:
        // The index is cleared before the record is freed, so that dataOf gives null for anything
        // that still arrives.
        SetWindowLongPtrW(w, 0, 0);
        LocalFree(s);
        return 0;
    case WM_ENABLE:
        s->state = wParam ? (s->state & ~kSpinDisabled) : (s->state | kSpinDisabled);
        invalidate(w);
        return 0;
    case WM_SHOWWINDOW:
        s->state = wParam ? (s->state & ~kSpinHidden) : (s->state | kSpinHidden);
        return 0;
    // paintSpinner fills the whole client area itself, so erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
        paintSpinner(w, s);
        if (Module().legacyLook == 1 && !(s->state & kSpinHidden)) drawLegacyBorder(w, s);
        return 0;
    case WM_WINDOWPOSCHANGED:
        if (Module().legacyLook == 1 && lParam && (reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_HIDEWINDOW))
            eraseLegacyBorder(w);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_UP || wParam == VK_DOWN) stepValue(s, wParam == VK_UP, false);
        return 0;
    case WM_LBUTTONDOWN: buttonDown(s, pointOf(lParam)); return 0;
    case WM_MOUSEMOVE: pointerMoved(s, pointOf(lParam)); return 0;
    case WM_LBUTTONUP: endPress(s, false); return 0;
    case WM_TIMER: timerTick(s); return 0;
    case WM_CANCELMODE:
    case WM_RBUTTONDOWN: endPress(s, true); return 0;
    default: break;
    }
    // Registered messages start at 0xC000, above this span, so the subclass message does not end
    // up in privateMessage.
    if (message >= WM_USER && message <= 0x7FFF) return privateMessage(s, message, wParam, lParam);
    return DefWindowProcW(w, message, wParam, lParam);
}

// Registering and unregistering both build the name here, so they agree. Text too long for the
// buffer is cut to leave room for the terminator, and a null prefix gives the suffix alone.
void className(LPCWSTR prefix, WCHAR* out, int capacity) {
    int n = 0;
    for (LPCWSTR p = prefix ? prefix : u""; *p && n < capacity - 1; ++p) out[n++] = *p;
    for (LPCWSTR p = kSpinnerSuffix; *p && n < capacity - 1; ++p) out[n++] = *p;
    out[n] = 0;
}

constexpr int kClassNameLength = 128;

}  // namespace

void reformatBuddy(SpinnerData* s) noexcept {
    if (s == nullptr || s->buddy == nullptr) return;
    if (s->value < s->minimum || s->value > s->maximum) return;
    WCHAR line[kLineLength + 1];
    readBuddyLine(s->buddy, line, kLineLength);
    WCHAR whole[kNumberTextLength];
    GetWindowTextW(s->buddy, whole, kNumberTextLength);
    WCHAR text[kNumberTextLength];
    formatSignedNumber(s->value, s->decimals, currentDecimalSeparator(), text);
    // Setting the text would disturb the caret and the selection, so it is skipped when the first
    // line or the whole text already reads the same.
    if (lstrcmpW(text, line) != 0 && lstrcmpW(text, whole) != 0) SendMessageW(s->buddy, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

void setSpinnerValue(SpinnerData* s, LONG value, bool reformat) noexcept {
    const LONG old = s->value;
    // The value is stored first, as reformatBuddy and updateUpDownPos both read it from the
    // record.
    s->value = s->rangeValid ? clampInto(value, s->minimum, s->maximum) : value;
    if (reformat) reformatBuddy(s);
    updateUpDownPos(s);
    if (old != s->value && s->self) invalidate(s->self);
}

void updateTextLimit(SpinnerData* s) noexcept {
    if (s == nullptr || s->buddy == nullptr) return;
    // Must be worked out again whenever the minimum, maximum or decimals change. For 984 to 2970
    // with one decimal the longest text is "297.0", so the limit is 5.
    const int limit = numberTextLimit(s->minimum, s->maximum, s->decimals, currentDecimalSeparator());
    SendMessageW(s->buddy, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
}

BOOL registerSpinnerClass(HINSTANCE module, LPCWSTR classPrefix) noexcept {
    WCHAR name[kClassNameLength];
    className(classPrefix, name, kClassNameLength);
    WNDCLASSW existing{};
    if (BOOL found = GetClassInfoW(module, name, &existing)) return found;
    WNDCLASSW c{};
    c.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
    c.lpfnWndProc = &spinnerProc;
    c.cbWndExtra = sizeof(LONG_PTR);  // the SpinnerData pointer at index 0
    c.hInstance = module;
    c.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    c.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    c.lpszClassName = name;
    return RegisterClassW(&c);
}

BOOL unregisterSpinnerClass(HINSTANCE module, LPCWSTR classPrefix) noexcept {
    WCHAR name[kClassNameLength];
    className(classPrefix, name, kClassNameLength);
    WNDCLASSW existing{};
    if (!GetClassInfoW(module, name, &existing)) return FALSE;
    return UnregisterClassW(name, module);
}

}  // namespace uic
