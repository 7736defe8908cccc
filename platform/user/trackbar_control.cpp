// msctls_trackbar32: a thumb slid along a channel between a minimum and a
// maximum, with tick marks (TBS_AUTOTICKS at every tick frequency, the ends
// always, TBS_NOTICKS none). Unlike a scroll bar it moves itself: keys step
// it by the line or the page size, a press on the channel pages toward the
// press (again on the message clock while held), the thumb follows a drag;
// each move is told to the parent (WM_HSCROLL / WM_VSCROLL, TB_* codes,
// itself in lParam) and the end of each with TB_ENDTRACK.
#include "controls.h"
#include "paint_tools.h"

#include "win/commctrl.h"
#include "win/gdi_drawing.h"

#include <algorithm>
#include <vector>

namespace dx::user {
namespace {

// Holds a whole number between a minimum and a maximum and maps it to a thumb position along the
// channel and back. The geometry is worked out from the client area and style at each call,
// through axisOf, so painting and hit testing agree. Keys and channel presses go through userMove
// and drags through mouseMove; both end in moveTo, which clamps, and they tell the parent if the
// position changed. TBM_SETPOS uses moveTo too, but tells nobody. A press starts either a drag or
// paging, and buttonUp ends both.
constexpr UINT_PTR kRepeatTimer = 1;
// Milliseconds: a held press waits longer before its first repeat than between later ones.
constexpr UINT kFirstRepeat = 400, kRepeat = 100;
constexpr int kThumbLength = 11;   // along the channel
constexpr int kThumbBreadth = 20;  // across it
constexpr int kMargin = 8;

// min <= pos <= max holds throughout: setRange and moveTo are the places that write these, and
// both clamp.
struct TrackState {
    int min = 0, max = 100, pos = 0;
    int page = 20, line = 1;
    // Zero or less gives no automatic marks between the ends.
    int ticFrequency = 1;
    std::vector<int> tics;  // set by the program, besides the automatic ones
    bool focused = false;
    bool dragging = false;
    int grab = 0;         // the press's distance from the thumb's centre, along the channel
    int paging = 0;       // -1 toward the minimum, +1 toward the maximum, while the channel is held
    POINT press{};        // where the channel is held
};

bool vertical(HWND hwnd) { return (styleOf(hwnd) & TBS_VERT) != 0; }

RECT clientOf(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    return r;
}

// Lengths measured along the channel: its start and end, where the thumb's centre may go.
struct Axis {
    int start, end;  // of the thumb centre's travel
    int across;      // the thumb's near edge across the channel
    int breadth;
};

// Everything here is in along and across terms, so the vertical case differs only in which client
// side is the length.
Axis axisOf(HWND hwnd) {
    RECT r = clientOf(hwnd);
    bool v = vertical(hwnd);
    int length = v ? r.bottom : r.right, width = v ? r.right : r.bottom;
    // Between 8 and 20 pixels: a control 40 wide gives 20, one 24 wide gives 16, one 10 wide still
    // 8.
    int breadth = std::min(kThumbBreadth, std::max(8, width - 8));
    // With marks on the top or both sides the thumb is centred; otherwise it sits up to 4 pixels
    // from the near edge and leaves the far side for the marks. For width 40 that is 10 or 4.
    int across = (styleOf(hwnd) & (TBS_TOP | TBS_BOTH)) ? std::max(0, (width - breadth) / 2) : std::min(4, std::max(0, width - breadth));
    // For a length of 200 the centre travels from 8 + 5 = 13 to 200 - 8 - 5 - 1 = 186. In a tiny
    // control the end is held at the start, which gives an empty travel instead of a reversed one.
    return Axis{kMargin + kThumbLength / 2, std::max(kMargin + kThumbLength / 2, length - kMargin - kThumbLength / 2 - 1), across, breadth};
}

// An empty range puts the thumb at the start and avoids dividing by zero. The product is taken in
// 64 bits. With travel 13..186 and range 0..100, value 50 lands at 13 + 173 * 50 / 100 = 99.
int offsetOf(const TrackState& s, const Axis& a, int value) {
    if (s.max <= s.min) return a.start;
    return a.start + static_cast<int>(static_cast<long long>(a.end - a.start) * (value - s.min) / (s.max - s.min));
}

// The inverse of offsetOf, with the offset first held inside the travel. Adding half the divisor
// rounds to the nearest value: offset 99 gives (8600 + 86) / 173 = 50, where plain division would
// give 49 and the thumb would slip back when merely grabbed.
int valueAt(const TrackState& s, const Axis& a, int offset) {
    if (a.end <= a.start) return s.min;
    long long span = static_cast<long long>(s.max) - s.min;
    int at = std::clamp(offset, a.start, a.end) - a.start;
    return s.min + static_cast<int>((span * at + (a.end - a.start) / 2) / (a.end - a.start));
}

// The one place where along and across become x and y.
RECT orient(HWND hwnd, int alongStart, int alongEnd, int acrossStart, int acrossEnd) {
    return vertical(hwnd) ? RECT{acrossStart, alongStart, acrossEnd, alongEnd} : RECT{alongStart, acrossStart, alongEnd, acrossEnd};
}

// The length is odd, so the thumb reaches 5 pixels to either side of the centre pixel: centre 99
// covers 94 up to, but not including, 105.
RECT thumbRect(HWND hwnd, const TrackState& s) {
    Axis a = axisOf(hwnd);
    int centre = offsetOf(s, a, s.pos);
    return orient(hwnd, centre - kThumbLength / 2, centre - kThumbLength / 2 + kThumbLength, a.across, a.across + a.breadth);
}

RECT channelRect(HWND hwnd) {
    Axis a = axisOf(hwnd);
    int middle = a.across + a.breadth / 2;
    // Runs from the thumb's edge at the minimum to its edge at the maximum, 8 to 192 for a length
    // of 200, and is 6 pixels thick.
    return orient(hwnd, kMargin, a.end + kThumbLength / 2 + 1, middle - 3, middle + 3);
}

// --- Painting ---

std::vector<int> ticPositions(HWND hwnd, const TrackState& s) {
    std::vector<int> at;
    if (styleOf(hwnd) & TBS_NOTICKS) return at;
    // The ends are added without regard to TBS_AUTOTICKS. A mark set by the program on an
    // automatic one appears twice, in the list and in TBM_GETNUMTICS.
    at.push_back(s.min);
    // The counter is 64 bits wide, so stepping past a maximum near INT_MAX cannot wrap. Range
    // 0..100 at frequency 30 adds 30, 60 and 90.
    if ((styleOf(hwnd) & TBS_AUTOTICKS) && s.ticFrequency > 0)
        for (long long v = static_cast<long long>(s.min) + s.ticFrequency; v < s.max; v += s.ticFrequency) at.push_back(static_cast<int>(v));
    for (int t : s.tics) at.push_back(t);
    // An empty range has one end mark, not two on the same pixel.
    if (s.max != s.min) at.push_back(s.max);
    return at;
}

void paintTics(HWND hwnd, const TrackState& s, HDC dc) {
    Axis a = axisOf(hwnd);
    DWORD style = styleOf(hwnd);
    std::vector<int> tics = ticPositions(hwnd, s);
    auto mark = [&](int value, int from, int to) {
        int at = offsetOf(s, a, value);
        fillSysColour(dc, orient(hwnd, at, at + 1, from, to), COLOR_BTNTEXT);
    };
    for (size_t i = 0; i < tics.size(); ++i) {
        // The marks at the ends are a pixel longer than those between.
        bool end = tics[i] == s.min || tics[i] == s.max;
        int length = end ? 4 : 3;
        // TBS_TOP alone moves the marks to the near side and TBS_BOTH puts them on both. They
        // start 2 pixels away from the thumb, so its movement does not cover them.
        if (!(style & TBS_TOP) || (style & TBS_BOTH)) mark(tics[i], a.across + a.breadth + 2, a.across + a.breadth + 2 + length);
        if (style & (TBS_TOP | TBS_BOTH)) mark(tics[i], a.across - 2 - length, a.across - 2);
    }
}

void paint(HWND hwnd, TrackState& s) {
    ControlPaint paint(hwnd, nullptr, WM_CTLCOLORSTATIC);
    if (!paint.dc()) return;
    HDC dc = paint.dc();
    RECT client = paint.client();
    // The parent's answer to the colour message, if it gave a brush, wins over the system face
    // colour.
    if (paint.background()) FillRect(dc, &client, paint.background());
    else fillSysColour(dc, client, COLOR_BTNFACE);
    // Order matters here: the thumb is painted later and covers the channel it slides on.
    RECT channel = channelRect(hwnd);
    fillSysColour(dc, channel, COLOR_WINDOW);
    DrawEdge(dc, &channel, EDGE_SUNKEN, BF_RECT);
    paintTics(hwnd, s, dc);
    if (styleOf(hwnd) & TBS_NOTHUMB) return;
    RECT thumb = thumbRect(hwnd, s);
    fillSysColour(dc, thumb, s.dragging ? COLOR_3DLIGHT : COLOR_BTNFACE);
    // A disabled thumb is checkered with the highlight colour, as the
    // system draws one that cannot be moved.
    if (!IsWindowEnabled(hwnd))
        for (int y = thumb.top; y < thumb.bottom; ++y)
            for (int x = thumb.left + ((y - thumb.top) & 1); x < thumb.right; x += 2)
                fillSysColour(dc, RECT{x, y, x + 1, y + 1}, COLOR_3DHILIGHT);
    DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT);
    if (s.focused) {
        RECT focus = client;
        DrawFocusRect(dc, &focus);
    }
}

// --- Moving ---

void notify(HWND hwnd, int code, int pos = 0) {
    // The parent gets the code in the low word and the position in the high word, which has room
    // for 16 bits; a program with a wider range reads TBM_GETPOS instead. Codes other than the
    // thumb's leave the position 0.
    UINT message = vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL;
    SendMessageW(GetParent(hwnd), message, MAKELONG(static_cast<WORD>(code), static_cast<WORD>(pos)), reinterpret_cast<LPARAM>(hwnd));
}

// The value comes in as 64 bits so that the position plus a large page is clamped before it could
// overflow. The answer says whether anything changed; the callers that notify do so only then.
bool moveTo(HWND hwnd, TrackState& s, long long value) {
    int next = static_cast<int>(std::clamp<long long>(value, s.min, s.max));
    if (next == s.pos) return false;
    s.pos = next;
    InvalidateRect(hwnd, nullptr, FALSE);
    return true;
}

// A user's move: the thumb goes, then the parent hears of it.
void userMove(HWND hwnd, TrackState& s, int code) {
    long long target = s.pos;
    switch (code) {
    case TB_LINEUP: target -= s.line; break;
    case TB_LINEDOWN: target += s.line; break;
    case TB_PAGEUP: target -= s.page; break;
    case TB_PAGEDOWN: target += s.page; break;
    case TB_TOP: target = s.min; break;
    case TB_BOTTOM: target = s.max; break;
    default: return;
    }
    // From 95 with page 20 the target 115 becomes 100 and the parent is told; the next page down
    // stays at 100 and is silent.
    if (moveTo(hwnd, s, target)) notify(hwnd, code);
}

// Right and down both raise the value, whichever way the bar lies. Other keys give -1, since
// TB_LINEUP is itself 0 and could not mean "none".
int keyCode(WPARAM vk) {
    switch (vk) {
    case VK_LEFT:
    case VK_UP: return TB_LINEUP;
    case VK_RIGHT:
    case VK_DOWN: return TB_LINEDOWN;
    case VK_PRIOR: return TB_PAGEUP;
    case VK_NEXT: return TB_PAGEDOWN;
    case VK_HOME: return TB_TOP;
    case VK_END: return TB_BOTTOM;
    default: return -1;
    }
}

int along(HWND hwnd, POINT pt) { return vertical(hwnd) ? pt.y : pt.x; }

// One page toward the held point, while the thumb has not reached it.
void pageStep(HWND hwnd, TrackState& s) {
    // Paging pauses once the thumb lies under the pointer.
    RECT thumb = thumbRect(hwnd, s);
    if (PtInRect(&thumb, s.press)) return;
    int at = along(hwnd, s.press), centre = offsetOf(s, axisOf(hwnd), s.pos);
    // It also stops when the thumb has jumped past the point: paging up with the centre at 160 and
    // the press at 150 gives false != true. Otherwise the thumb would swing back and forth around
    // the pointer.
    if ((s.paging < 0) != (at < centre)) return;
    userMove(hwnd, s, s.paging < 0 ? TB_PAGEUP : TB_PAGEDOWN);
}

void CALLBACK repeat(HWND hwnd, UINT, UINT_PTR id, DWORD) {
    auto* s = controlState<TrackState>(hwnd);
    // A timer message can outlive the press or find no state; the timer then ends itself.
    if (!s || !s->paging) {
        KillTimer(hwnd, id);
        return;
    }
    // Setting the same id again replaces the long first delay with the short one. This comes
    // before pageStep, so that if the parent's handler ends the press, the KillTimer in buttonUp
    // has the last word.
    SetTimer(hwnd, kRepeatTimer, kRepeat, repeat);
    pageStep(hwnd, *s);
}

void buttonDown(HWND hwnd, TrackState& s, POINT pt) {
    SetFocus(hwnd);
    // With the capture, moves and the release still arrive when the pointer leaves the control.
    SetCapture(hwnd);
    RECT thumb = thumbRect(hwnd, s);
    if (PtInRect(&thumb, pt) && !(styleOf(hwnd) & TBS_NOTHUMB)) {
        s.dragging = true;
        // Keeps the thumb from jumping to the pointer: a press at 102 on a thumb centred at 99
        // stores 3, which mouseMove takes off again.
        s.grab = along(hwnd, pt) - offsetOf(s, axisOf(hwnd), s.pos);
        InvalidateRect(hwnd, nullptr, FALSE);
        return;
    }
    s.press = pt;
    // The direction is fixed at the press; later moves change the point but not the side.
    s.paging = along(hwnd, pt) < offsetOf(s, axisOf(hwnd), s.pos) ? -1 : 1;
    // The first page happens at once, and the timer adds the others while the button is held.
    pageStep(hwnd, s);
    SetTimer(hwnd, kRepeatTimer, kFirstRepeat, repeat);
}

void buttonUp(HWND hwnd, TrackState& s) {
    // Makes a second call do nothing, so one press gives one TB_ENDTRACK.
    if (!s.dragging && !s.paging) return;
    bool dragged = s.dragging;
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED straight back to this window;
    // with the flags still set that would run this function again inside itself.
    s.dragging = false;
    s.paging = 0;
    KillTimer(hwnd, kRepeatTimer);
    if (GetCapture() == hwnd) ReleaseCapture();
    InvalidateRect(hwnd, nullptr, FALSE);
    // A drag reports its final place before the end of tracking; paging has reported each step
    // already.
    if (dragged) notify(hwnd, TB_THUMBPOSITION, s.pos);
    notify(hwnd, TB_ENDTRACK);
}

void mouseMove(HWND hwnd, TrackState& s, POINT pt) {
    if (s.paging) {
        // The timer's next step uses the new point, so a held press can be led further along the
        // channel.
        s.press = pt;
        return;
    }
    if (!s.dragging) return;
    int value = valueAt(s, axisOf(hwnd), along(hwnd, pt) - s.grab);
    if (moveTo(hwnd, s, value)) notify(hwnd, TB_THUMBTRACK, s.pos);
}

// --- Messages ---

void setRange(HWND hwnd, TrackState& s, int min, int max, bool redraw) {
    s.min = min;
    // A maximum below the minimum is raised to it, leaving an empty range. std::clamp on the next
    // line requires that order.
    s.max = std::max(min, max);
    // The position may be pulled in here, and the parent is not told.
    s.pos = std::clamp(s.pos, s.min, s.max);
    if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
}

LRESULT trackMessage(HWND hwnd, TrackState& s, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case TBM_GETPOS: return s.pos;
    case TBM_SETPOS:
        moveTo(hwnd, s, static_cast<LONG>(lParam));
        return 0;
    case TBM_GETRANGEMIN: return s.min;
    case TBM_GETRANGEMAX: return s.max;
    // Both ends come in one parameter as signed 16-bit halves, so -10 survives the cast. The two
    // messages below take full integers.
    case TBM_SETRANGE: setRange(hwnd, s, static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)), wParam != 0); return 0;
    // One end pushes the other along when they would cross: with 0..100, a new minimum of 150
    // gives 150..150, and a new maximum of -5 gives -5..-5.
    case TBM_SETRANGEMIN: setRange(hwnd, s, static_cast<int>(lParam), std::max(s.max, static_cast<int>(lParam)), wParam != 0); return 0;
    case TBM_SETRANGEMAX: setRange(hwnd, s, std::min(s.min, static_cast<int>(lParam)), static_cast<int>(lParam), wParam != 0); return 0;
    case TBM_SETPAGESIZE: {
        int before = s.page;
        s.page = static_cast<int>(lParam);
        return before;
    }
    case TBM_GETPAGESIZE: return s.page;
    case TBM_SETLINESIZE: {
        int before = s.line;
        s.line = static_cast<int>(lParam);
        return before;
    }
    case TBM_GETLINESIZE: return s.line;
    case TBM_SETTICFREQ:
        s.ticFrequency = static_cast<int>(wParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case TBM_SETTIC:
        // The ends have their own marks, so a mark must lie strictly between them.
        if (lParam <= s.min || lParam >= s.max) return FALSE;
        s.tics.push_back(static_cast<int>(lParam));
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    // Counts only the marks the program added, in the order it added them, unlike TBM_GETNUMTICS,
    // which includes the ends and the automatic ones.
    case TBM_GETTIC: return wParam < s.tics.size() ? s.tics[wParam] : -1;
    case TBM_CLEARTICS:
        s.tics.clear();
        if (wParam) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case TBM_GETNUMTICS: return static_cast<LRESULT>(ticPositions(hwnd, s).size());
    case TBM_GETTHUMBRECT:
        if (lParam) *reinterpret_cast<RECT*>(lParam) = thumbRect(hwnd, s);
        return 0;
    case TBM_GETCHANNELRECT:
        if (lParam) *reinterpret_cast<RECT*>(lParam) = channelRect(hwnd);
        return 0;
    default: return 0;
    }
}

LRESULT CALLBACK trackBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = controlState<TrackState>(hwnd);
    if (!s || message == WM_NCCREATE || message == WM_NCDESTROY) return controlLifetime<TrackState>(hwnd, message, wParam, lParam);
    // Takes the whole span of trackbar messages; one that trackMessage does not handle answers 0
    // and does not reach DefWindowProcW.
    if (message >= TBM_GETPOS && message <= TBM_GETCHANNELRECT) return trackMessage(hwnd, *s, message, wParam, lParam);
    POINT pt{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
    switch (message) {
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_KEYDOWN: {
        int code = keyCode(wParam);
        if (code >= 0) userMove(hwnd, *s, code);
        return 0;
    }
    case WM_KEYUP:
        // Sent on release even if the key could not move the thumb, for instance at the end of the
        // range.
        if (keyCode(wParam) >= 0) notify(hwnd, TB_ENDTRACK);
        return 0;
    case WM_LBUTTONDOWN:
    // The class asks for double clicks, so the second of two quick presses arrives as this message
    // and must page or drag like any other.
    case WM_LBUTTONDBLCLK: buttonDown(hwnd, *s, pt); return 0;
    case WM_MOUSEMOVE: mouseMove(hwnd, *s, pt); return 0;
    case WM_LBUTTONUP: buttonUp(hwnd, *s); return 0;
    case WM_CAPTURECHANGED:
        // If another window takes the capture, the press ends as if the button had been released
        // there.
        if (reinterpret_cast<HWND>(lParam) != hwnd && (s->dragging || s->paging)) buttonUp(hwnd, *s);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        s->focused = message == WM_SETFOCUS;
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    // paint covers the whole client area, so erasing first would just add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: paint(hwnd, *s); return 0;
    default: break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

// The channel, thumb and marks all depend on the client size, so the class repaints fully on
// resizing.
void registerTrackBarClass() { registerControlClass(TRACKBAR_CLASSW, trackBarProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, 32512); }

}  // namespace dx::user
