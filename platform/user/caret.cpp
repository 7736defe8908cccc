// The caret: one per thread, owned by one window, shown while its hide
// count is 0. Windows makes a new caret hidden; ShowCaret undoes one
// HideCaret. Hiding and showing change no pixels by themselves: the owner
// draws its caret when it paints (the edit control's steady bar), so a
// painter that hides the caret around its own drawing causes no repaint.
#include "controls.h"

#include "win/user.h"
#include "win/user_windows.h"

namespace {

struct Caret {
    HWND owner = nullptr;
    int hidden = 0;
};

thread_local Caret caret;

bool mine(HWND hwnd) { return caret.owner != nullptr && (hwnd == nullptr || hwnd == caret.owner); }

}  // namespace

DX_API BOOL CreateCaret(HWND hWnd, HBITMAP, int, int) noexcept {
    if (hWnd == nullptr || !IsWindow(hWnd)) return FALSE;
    caret = Caret{hWnd, 1};
    return TRUE;
}

DX_API BOOL DestroyCaret() noexcept {
    if (caret.owner == nullptr) return FALSE;
    caret = Caret{};
    return TRUE;
}

DX_API BOOL HideCaret(HWND hWnd) noexcept {
    if (!mine(hWnd)) return FALSE;
    ++caret.hidden;
    return TRUE;
}

DX_API BOOL ShowCaret(HWND hWnd) noexcept {
    if (!mine(hWnd) || caret.hidden == 0) return FALSE;
    --caret.hidden;
    return TRUE;
}

namespace dx::user {

bool caretShownIn(HWND hwnd) { return caret.owner == hwnd && caret.hidden == 0; }
HWND caretOwner() { return caret.owner; }

}  // namespace dx::user
