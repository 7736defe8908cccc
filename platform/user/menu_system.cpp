// The system menu of a window: made on first request with the commands its
// styles allow, kept until the window goes or the program reverts it.
#include "menu_state.h"
#include "dx/interface_texts.h"
#include "window_state.h"

#include <map>

namespace dx::user {
namespace {

// Finds, builds and discards the system menus of windows, with a map from window to menu as the
// shared state. GetSystemMenu builds a menu outside the menu lock and then enters it in the map,
// while destroyMenusOf takes the entry out again. The create, append, enable and destroy calls
// used here each lock the menu mutex themselves, so they must run while it is free.
std::map<DWORD, HMENU>& systemMenus() {  // by window handle value; menu lock held
    static std::map<DWORD, HMENU> menus;
    return menus;
}

HMENU buildSystemMenu(DWORD style) {
    HMENU menu = CreatePopupMenu();
    if (!menu) return nullptr;
    bool minimised = (style & WS_MINIMIZE) != 0, maximised = (style & WS_MAXIMIZE) != 0;
    auto grayedUnless = [](bool enabled) { return enabled ? MF_ENABLED : MF_GRAYED; };
    if (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) AppendMenuW(menu, grayedUnless(minimised || maximised), SC_RESTORE, dx::interfaceText(u"&Restore"));
    AppendMenuW(menu, grayedUnless(!maximised && !minimised), SC_MOVE, dx::interfaceText(u"&Move"));
    if (style & WS_THICKFRAME) AppendMenuW(menu, grayedUnless(!maximised && !minimised), SC_SIZE, dx::interfaceText(u"&Size"));
    if (style & WS_MINIMIZEBOX) AppendMenuW(menu, grayedUnless(!minimised), SC_MINIMIZE, dx::interfaceText(u"Mi&nimize"));
    if (style & WS_MAXIMIZEBOX) AppendMenuW(menu, grayedUnless(!maximised), SC_MAXIMIZE, dx::interfaceText(u"Ma&ximize"));
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_DEFAULT, SC_CLOSE, dx::interfaceText(u"&Close\tAlt+F4"));
    return menu;
}

}  // namespace

void refreshSystemMenu(HWND hwnd, HMENU menu) {
    DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
    bool minimised = (style & WS_MINIMIZE) != 0, maximised = (style & WS_MAXIMIZE) != 0;
    // Styles may have left a command out of the menu; EnableMenuItem then answers -1, which is
    // ignored. For a maximised window Restore and Minimize end up enabled, the other three grayed.
    auto allow = [&](UINT command, bool enabled) { EnableMenuItem(menu, command, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED)); };
    allow(SC_RESTORE, minimised || maximised);
    allow(SC_MOVE, !minimised && !maximised);
    allow(SC_SIZE, !minimised && !maximised);
    allow(SC_MINIMIZE, !minimised);
    allow(SC_MAXIMIZE, !maximised);
}

void destroyMenusOf(HWND hwnd, HMENU bar) {
    HMENU system = nullptr;
    {
        std::lock_guard lock(menuMutex());
        auto it = systemMenus().find(handleValue(hwnd));
        if (it != systemMenus().end()) {
            system = it->second;
            // Dropped from the map before the menu is destroyed, so no later lookup hands out the
            // dying handle.
            systemMenus().erase(it);
        }
    }
    if (system) DestroyMenu(system);
    // The program may have destroyed the bar already, hence the test.
    if (bar && IsMenu(bar)) DestroyMenu(bar);
}

}  // namespace dx::user

using namespace dx::user;

DX_API HMENU GetSystemMenu(HWND hWnd, BOOL bRevert) noexcept {
    DWORD style = 0;
    {
        Lock lock(state().mutex);
        auto window = checkedWindow(hWnd);
        if (!window) return nullptr;
        style = window->style;
    }
    const DWORD key = handleValue(hWnd);
    HMENU stale = nullptr;
    {
        std::lock_guard lock(menuMutex());
        auto it = systemMenus().find(key);
        // The program can destroy this menu through its handle. Such a dead entry is erased below
        // and a new menu is built.
        if (it != systemMenus().end() && IsMenu(it->second)) {
            if (!bRevert) return it->second;
            stale = it->second;
        }
        if (it != systemMenus().end()) systemMenus().erase(it);
    }
    if (stale) DestroyMenu(stale);
    if (bRevert) return nullptr;  // the window draws on the standard menu again
    HMENU menu = buildSystemMenu(style);
    if (!menu) return nullptr;
    HMENU kept = nullptr;
    {
        std::lock_guard lock(menuMutex());
        // emplace leaves an existing entry alone, so when two threads build at once the first menu
        // stays and the second thread destroys its own.
        auto [it, added] = systemMenus().emplace(key, menu);
        if (added) {
            if (auto m = menuOf(menu)) m->systemOf = hWnd;
            return menu;
        }
        kept = it->second;  // another thread made it meanwhile
    }
    DestroyMenu(menu);
    return kept;
}
