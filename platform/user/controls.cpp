#include "controls.h"

#include "window_classes.h"

namespace dx::user {

void registerControlClass(const char16_t* name, WNDPROC proc, UINT style, int cursorId) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = style | CS_GLOBALCLASS;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = sizeof(void*);
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(cursorId));
    wc.lpszClassName = name;
    registerSystemClass(wc);
}

void notifyParent(HWND control, WORD code) {
    HWND parent = GetParent(control);
    if (parent) SendMessageW(parent, WM_COMMAND, MAKELONG(static_cast<WORD>(GetDlgCtrlID(control)), code), reinterpret_cast<LPARAM>(control));
}

DWORD styleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }

}  // namespace dx::user
