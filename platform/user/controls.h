// What the system's controls share: their state behind a pointer in their
// window data, registration, and notifying the parent.
#pragma once

#include "win/user.h"

namespace dx::user {

// A control's state, made at WM_NCCREATE and freed at WM_NCDESTROY, behind
// the pointer its class keeps in its first window-data slot.
template <class State>
State* controlState(HWND hwnd) {
    return reinterpret_cast<State*>(GetWindowLongPtrW(hwnd, 0));
}

template <class State>
LRESULT controlLifetime(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(new State));
    } else if (message == WM_NCDESTROY) {
        delete controlState<State>(hwnd);
        SetWindowLongPtrW(hwnd, 0, 0);
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Registers a system control class whose window data holds its state pointer.
void registerControlClass(const char16_t* name, WNDPROC proc, UINT style, int cursorId);

// WM_COMMAND to the parent with the control's id and a notification code.
void notifyParent(HWND control, WORD code);

DWORD styleOf(HWND hwnd);

}  // namespace dx::user
