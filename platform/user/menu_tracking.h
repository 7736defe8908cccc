// What the rest of the window system asks of open menus.
#pragma once

#include "win/user.h"

namespace dx::user {

extern const char16_t kPopupMenuClass[];  // "#32768"
void registerPopupMenuClass();

// HTMENU when a screen point lies on the window's menu bar, else 0.
LRESULT menuBarHit(HWND hwnd, POINT screen);
// What DefWindowProcW does for menus: the keys that open them, a click on
// the bar, SC_KEYMENU. false for a message menus leave alone.
bool menuDefault(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
// Whether the Alt or F10 key last released was pressed with no other key between (lock not held).
bool menuKeyWasAlone();

}  // namespace dx::user
