/*
 * Sorts ShowWindow commands into those that minimise and those that restore, and keeps the outcome
 * in the WS_MINIMIZE style bit that IsIconic reads back.
 */
#include "window_minimize.h"

#include "window_state.h"

namespace dx::user {
namespace {

bool minimises(int command) {
    return command == SW_SHOWMINIMIZED || command == SW_MINIMIZE || command == SW_SHOWMINNOACTIVE;
}

// SW_HIDE and SW_SHOW are in neither list, so they leave the iconic state as it was.
bool restores(int command) {
    return command == SW_SHOWNORMAL || command == SW_SHOWMAXIMIZED || command == SW_SHOWNOACTIVATE ||
           command == SW_RESTORE || command == SW_SHOWDEFAULT;
}

void setIconic(HWND hwnd, bool iconic) {
    Lock lock(state().mutex);
    if (auto window = windowOf(hwnd)) {
        if (iconic) window->style |= WS_MINIMIZE;
        else window->style &= ~WS_MINIMIZE;
    }
}

}  // namespace

bool applyIconicState(HWND hwnd, int command) {
    if (minimises(command)) {
        setIconic(hwnd, true);
    } else if (restores(command) && IsIconic(hwnd)) {
        // Sent without the lock, and just to a window that is minimised now. An answer of 0 leaves
        // WS_MINIMIZE set.
        if (SendMessageW(hwnd, WM_QUERYOPEN, 0, 0) == 0) return false;
        setIconic(hwnd, false);
    }
    return true;
}

}  // namespace dx::user

using namespace dx::user;

DX_API BOOL IsIconic(HWND hWnd) noexcept {
    Lock lock(state().mutex);
    auto window = windowOf(hWnd);
    return window && (window->style & WS_MINIMIZE) ? TRUE : FALSE;
}

DX_API BOOL IsZoomed(HWND hWnd) noexcept {
    Lock lock(state().mutex);
    auto window = windowOf(hWnd);
    return window && (window->style & WS_MAXIMIZE) ? TRUE : FALSE;
}
