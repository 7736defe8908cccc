// Menus behind handles: creating, filling and destroying them, the states of
// their items, and a window's menu bar. A menu may not contain itself, at
// any depth: such an insert is refused, so that walking or destroying a menu
// always ends.
#include "menu_state.h"
#include "window_state.h"

#include "dx/text.h"
#include "win/errors.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace dx::user {

// Stores each menu as a list of items behind a handle and carries out the menu calls on those
// lists. Calls that touch items take the one menu mutex, turn the handle into an object with
// menuOf, pick the item by index or through find, then read or change it. An insert first has
// describe build the item and refuse a cycle. The mutex is not recursive, so code that holds it
// must not call a function that takes it. A window's bar is the handle kept in the window's id
// field, read under the window lock.
std::mutex& menuMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<MenuObject> menuOf(HMENU menu) {
    auto object = handleLookup(reinterpret_cast<HANDLE>(menu));
    // The kind is tested before the cast below, since static_pointer_cast checks nothing and a
    // handle may name another kind of object.
    if (!object || object->kind() != HandleKind::Menu) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return nullptr;
    }
    return std::static_pointer_cast<MenuObject>(object);
}

std::vector<MenuItem> menuItems(HMENU menu) {
    std::lock_guard lock(menuMutex());
    auto m = menuOf(menu);
    return m ? m->items : std::vector<MenuItem>{};
}

// Passes over "&&" as a pair, so that its second half is not taken for a marker. In "A&&B&C" the
// pair at 1 and 2 is skipped and the '&' at 4 gives 'C', 67 + 32 = 99, which is 'c'. A trailing
// '&' marks nothing, because the loop stops one short of the end. Characters outside A to Z come
// back unchanged.
char16_t mnemonicOf(const std::u16string& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&') continue;
        if (text[i + 1] != u'&') {
            char16_t c = text[i + 1];
            return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
        }
        ++i;  // "&&" is a plain ampersand
    }
    return 0;
}

namespace {

// Menus nest at most this deep, so that every walk of them is bounded.
constexpr int kMaxDepth = 64;

// Where an item sits: its menu and index.
struct Place {
    std::shared_ptr<MenuObject> menu;
    size_t index = 0;
    // The reference holds only while the menu lock is held and the list is unchanged: an insert or
    // erase can move the items.
    MenuItem& item() const { return menu->items[index]; }
};

// By position in `menu`, or by command anywhere below it, depth first (menu lock held).
std::optional<Place> find(const std::shared_ptr<MenuObject>& menu, UINT which, UINT flags, int depth = 0) {
    // A position counts in this menu alone; submenus are not entered.
    if (flags & MF_BYPOSITION) {
        if (which >= menu->items.size()) return std::nullopt;
        return Place{menu, which};
    }
    if (depth > kMaxDepth) return std::nullopt;
    for (size_t i = 0; i < menu->items.size(); ++i) {
        const MenuItem& item = menu->items[i];
        // An item with a submenu is searched but not matched itself, because its id holds the
        // submenu's handle value, which could equal a command.
        if (item.sub) {
            auto sub = std::static_pointer_cast<MenuObject>(handleLookup(reinterpret_cast<HANDLE>(item.sub)));
            if (sub && sub->kind() == HandleKind::Menu)
                if (auto inner = find(sub, which, flags, depth + 1)) return inner;
        } else if (!(item.flags & MF_SEPARATOR) && item.id == which) {
            return Place{menu, i};
        }
    }
    return std::nullopt;
}

// Whether `target` is `from` or lies below it (menu lock held); a chain
// deeper than menus nest counts as reaching it, so that inserting is refused.
bool reaches(HMENU from, HMENU target, int depth = 0) {
    if (from == target || depth > kMaxDepth) return true;
    auto object = handleLookup(reinterpret_cast<HANDLE>(from));
    if (!object || object->kind() != HandleKind::Menu) return false;
    for (const MenuItem& item : static_cast<MenuObject&>(*object).items)
        if (item.sub && reaches(item.sub, target, depth + 1)) return true;
    return false;
}

void destroyTree(HMENU menu, int depth = 0) {
    auto m = menuOf(menu);
    if (!m || depth > 2 * kMaxDepth) return;  // inserts keep chains within kMaxDepth and a little
    // The handle goes first, while `m` keeps the object alive for the loop over its items. A
    // submenu that was destroyed earlier fails in menuOf and simply ends that branch.
    handleRemove(reinterpret_cast<HANDLE>(menu));
    for (const MenuItem& item : m->items)
        if (item.sub) destroyTree(item.sub, depth + 1);
}

HMENU newMenu(bool popup) {
    auto m = std::make_shared<MenuObject>();
    m->popup = popup;
    // The object remembers its own handle because insert needs it later, when find answers a
    // nested menu as an object.
    m->handle = reinterpret_cast<HMENU>(handleInsert(m));
    return m->handle;
}

// The item an insert describes, or nullopt when it is refused (menu lock held).
std::optional<MenuItem> describe(HMENU into, UINT flags, UINT_PTR id, LPCWSTR text) {
    MenuItem item;
    // MF_BYPOSITION says how to find the place, not what the item is, so it is not stored.
    item.flags = flags & ~(MF_BYPOSITION | MF_END);
    if (flags & MF_POPUP) {
        auto sub = reinterpret_cast<HMENU>(id);
        if (!menuOf(sub)) return std::nullopt;
        // The search runs downward from the submenu: if it is `into` or has `into` below it,
        // linking the two would close a loop.
        if (reaches(sub, into)) {
            SetLastError(ERROR_INVALID_PARAMETER);  // the menu would contain itself
            return std::nullopt;
        }
        item.sub = sub;
    }
    item.id = id;
    if (flags & MF_SEPARATOR) item.id = 0;
    // MF_STRING is zero, so a text item is known by the absence of the other kinds. For those the
    // pointer is not read as a string.
    bool textual = !(flags & (MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR));
    if (textual && text) item.text = std::u16string(dx::wideView(text));
    return item;
}

// All checks come before the single change to a list, so a refused insert leaves the menus as they
// were.
BOOL insert(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCWSTR text) {
    std::lock_guard lock(menuMutex());
    auto m = menuOf(menu);
    if (!m) return FALSE;
    auto item = describe(menu, flags, id, text);
    if (!item) return FALSE;
    std::shared_ptr<MenuObject> into = m;
    size_t at = m->items.size();
    if (flags & MF_BYPOSITION) {
        // A position past the end appends: 10 in a menu of 3 items becomes 3. AppendMenuW relies
        // on this by passing the largest UINT.
        at = std::min<size_t>(position, m->items.size());
    } else if (position != static_cast<UINT>(-1)) {
        auto place = find(m, position, flags);
        if (!place) {
            SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
            return FALSE;
        }
        // describe compared the submenu only with the menu passed in, but a command may sit
        // deeper. If A holds B and B holds command 5, inserting B before 5 through A passes the
        // first check, yet would put B into itself.
        if (item->sub && place->menu != m && reaches(item->sub, place->menu->handle)) {
            SetLastError(ERROR_INVALID_PARAMETER);  // the submenu would contain itself
            return FALSE;
        }
        into = place->menu;
        at = place->index;
    }
    into->items.insert(into->items.begin() + static_cast<std::ptrdiff_t>(at), *item);
    return TRUE;
}

BOOL remove(HMENU menu, UINT position, UINT flags, bool destroySub) {
    std::lock_guard lock(menuMutex());
    auto m = menuOf(menu);
    if (!m) return FALSE;
    auto place = find(m, position, flags);
    if (!place) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return FALSE;
    }
    // Copied out before the erase, which destroys the item.
    HMENU sub = place->item().sub;
    place->menu->items.erase(place->menu->items.begin() + static_cast<std::ptrdiff_t>(place->index));
    if (destroySub && sub) destroyTree(sub);
    return TRUE;
}

// Changes the bits of `mask` of one item to `bits`; answers the bits before, or -1.
DWORD change(HMENU menu, UINT which, UINT flags, UINT mask, UINT bits) {
    std::lock_guard lock(menuMutex());
    auto m = menuOf(menu);
    if (!m) return static_cast<DWORD>(-1);
    auto place = find(m, which, flags);
    if (!place) return static_cast<DWORD>(-1);
    UINT before = place->item().flags & mask;
    // The same argument often carries both the lookup mode and the new state, so masking keeps the
    // mode out of the item. Checking with MF_BYPOSITION | MF_CHECKED, 0x408, under the mask 0x008
    // stores just 0x008.
    place->item().flags = (place->item().flags & ~mask) | (bits & mask);
    return before;
}

}  // namespace

HMENU menuBarOf(HWND hwnd) {
    Lock lock(state().mutex);
    auto window = windowOf(hwnd);
    // A child window's id is its control number and must not be read as a menu handle.
    if (!window || (window->style & WS_CHILD) || !window->id) return nullptr;
    auto menu = reinterpret_cast<HMENU>(window->id);
    std::lock_guard menus(menuMutex());
    // Looked up without menuOf, so that a bar already destroyed counts as none and does not set
    // the invalid menu error.
    auto m = handleLookup(reinterpret_cast<HANDLE>(menu));
    return m && m->kind() == HandleKind::Menu ? menu : nullptr;
}

int menuBarHeight(HWND hwnd) { return menuBarOf(hwnd) ? GetSystemMetrics(SM_CYMENU) : 0; }

}  // namespace dx::user

using namespace dx::user;

DX_API HMENU CreateMenu(void) noexcept {
    std::lock_guard lock(menuMutex());
    return newMenu(false);
}

DX_API HMENU CreatePopupMenu(void) noexcept {
    std::lock_guard lock(menuMutex());
    return newMenu(true);
}

DX_API BOOL DestroyMenu(HMENU hMenu) noexcept {
    std::lock_guard lock(menuMutex());
    if (!menuOf(hMenu)) return FALSE;
    destroyTree(hMenu);
    return TRUE;
}

// Takes no menu lock, and must not: GetSystemMenu calls it with that mutex held.
DX_API BOOL IsMenu(HMENU hMenu) noexcept {
    auto object = dx::handleLookup(reinterpret_cast<HANDLE>(hMenu));
    return object && object->kind() == dx::HandleKind::Menu;
}

DX_API BOOL AppendMenuW(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem) noexcept {
    return insert(hMenu, static_cast<UINT>(-1), uFlags | MF_BYPOSITION, uIDNewItem, lpNewItem);
}

DX_API BOOL InsertMenuW(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem) noexcept {
    return insert(hMenu, uPosition, uFlags, uIDNewItem, lpNewItem);
}

DX_API BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags) noexcept { return remove(hMenu, uPosition, uFlags, true); }

// The submenu's handle stays valid, so the program can insert it elsewhere and remains responsible
// for destroying it; DeleteMenu destroys the whole tree below the item.
DX_API BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags) noexcept { return remove(hMenu, uPosition, uFlags, false); }

DX_API DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck) noexcept {
    return change(hMenu, uIDCheckItem, uCheck, MF_CHECKED, uCheck);
}

DX_API BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable) noexcept {
    // An unknown menu or item gives -1, which differs from 0, the answer for an item that was
    // enabled.
    return static_cast<BOOL>(change(hMenu, uIDEnableItem, uEnable, MF_GRAYED | MF_DISABLED, uEnable));
}

DX_API UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags) noexcept {
    std::lock_guard lock(menuMutex());
    auto m = menuOf(hMenu);
    if (!m) return static_cast<UINT>(-1);
    auto place = find(m, uId, uFlags);
    if (!place) return static_cast<UINT>(-1);
    const MenuItem& item = place->item();
    if (!item.sub) return item.flags;
    auto sub = menuOf(item.sub);
    // Capped so that the count fits the one byte it gets. A grayed submenu item with 3 entries
    // answers 0x300 | 0x11 = 0x311.
    UINT count = sub ? static_cast<UINT>(std::min<size_t>(sub->items.size(), 255)) : 0;
    return (count << 8) | (item.flags & 0xFF) | MF_POPUP;
}

DX_API HMENU GetSubMenu(HMENU hMenu, int nPos) noexcept {
    std::lock_guard lock(menuMutex());
    auto m = menuOf(hMenu);
    if (!m || nPos < 0 || static_cast<size_t>(nPos) >= m->items.size()) return nullptr;
    return m->items[static_cast<size_t>(nPos)].sub;
}

DX_API int GetMenuItemCount(HMENU hMenu) noexcept {
    std::lock_guard lock(menuMutex());
    auto m = menuOf(hMenu);
    // -1 tells a bad handle from an empty menu, which gives 0.
    return m ? static_cast<int>(m->items.size()) : -1;
}

DX_API UINT GetMenuItemID(HMENU hMenu, int nPos) noexcept {
    std::lock_guard lock(menuMutex());
    auto m = menuOf(hMenu);
    if (!m || nPos < 0 || static_cast<size_t>(nPos) >= m->items.size()) return static_cast<UINT>(-1);
    const MenuItem& item = m->items[static_cast<size_t>(nPos)];
    return item.sub ? static_cast<UINT>(-1) : static_cast<UINT>(item.id);
}

DX_API int GetMenuStringW(HMENU hMenu, UINT uIDItem, LPWSTR lpString, int cchMax, UINT flags) noexcept {
    std::lock_guard lock(menuMutex());
    auto m = menuOf(hMenu);
    if (!m) return 0;
    auto place = find(m, uIDItem, flags);
    if (!place) return 0;
    const std::u16string& text = place->item().text;
    // Without a buffer the full length is answered, not counting the terminator.
    if (!lpString || cchMax <= 0) return static_cast<int>(text.size());
    // One place is kept for the terminator: "&Open" with cchMax 5 copies "&Ope" and returns 4.
    size_t n = std::min(text.size(), static_cast<size_t>(cchMax - 1));
    std::memcpy(lpString, text.data(), n * sizeof(WCHAR));
    lpString[n] = 0;
    return static_cast<int>(n);
}

DX_API HMENU GetMenu(HWND hWnd) noexcept {
    Lock lock(state().mutex);
    auto window = checkedWindow(hWnd);
    if (!window || (window->style & WS_CHILD)) return nullptr;
    return reinterpret_cast<HMENU>(window->id);
}

DX_API BOOL SetMenu(HWND hWnd, HMENU hMenu) noexcept {
    {
        Lock lock(state().mutex);
        auto window = checkedWindow(hWnd);
        if (!window) return FALSE;
        if (window->style & WS_CHILD) {
            SetLastError(ERROR_CHILD_WINDOW_MENU);
            return FALSE;
        }
        if (hMenu && !IsMenu(hMenu)) {
            SetLastError(ERROR_INVALID_MENU_HANDLE);
            return FALSE;
        }
        // The menu that was there before is not destroyed and stays with the program. A null
        // handle takes the bar away.
        window->id = reinterpret_cast<LONG_PTR>(hMenu);
    }
    // The client area gives up or takes back the bar's room.
    SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return TRUE;
}

DX_API BOOL DrawMenuBar(HWND hWnd) noexcept {
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // RDW_FRAME is needed because the bar lies in the frame, outside the client area.
    return RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
}
