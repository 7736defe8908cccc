// SCROLLBAR: a bar of its own, horizontal or vertical (SBS_VERT), that tells
// its parent what the mouse and the keys ask for (WM_HSCROLL, WM_VSCROLL
// with itself in lParam); it moves only when the program sets its position.
#include "controls.h"
#include "scroll_bars.h"

#include "win/strings.h"

#include <algorithm>

namespace dx::user {
namespace {

// The state of one control, reached through its window. Until a range is set nothing is
// scrollable, so the control shows greyed arrows and no thumb.
struct ScrollControl {
    ScrollBarState bar{0, 0, 0, 0, 0, 0, false};  // a control's range starts empty
    bool focused = false;
};

bool vertical(HWND hwnd) { return (styleOf(hwnd) & SBS_VERT) != 0; }

// Used for the keys; mouse presses reach the parent through the tracker's sendScroll in the same
// form.
void notify(HWND hwnd, int code, int pos = 0) {
    UINT message = vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL;
    SendMessageW(GetParent(hwnd), message, MAKELONG(static_cast<WORD>(code), static_cast<WORD>(pos)), reinterpret_cast<LPARAM>(hwnd));
}

void paint(HWND hwnd, ScrollControl& s) {
    ControlPaint paint(hwnd, nullptr, WM_CTLCOLORSCROLLBAR);
    if (!paint.dc()) return;
    DWORD style = styleOf(hwnd);
    // Either size style makes the control a grip: no bar is laid out or drawn.
    if (style & (SBS_SIZEBOX | SBS_SIZEGRIP)) {
        RECT r = paint.client();
        FillRect(paint.dc(), &r, GetSysColorBrush(COLOR_BTNFACE));
        DrawFrameControl(paint.dc(), &r, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
        return;
    }
    BarLayout l = layoutBar(paint.client(), vertical(hwnd), s.bar);
    paintBar(paint.dc(), l, s.bar, paint.enabled(), pressedScrollPart(hwnd, SB_CTL));
    if (s.focused && l.hasThumb) {
        RECT focus = l.thumb;
        InflateRect(&focus, -2, -2);
        DrawFocusRect(paint.dc(), &focus);
    }
}

// Both arrow pairs work whatever the bar's direction, so the left key also steps a vertical bar
// up. Other keys give -1 rather than 0, because SB_LINEUP is itself 0.
int keyCode(WPARAM vk) {
    switch (vk) {
    case VK_UP:
    case VK_LEFT: return SB_LINEUP;
    case VK_DOWN:
    case VK_RIGHT: return SB_LINEDOWN;
    case VK_PRIOR: return SB_PAGEUP;
    case VK_NEXT: return SB_PAGEDOWN;
    case VK_HOME: return SB_TOP;
    case VK_END: return SB_BOTTOM;
    default: return -1;
    }
}

// Shared by the position, range and SCROLLINFO messages, so all pass through the same clamping.
// Unlike a window's bar, a control with nothing to scroll is not hidden; SIF_DISABLENOSCROLL only
// switches its arrows.
LRESULT setInfo(HWND hwnd, ScrollControl& s, const SCROLLINFO* info, bool redraw) {
    if (!info) return 0;
    applyScrollInfo(s.bar, *info);
    if ((info->fMask & SIF_DISABLENOSCROLL)) s.bar.disabledArrows = scrollable(s.bar) ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH;
    if (redraw) InvalidateRect(hwnd, nullptr, FALSE);
    return s.bar.pos;
}

LRESULT CALLBACK scrollBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = controlState<ScrollControl>(hwnd);
    // Creation and destruction go to the shared lifetime code, as does any message that comes
    // while there is no state, so the cases below can rely on `s`.
    if (!s || message == WM_NCCREATE || message == WM_NCDESTROY) return controlLifetime<ScrollControl>(hwnd, message, wParam, lParam);
    switch (message) {
    case SBM_SETPOS: {
        // Both SBM_SETPOS and the range messages answer with the earlier position, so it is saved
        // before setInfo changes it.
        int before = s->bar.pos;
        SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, static_cast<int>(wParam), 0};
        setInfo(hwnd, *s, &info, lParam != 0);
        return before;
    }
    case SBM_GETPOS: return s->bar.pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
        int before = s->bar.pos;
        SCROLLINFO info{sizeof info, SIF_RANGE, static_cast<int>(wParam), static_cast<int>(lParam), 0, 0, 0};
        setInfo(hwnd, *s, &info, message == SBM_SETRANGEREDRAW);
        return before;
    }
    case SBM_GETRANGE:
        // Either pointer may be null when the caller wants only one end of the range.
        if (wParam) *reinterpret_cast<int*>(wParam) = s->bar.min;
        if (lParam) *reinterpret_cast<int*>(lParam) = s->bar.max;
        return 0;
    case SBM_ENABLE_ARROWS: {
        UINT next = static_cast<UINT>(wParam) & ESB_DISABLE_BOTH;
        // FALSE means that nothing changed, and EnableScrollBar passes this answer on to its
        // caller.
        if (next == s->bar.disabledArrows) return FALSE;
        s->bar.disabledArrows = next;
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    }
    case SBM_SETSCROLLINFO: return setInfo(hwnd, *s, reinterpret_cast<const SCROLLINFO*>(lParam), wParam != 0);
    case SBM_GETSCROLLINFO: {
        auto* info = reinterpret_cast<SCROLLINFO*>(lParam);
        if (!info) return FALSE;
        readScrollInfo(s->bar, *info);
        return TRUE;
    }
    // Asks a dialog to leave the arrow keys to the control instead of using them to move the
    // focus.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // Only a bar in the tab order takes the focus on a click; otherwise the focus stays where
        // the user was working.
        if (styleOf(hwnd) & WS_TABSTOP) SetFocus(hwnd);
        POINT screen{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
        // The tracker works in screen coordinates, while this message carries client ones.
        ClientToScreen(hwnd, &screen);
        startScrollTracking(hwnd, SB_CTL, screen);
        return 0;
    }
    case WM_KEYDOWN: {
        int code = keyCode(wParam);
        if (code >= 0) notify(hwnd, code);
        return 0;
    }
    case WM_KEYUP:
        // A held key repeats WM_KEYDOWN and so sends many steps, but its release sends a single
        // SB_ENDSCROLL.
        if (keyCode(wParam) >= 0) notify(hwnd, SB_ENDSCROLL);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        s->focused = message == WM_SETFOCUS;
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    case WM_PAINT: paint(hwnd, *s); return 0;
    // Reports the background as erased, because painting covers it and a separate erase would
    // flicker.
    case WM_ERASEBKGND: return 1;
    default: break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

ScrollBarState* scrollControlState(HWND hwnd) {
    WCHAR name[16]{};
    // The class is checked before the state is read as a ScrollControl, since another kind of
    // control keeps a different type there. The comparison ignores case, and a longer name cut to
    // fit the buffer still cannot match.
    if (!GetClassNameW(hwnd, name, 16) || lstrcmpiW(name, u"ScrollBar") != 0) return nullptr;
    auto* s = controlState<ScrollControl>(hwnd);
    // Points into the control's live state, so what the tracker writes shows at the next paint. It
    // must not be kept across messages that could destroy the control.
    return s ? &s->bar : nullptr;
}

// CS_DBLCLKS makes the second of two quick clicks arrive as WM_LBUTTONDBLCLK, which the procedure
// treats as another press. The redraw styles repaint the whole bar on resizing, as every part may
// move.
void registerScrollBarClass() { registerControlClass(u"ScrollBar", scrollBarProc, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, 32512); }

}  // namespace dx::user
