// Menus as the window system keeps them: items behind a handle, each a
// command, a separator or an opened submenu. One lock guards every menu;
// it may be taken while the window lock is held, never the other way round.
#pragma once

#include "dx/handles.h"
#include "win/user.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace dx::user {

struct MenuItem {
    UINT flags = 0;  // MF_ bits as GetMenuState answers them, without the count
    UINT_PTR id = 0;
    HMENU sub = nullptr;  // MF_POPUP items
    std::u16string text;  // '&' marks the mnemonic, '\t' starts the accelerator text
};

struct MenuObject : KernelObject {
    MenuObject() : KernelObject(HandleKind::Menu) {}
    std::vector<MenuItem> items;
    HMENU handle = nullptr;
    bool popup = false;
    HWND systemOf = nullptr;  // the window whose system menu this is
};

std::mutex& menuMutex();
// The menu behind a handle (menu lock held), or null with ERROR_INVALID_MENU_HANDLE.
std::shared_ptr<MenuObject> menuOf(HMENU menu);
// A copy of a menu's items, for drawing and tracking (lock not held); empty for a bad handle.
std::vector<MenuItem> menuItems(HMENU menu);

// The window's menu bar (null for none or a child window) and its height in
// the frame; lock not held.
HMENU menuBarOf(HWND hwnd);
int menuBarHeight(HWND hwnd);
// Grays the system menu's commands the window's state does not allow now.
void refreshSystemMenu(HWND hwnd, HMENU menu);
// Before a window goes: its menu bar and system menu go with it (window lock held).
void destroyMenusOf(HWND hwnd, HMENU bar);

// The mnemonic of an item's text, lower-cased, or 0.
char16_t mnemonicOf(const std::u16string& text);

}  // namespace dx::user
