// msctls_updown32: two arrows that step a position within a range, with a
// buddy window that may show it (UDS_SETBUDDYINT) and that the control sits
// beside (UDS_ALIGNLEFT / UDS_ALIGNRIGHT). Each step is offered to the
// parent first (UDN_DELTAPOS: nonzero refuses it), then told
// (WM_VSCROLL / WM_HSCROLL with SB_THUMBPOSITION); the release ends it with
// SB_ENDSCROLL. A held arrow steps again on the message clock, faster as
// the accelerators say.
#include "controls.h"
#include "paint_tools.h"

#include "dx/window_system.h"
#include "dx/text.h"
#include "win/commctrl.h"
#include "win/gdi_drawing.h"

#include <algorithm>
#include <string>
#include <vector>

namespace dx::user {
namespace {

// Keeps one UpDownState per control window and runs it from upDownProc, which passes creation and
// teardown to controlLifetime and handles the other messages itself. Mouse presses, timer ticks
// and the buddy's arrow keys all end in step, which takes the position from the buddy's text, asks
// the parent, clamps or wraps, writes the text back and reports the move. The buddy's text
// therefore counts as input: typed numbers replace the stored position whenever it is stepped or
// queried. Setting a position or a range by message clamps it without telling the parent.
constexpr UINT_PTR kRepeatTimer = 1;
// Milliseconds: a press steps at once, again after 400, then every 100.
constexpr UINT kFirstRepeat = 400, kRepeat = 100;

struct UpDownState {
    int lower = 100;  // the documented default range: 100 down to 0
    // May lie below lower, as it does by default; "up" then means toward smaller numbers.
    int upper = 0;
    int pos = 0;
    HWND buddy = nullptr;
    // Pairs of whole seconds held and the increment from then on. increment takes the last entry
    // that applies, so the list has to be in ascending order of seconds.
    std::vector<UDACCEL> accels{{0, 1}, {2, 5}, {5, 20}};
    int base = 10;
    int pressed = 0;  // +1 the up (right) arrow, -1 the down (left) one
    // Message clock time when the current hold began, by mouse or by key; increment measures from
    // it.
    DWORD pressedAt = 0;
    // Tells a first WM_KEYDOWN from auto-repeated ones, so that only the first restarts the
    // acceleration.
    bool keyHeld = false;
};

bool horizontal(HWND hwnd) { return (styleOf(hwnd) & UDS_HORZ) != 0; }
// The range may run either way, so clamping goes through lowest and highest; std::clamp needs its
// bounds in ascending order.
int lowest(const UpDownState& s) { return std::min(s.lower, s.upper); }
int highest(const UpDownState& s) { return std::max(s.lower, s.upper); }

std::u16string format(HWND hwnd, const UpDownState& s, int value) {
    if (s.base == 16) {
        static const char16_t digits[] = u"0123456789ABCDEF";
        std::u16string hex;
        // Unsigned, so the shift brings in zeros and the loop ends for negative values too: -1
        // gives 0xFFFFFFFF, 255 is padded to 0x00FF.
        auto v = static_cast<unsigned>(value);
        do {
            hex.insert(hex.begin(), digits[v & 15]);
            v >>= 4;
        } while (v);
        while (hex.size() < 4) hex.insert(hex.begin(), u'0');
        return u"0x" + hex;
    }
    std::u16string digits;
    // Widened before negating, because the smallest int has no positive counterpart in int.
    long long v = value < 0 ? -static_cast<long long>(value) : value;
    int n = 0;
    do {
        // Digits are made from the right, so a comma goes in before the 4th, 7th and 10th: 1234567
        // becomes 1,234,567.
        if (n > 0 && n % 3 == 0 && !(styleOf(hwnd) & UDS_NOTHOUSANDS)) digits.insert(digits.begin(), u',');
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + v % 10));
        v /= 10;
        ++n;
    } while (v);
    return value < 0 ? u"-" + digits : digits;
}

// The buddy's number, or false when its text is none (or outside the range).
bool parse(const UpDownState& s, const std::u16string& text, int& out) {
    // Commas and spaces are dropped wherever they stand, so the grouping that format writes reads
    // back.
    std::u16string t;
    for (char16_t c : text)
        if (c != u',' && c != u' ') t.push_back(c);
    bool negative = !t.empty() && t[0] == u'-';
    size_t i = negative ? 1 : 0;
    int base = s.base;
    // The 0x prefix is optional in base 16. A bare "0x" leaves no digits and is refused by the
    // next check, as is empty text or a lone minus.
    if (base == 16 && t.size() > i + 1 && t[i] == u'0' && (t[i + 1] == u'x' || t[i + 1] == u'X')) i += 2;
    if (i >= t.size()) return false;
    long long v = 0;
    for (; i < t.size(); ++i) {
        char16_t c = t[i];
        int d = c >= u'0' && c <= u'9' ? c - u'0' : (base == 16 && c >= u'a' && c <= u'f') ? c - u'a' + 10 : (base == 16 && c >= u'A' && c <= u'F') ? c - u'A' + 10 : -1;
        if (d < 0) return false;
        v = v * base + d;
        // Checked after each digit, so v cannot overflow however long the text is.
        if (v > 0x7FFFFFFFLL) return false;
    }
    if (negative) v = -v;
    if (v < lowest(s) || v > highest(s)) return false;
    out = static_cast<int>(v);
    return true;
}

bool buddyShowsNumber(HWND hwnd, const UpDownState& s) { return s.buddy && IsWindow(s.buddy) && (styleOf(hwnd) & UDS_SETBUDDYINT); }

void showPos(HWND hwnd, const UpDownState& s) {
    if (!buddyShowsNumber(hwnd, s)) return;
    std::u16string text = format(hwnd, s, s.pos);
    SetWindowTextW(s.buddy, text.c_str());
}

// The position as the buddy's text now gives it; false when it gives none.
bool readBuddy(HWND hwnd, UpDownState& s) {
    // Without a buddy that shows the number, the stored position is the truth, which counts as
    // success.
    if (!buddyShowsNumber(hwnd, s)) return true;
    int value;
    if (!parse(s, windowText(s.buddy), value)) return false;
    s.pos = value;
    return true;
}

// --- Stepping ---

int increment(const UpDownState& s) {
    // Whole seconds, rounded down. With the default accelerators a hold steps by 1 for the first
    // two seconds, by 5 from the second, and by 20 from the fifth.
    DWORD held = (dx::messageClock() - s.pressedAt) / 1000;
    int inc = 1;
    for (const UDACCEL& a : s.accels)
        if (a.nSec <= held) inc = static_cast<int>(a.nInc);
    return inc;
}

void sendScroll(HWND hwnd, int code, int pos) {
    UINT message = horizontal(hwnd) ? WM_HSCROLL : WM_VSCROLL;
    // The position travels in 16 bits, so 70000 arrives as 4464; UDM_GETPOS32 gives the full
    // value.
    SendMessageW(GetParent(hwnd), message, MAKELONG(static_cast<WORD>(code), static_cast<WORD>(pos)), reinterpret_cast<LPARAM>(hwnd));
}

// One step up (+1) or down (-1): up moves toward the upper end of the range.
void step(HWND hwnd, UpDownState& s, int direction) {
    // The result is ignored on purpose of stepping: with unreadable text the step starts from the
    // last known position.
    readBuddy(hwnd, s);
    // With the default range of 100 down to 0, up from 40 gives a delta of -1 and so 39.
    int delta = direction * increment(s) * (s.upper < s.lower ? -1 : 1);
    NMUPDOWN nm{{hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), UDN_DELTAPOS}, s.pos, delta};
    if (SendMessageW(GetParent(hwnd), WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm))) return;
    // The delta is read back from nm, so a parent may change it while handling the notification.
    // The sum is 64 bits wide to keep a large delta from overflowing.
    long long next = static_cast<long long>(s.pos) + nm.iDelta;
    // Wrapping lands exactly on the other end and drops the excess: in 0 to 100, 98 plus 5 gives
    // 0, not 2.
    if (next > highest(s)) next = (styleOf(hwnd) & UDS_WRAP) ? lowest(s) : highest(s);
    if (next < lowest(s)) next = (styleOf(hwnd) & UDS_WRAP) ? highest(s) : lowest(s);
    // At the end of the range without wrapping nothing moved, so neither the buddy nor the parent
    // hears of it.
    if (next == s.pos) return;
    s.pos = static_cast<int>(next);
    showPos(hwnd, s);
    sendScroll(hwnd, SB_THUMBPOSITION, s.pos);
}

void CALLBACK repeat(HWND hwnd, UINT, UINT_PTR id, DWORD) {
    auto* s = controlState<UpDownState>(hwnd);
    if (!s || !s->pressed) {
        KillTimer(hwnd, id);
        return;
    }
    // Setting the same timer id again replaces the first, longer delay with the repeat interval.
    SetTimer(hwnd, kRepeatTimer, kRepeat, repeat);
    step(hwnd, *s, s->pressed);
}

// The half of the control a point is on: +1 up (or right), -1 down (or left).
int halfAt(HWND hwnd, POINT pt) {
    RECT r;
    GetClientRect(hwnd, &r);
    // Client coordinates start at 0, so half of right or bottom is the middle. A control 20 high
    // takes y 0 to 9 as up.
    if (horizontal(hwnd)) return pt.x >= r.right / 2 ? 1 : -1;
    return pt.y < r.bottom / 2 ? 1 : -1;
}

void press(HWND hwnd, UpDownState& s, int direction) {
    s.pressed = direction;
    // Must be set before step, whose increment depends on it.
    s.pressedAt = dx::messageClock();
    InvalidateRect(hwnd, nullptr, FALSE);
    step(hwnd, s, direction);
}

void release(HWND hwnd, UpDownState& s) {
    // Makes a second call harmless, so one press yields one SB_ENDSCROLL although button up and
    // capture loss both lead here.
    if (!s.pressed) return;
    s.pressed = 0;
    KillTimer(hwnd, kRepeatTimer);
    InvalidateRect(hwnd, nullptr, FALSE);
    sendScroll(hwnd, SB_ENDSCROLL, s.pos);
}

// --- The buddy ---

// The buddy's arrow keys step the control (UDS_ARROWKEYS).
LRESULT CALLBACK buddyKeys(HWND buddy, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    auto updown = reinterpret_cast<HWND>(data);
    // The subclass data holds only the control's handle, so the state is looked up anew for each
    // message and may be gone.
    auto* s = IsWindow(updown) ? controlState<UpDownState>(updown) : nullptr;
    if (s && s->buddy == buddy && (wParam == VK_UP || wParam == VK_DOWN)) {
        if (message == WM_KEYDOWN) {
            if (!s->keyHeld) s->pressedAt = dx::messageClock();
            s->keyHeld = true;
            step(updown, *s, wParam == VK_UP ? 1 : -1);
            // Handled arrow keys stop here and do not reach the buddy's own procedure.
            return 0;
        }
        if (message == WM_KEYUP) {
            s->keyHeld = false;
            sendScroll(updown, SB_ENDSCROLL, s->pos);
            return 0;
        }
    }
    return DefSubclassProc(buddy, message, wParam, lParam);
}

// The control moves beside its buddy, which gives up its width for it.
void align(HWND hwnd, const UpDownState& s) {
    DWORD style = styleOf(hwnd);
    if (!(style & (UDS_ALIGNLEFT | UDS_ALIGNRIGHT)) || !s.buddy) return;
    HWND parent = GetParent(hwnd);
    RECT buddy, self;
    GetWindowRect(s.buddy, &buddy);
    GetWindowRect(hwnd, &self);
    // SetWindowPos takes parent coordinates for child windows, while GetWindowRect gives screen
    // ones. Only the width is used from self, so that one needs no mapping.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&buddy), 2);
    int width = self.right - self.left;
    DWORD buddyExStyle = static_cast<DWORD>(GetWindowLongW(s.buddy, GWL_EXSTYLE));
    int overlap = (buddyExStyle & WS_EX_CLIENTEDGE) || (styleOf(s.buddy) & WS_BORDER) ? 2 : 0;
    // A bordered buddy overlaps the control by 2 pixels. With the buddy at 10 to 110 and a control
    // 17 wide, the buddy becomes 85 wide; aligned right it covers 10 to 95 and the control 93 to
    // 110.
    int buddyWidth = std::max(0, static_cast<int>(buddy.right - buddy.left) - width + overlap);
    int height = buddy.bottom - buddy.top;
    if (style & UDS_ALIGNRIGHT) {
        SetWindowPos(s.buddy, nullptr, buddy.left, buddy.top, buddyWidth, height, SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowPos(hwnd, nullptr, buddy.left + buddyWidth - overlap, buddy.top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        SetWindowPos(s.buddy, nullptr, buddy.left + width - overlap, buddy.top, buddyWidth, height, SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowPos(hwnd, nullptr, buddy.left, buddy.top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

HWND setBuddy(HWND hwnd, UpDownState& s, HWND buddy) {
    HWND before = s.buddy;
    // The old buddy is let go first, otherwise its arrow keys would keep passing through
    // buddyKeys.
    if (before && IsWindow(before)) RemoveWindowSubclass(before, buddyKeys, 0);
    s.buddy = buddy && IsWindow(buddy) ? buddy : nullptr;
    if (!s.buddy) return before;
    if (styleOf(hwnd) & UDS_ARROWKEYS) SetWindowSubclass(s.buddy, buddyKeys, 0, reinterpret_cast<DWORD_PTR>(hwnd));
    align(hwnd, s);
    showPos(hwnd, s);
    return before;
}

// --- Painting and messages ---

void paint(HWND hwnd, const UpDownState& s) {
    ControlPaint paint(hwnd, nullptr, WM_CTLCOLORSTATIC);
    if (!paint.dc()) return;
    RECT r = paint.client();
    UINT inactive = paint.enabled() ? 0 : DFCS_INACTIVE;
    RECT up = r, down = r;
    UINT upPart, downPart;
    if (horizontal(hwnd)) {
        // Both halves share this edge, and an odd pixel goes to the second one, matching the split
        // in halfAt.
        down.right = up.left = r.left + (r.right - r.left) / 2;
        upPart = DFCS_SCROLLRIGHT, downPart = DFCS_SCROLLLEFT;
    } else {
        up.bottom = down.top = r.top + (r.bottom - r.top) / 2;
        upPart = DFCS_SCROLLUP, downPart = DFCS_SCROLLDOWN;
    }
    DrawFrameControl(paint.dc(), &up, DFC_SCROLL, upPart | inactive | (s.pressed == 1 ? DFCS_PUSHED : 0));
    DrawFrameControl(paint.dc(), &down, DFC_SCROLL, downPart | inactive | (s.pressed == -1 ? DFCS_PUSHED : 0));
}

LRESULT setPos(HWND hwnd, UpDownState& s, int value) {
    int before = s.pos;
    s.pos = std::clamp(value, lowest(s), highest(s));
    showPos(hwnd, s);
    return before;
}

LRESULT getPos(HWND hwnd, UpDownState& s, BOOL* error) {
    bool ok = readBuddy(hwnd, s);
    // On error the last known position is still returned, so callers need the flag to tell the two
    // cases apart.
    if (error) *error = ok ? FALSE : TRUE;
    return s.pos;
}

LRESULT CALLBACK upDownProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = controlState<UpDownState>(hwnd);
    // These two messages frame the state's life and go to controlLifetime, as does anything
    // arriving while there is no state.
    if (!s || message == WM_NCCREATE || message == WM_NCDESTROY) return controlLifetime<UpDownState>(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_CREATE:
        if (styleOf(hwnd) & UDS_AUTOBUDDY) setBuddy(hwnd, *s, GetWindow(hwnd, GW_HWNDPREV));
        return 0;
    case WM_DESTROY:
        if (s->buddy && IsWindow(s->buddy)) RemoveWindowSubclass(s->buddy, buddyKeys, 0);
        return 0;
    case UDM_SETRANGE:
        // The SHORT cast keeps the sign: a word of 0xFFFF means -1, not 65535.
        s->upper = static_cast<SHORT>(LOWORD(lParam));
        s->lower = static_cast<SHORT>(HIWORD(lParam));
        s->pos = std::clamp(s->pos, lowest(*s), highest(*s));
        return 0;
    case UDM_GETRANGE: return MAKELONG(static_cast<WORD>(s->upper), static_cast<WORD>(s->lower));
    case UDM_SETRANGE32:
        s->lower = static_cast<int>(wParam);
        s->upper = static_cast<int>(lParam);
        s->pos = std::clamp(s->pos, lowest(*s), highest(*s));
        return 0;
    case UDM_GETRANGE32:
        if (wParam) *reinterpret_cast<int*>(wParam) = s->lower;
        if (lParam) *reinterpret_cast<int*>(lParam) = s->upper;
        return 0;
    case UDM_SETPOS: return static_cast<SHORT>(setPos(hwnd, *s, static_cast<SHORT>(LOWORD(lParam))));
    case UDM_GETPOS: {
        BOOL error;
        LRESULT pos = getPos(hwnd, *s, &error);
        // The low word carries the position and the high word is 1 when the buddy's text could not
        // be read.
        return MAKELONG(static_cast<WORD>(pos), error ? 1 : 0);
    }
    case UDM_SETPOS32: return setPos(hwnd, *s, static_cast<int>(lParam));
    case UDM_GETPOS32: return getPos(hwnd, *s, reinterpret_cast<BOOL*>(lParam));
    case UDM_SETBUDDY: return reinterpret_cast<LRESULT>(setBuddy(hwnd, *s, reinterpret_cast<HWND>(wParam)));
    case UDM_GETBUDDY: return reinterpret_cast<LRESULT>(s->buddy);
    case UDM_SETACCEL: {
        auto* accels = reinterpret_cast<const UDACCEL*>(lParam);
        // An empty list is refused, so the current accelerators stay.
        if (!accels || wParam == 0) return FALSE;
        s->accels.assign(accels, accels + wParam);
        return TRUE;
    }
    case UDM_GETACCEL: {
        auto* out = reinterpret_cast<UDACCEL*>(lParam);
        // wParam is the room the caller's array has, in entries.
        const size_t n = std::min<size_t>(wParam, s->accels.size());
        if (out) std::copy_n(s->accels.begin(), n, out);
        // Returns the full count even when fewer were copied, so a caller can ask for the size
        // with no array.
        return static_cast<LRESULT>(s->accels.size());
    }
    case UDM_SETBASE: {
        if (wParam != 10 && wParam != 16) return 0;
        int before = s->base;
        s->base = static_cast<int>(wParam);
        showPos(hwnd, *s);
        return before;
    }
    case UDM_GETBASE: return s->base;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (s->pressed) return 0;
        // Capture brings the button's release here even when the pointer has left the control.
        SetCapture(hwnd);
        press(hwnd, *s, halfAt(hwnd, POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))}));
        // Started after the first step. If the press has already ended by then, repeat finds
        // pressed at 0 and stops the timer.
        SetTimer(hwnd, kRepeatTimer, kFirstRepeat, repeat);
        return 0;
    case WM_LBUTTONUP:
        // Releasing capture can itself bring WM_CAPTURECHANGED and end the press; the release call
        // below then does nothing.
        if (GetCapture() == hwnd) ReleaseCapture();
        release(hwnd, *s);
        return 0;
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lParam) != hwnd) release(hwnd, *s);
        return 0;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    // Claims the erase as done, since paint draws over both halves and an erase before it would
    // flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: paint(hwnd, *s); return 0;
    default: break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

// The redraw styles repaint the whole control when its size changes, because both arrows are laid
// out from the full client area.
void registerUpDownClass() { registerControlClass(UPDOWN_CLASSW, upDownProc, CS_HREDRAW | CS_VREDRAW, 32512); }

}  // namespace dx::user
