// Input as a user gives it, for the tests above the window system: through
// SendInput, so that it takes the input queue's way (focus, dialog keys,
// hooks). The caller's message loop delivers it.
#pragma once

#include <win/user.h>
#include <win/user_input.h>
#include <win/user_windows.h>

#include <string_view>

namespace dxtest {

// A key pressed and released.
inline void pressKey(WORD vk) {
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wVk = in[1].ki.wVk = vk;
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, in, sizeof(INPUT));
}

// One character typed, as a keyboard's layout would give it.
inline void typeChar(char16_t c) {
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wScan = in[1].ki.wScan = c;
    in[0].ki.dwFlags = KEYEVENTF_UNICODE;
    in[1].ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
    SendInput(2, in, sizeof(INPUT));
}

inline void typeChars(std::u16string_view chars) {
    for (char16_t c : chars) typeChar(c);
}

// The left button clicked at a window's client centre.
inline void clickCentre(HWND w) {
    RECT r{};
    GetClientRect(w, &r);
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(w, &p);
    const LONG width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    INPUT in[3] = {};
    for (INPUT& i : in) {
        i.type = INPUT_MOUSE;
        i.mi.dx = static_cast<LONG>((static_cast<LONGLONG>(p.x) * 65536 + width / 2) / width);
        i.mi.dy = static_cast<LONG>((static_cast<LONGLONG>(p.y) * 65536 + height / 2) / height);
        i.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    }
    in[1].mi.dwFlags |= MOUSEEVENTF_LEFTDOWN;
    in[2].mi.dwFlags |= MOUSEEVENTF_LEFTUP;
    SendInput(3, in, sizeof(INPUT));
}

}  // namespace dxtest
