// Creating and destroying windows, in the order of messages Windows sends.
// Handles are never reused: a destroyed window's handle stays invalid.
#include "input_state.h"
#include "menu_state.h"
#include "window_classes.h"
#include "window_state.h"

#include "win/errors.h"
#include "win/sync.h"

#include <algorithm>

namespace dx::user {
namespace {

// Handles are counted upwards in steps of two from nextWindow. Past this limit creation fails with
// ERROR_NOT_ENOUGH_MEMORY, so the counter does not wrap round to a handle already given out.
constexpr DWORD kLastHandle = 0x7FFFFFFE;
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;

// The owner of a top-level window is the root of the window named.
HWND ownerOf(HWND named) {
    auto window = rootOf(windowOf(named));
    return window ? window->handle : nullptr;
}

// The list runs from the topmost window down. With topmost T and ordinary A and B in the order T,
// A, B, a new ordinary window N gives T, N, A, B, while a new topmost one goes in front of T. The
// caller holds the state lock.
void placeInZOrder(Window& window) {
    auto& siblings = siblingsOf(window);
    if (isChildWindow(window)) {
        siblings.push_back(window.handle);  // a new child goes below its siblings: dialog order is tab order
        return;
    }
    auto at = siblings.begin();
    if (!(window.exStyle & WS_EX_TOPMOST))
        while (at != siblings.end()) {
            auto other = windowOf(*at);
            if (!other || !(other->exStyle & WS_EX_TOPMOST)) break;
            ++at;
        }
    siblings.insert(at, window.handle);
}

// Climbs the parent chain from hwnd, naming at each step the id of the child just below the
// receiver, with hwnd itself as lParam throughout. For button B in panel P in frame F, P hears B's
// id and F hears P's id. The climb ends at a window that is not a child or has
// WS_EX_NOPARENTNOTIFY. The lock is dropped before each send, so a handler does not run under it.
void parentNotify(HWND hwnd, WORD event) {
    HWND child = hwnd;
    for (;;) {
        HWND parent;
        LONG_PTR id;
        {
            Lock lock(state().mutex);
            auto window = windowOf(child);
            if (!window || !isChildWindow(*window) || (window->exStyle & WS_EX_NOPARENTNOTIFY)) return;
            parent = window->parent;
            id = window->id;
        }
        sendTo(parent, WM_PARENTNOTIFY, MAKELONG(event, static_cast<WORD>(id)), reinterpret_cast<LPARAM>(hwnd));
        child = parent;
    }
}

// The last step of destruction: the handle is no longer valid.
void release(const std::shared_ptr<Window>& window) {
    // The caller holds the state lock and its own shared_ptr, which keeps the object alive after
    // the map entry goes.
    State& s = state();
    // Code still holding a shared_ptr to the window can tell from this flag that it was destroyed.
    window->gone = true;
    std::erase(siblingsOf(*window), window->handle);
    if (window->parent)
        if (auto parent = windowOf(window->parent)) std::erase(parent->children, window->handle);
    std::erase(s.topLevel, window->handle);
    window->windowClass->windows--;
    forgetTimersOf(window->handle);
    // A window without WS_CHILD keeps its menu bar in id. A child's id is a plain number and must
    // not be taken for a menu.
    destroyMenusOf(window->handle, (window->style & WS_CHILD) ? nullptr : reinterpret_cast<HMENU>(window->id));
    if (s.focus == window->handle) s.focus = nullptr;
    if (s.active == window->handle) s.active = nullptr;
    if (s.capture == window->handle) s.capture = nullptr;
    // Some owned windows can outlive their owner, such as those of another thread, which
    // DestroyWindow refuses. They must not keep a dead handle as owner.
    for (auto& [value, other] : s.windows)
        if (other->owner == window->handle) other->owner = nullptr;
    s.windows.erase(handleValue(window->handle));
}

// Marks the whole subtree under the caller's lock, so that a handler calling DestroyWindow on any
// of these windows during the teardown gets TRUE at once and does not start a second one.
void markDestroying(Window& window) {
    window.destroying = true;
    for (HWND child : window.children)
        if (auto c = windowOf(child)) markDestroying(*c);
}

// Goes from parent to children, whereas sendNcDestroy goes from children to parent. For F with
// children A and B the order is WM_DESTROY to F, A, B, then WM_NCDESTROY to A, B, F. The list is
// copied after F's own handler has run, so changes it made to the children are seen.
void sendDestroy(HWND hwnd) {
    sendTo(hwnd, WM_DESTROY, 0, 0);
    std::vector<HWND> children;
    {
        Lock lock(state().mutex);
        if (auto window = windowOf(hwnd)) children = window->children;
    }
    for (HWND child : children) sendDestroy(child);
}

// Works on a copy of the child list because release takes each child out of the parent's list as
// it goes. The handle stays valid through WM_NCDESTROY and is released just after it.
void sendNcDestroy(HWND hwnd) {
    std::vector<HWND> children;
    {
        Lock lock(state().mutex);
        if (auto window = windowOf(hwnd)) children = window->children;
    }
    for (HWND child : children) sendNcDestroy(child);
    sendTo(hwnd, WM_NCDESTROY, 0, 0);
    Lock lock(state().mutex);
    // Looked up afresh, since a handler may have brought about the release already.
    if (auto window = windowOf(hwnd)) {
        // Must come before release: it finds the window by its handle to drop the surface.
        dropSurfaceDCs(hwnd);
        release(window);
    }
}

// A creation a WH_CBT hook refused: the window goes without a message.
HWND refused(HWND hwnd) {
    Lock lock(state().mutex);
    if (auto window = windowOf(hwnd)) release(window);
    return nullptr;
}

// Creation failed after the window existed: it goes as a destroyed window goes.
HWND abandon(HWND hwnd, bool created) {
    // WM_DESTROY answers WM_CREATE. A window that refused WM_NCCREATE was not sent WM_CREATE, so
    // it gets WM_NCDESTROY alone.
    if (created) sendDestroy(hwnd);
    sendNcDestroy(hwnd);
    return nullptr;
}

}  // namespace

}  // namespace dx::user

using namespace dx::user;

// Registers the window under the lock, then sends the creation messages without it. Any handler
// may destroy the window, so its handle is tested again between steps; the local shared_ptr keeps
// the object readable even then.
DX_API HWND CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y,
                            int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                            LPVOID lpParam) noexcept {
    try {
        ensureSystemClasses();
        State& s = state();
        HWND hwnd;
        std::shared_ptr<Window> window;
        CREATESTRUCTW cs{};
        {
            Lock lock(s.mutex);
            if (!lpClassName) {
                SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
                return nullptr;
            }
            auto windowClass = findClassLocked(lpClassName, hInstance);
            if (!windowClass) {
                SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
                return nullptr;
            }
            // WS_POPUP wins over WS_CHILD here: with both bits set, hWndParent leads to an owner
            // and not to a parent.
            bool child = (dwStyle & (WS_CHILD | WS_POPUP)) == WS_CHILD;
            if (hWndParent && !checkedWindow(hWndParent)) return nullptr;
            if (child && !hWndParent) {
                SetLastError(ERROR_TLW_WITH_WSCHILD);
                return nullptr;
            }
            if (s.nextWindow > kLastHandle) {
                SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                return nullptr;
            }
            window = std::make_shared<Window>();
            window->handle = hwnd = windowHandle(s.nextWindow);
            s.nextWindow += 2;
            window->thread = GetCurrentThreadId();
            window->windowClass = windowClass;
            window->proc = windowClass->proc;
            // The window starts hidden whatever was asked for; ShowWindow at the end makes it
            // visible. The procedure still sees the requested style in CREATESTRUCTW.
            window->style = dwStyle & ~WS_VISIBLE;
            if (!child) window->style |= WS_CLIPSIBLINGS;
            window->exStyle = dwExStyle;
            window->instance = hInstance;
            window->extra.assign(static_cast<size_t>(windowClass->windowExtra), 0);
            if (child) {
                window->parent = hWndParent;
                window->id = reinterpret_cast<LONG_PTR>(hMenu);
                // A mirrored window's children are mirrored with it, unless it says otherwise.
                if (auto parent = windowOf(hWndParent);
                    parent && (parent->exStyle & (WS_EX_LAYOUTRTL | WS_EX_NOINHERITLAYOUT)) == WS_EX_LAYOUTRTL)
                    window->exStyle |= WS_EX_LAYOUTRTL;
            } else {
                window->owner = ownerOf(hWndParent);
                window->id = reinterpret_cast<LONG_PTR>(hMenu);  // the menu bar
            }
            if (X == CW_USEDEFAULT) X = Y = 0;
            // A default width settles the height too, whatever nHeight says: 640 by 480 for a
            // top-level window, 0 by 0 for a child. This has to precede the clamping, as
            // CW_USEDEFAULT is a negative number.
            if (nWidth == CW_USEDEFAULT) {
                nWidth = child ? 0 : kDefaultWidth;
                nHeight = child ? 0 : kDefaultHeight;
            }
            nWidth = std::max(nWidth, 0);
            nHeight = std::max(nHeight, 0);
            window->rect = RECT{X, Y, X + nWidth, Y + nHeight};
            // Provisional: the client area covers the whole window until WM_NCCALCSIZE has been
            // answered.
            window->client = RECT{0, 0, nWidth, nHeight};
            // Balanced by the decrement in release.
            windowClass->windows++;
            s.windows[handleValue(hwnd)] = window;
            placeInZOrder(*window);
            currentQueue();
            cs = CREATESTRUCTW{lpParam,  hInstance, hMenu,
                               hWndParent, nHeight, nWidth, Y, X, static_cast<LONG>(dwStyle), lpWindowName, lpClassName, dwExStyle};
        }
        CBT_CREATEWNDW cbt{&cs, HWND_TOP};
        if (cbtHookRefuses(HCBT_CREATEWND, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(&cbt))) return refused(hwnd);
        if (!(dwStyle & WS_CHILD) || (dwStyle & WS_THICKFRAME)) {
            MINMAXINFO info{};
            info.ptMaxSize = POINT{GetSystemMetrics(SM_CXMAXIMIZED), GetSystemMetrics(SM_CYMAXIMIZED)};
            info.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
            info.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
            sendTo(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        }
        // cs is a local that carries lpParam to the procedure, so its address is good during
        // creation and no longer.
        if (!sendTo(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) return abandon(hwnd, false);
        RECT frame;
        {
            Lock lock(s.mutex);
            // The procedure may accept WM_NCCREATE and yet have destroyed the window.
            if (!windowOf(hwnd)) return nullptr;
            frame = window->rect;
        }
        RECT client = frame;
        sendTo(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&client));
        {
            Lock lock(s.mutex);
            // The answer is in the same coordinates as the frame and is stored relative to the
            // window's corner. A frame of (100,50)-(300,250) answered with (104,76)-(296,246) is
            // kept as (4,26)-(196,196).
            window->client = RECT{client.left - frame.left, client.top - frame.top, client.right - frame.left,
                                  client.bottom - frame.top};
        }
        if (sendTo(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) return abandon(hwnd, true);
        if (!IsWindow(hwnd)) return nullptr;
        RECT clientNow;
        GetClientRect(hwnd, &clientNow);
        sendTo(hwnd, WM_SIZE, SIZE_RESTORED, MAKELONG(clientNow.right, clientNow.bottom));
        {
            Lock lock(s.mutex);
            // WM_MOVE reports the client area's corner, not the frame's: a window at (100,50) with
            // client offset (4,26) reports (104,76). The right and bottom are unused.
            client = RECT{window->rect.left + window->client.left, window->rect.top + window->client.top, 0, 0};
        }
        sendTo(hwnd, WM_MOVE, 0, MAKELONG(static_cast<WORD>(client.left), static_cast<WORD>(client.top)));
        parentNotify(hwnd, WM_CREATE);
        if (!IsWindow(hwnd)) return nullptr;
        if (dwStyle & WS_VISIBLE) ShowWindow(hwnd, (dwStyle & WS_CHILD) ? SW_SHOW : SW_SHOWNORMAL);
        return IsWindow(hwnd) ? hwnd : nullptr;
    } catch (...) {
        // Allocations above can throw, and an exception leaving a noexcept function would end the
        // process.
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

DX_API BOOL DestroyWindow(HWND hWnd) noexcept {
    State& s = state();
    bool asks;
    {
        Lock lock(s.mutex);
        auto window = windowOf(hWnd);
        // The hook is asked just when the destruction could go ahead. It runs without the lock, so
        // everything is checked again below.
        asks = window && !window->destroying && window->thread == GetCurrentThreadId();
    }
    if (asks && cbtHookRefuses(HCBT_DESTROYWND, reinterpret_cast<WPARAM>(hWnd), 0)) return FALSE;
    std::vector<HWND> owned;
    {
        Lock lock(s.mutex);
        auto window = checkedWindow(hWnd);
        if (!window) return FALSE;
        if (window->thread != GetCurrentThreadId()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        // A nested call from a handler of the destruction already under way.
        if (window->destroying) return TRUE;
        markDestroying(*window);
        // The handles are collected first because destroying a window erases it from this map.
        for (auto& [value, other] : s.windows)
            if (other->owner == hWnd && !other->gone) owned.push_back(other->handle);
    }
    // Sent while the window still has its handle and parent, which the climb reads.
    parentNotify(hWnd, WM_DESTROY);
    for (HWND w : owned) DestroyWindow(w);
    if (IsWindowVisible(hWnd))
        SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    releaseInputOf(hWnd);
    sendDestroy(hWnd);
    sendNcDestroy(hWnd);
    return TRUE;
}

DX_API BOOL IsWindow(HWND hWnd) noexcept {
    Lock lock(state().mutex);
    return windowOf(hWnd) ? TRUE : FALSE;
}

DX_API BOOL IsChild(HWND hWndParent, HWND hWnd) noexcept {
    Lock lock(state().mutex);
    auto window = windowOf(hWnd);
    // Follows parents and not owners, and starts above hWnd, so a window is not its own child.
    while (window && isChildWindow(*window)) {
        if (window->parent == hWndParent) return TRUE;
        window = windowOf(window->parent);
    }
    return FALSE;
}

DX_API DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) noexcept {
    Lock lock(state().mutex);
    auto window = checkedWindow(hWnd);
    if (!window) return 0;
    // Left untouched when the handle is invalid.
    if (lpdwProcessId) *lpdwProcessId = GetCurrentProcessId();
    return window->thread;
}
