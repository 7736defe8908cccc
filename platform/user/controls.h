// What the system's controls share: their state behind a pointer in their
// window data, registration, and notifying the parent.
#pragma once

#include "win/user.h"

#include <string>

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
std::u16string windowText(HWND hwnd);

// A control's WM_PAINT: BeginPaint, the control's font selected, the text
// colours and the background brush its parent gives it (WM_CTLCOLOR*, or
// the system's); EndPaint when it goes.
class ControlPaint {
public:
    ControlPaint(HWND hwnd, HFONT font, UINT colourMessage);
    ~ControlPaint();
    ControlPaint(const ControlPaint&) = delete;
    ControlPaint& operator=(const ControlPaint&) = delete;
    HDC dc() const { return dc_; }
    HBRUSH background() const { return brush_; }
    const RECT& client() const { return client_; }
    bool enabled() const { return enabled_; }
    // The control's text in the rectangle: grey and embossed when the control
    // is disabled, in right-to-left reading order under WS_EX_RTLREADING.
    void text(const std::u16string& text, RECT r, UINT format) const;

private:
    HWND hwnd_;
    PAINTSTRUCT ps_{};
    HDC dc_ = nullptr;
    HGDIOBJ oldFont_ = nullptr;
    HBRUSH brush_ = nullptr;
    RECT client_{};
    bool enabled_ = true;
};

// The height of a line of text in the font (the system's for null).
int fontHeight(HFONT font);

// A bitmap's size, and the bitmap copied into a DC.
SIZE bitmapSize(HBITMAP bitmap);
void drawBitmap(HDC dc, HBITMAP bitmap, int x, int y);

// The thread's caret (caret.cpp): whether the window owns it unhidden, and
// its owner (null without a caret).
bool caretShownIn(HWND hwnd);
HWND caretOwner();

}  // namespace dx::user
