// Scroll bars: the values behind SetScrollInfo and its kin, the layout and
// picture of a bar, the bars in a window's frame, and tracking a press.
// A press on an arrow or the shaft scrolls at once, again after 400 ms of
// the message clock and then every 100 ms while held; a press on the thumb
// drags it (SB_THUMBTRACK) and drops it (SB_THUMBPOSITION); the release ends
// it (SB_ENDSCROLL).
#include "scroll_bars.h"
#include "paint_tools.h"

#include "win/bitmaps.h"
#include "win/errors.h"
#include "win/gdi.h"
#include "win/gdi_drawing.h"
#include "win/gdi_text.h"

#include <algorithm>
#include <mutex>

namespace dx::user {

namespace {

// The highest position the page leaves.
int highestPos(const ScrollBarState& bar) {
    // The page is unsigned, so it is capped before the cast; a huge value would otherwise turn
    // negative. With a range of 0 to 100 and a page of 10 the result is 100 - 9 = 91, the position
    // at which the last page ends exactly on the maximum. A page of 0 or 1 leaves the maximum
    // itself reachable.
    int page = static_cast<int>(std::min<UINT>(bar.page, 0x7FFFFFFF));
    return std::max(bar.min, bar.max - std::max(page - 1, 0));
}

// The page is cut to the range before the position is clamped, because highestPos depends on the
// page. That order also keeps highestPos from being asked about a page longer than the range.
void clampBar(ScrollBarState& bar) {
    // Counted in 64 bits, since a range from the lowest int to the highest has more values than an
    // int can hold.
    long long range = static_cast<long long>(bar.max) - bar.min + 1;
    if (range < 0) range = 0;
    if (bar.page > range) bar.page = static_cast<UINT>(range);
    bar.pos = std::clamp(bar.pos, bar.min, highestPos(bar));
}

}  // namespace

// All requested fields are stored first and clamped once, so a range, page and position given
// together are judged against each other and not against the old values. Setting 0 to 100, page 10
// and position 95 in one call leaves the position at 91.
void applyScrollInfo(ScrollBarState& bar, const SCROLLINFO& info) {
    if (info.fMask & SIF_RANGE) {
        bar.min = info.nMin;
        // A maximum below the minimum becomes the minimum, which gives a range of one value that
        // cannot scroll. std::clamp in clampBar needs this order of bounds.
        bar.max = std::max(info.nMin, info.nMax);
    }
    if (info.fMask & SIF_PAGE) bar.page = info.nPage;
    if (info.fMask & SIF_POS) bar.pos = info.nPos;
    clampBar(bar);
}

void readScrollInfo(const ScrollBarState& bar, SCROLLINFO& info) {
    if (info.fMask & SIF_RANGE) {
        info.nMin = bar.min;
        info.nMax = bar.max;
    }
    if (info.fMask & SIF_PAGE) info.nPage = bar.page;
    if (info.fMask & SIF_POS) info.nPos = bar.pos;
    // The tracked position differs from the real one only during a thumb drag; outside a drag the
    // caller gets the current position.
    if (info.fMask & SIF_TRACKPOS) info.nTrackPos = bar.tracking ? bar.trackPos : bar.pos;
}

// A page that covers the whole range leaves nothing to scroll even though max is above min: 0 to
// 99 with a page of 100 has its highest position at 0.
bool scrollable(const ScrollBarState& bar) { return bar.max > bar.min && highestPos(bar) > bar.min; }

// Pure geometry in whichever coordinates `whole` uses, so painting can pass window or client
// coordinates and the tracker can pass screen ones. When there is no room or no need for a thumb,
// hasThumb stays false and the thumb rectangle stays empty.
BarLayout layoutBar(const RECT& whole, bool vertical, const ScrollBarState& bar) {
    BarLayout l;
    l.vertical = vertical;
    l.whole = whole;
    int length = vertical ? whole.bottom - whole.top : whole.right - whole.left;
    // Each arrow gets at most half the bar, so the two cannot overlap on a short one. A bar 20
    // long with a metric of 17 gets two arrows of 10 and an empty shaft.
    int arrow = std::min(GetSystemMetrics(vertical ? SM_CYVSCROLL : SM_CXHSCROLL), length / 2);
    if (vertical) {
        l.firstArrow = RECT{whole.left, whole.top, whole.right, whole.top + arrow};
        l.secondArrow = RECT{whole.left, whole.bottom - arrow, whole.right, whole.bottom};
        l.shaft = RECT{whole.left, whole.top + arrow, whole.right, whole.bottom - arrow};
    } else {
        l.firstArrow = RECT{whole.left, whole.top, whole.left + arrow, whole.bottom};
        l.secondArrow = RECT{whole.right - arrow, whole.top, whole.right, whole.bottom};
        l.shaft = RECT{whole.left + arrow, whole.top, whole.right - arrow, whole.bottom};
    }
    int shaft = length - 2 * arrow;
    long long range = static_cast<long long>(bar.max) - bar.min + 1;
    // The thumb takes the share of the shaft that the page takes of the range: a bar 200 long with
    // arrows of 16 has a shaft of 168, and page 10 of range 0 to 99 gives 168 * 10 / 100 = 16.
    // Without a page the system's fixed thumb size is used.
    int thumb = bar.page ? static_cast<int>(static_cast<long long>(shaft) * bar.page / std::max(range, 1LL))
                         : GetSystemMetrics(vertical ? SM_CYVTHUMB : SM_CXHTHUMB);
    // A tiny page in a long range would shrink the thumb to nothing, so it keeps at least 8 pixels
    // to be seen and grabbed.
    thumb = std::max(thumb, 8);
    if (!scrollable(bar) || bar.disabledArrows == ESB_DISABLE_BOTH || thumb >= shaft) return l;
    // While the thumb is dragged the picture follows trackPos, although the bar's real position
    // stays as the program last set it.
    int pos = bar.tracking ? bar.trackPos : bar.pos;
    long long span = static_cast<long long>(highestPos(bar)) - bar.min;
    // Maps the position onto the room left beside the thumb, rounding to the nearest pixel by
    // adding half the span. Going on with shaft 168 and thumb 16, the span is 90 and position 45
    // gives (152 * 45 + 45) / 90 = 76, the middle. The span is above zero here because scrollable
    // was checked first. dragPosition is the reverse of this step.
    int offset = static_cast<int>((static_cast<long long>(shaft - thumb) * (pos - bar.min) + span / 2) / span);
    l.hasThumb = true;
    l.thumb = vertical ? RECT{whole.left, l.shaft.top + offset, whole.right, l.shaft.top + offset + thumb}
                       : RECT{l.shaft.left + offset, whole.top, l.shaft.left + offset + thumb, whole.bottom};
    return l;
}

// The arrows are tested before the shaft, and whatever remains is split by the thumb's start into
// the page before and the page after. With no thumb the shaft answers none, so a press there does
// nothing.
BarPart hitBar(const BarLayout& l, POINT pt) {
    if (!PtInRect(&l.whole, pt)) return BarPart::none;
    if (PtInRect(&l.firstArrow, pt)) return BarPart::firstArrow;
    if (PtInRect(&l.secondArrow, pt)) return BarPart::secondArrow;
    if (!l.hasThumb) return BarPart::none;
    if (PtInRect(&l.thumb, pt)) return BarPart::thumb;
    bool before = l.vertical ? pt.y < l.thumb.top : pt.x < l.thumb.left;
    return before ? BarPart::firstPage : BarPart::secondPage;
}

namespace {

// The shaft's checker of highlight and face, as the classic look has it.
HBRUSH shaftBrush() {
    // Made at the first call and shared by every bar in the process, with the system colours read
    // at that moment. If it cannot be made it stays null and paintBar fills the shaft with a plain
    // colour.
    static HBRUSH brush;
    static std::once_flag once;
    std::call_once(once, [] {
        DWORD bits[64];
        COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), face = GetSysColor(COLOR_SCROLLBAR);
        // A COLORREF keeps red in its low byte while a 32-bit bitmap pixel keeps blue there, so
        // the outer bytes change places: 0x00332211 becomes 0x00112233.
        auto bgr = [](COLORREF c) { return static_cast<DWORD>((c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF)); };
        // Row plus column decides the colour, so neighbours always differ: an even sum gives the
        // highlight, an odd one the face.
        for (int i = 0; i < 64; ++i) bits[i] = ((i / 8 + i % 8) & 1) ? bgr(face) : bgr(light);
        HBITMAP pattern = CreateBitmap(8, 8, 1, 32, bits);
        brush = pattern ? CreatePatternBrush(pattern) : nullptr;
        // The bitmap served only to make the brush, which alone is kept.
        if (pattern) DeleteObject(pattern);
    });
    return brush;
}

void paintArrow(HDC dc, RECT r, UINT part, bool disabled, bool pressed) {
    if (IsRectEmpty(&r)) return;
    DrawFrameControl(dc, &r, DFC_SCROLL, part | (disabled ? DFCS_INACTIVE : 0) | (pressed ? DFCS_PUSHED | DFCS_FLAT : 0));
}

}  // namespace

// Painted from back to front: arrows, shaft, the held stretch of the shaft, then the thumb. A bar
// that is disabled or has nothing to scroll shows both arrows greyed and a bare shaft.
void paintBar(HDC dc, const BarLayout& l, const ScrollBarState& bar, bool enabled, BarPart pressed) {
    bool active = enabled && scrollable(bar);
    UINT first = l.vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT, second = l.vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT;
    paintArrow(dc, l.firstArrow, first, !active || (bar.disabledArrows & ESB_DISABLE_UP), pressed == BarPart::firstArrow);
    paintArrow(dc, l.secondArrow, second, !active || (bar.disabledArrows & ESB_DISABLE_DOWN), pressed == BarPart::secondArrow);
    if (IsRectEmpty(&l.shaft)) return;
    HBRUSH brush = shaftBrush();
    if (brush) FillRect(dc, &l.shaft, brush);
    else fillSysColour(dc, l.shaft, COLOR_SCROLLBAR);
    if (!l.hasThumb || !active) return;
    if (pressed == BarPart::firstPage || pressed == BarPart::secondPage) {
        // The darkened stretch runs from the shaft's end on the pressed side up to the thumb. With
        // a shaft from 16 to 184 and a thumb from 92 to 108, holding the first page darkens 16 to
        // 92 and the second 108 to 184.
        RECT held = l.shaft;
        if (pressed == BarPart::firstPage) (l.vertical ? held.bottom : held.right) = l.vertical ? l.thumb.top : l.thumb.left;
        else (l.vertical ? held.top : held.left) = l.vertical ? l.thumb.bottom : l.thumb.right;
        fillSysColour(dc, held, COLOR_3DDKSHADOW);
    }
    RECT thumb = l.thumb;
    fillSysColour(dc, thumb, COLOR_BTNFACE);
    DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT);
}

// A vertical bar takes away width and a horizontal one height, so each style fills a different
// member; a style that is not set takes nothing.
SIZE windowBarInsets(DWORD style) {
    return SIZE{(style & WS_VSCROLL) ? GetSystemMetrics(SM_CXVSCROLL) : 0, (style & WS_HSCROLL) ? GetSystemMetrics(SM_CYHSCROLL) : 0};
}

// Each of the two styles moves the bar to the other side, so both together cancel out and leave it
// on the right.
bool verticalBarOnLeft(DWORD exStyle) { return ((exStyle & WS_EX_LEFTSCROLLBAR) != 0) != ((exStyle & WS_EX_LAYOUTRTL) != 0); }

// The bars lie just outside the client rectangle and share its edges, so the client area must
// already have been reduced for them. A bar whose style is not set gives an empty rectangle, which
// callers use as the sign that it is hidden.
RECT windowBarRect(const Window& window, int bar) {
    const RECT& c = window.client;
    if (bar == SB_VERT && (window.style & WS_VSCROLL)) {
        const int width = GetSystemMetrics(SM_CXVSCROLL);
        if (verticalBarOnLeft(window.exStyle)) return RECT{c.left - width, c.top, c.left, c.bottom};
        return RECT{c.right, c.top, c.right + width, c.bottom};
    }
    if (bar == SB_HORZ && (window.style & WS_HSCROLL)) return RECT{c.left, c.bottom, c.right, c.bottom + GetSystemMetrics(SM_CYHSCROLL)};
    return RECT{};
}

namespace {

// A rectangle of a window's frame in the window's mirrored coordinates.
RECT mirroredIn(LONG width, const RECT& r) { return RECT{width - r.right, r.top, width - r.left, r.bottom}; }

}  // namespace

// Everything needed is copied under the lock and the drawing happens after it is released, so the
// state is not held during the GDI calls.
void paintWindowBars(HWND hwnd, HDC dc) {
    RECT rects[2];
    ScrollBarState bars[2];
    bool enabled, both, mirrored;
    RECT corner{};
    {
        Lock lock(state().mutex);
        auto window = windowOf(hwnd);
        if (!window) return;
        // The index doubles as the bar's name: SB_HORZ is 0 and SB_VERT is 1, both here and in the
        // window's own array.
        for (int b = 0; b < 2; ++b) {
            rects[b] = windowBarRect(*window, b);
            bars[b] = window->bars[b];
        }
        enabled = !(window->style & WS_DISABLED);
        both = !IsRectEmpty(&rects[0]) && !IsRectEmpty(&rects[1]);
        if (both)  // the square where the bars meet, on the vertical bar's side
            corner = RECT{rects[SB_VERT].left, window->client.bottom, rects[SB_VERT].right, rects[SB_HORZ].bottom};
        // A mirrored window's bars are drawn mirrored, its horizontal bar
        // starting at the right, through the window DC turned for them.
        mirrored = isMirrored(*window);
        if (mirrored) {
            // The rectangles are turned over once here and once more by the mirrored DC, so each
            // bar lands where it belongs while its contents run from the right. In a window 300
            // wide, a bar from 280 to 300 becomes 0 to 20 here.
            const LONG width = window->rect.right - window->rect.left;
            for (RECT& r : rects) r = mirroredIn(width, r);
            corner = mirroredIn(width, corner);
        }
    }
    const DWORD layout = GetLayout(dc);
    if (mirrored) SetLayout(dc, LAYOUT_RTL);
    for (int b = 0; b < 2; ++b)
        if (!IsRectEmpty(&rects[b])) paintBar(dc, layoutBar(rects[b], b == SB_VERT, bars[b]), bars[b], enabled, pressedScrollPart(hwnd, b));
    if (both) fillSysColour(dc, corner, COLOR_BTNFACE);
    // The DC belongs to the caller, so its layout is put back, unless it could not be read in the
    // first place.
    if (mirrored && layout != GDI_ERROR) SetLayout(dc, layout);
}

namespace {

// The press being tracked on this thread's bars.
struct Tracking {
    // A null window means that nothing is being tracked; the other fields count only when this one
    // is set.
    HWND hwnd = nullptr;
    int bar = SB_CTL;
    BarPart part = BarPart::none;
    int grab = 0;       // the press's distance from the thumb's start, along the bar
    bool over = true;   // the mouse is over the part held (arrows and shaft repeat only then)
    POINT mouse{};      // on the screen
};
// One per thread, like the mouse capture and the message queue it works with, so it needs no lock.
// The bar's own values live in the window or control state instead.
thread_local Tracking tracking;

constexpr UINT_PTR kRepeatTimer = 0xFFF0;
constexpr UINT kFirstRepeat = 400, kRepeat = 100;

bool barVertical(HWND hwnd, int bar) {
    if (bar != SB_CTL) return bar == SB_VERT;
    return (GetWindowLongW(hwnd, GWL_STYLE) & SBS_VERT) != 0;
}

// A mirrored bar (a mirrored SCROLLBAR control, a mirrored window's own) is
// laid out from its right end: a point on the screen in the bar's own terms.
POINT onBar(HWND hwnd, const RECT& screen, POINT pt) {
    // The point is reflected within the bar's rectangle. The right edge is exclusive, hence the
    // -1: in a bar from 100 to 200, x 199 becomes 100 and x 100 becomes 199. The height is left
    // alone.
    if (!(GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL)) return pt;
    return POINT{screen.left + screen.right - 1 - pt.x, pt.y};
}

// The bar's values and its rectangle on the screen.
bool barNow(HWND hwnd, int bar, ScrollBarState& values, RECT& screen) {
    if (bar == SB_CTL) {
        ScrollBarState* s = scrollControlState(hwnd);
        if (!s) return false;
        values = *s;
        GetWindowRect(hwnd, &screen);
        return true;
    }
    Lock lock(state().mutex);
    auto window = windowOf(hwnd);
    if (!window) return false;
    values = window->bars[bar];
    RECT frame = screenRectOf(*window);
    screen = windowBarRect(*window, bar);
    OffsetRect(&screen, frame.left, frame.top);
    return !IsRectEmpty(&screen);
}

// Looks the bar up again instead of keeping a pointer, so a window destroyed in the middle of a
// press is simply passed over.
void setTracking(HWND hwnd, int bar, bool on, int trackPos) {
    if (bar == SB_CTL) {
        if (ScrollBarState* s = scrollControlState(hwnd)) s->tracking = on, s->trackPos = trackPos;
        return;
    }
    Lock lock(state().mutex);
    if (auto window = windowOf(hwnd)) window->bars[bar].tracking = on, window->bars[bar].trackPos = trackPos;
}

// A control is invalidated and painted at once through its own WM_PAINT. A window's bars lie
// outside its client area, so they are drawn straight into the window DC, both bars together.
// Neither path waits for the message loop, which keeps the picture in step with the mouse.
void redrawBar(HWND hwnd, int bar) {
    if (bar == SB_CTL) {
        InvalidateRect(hwnd, nullptr, FALSE);
        UpdateWindow(hwnd);
        return;
    }
    if (!IsWindowVisible(hwnd)) return;
    if (HDC dc = GetWindowDC(hwnd)) {
        paintWindowBars(hwnd, dc);
        ReleaseDC(hwnd, dc);
    }
}

// WM_HSCROLL / WM_VSCROLL: a control's to its parent with itself in lParam,
// a window's own bar's to the window.
void sendScroll(HWND hwnd, int bar, int code, int pos) {
    UINT message = barVertical(hwnd, bar) ? WM_VSCROLL : WM_HSCROLL;
    // Only 16 bits of the position fit beside the code: 70000 arrives as 4464. During a drag the
    // program can read the full value through GetScrollInfo with SIF_TRACKPOS.
    WPARAM wParam = MAKELONG(static_cast<WORD>(code), static_cast<WORD>(pos));
    if (bar == SB_CTL) SendMessageW(GetParent(hwnd), message, wParam, reinterpret_cast<LPARAM>(hwnd));
    else SendMessageW(hwnd, message, wParam, 0);
}

// The same codes serve both directions, because SB_LINELEFT and SB_PAGELEFT have the same values
// as their vertical counterparts. The thumb has no step code and gives -1.
int partCode(BarPart part) {
    switch (part) {
    case BarPart::firstArrow: return SB_LINEUP;
    case BarPart::secondArrow: return SB_LINEDOWN;
    case BarPart::firstPage: return SB_PAGEUP;
    case BarPart::secondPage: return SB_PAGEDOWN;
    default: return -1;
    }
}

// One step of a held arrow or shaft, when the mouse is still on the part
// (the shaft's part moves as the thumb does).
void repeatStep() {
    // The values and layout are read anew at each step, since the program usually moves the bar in
    // answer to the last one. Once the thumb has paged its way under the mouse, the hit is no
    // longer the held part and the stepping pauses.
    ScrollBarState values;
    RECT screen;
    if (!barNow(tracking.hwnd, tracking.bar, values, screen)) return;
    BarLayout l = layoutBar(screen, barVertical(tracking.hwnd, tracking.bar), values);
    tracking.over = hitBar(l, tracking.mouse) == tracking.part;
    if (tracking.over) sendScroll(tracking.hwnd, tracking.bar, partCode(tracking.part), 0);
}

void CALLBACK repeatTimer(HWND hwnd, UINT, UINT_PTR id, DWORD) {
    // A tick can still arrive after the press has ended or another has begun elsewhere; it then
    // removes its own timer and scrolls nothing.
    if (hwnd != tracking.hwnd || tracking.part == BarPart::none || tracking.part == BarPart::thumb) {
        KillTimer(hwnd, id);
        return;
    }
    // Setting the same timer again replaces the first long wait with the short one. It is done
    // before the step, because the scroll message runs the program's code, which may end the
    // press; setting it afterwards would restart a timer that finishTracking had just removed.
    SetTimer(hwnd, kRepeatTimer, kRepeat, repeatTimer);
    repeatStep();
}

// The position the thumb's place under the mouse stands for.
int dragPosition(const ScrollBarState& values, const BarLayout& l, POINT mouse) {
    bool v = l.vertical;
    int thumb = v ? l.thumb.bottom - l.thumb.top : l.thumb.right - l.thumb.left;
    int start = v ? l.shaft.top : l.shaft.left, room = (v ? l.shaft.bottom - l.shaft.top : l.shaft.right - l.shaft.left) - thumb;
    // Taking off the grab distance gives where the thumb's start would be, so the thumb does not
    // jump to the mouse. The clamp holds it at the shaft's ends however far the mouse strays, and
    // movement across the bar is ignored.
    int at = std::clamp(static_cast<int>(v ? mouse.y : mouse.x) - tracking.grab - start, 0, std::max(room, 1));
    long long span = static_cast<long long>(highestPos(values)) - values.min;
    // The reverse of the offset in layoutBar, also rounded. With the shaft starting at 16, room
    // 152, span 90, a grab of 5 and the mouse at 97, `at` is 76 and the result (90 * 76 + 76) /
    // 152 = 45.
    return values.min + static_cast<int>((span * at + room / 2) / std::max(room, 1));
}

// The layout serves only for the shaft and the thumb's length, so it does not matter which
// position it is made from. Mouse moves too small to change the position send nothing.
void dragTo(POINT mouse) {
    ScrollBarState values;
    RECT screen;
    if (!barNow(tracking.hwnd, tracking.bar, values, screen)) return;
    int before = values.trackPos;
    values.tracking = false;
    BarLayout l = layoutBar(screen, barVertical(tracking.hwnd, tracking.bar), values);
    if (!l.hasThumb) return;
    int pos = dragPosition(values, l, mouse);
    // Stored before the redraw and the message, since the picture is drawn from trackPos and the
    // program may ask for it while handling SB_THUMBTRACK.
    setTracking(tracking.hwnd, tracking.bar, true, pos);
    if (pos == before) return;
    redrawBar(tracking.hwnd, tracking.bar);
    sendScroll(tracking.hwnd, tracking.bar, SB_THUMBTRACK, pos);
}

void finishTracking() {
    // The record is copied and cleared before anything else, because releasing the capture and
    // sending messages can run code that comes back here. A cleared record also makes the redraw
    // below show the part as released.
    Tracking done = tracking;
    tracking = Tracking{};
    KillTimer(done.hwnd, kRepeatTimer);
    // The capture is released only if this window still holds it; another window may have taken it
    // meanwhile.
    if (GetCapture() == done.hwnd) ReleaseCapture();
    if (done.part == BarPart::thumb) {
        ScrollBarState values;
        RECT screen;
        if (barNow(done.hwnd, done.bar, values, screen)) {
            setTracking(done.hwnd, done.bar, false, values.trackPos);
            sendScroll(done.hwnd, done.bar, SB_THUMBPOSITION, values.trackPos);
        }
    }
    // Drawn after SB_THUMBPOSITION, when the program has had its chance to set the position. With
    // tracking off the thumb is drawn from that real position, so it springs back if the program
    // left it unchanged.
    redrawBar(done.hwnd, done.bar);
    sendScroll(done.hwnd, done.bar, SB_ENDSCROLL, 0);
}

}  // namespace

// The thumb is reported as none because it has no pressed look, and so is an arrow or shaft that
// the mouse has left while the button is held.
BarPart pressedScrollPart(HWND hwnd, int bar) {
    if (tracking.hwnd != hwnd || tracking.bar != bar || !tracking.over || tracking.part == BarPart::thumb) return BarPart::none;
    return tracking.part;
}

void startScrollTracking(HWND hwnd, int bar, POINT screen) {
    // One press at a time for each thread: a second start is ignored until finishTracking has
    // cleared the first.
    if (tracking.hwnd) return;
    ScrollBarState values;
    RECT rect;
    if (!barNow(hwnd, bar, values, rect) || !IsWindowEnabled(hwnd)) return;
    screen = onBar(hwnd, rect, screen);
    BarLayout l = layoutBar(rect, barVertical(hwnd, bar), values);
    BarPart part = hitBar(l, screen);
    if (part == BarPart::none || !scrollable(values)) return;
    if (part == BarPart::firstArrow && (values.disabledArrows & ESB_DISABLE_UP)) return;
    if (part == BarPart::secondArrow && (values.disabledArrows & ESB_DISABLE_DOWN)) return;
    // Recorded before the redraw and the first scroll message, as both lead to code that reads it.
    tracking = Tracking{hwnd, bar, part, 0, true, screen};
    SetCapture(hwnd);
    if (part == BarPart::thumb) {
        tracking.grab = l.vertical ? screen.y - l.thumb.top : screen.x - l.thumb.left;
        // The tracked position starts at the real one, so the thumb stays in place until the mouse
        // moves. No scroll message is sent yet.
        setTracking(hwnd, bar, true, values.pos);
        return;
    }
    redrawBar(hwnd, bar);
    sendScroll(hwnd, bar, partCode(part), 0);
    // If the press already ended while the first scroll message was handled, the timer set here
    // finds no matching press at its first tick and removes itself.
    SetTimer(hwnd, kRepeatTimer, kFirstRepeat, repeatTimer);
}

// True means that the message was used up here and must not go on to the window. Button-down
// messages are swallowed without effect, so a second click cannot start anything during a press.
bool takenByScrollTracking(const MSG& msg) {
    if (!tracking.hwnd || msg.hwnd != tracking.hwnd) return false;
    if (msg.message != WM_MOUSEMOVE && msg.message != WM_LBUTTONUP && msg.message != WM_NCMOUSEMOVE && msg.message != WM_NCLBUTTONUP &&
        msg.message != WM_LBUTTONDOWN && msg.message != WM_LBUTTONDBLCLK)
        return false;
    // The halves are read as signed, since a captured mouse can be left of or above the origin:
    // 0xFFF6 means -10, not 65526.
    POINT screen{static_cast<SHORT>(LOWORD(msg.lParam)), static_cast<SHORT>(HIWORD(msg.lParam))};
    // Client mouse messages carry client coordinates and non-client ones already carry screen
    // coordinates, so only the first kind is converted.
    if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) ClientToScreen(msg.hwnd, &screen);
    {
        ScrollBarState values;
        RECT rect;
        if (barNow(tracking.hwnd, tracking.bar, values, rect)) screen = onBar(tracking.hwnd, rect, screen);
    }
    // Kept for repeatStep, which runs from the timer and has no mouse message of its own. The
    // point is already turned for a mirrored bar.
    tracking.mouse = screen;
    if (msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP) {
        finishTracking();
    } else if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE) {
        if (tracking.part == BarPart::thumb) dragTo(screen);
        else {
            bool wasOver = tracking.over;
            ScrollBarState values;
            RECT rect;
            if (barNow(tracking.hwnd, tracking.bar, values, rect))
                tracking.over = hitBar(layoutBar(rect, barVertical(tracking.hwnd, tracking.bar), values), screen) == tracking.part;
            // Redrawn only when the mouse enters or leaves the held part, not at every move. The
            // timer keeps running meanwhile, so stepping resumes when the mouse comes back.
            if (wasOver != tracking.over) redrawBar(tracking.hwnd, tracking.bar);
        }
    }
    return true;
}

}  // namespace dx::user

using namespace dx::user;

namespace {

bool validBar(int bar) { return bar == SB_CTL || bar == SB_HORZ || bar == SB_VERT; }

// A window bar's values changed: the bar is shown when there is something to
// scroll and hidden when not (or disabled, with SIF_DISABLENOSCROLL); the
// frame changes when it comes or goes.
void windowBarChanged(HWND hwnd, int bar, bool disableNoScroll, bool redraw) {
    DWORD flag = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    bool shown, wanted;
    {
        Lock lock(state().mutex);
        auto window = windowOf(hwnd);
        if (!window) return;
        ScrollBarState& b = window->bars[bar];
        shown = (window->style & flag) != 0;
        // With SIF_DISABLENOSCROLL a bar that is already shown stays, but a hidden one does not
        // appear until there is something to scroll.
        wanted = scrollable(b) || (disableNoScroll && shown);
        if (disableNoScroll) b.disabledArrows = scrollable(b) ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH;
    }
    if (shown != wanted) {
        // Called after the lock is released; it takes the lock itself and then changes the frame
        // through SetWindowPos. That frame change stands in for the redraw.
        ShowScrollBar(hwnd, bar, wanted);
        return;
    }
    if (redraw) redrawBar(hwnd, bar);
}

}  // namespace

// For a window's bar the result is the position after clamping, which may differ from the one
// asked for. A control keeps its own values, so its request travels as a message and the answer
// comes from its procedure.
DX_API int SetScrollInfo(HWND hwnd, int nBar, LPCSCROLLINFO lpsi, BOOL redraw) noexcept {
    if (!lpsi || !validBar(nBar) || lpsi->cbSize != sizeof(SCROLLINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (nBar == SB_CTL) return static_cast<int>(SendMessageW(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(lpsi)));
    int pos;
    {
        Lock lock(state().mutex);
        auto window = checkedWindow(hwnd);
        if (!window) return 0;
        applyScrollInfo(window->bars[nBar], *lpsi);
        pos = window->bars[nBar].pos;
    }
    windowBarChanged(hwnd, nBar, (lpsi->fMask & SIF_DISABLENOSCROLL) != 0, redraw != 0);
    return pos;
}

DX_API BOOL GetScrollInfo(HWND hwnd, int nBar, LPSCROLLINFO lpsi) noexcept {
    if (!lpsi || !validBar(nBar) || lpsi->cbSize != sizeof(SCROLLINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (nBar == SB_CTL) return static_cast<BOOL>(SendMessageW(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(lpsi)));
    Lock lock(state().mutex);
    auto window = checkedWindow(hwnd);
    if (!window) return FALSE;
    readScrollInfo(window->bars[nBar], *lpsi);
    return TRUE;
}

// Returns the position from before the change, so it has to be read first.
DX_API int SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw) noexcept {
    int before = GetScrollPos(hWnd, nBar);
    SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, nPos, 0};
    if (!SetScrollInfo(hWnd, nBar, &info, bRedraw) && GetLastError() == ERROR_INVALID_PARAMETER) return 0;
    return before;
}

// Failure also gives 0, which cannot be told from a real position of 0; GetScrollInfo keeps the
// two apart.
DX_API int GetScrollPos(HWND hWnd, int nBar) noexcept {
    SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, 0, 0};
    return GetScrollInfo(hWnd, nBar, &info) ? info.nPos : 0;
}

DX_API BOOL SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw) noexcept {
    // The difference is taken in 64 bits so that it cannot wrap: -2000000000 to 2000000000 spans
    // 4000000000 and is refused. A maximum below the minimum passes and is raised to it by
    // applyScrollInfo.
    if (!validBar(nBar) || static_cast<long long>(nMaxPos) - nMinPos > 0x7FFFFFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    SCROLLINFO info{sizeof info, SIF_RANGE, nMinPos, nMaxPos, 0, 0, 0};
    // The result is a position, and 0 is a valid one, so it is not taken as a sign of failure.
    SetScrollInfo(hWnd, nBar, &info, bRedraw);
    return TRUE;
}

DX_API BOOL GetScrollRange(HWND hWnd, int nBar, int* lpMinPos, int* lpMaxPos) noexcept {
    SCROLLINFO info{sizeof info, SIF_RANGE, 0, 0, 0, 0, 0};
    // Neither output is touched unless both pointers are given and the read succeeds.
    if (!lpMinPos || !lpMaxPos || !GetScrollInfo(hWnd, nBar, &info)) return FALSE;
    *lpMinPos = info.nMin;
    *lpMaxPos = info.nMax;
    return TRUE;
}

DX_API BOOL ShowScrollBar(HWND hWnd, int wBar, BOOL bShow) noexcept {
    // ShowWindow reports whether the window was visible before, not success, so its result is
    // dropped.
    if (wBar == SB_CTL) return ShowWindow(hWnd, bShow ? SW_SHOW : SW_HIDE), TRUE;
    if (wBar != SB_HORZ && wBar != SB_VERT && wBar != SB_BOTH) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD flags = wBar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL) : wBar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    DWORD style, next;
    {
        Lock lock(state().mutex);
        auto window = checkedWindow(hWnd);
        if (!window) return FALSE;
        style = window->style;
        next = bShow ? (style | flags) : (style & ~flags);
        window->style = next;
    }
    // Turning the style bit alone does not move anything; SWP_FRAMECHANGED has the frame and
    // client area worked out again. Skipped when the style was already as asked.
    if (next != style) SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return TRUE;
}

DX_API BOOL EnableScrollBar(HWND hWnd, UINT wSBflags, UINT wArrows) noexcept {
    int bar = static_cast<int>(wSBflags);
    if (bar == SB_CTL) {
        BOOL done = static_cast<BOOL>(SendMessageW(hWnd, SBM_ENABLE_ARROWS, wArrows, 0));
        return done;
    }
    if (bar != SB_HORZ && bar != SB_VERT && bar != SB_BOTH) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool changed = false;
    {
        Lock lock(state().mutex);
        auto window = checkedWindow(hWnd);
        if (!window) return FALSE;
        for (int b = 0; b < 2; ++b) {
            if (bar != SB_BOTH && bar != b) continue;
            // Tells whether any chosen bar really changed, which becomes the return value; with
            // SB_BOTH one change is enough. Only the two arrow bits of the argument are compared
            // and stored.
            changed = changed || window->bars[b].disabledArrows != (wArrows & ESB_DISABLE_BOTH);
            window->bars[b].disabledArrows = wArrows & ESB_DISABLE_BOTH;
        }
    }
    for (int b = 0; b < 2; ++b)
        if (bar == SB_BOTH || bar == b) redrawBar(hWnd, b);
    return changed ? TRUE : FALSE;
}
