// The owner of the questions asked while a document starts, which runs on
// the printing application's thread: its own last visible window when it
// has one, else whatever window is active for the user.
#include "overlay_store.h"

#include <win/sync.h>
#include <win/user.h>
#include <win/user_windows.h>

namespace {

BOOL CALLBACK keepVisible(HWND window, LPARAM found) noexcept {
    if (IsWindowVisible(window)) *reinterpret_cast<HWND*>(found) = window;
    return TRUE;
}

HWND topLevel(HWND window) {
    while (window != nullptr && (GetWindowLongW(window, GWL_STYLE) & WS_CHILD) != 0) window = GetParent(window);
    return window;
}

}  // namespace

extern "C" HWND piFindOwnerWindow(BOOL* ownThread) noexcept {
    HWND window = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), keepVisible, reinterpret_cast<LPARAM>(&window));
    if (window != nullptr) {
        if (ownThread != nullptr) *ownThread = TRUE;
        if (HWND popup = GetLastActivePopup(window)) window = popup;
    } else {
        if (ownThread != nullptr) *ownThread = FALSE;
        window = GetActiveWindow();
        if (window == nullptr) window = GetForegroundWindow();
        if (window == nullptr) window = GetFocus();
        if (window == nullptr) return nullptr;
    }
    return topLevel(window);
}

extern "C" HWND piGetErrorOwner() noexcept {
    BOOL own = FALSE;
    const HWND window = piFindOwnerWindow(&own);
    if (window != nullptr && own) {
        AttachThreadInput(GetCurrentThreadId(), GetWindowThreadProcessId(window, nullptr), TRUE);
        return nullptr;
    }
    return window;
}
