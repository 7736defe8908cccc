// Keys as the window system's tests type them: through SendInput, so that
// they take the input queue's way (hooks, focus, key states); and the queue
// emptied as a dialog's message loop empties it.
#pragma once

#include "win/user.h"
#include "win/user_input.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace dx::user::test {

// One key event: pressed, or released when `up`.
inline INPUT keyInput(WORD vk, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return in;
}

// The mouse moved to a screen point (on the 1024 x 768 screen) with the
// buttons of `flags`.
inline INPUT mouseInput(POINT screen, DWORD flags) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dx = screen.x * 65536 / 1024 + 32;
    in.mi.dy = screen.y * 65536 / 768 + 32;
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | flags;
    return in;
}

// Strokes {virtual key, released} in order, into the queue.
inline void sendKeys(std::initializer_list<std::pair<WORD, bool>> strokes) {
    std::vector<INPUT> inputs;
    for (auto [vk, up] : strokes) inputs.push_back(keyInput(vk, up));
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// Every queued message, through the dialog's keyboard handling while the
// dialog lives.
inline void pumpDialogMessages(HWND dialog) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        if (!dialog || !IsWindow(dialog) || !IsDialogMessageW(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
}

}  // namespace dx::user::test
