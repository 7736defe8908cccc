// Where windows are: showing and hiding, positions and sizes (also deferred
// for several windows), z-order, coordinate mapping, the window under a point.
#include "input_state.h"
#include "window_minimize.h"
#include "window_state.h"

#include "win/errors.h"

#include <algorithm>

namespace dx::user {
namespace {

// Where a client point of the window lies on the screen, and back; the
// screen's own points for null. A mirrored window's x runs leftwards from its
// client area's right edge.
struct ClientMapping {
    // The screen place of client x 0, y 0; for a mirrored window that is the client area's right
    // edge, not its left.
    POINT origin{0, 0};
    bool mirrored = false;
};

// Call with the lock held. Null and a handle no longer known both give the plain mapping, whose
// points are screen points. A mirrored window with its client area at x 100 and 300 wide gets
// origin.x 400.
ClientMapping mappingOf(HWND hwnd) {
    if (!hwnd) return {};
    auto window = windowOf(hwnd);
    if (!window) return {};
    POINT origin = clientOrigin(*window);
    if (!isMirrored(*window)) return ClientMapping{origin, false};
    return ClientMapping{POINT{origin.x + clientWidth(*window), origin.y}, true};
}

// With a mirrored origin.x of 400, client x 10 lies at screen x 390.
POINT toScreen(const ClientMapping& m, POINT p) { return POINT{m.mirrored ? m.origin.x - p.x : m.origin.x + p.x, m.origin.y + p.y}; }

// The inverse of toScreen: mirrored, the same subtraction undoes itself, so 400 - 390 gives 10
// again.
POINT fromScreen(const ClientMapping& m, POINT p) { return POINT{m.mirrored ? m.origin.x - p.x : p.x - m.origin.x, p.y - m.origin.y}; }

// Moves the window within its siblings' list, which runs from the top down; lock held. The window
// is taken out first, so the place is sought among the others alone and it is listed once.
void reorder(Window& window, HWND after) {
    auto& siblings = siblingsOf(window);
    std::erase(siblings, window.handle);
    auto topmost = [](HWND h) {
        auto w = windowOf(h);
        return w && (w->exStyle & WS_EX_TOPMOST);
    };
    // The topmost bit changes before the place is sought, because the search below reads it: a
    // window that just lost it goes beneath the topmost ones.
    if (after == HWND_TOPMOST) window.exStyle |= WS_EX_TOPMOST;
    if (after == HWND_NOTOPMOST) window.exStyle &= ~WS_EX_TOPMOST;
    if (after == HWND_BOTTOM) {
        siblings.push_back(window.handle);
        return;
    }
    auto at = siblings.begin();
    if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
        // A plain top-level window asking for the top stops below the topmost ones: with T1, T2, A
        // in the list, B goes between T2 and A. Topmost windows and children go to the very front.
        if (!isChildWindow(window) && !(window.exStyle & WS_EX_TOPMOST))
            while (at != siblings.end() && topmost(*at)) ++at;
    } else {
        at = std::find(siblings.begin(), siblings.end(), after);
        // Directly beneath the given sibling; if that one is not in the list, the window goes to
        // the front.
        at = at == siblings.end() ? siblings.begin() : at + 1;
    }
    siblings.insert(at, window.handle);
}

// Call with the lock held; a focus on any descendant counts as the window's own.
bool containsFocus(HWND hwnd) {
    HWND focus = state().focus;
    return focus && (focus == hwnd || isDescendant(focus, hwnd));
}

// After a top-level window stops being active: its owner, else another
// visible window of its thread, else none.
void activateAnother(HWND leaving) {
    HWND next = nullptr;
    {
        // The choice is made under the lock, the activation after it, since SetActiveWindow sends
        // messages whose handlers may call back into this code.
        Lock lock(state().mutex);
        auto window = windowOf(leaving);
        if (!window || state().active != leaving) return;
        // The owner comes first, even one of another thread, provided it is visible and enabled.
        if (auto owner = windowOf(window->owner); owner && isVisible(*owner) && !(owner->style & WS_DISABLED)) next = owner->handle;
        // The list runs from the top down, so the uppermost window that qualifies is taken.
        for (HWND top : state().topLevel) {
            if (next) break;
            auto other = windowOf(top);
            if (other && top != leaving && other->thread == window->thread && isVisible(*other) && !other->destroying &&
                !(other->style & WS_DISABLED))
                next = top;
        }
    }
    // Null when nothing qualified: the process then has no active window.
    SetActiveWindow(next);
}

// Takes the focus out of the window and its descendants: a child's goes to its parent, unless that
// is being destroyed; a top-level window's goes nowhere. A focus elsewhere is left alone.
void focusLeaves(HWND hwnd) {
    HWND parent = nullptr;
    bool inside;
    {
        Lock lock(state().mutex);
        auto window = windowOf(hwnd);
        inside = window && containsFocus(hwnd);
        if (window && isChildWindow(*window))
            if (auto p = windowOf(window->parent); p && !p->destroying) parent = p->handle;
    }
    if (inside) SetFocus(parent);
}

}  // namespace

// Each step does nothing when the window holds no such input. Call it without the lock, as all
// three can send messages.
void releaseInputOf(HWND hwnd) {
    HWND capture = GetCapture();
    if (capture && (capture == hwnd || IsChild(hwnd, capture))) ReleaseCapture();
    focusLeaves(hwnd);
    activateAnother(hwnd);
}

}  // namespace dx::user

using namespace dx::user;

// Works in steps, with the lock held only between messages: fill in the request, let the window
// alter it, store the result, have the client area worked out, invalidate, then report. Any
// handler may destroy the window, so each step looks it up anew.
DX_API BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) noexcept {
    WINDOWPOS pos{hWnd, hWndInsertAfter, X, Y, cx, cy, uFlags};
    {
        Lock lock(state().mutex);
        auto window = checkedWindow(hWnd);
        if (!window) return FALSE;
        // Values the caller told us to ignore are replaced by the present ones, so the handler
        // sees real numbers and the comparison below finds no change.
        if (uFlags & SWP_NOMOVE) pos.x = window->rect.left, pos.y = window->rect.top;
        if (uFlags & SWP_NOSIZE) pos.cx = window->rect.right - window->rect.left, pos.cy = window->rect.bottom - window->rect.top;
        bool visible = (window->style & WS_VISIBLE) != 0;
        // Showing a visible window or hiding a hidden one is dropped here, so shown and hidden
        // below normally mean a real change.
        if (visible) pos.flags &= ~SWP_SHOWWINDOW;
        if (!visible) pos.flags &= ~SWP_HIDEWINDOW;
    }
    // The handler may rewrite pos; from here on pos counts, not the parameters.
    if (!(pos.flags & SWP_NOSENDCHANGING)) SendMessageW(hWnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    bool sized, shown, hidden;
    RECT oldRect;
    {
        Lock lock(state().mutex);
        auto window = checkedWindow(hWnd);
        if (!window) return FALSE;
        oldRect = window->rect;
        // A negative size becomes an empty one: cx -5 gives a width of 0.
        RECT next{pos.x, pos.y, pos.x + std::max(pos.cx, 0), pos.y + std::max(pos.cy, 0)};
        // The flags are brought in line with what really changed, since the repaint below and
        // WM_WINDOWPOSCHANGED go by them. Asking for 10, 10, 100 by 50 of a window already there
        // sets both flags and skips WM_NCCALCSIZE.
        if (next.left == oldRect.left && next.top == oldRect.top) pos.flags |= SWP_NOMOVE;
        sized = next.right - next.left != oldRect.right - oldRect.left || next.bottom - next.top != oldRect.bottom - oldRect.top;
        if (!sized) pos.flags |= SWP_NOSIZE;
        window->rect = next;
        if (!(pos.flags & SWP_NOZORDER)) reorder(*window, pos.hwndInsertAfter);
        shown = (pos.flags & SWP_SHOWWINDOW) != 0;
        hidden = (pos.flags & SWP_HIDEWINDOW) != 0;
        if (shown) window->style |= WS_VISIBLE;
        if (hidden) window->style &= ~WS_VISIBLE;
    }
    if (sized || (pos.flags & SWP_FRAMECHANGED)) {
        RECT frame, client;
        {
            Lock lock(state().mutex);
            auto window = windowOf(hWnd);
            if (!window) return FALSE;
            // The message gets the window's rectangle and shrinks it to the client area. The frame
            // copy is kept to make the answer relative to the window's corner: a frame at 100, 50
            // and a client area at 104, 73 store 4, 23.
            frame = client = window->rect;
        }
        SendMessageW(hWnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&client));
        Lock lock(state().mutex);
        if (auto window = windowOf(hWnd))
            window->client = RECT{client.left - frame.left, client.top - frame.top, client.right - frame.left, client.bottom - frame.top};
    }
    if (!(pos.flags & SWP_NOREDRAW)) {
        Lock lock(state().mutex);
        auto window = windowOf(hWnd);
        bool moved = !(pos.flags & SWP_NOMOVE);
        // Every window shares its top-level window's surface: a moved window
        // has no pixels at its new place until it paints there.
        if (window && (shown || sized || moved || (pos.flags & SWP_FRAMECHANGED))) invalidateWindow(*window, nullptr, true, true);
        // The place it left is the parent's and the siblings' beneath it: all
        // of them draw it again, or the old pixels stay.
        if (window && (hidden || moved || sized) && isChildWindow(*window))
            if (auto parent = windowOf(window->parent)) {
                RECT parentArea = inClientPixels(*parent, oldRect);
                invalidateWindow(*parent, &parentArea, true, true);
            }
    }
    // Sent even when nothing changed, with the flags telling so.
    SendMessageW(hWnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    if (hidden) {
        // Input leaves after WS_VISIBLE is gone, so the window cannot be picked as the next one to
        // activate.
        focusLeaves(hWnd);
        if (!(GetWindowLongW(hWnd, GWL_STYLE) & WS_CHILD)) activateAnother(hWnd);
    }
    return TRUE;
}

// Returns whether the window was visible before the call, not whether the call worked.
DX_API BOOL ShowWindow(HWND hWnd, int nCmdShow) noexcept {
    bool wasVisible, child;
    {
        Lock lock(state().mutex);
        auto window = checkedWindow(hWnd);
        if (!window) return FALSE;
        wasVisible = (window->style & WS_VISIBLE) != 0;
        child = isChildWindow(*window);
    }
    // False means that nothing is left to do here, and the earlier visibility is returned at once.
    if (!applyIconicState(hWnd, nCmdShow)) return wasVisible ? TRUE : FALSE;
    bool show = nCmdShow != SW_HIDE;
    // Children are never activated, nor are windows shown by the commands that leave activation
    // alone.
    bool activate = !child && show && nCmdShow != SW_SHOWNOACTIVATE && nCmdShow != SW_SHOWNA &&
                    nCmdShow != SW_SHOWMINNOACTIVE && nCmdShow != SW_MINIMIZE;
    if (show != wasVisible) {
        // Sent while WS_VISIBLE still has its old value; SetWindowPos below changes it.
        SendMessageW(hWnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
        if (!activate) flags |= SWP_NOACTIVATE;
        SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, flags);
    }
    // SetWindowPos does not activate what it shows, so that happens here, also for a window that
    // was already visible.
    if (activate && GetActiveWindow() != hWnd) SetActiveWindow(hWnd);
    return wasVisible ? TRUE : FALSE;
}

DX_API BOOL IsWindowVisible(HWND hWnd) noexcept {
    Lock lock(state().mutex);
    auto window = windowOf(hWnd);
    return window && isVisible(*window) ? TRUE : FALSE;
}

// Returns whether the window was disabled before, so enabling an enabled window gives FALSE.
DX_API BOOL EnableWindow(HWND hWnd, BOOL bEnable) noexcept {
    bool wasDisabled;
    {
        Lock lock(state().mutex);
        auto window = checkedWindow(hWnd);
        if (!window) return FALSE;
        wasDisabled = (window->style & WS_DISABLED) != 0;
        // Already in the wanted state, so no message: for a disabled window and bEnable FALSE both
        // sides are true, and TRUE is returned.
        if (wasDisabled == !bEnable) return wasDisabled ? TRUE : FALSE;
        if (bEnable) window->style &= ~WS_DISABLED;
        else window->style |= WS_DISABLED;
    }
    // A disabled window must not keep the mouse or the keyboard; both go before WM_ENABLE tells
    // it.
    if (!bEnable) {
        HWND capture = GetCapture();
        if (capture && (capture == hWnd || IsChild(hWnd, capture))) ReleaseCapture();
        focusLeaves(hWnd);
    }
    SendMessageW(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

DX_API BOOL IsWindowEnabled(HWND hWnd) noexcept {
    Lock lock(state().mutex);
    auto window = windowOf(hWnd);
    return window && !(window->style & WS_DISABLED) ? TRUE : FALSE;
}

DX_API BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint) noexcept {
    return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

DX_API BOOL BringWindowToTop(HWND hWnd) noexcept {
    return SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

DX_API BOOL GetWindowRect(HWND hWnd, LPRECT lpRect) noexcept {
    if (!lpRect) return FALSE;
    Lock lock(state().mutex);
    auto window = checkedWindow(hWnd);
    if (!window) return FALSE;
    *lpRect = screenRectOf(*window);
    return TRUE;
}

// The stored client area is relative to the window's corner, the answer starts at 0, 0: 4, 23,
// 204, 173 becomes 0, 0, 200, 150.
DX_API BOOL GetClientRect(HWND hWnd, LPRECT lpRect) noexcept {
    if (!lpRect) return FALSE;
    Lock lock(state().mutex);
    auto window = checkedWindow(hWnd);
    if (!window) return FALSE;
    *lpRect = RECT{0, 0, window->client.right - window->client.left, window->client.bottom - window->client.top};
    return TRUE;
}

// A null window stands for the screen. An unknown handle gives 0, which is also the answer for two
// windows with the same origin.
DX_API int MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints) noexcept {
    Lock lock(state().mutex);
    if ((hWndFrom && !checkedWindow(hWndFrom)) || (hWndTo && !checkedWindow(hWndTo))) return 0;
    ClientMapping from = mappingOf(hWndFrom), to = mappingOf(hWndTo);
    // Each point goes by way of the screen: 10, 5 in a client area at 100, 50 is 110, 55 there,
    // and 80, 35 in one at 30, 20.
    for (UINT i = 0; lpPoints && i < cPoints; ++i) lpPoints[i] = fromScreen(to, toScreen(from, lpPoints[i]));
    // Two points between a mirrored and an unmirrored window are taken for a
    // rectangle, whose left and right edges change places: it stays ordered.
    if (lpPoints && cPoints == 2 && from.mirrored != to.mirrored) std::swap(lpPoints[0].x, lpPoints[1].x);
    // The result is where the source's 0, 0 lands, x in the low word and y in the high one; it is
    // worked out even without points.
    POINT zero = fromScreen(to, toScreen(from, POINT{0, 0}));
    return MAKELONG(static_cast<WORD>(zero.x), static_cast<WORD>(zero.y));
}

DX_API BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint) noexcept {
    // The handle is tested here because MapWindowPoints would take null for the screen.
    if (!lpPoint || !IsWindow(hWnd)) return FALSE;
    MapWindowPoints(hWnd, nullptr, lpPoint, 1);
    return TRUE;
}

DX_API BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint) noexcept {
    if (!lpPoint || !IsWindow(hWnd)) return FALSE;
    MapWindowPoints(nullptr, hWnd, lpPoint, 1);
    return TRUE;
}

// Goes from a wanted client area to the window around it: insets of 4, 23, 4, 4 turn 0, 0, 200,
// 100 into -4, -23, 204, 104. The menu counts as a single row.
DX_API BOOL AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle) noexcept {
    if (!lpRect) return FALSE;
    RECT insets = frameInsets(dwStyle, dwExStyle);
    lpRect->left -= insets.left;
    lpRect->top -= insets.top + (bMenu ? GetSystemMetrics(SM_CYMENU) : 0);
    lpRect->right += insets.right;
    lpRect->bottom += insets.bottom;
    return TRUE;
}

namespace {

// Lock held. The right and bottom edges are outside, so of two windows side by side just one
// contains a point on their border.
bool screenRectContains(const Window& window, POINT pt) {
    RECT r = screenRectOf(window);
    return PtInRect(&r, pt) != 0;
}

// Whether the window takes the point: visible, enabled, covering it and not
// transparent to its hit test.
bool takesPoint(HWND hwnd, POINT pt) {
    {
        Lock lock(state().mutex);
        auto window = windowOf(hwnd);
        if (!window || !(window->style & WS_VISIBLE) || (window->style & WS_DISABLED) || !screenRectContains(*window, pt))
            return false;
    }
    // Sent without the lock. The screen point travels as two 16-bit words, so a negative
    // coordinate arrives as its two's complement.
    return SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELONG(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y))) != HTTRANSPARENT;
}

// Goes down through the first child that takes the point, and does not return to that child's
// siblings. The list is copied because hit test handlers may change it meanwhile.
HWND deepest(HWND hwnd, POINT pt) {
    std::vector<HWND> children;
    {
        Lock lock(state().mutex);
        if (auto window = windowOf(hwnd)) children = window->children;
    }
    for (HWND child : children)
        if (takesPoint(child, pt)) return deepest(child, pt);
    return hwnd;
}

}  // namespace

namespace dx::user {

// Tries the top-level windows from the top down, over a copy for the same reason as in deepest.
HWND windowAtPoint(POINT pt) {
    std::vector<HWND> tops;
    {
        Lock lock(state().mutex);
        tops = state().topLevel;
    }
    for (HWND top : tops)
        if (takesPoint(top, pt)) return deepest(top, pt);
    return nullptr;
}

}  // namespace dx::user

DX_API HWND WindowFromPoint(POINT Point) noexcept { return windowAtPoint(Point); }

// Looks at direct children alone, hidden and disabled ones too, and sends no hit test, so the lock
// can stay held. The point and the children's rectangles are both in the parent's client
// coordinates.
DX_API HWND ChildWindowFromPoint(HWND hWndParent, POINT Point) noexcept {
    Lock lock(state().mutex);
    auto parent = checkedWindow(hWndParent);
    if (!parent) return nullptr;
    RECT client{0, 0, parent->client.right - parent->client.left, parent->client.bottom - parent->client.top};
    if (!PtInRect(&client, Point)) return nullptr;
    for (HWND child : parent->children)
        if (auto c = windowOf(child); c && PtInRect(&c->rect, Point)) return child;
    return hWndParent;
}

namespace {

struct DeferredPositions {
    std::vector<WINDOWPOS> positions;
};
// The open sets by number, guarded by the window system's lock; the number itself is the handle
// given out.
std::map<DWORD, DeferredPositions> deferred;
// Starts at 1 because a handle of 0 would read as failure.
DWORD nextDeferred = 1;

}  // namespace

DX_API HDWP BeginDeferWindowPos(int nNumWindows) noexcept {
    if (nNumWindows < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Lock lock(state().mutex);
    DWORD value = nextDeferred++;
    // The count is a hint for the reserve, capped so that a huge one costs little; the set grows
    // beyond it as needed.
    deferred[value].positions.reserve(static_cast<size_t>(std::min(nNumWindows, 1024)));
    return reinterpret_cast<HDWP>(static_cast<UINT_PTR>(value));
}

DX_API HDWP DeferWindowPos(HDWP hWinPosInfo, HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy,
                           UINT uFlags) noexcept {
    Lock lock(state().mutex);
    auto it = deferred.find(static_cast<DWORD>(reinterpret_cast<UINT_PTR>(hWinPosInfo)));
    if (it == deferred.end()) {
        SetLastError(ERROR_INVALID_DWP_HANDLE);
        return nullptr;
    }
    if (!checkedWindow(hWnd)) {
        deferred.erase(it);  // as Windows does, a failed call ends the set
        return nullptr;
    }
    // A window named again keeps its place in the order, but the new request replaces the old one
    // whole; flags are not merged.
    for (WINDOWPOS& pos : it->second.positions)
        if (pos.hwnd == hWnd) {
            pos = WINDOWPOS{hWnd, hWndInsertAfter, x, y, cx, cy, uFlags};
            return hWinPosInfo;
        }
    it->second.positions.push_back(WINDOWPOS{hWnd, hWndInsertAfter, x, y, cx, cy, uFlags});
    return hWinPosInfo;
}

DX_API BOOL EndDeferWindowPos(HDWP hWinPosInfo) noexcept {
    std::vector<WINDOWPOS> positions;
    {
        Lock lock(state().mutex);
        auto it = deferred.find(static_cast<DWORD>(reinterpret_cast<UINT_PTR>(hWinPosInfo)));
        if (it == deferred.end()) {
            SetLastError(ERROR_INVALID_DWP_HANDLE);
            return FALSE;
        }
        // The set is taken out and its handle ended before any window moves, so handlers run
        // without the lock and cannot alter the list being walked.
        positions = std::move(it->second.positions);
        deferred.erase(it);
    }
    // One failure does not stop the rest; it shows in the result alone.
    BOOL all = TRUE;
    for (const WINDOWPOS& p : positions)
        if (!SetWindowPos(p.hwnd, p.hwndInsertAfter, p.x, p.y, p.cx, p.cy, p.flags)) all = FALSE;
    return all;
}

DX_API HWND GetActiveWindow() noexcept {
    Lock lock(state().mutex);
    return state().active;
}

DX_API HWND GetForegroundWindow() noexcept { return GetActiveWindow(); }

// Null leaves no window active. Null is also returned when the handle is bad, when a hook refuses,
// or when no window was active before.
DX_API HWND SetActiveWindow(HWND hWnd) noexcept {
    HWND old;
    {
        Lock lock(state().mutex);
        if (hWnd) {
            auto window = checkedWindow(hWnd);
            if (!window) return nullptr;
            // A child stands for its top-level window.
            hWnd = rootOf(window)->handle;
        }
        old = state().active;
        if (old == hWnd) return old;
    }
    // The hook is asked before any message or change, so a refusal leaves everything as it was.
    CBTACTIVATESTRUCT cbt{FALSE, old};
    if (hWnd && cbtHookRefuses(HCBT_ACTIVATE, reinterpret_cast<WPARAM>(hWnd), reinterpret_cast<LPARAM>(&cbt))) return nullptr;
    // The old window hears first, while it is still recorded as the active one.
    if (old && IsWindow(old)) {
        SendMessageW(old, WM_NCACTIVATE, FALSE, 0);
        SendMessageW(old, WM_ACTIVATE, MAKELONG(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(hWnd));
        HWND focus = GetFocus();
        if (focus && (focus == old || IsChild(old, focus))) {
            {
                Lock lock(state().mutex);
                // Cleared before WM_KILLFOCUS, so GetFocus answers null in its handler.
                state().focus = nullptr;
            }
            SendMessageW(focus, WM_KILLFOCUS, 0, 0);
        }
    }
    {
        Lock lock(state().mutex);
        state().active = hWnd;
        if (auto window = windowOf(hWnd)) {
            reorder(*window, HWND_TOP);
            // Every owner up the chain remembers this window, which GetLastActivePopup later
            // checks and returns.
            for (auto owner = windowOf(window->owner); owner; owner = windowOf(owner->owner)) owner->lastActivePopup = hWnd;
        }
    }
    if (hWnd) {
        SendMessageW(hWnd, WM_NCACTIVATE, TRUE, 0);
        SendMessageW(hWnd, WM_ACTIVATE, MAKELONG(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(old));
    }
    return old;
}

DX_API BOOL SetForegroundWindow(HWND hWnd) noexcept {
    if (!IsWindow(hWnd)) return FALSE;
    SetActiveWindow(hWnd);
    return TRUE;
}

DX_API HWND GetFocus() noexcept {
    Lock lock(state().mutex);
    return state().focus;
}

DX_API HWND SetFocus(HWND hWnd) noexcept {
    HWND old;
    {
        Lock lock(state().mutex);
        if (hWnd && !checkedWindow(hWnd)) return nullptr;
        old = state().focus;
        if (old == hWnd) return old;
    }
    if (hWnd) {
        // The focus belongs in the active window, so the target's top-level window is activated
        // first.
        HWND root = GetAncestor(hWnd, GA_ROOT);
        if (GetActiveWindow() != root) SetActiveWindow(root);
        Lock lock(state().mutex);
        // Read again, since activation takes the focus from the old window and its handlers may
        // already have set it, perhaps to this very window.
        old = state().focus;
        if (old == hWnd) return old;
    }
    if (cbtHookRefuses(HCBT_SETFOCUS, reinterpret_cast<WPARAM>(hWnd), reinterpret_cast<LPARAM>(old))) return nullptr;
    if (old && IsWindow(old)) SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
    {
        Lock lock(state().mutex);
        // The WM_KILLFOCUS handler may have destroyed the target; a dead handle is not stored.
        state().focus = windowOf(hWnd) ? hWnd : nullptr;
    }
    if (hWnd && IsWindow(hWnd)) SendMessageW(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

DX_API HWND GetCapture() noexcept {
    Lock lock(state().mutex);
    return state().capture;
}

DX_API HWND SetCapture(HWND hWnd) noexcept {
    HWND old;
    {
        Lock lock(state().mutex);
        if (hWnd && !checkedWindow(hWnd)) return nullptr;
        old = state().capture;
        // Stored before the message, so the loser's handler already sees the new holder. Capturing
        // again for the same window sends nothing.
        state().capture = hWnd;
    }
    if (old && old != hWnd) SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
    return old;
}

DX_API BOOL ReleaseCapture() noexcept {
    HWND old;
    {
        Lock lock(state().mutex);
        old = state().capture;
        // Cleared before WM_CAPTURECHANGED, so a handler that calls ReleaseCapture again finds
        // nothing to release and the messages do not go round.
        state().capture = nullptr;
    }
    if (old) SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}
