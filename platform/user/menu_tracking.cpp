// An open menu: the bar item selected in the frame and the popups below it,
// each a "#32768" window, driven by the keys and clicks of the thread's own
// loop until a command is chosen or the menu is left. The chosen command is
// posted to the owner: WM_SYSCOMMAND from the system menu, WM_COMMAND from
// any other (TrackPopupMenu may answer it instead).
#include "dialog_state.h"
#include "menu_drawing.h"
#include "menu_tracking.h"
#include "window_classes.h"

#include "win/errors.h"

#include <algorithm>
#include <map>
#include <memory>

namespace dx::user {
namespace {

// One open menu of the chain. `items` is a copy taken when the level opened, and `rects` runs
// parallel to it, so an index from `selected` or hit() fits both. Changes to the menu made while
// it is open don't show here.
struct Level {
    HMENU menu = nullptr;
    std::vector<MenuItem> items;
    PopupLayout layout;
    std::vector<RECT> rects;  // the items on the screen
    HWND window = nullptr;    // the popup's window; null for the bar
    int selected = -1;
};

// The state of one open menu, alive for the length of one tracking call. levels[0] is the bar or
// the first popup, and each later level is the submenu of the one before. `done` ends the loop;
// `chosen` counts only when `chose` is set, since an id may be 0.
struct Tracker {
    HWND owner = nullptr;
    bool bar = false;     // levels[0] is the owner's menu bar
    bool system = false;  // the system menu: its commands are system commands
    bool notify = true;
    std::vector<std::unique_ptr<Level>> levels;
    bool done = false;
    bool chose = false;
    UINT_PTR chosen = 0;
};

// Points at a Tracker on the stack of the tracking call. It refuses a second menu on the thread
// and gives EndMenu something to stop.
thread_local Tracker* tracking = nullptr;  // the calling thread's open menu

// Guards barHighlights(), which is shared by all threads, unlike `tracking`. It is a plain mutex
// and must not be taken twice by one thread.
std::mutex& highlightMutex() {
    static std::mutex m;
    return m;
}
std::map<DWORD, int>& barHighlights() {  // by window handle value
    static std::map<DWORD, int> highlights;
    return highlights;
}

constexpr int kIdleRoundsWithoutProgress = 1000;
constexpr LRESULT kNoActivate = 3;  // MA_NOACTIVATE

bool selectable(const MenuItem& item) { return !(item.flags & MF_SEPARATOR); }
bool enabled(const MenuItem& item) { return !(item.flags & (MF_GRAYED | MF_DISABLED)); }

// The next item from `from` in direction `step`, separators skipped, wrapping; -1 for none.
int nextItem(const Level& level, int from, int step) {
    int n = static_cast<int>(level.items.size());
    if (n == 0) return -1;
    int at = from;
    for (int i = 0; i < n; ++i) {
        at = at < 0 ? (step > 0 ? 0 : n - 1) : (at + step + n) % n;
        if (selectable(level.items[static_cast<size_t>(at)])) return at;
    }
    return -1;
}

void redrawBar(Tracker& t) {
    if (!t.bar) return;
    {
        // The lock ends with this block, before RedrawWindow: drawing that asks highlightedBarItem
        // takes the same mutex.
        std::lock_guard lock(highlightMutex());
        int selected = t.levels.empty() ? -1 : t.levels[0]->selected;
        // `done` counts too, so leave() can clear the highlight although levels[0] still has its
        // selection.
        if (selected < 0 || t.done) barHighlights().erase(handleValue(t.owner));
        else barHighlights()[handleValue(t.owner)] = selected;
    }
    RedrawWindow(t.owner, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
}

void select(Tracker& t, size_t depth, int index) {
    Level& level = *t.levels[depth];
    // Mouse moves within one item end here, without a repaint or another WM_MENUSELECT.
    if (level.selected == index) return;
    level.selected = index;
    if (level.window) InvalidateRect(level.window, nullptr, TRUE);
    else redrawBar(t);
    if (!t.notify || index < 0) return;
    const MenuItem& item = level.items[static_cast<size_t>(index)];
    UINT flags = (item.flags & 0xFFFF) | MF_HILITE | (item.sub ? MF_POPUP : 0) | (t.system ? MF_SYSMENU : 0);
    // WM_MENUSELECT names a submenu by its position and a command by its id.
    UINT which = item.sub ? static_cast<UINT>(index) : static_cast<UINT>(item.id);
    SendMessageW(t.owner, WM_MENUSELECT, MAKELONG(which, flags), reinterpret_cast<LPARAM>(level.menu));
}

void closeTop(Tracker& t) {
    // The bar has no window, so it is not closed here; it stays until the Tracker ends.
    if (t.levels.empty() || !t.levels.back()->window) return;
    // Copied out first, because pop_back frees the Level that holds the handle.
    HWND window = t.levels.back()->window;
    t.levels.pop_back();
    DestroyWindow(window);
}

void closeAbove(Tracker& t, size_t depth) {
    while (t.levels.size() > depth + 1 && t.levels.back()->window) closeTop(t);
}

LRESULT CALLBACK popupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        // Null until openPopup has stored the level. Painting is still begun and ended then, so
        // that the window counts as painted.
        if (auto* level = reinterpret_cast<const Level*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)))
            paintPopup(dc, level->layout, level->items, level->selected);
        EndPaint(hwnd, &ps);
        return 0;
    }
    // Claims the background as erased, so it is not filled before paintPopup draws.
    case WM_ERASEBKGND: return 1;
    // A click must not activate the popup: the owner stays the active window while its menu is
    // open.
    case WM_MOUSEACTIVATE: return kNoActivate;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

// Opens `menu` as a popup at a screen point (moved to stay on the screen);
// false when it has nothing to show.
bool openPopup(Tracker& t, HMENU menu, POINT at, int position, bool selectFirst) {
    if (t.notify) {
        // Marks the window menu itself; a submenu opened from it finds levels filled and is
        // reported as an ordinary popup.
        BOOL isSystem = t.system && t.levels.empty();
        SendMessageW(t.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELONG(position, isSystem));
    }
    auto level = std::make_unique<Level>();
    level->menu = menu;
    // Read after WM_INITMENUPOPUP, so items that the owner adds, checks or grays in answer to it
    // are shown.
    level->items = menuItems(menu);
    if (level->items.empty()) return false;
    level->layout = layoutPopup(level->items);
    SIZE size = level->layout.size;
    int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // On a screen 1024 wide a popup of 200 asked for at 900 moves to 824. The inner max keeps the
    // upper bound at 0 for a popup larger than the screen, as std::clamp needs its bounds in
    // order.
    at.x = std::clamp<LONG>(at.x, 0, std::max(0, screenWidth - size.cx));
    at.y = std::clamp<LONG>(at.y, 0, std::max(0, screenHeight - size.cy));
    for (RECT r : level->layout.items) {
        OffsetRect(&r, at.x, at.y);
        level->rects.push_back(r);
    }
    level->window = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kPopupMenuClass, nullptr, WS_POPUP, at.x, at.y, size.cx,
                                    size.cy, nullptr, nullptr, nullptr, nullptr);
    if (!level->window) return false;
    // The window keeps a bare pointer. It stays good when the unique_ptr is moved into `levels`,
    // because the Level itself does not move.
    SetWindowLongPtrW(level->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(level.get()));
    t.levels.push_back(std::move(level));
    // Selected before the window is shown, so its first picture already has the highlight.
    if (selectFirst) select(t, t.levels.size() - 1, nextItem(*t.levels.back(), -1, 1));
    ShowWindow(t.levels.back()->window, SW_SHOWNOACTIVATE);
    return true;
}

// Opens the submenu of a level's selected item beside it.
void openSubmenu(Tracker& t, size_t depth, bool selectFirst) {
    Level& level = *t.levels[depth];
    if (level.selected < 0) return;
    const MenuItem& item = level.items[static_cast<size_t>(level.selected)];
    if (!item.sub || !enabled(item)) return;
    // At most one popup hangs below a level, so an open neighbour goes before the new one comes.
    // `level` and `item` stay valid, as only deeper levels are removed.
    closeAbove(t, depth);
    const RECT& r = level.rects[static_cast<size_t>(level.selected)];
    // Beside an item of a popup, below an item of the bar: a right edge of 150 and a top of 60
    // give (150, 57), a bar item ending at 40 gives y 41.
    POINT at = level.window ? POINT{r.right, r.top - 3} : POINT{r.left, r.bottom + 1};
    openPopup(t, item.sub, at, level.selected, selectFirst);
}

// Enter or a click on a level's selected item: a submenu opens, a command is chosen.
void activate(Tracker& t, size_t depth, bool byKey) {
    Level& level = *t.levels[depth];
    if (level.selected < 0) return;
    const MenuItem& item = level.items[static_cast<size_t>(level.selected)];
    // A grayed item is neither chosen nor opened, and the menu stays as it is.
    if (!enabled(item)) return;
    if (item.sub) {
        // By key the first line of the submenu is selected at once; by mouse nothing is, until the
        // pointer gets there.
        openSubmenu(t, depth, byKey);
        return;
    }
    t.chose = true;
    t.chosen = item.id;
    t.done = true;
}

// Left or Right on the bar: the neighbouring item, its popup opened when one was.
void moveOnBar(Tracker& t, int step) {
    // Noted before closeAbove, which would make the answer false.
    bool wasOpen = t.levels.size() > 1;
    closeAbove(t, 0);
    select(t, 0, nextItem(*t.levels[0], t.levels[0]->selected, step));
    if (wasOpen) openSubmenu(t, 0, true);
}

// Works on the top level, which must exist; run() checks that before it takes a message.
// `firstPopup` is 1 under a bar and 0 otherwise.
void key(Tracker& t, WPARAM vk) {
    size_t top = t.levels.size() - 1;
    Level& level = *t.levels[top];
    bool onBar = t.bar && top == 0;
    size_t firstPopup = t.bar ? 1 : 0;
    switch (vk) {
    case VK_ESCAPE:
        // With a bar and one popup, the first Esc closes the popup and the second leaves the bar.
        // A single popup without a bar is level 0, so one Esc is enough there.
        if (onBar || top == 0) t.done = true;
        else closeTop(t);
        return;
    case VK_MENU:
    case VK_F10: t.done = true; return;
    case VK_UP:
    case VK_DOWN:
        if (onBar) openSubmenu(t, 0, true);
        else select(t, top, nextItem(level, level.selected, vk == VK_DOWN ? 1 : -1));
        return;
    case VK_LEFT:
        // In a nested popup Left goes back one level; in the first popup it moves to the neighbour
        // on the bar, if there is one.
        if (top > firstPopup) closeTop(t);
        else if (t.bar) moveOnBar(t, -1);
        return;
    case VK_RIGHT:
        // Right opens the selected submenu. On an item without one it moves along the bar, closing
        // all the popups on the way.
        if (!onBar && level.selected >= 0 && level.items[static_cast<size_t>(level.selected)].sub) openSubmenu(t, top, true);
        else if (t.bar) moveOnBar(t, 1);
        return;
    case VK_RETURN: activate(t, top, true); return;
    default: return;
    }
}

bool isMenuKey(WPARAM vk) {
    switch (vk) {
    case VK_ESCAPE:
    case VK_MENU:
    case VK_F10:
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_RETURN: return true;
    default: return false;
    }
}

void character(Tracker& t, WCHAR c) {
    size_t top = t.levels.size() - 1;
    Level& level = *t.levels[top];
    // Capital letters are folded first: 'P', 80, becomes 'p', 112. The first item that matches is
    // taken, even when a later one has the same letter.
    char16_t wanted = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
    for (size_t i = 0; i < level.items.size(); ++i)
        if (selectable(level.items[i]) && mnemonicOf(level.items[i].text) == wanted) {
            select(t, top, static_cast<int>(i));
            activate(t, top, true);
            return;
        }
}

// The level and item under a screen point; item -1 over a popup's border.
std::pair<int, int> hit(const Tracker& t, POINT pt) {
    // From the top level down, so that where a submenu covers part of its parent the submenu gets
    // the point.
    for (size_t d = t.levels.size(); d-- > 0;) {
        const Level& level = *t.levels[d];
        for (size_t i = 0; i < level.rects.size(); ++i)
            if (PtInRect(&level.rects[i], pt)) return {static_cast<int>(d), static_cast<int>(i)};
        RECT box;
        if (level.window && GetWindowRect(level.window, &box) && PtInRect(&box, pt)) return {static_cast<int>(d), -1};
    }
    return {-1, -1};
}

void mouse(Tracker& t, UINT message, POINT pt) {
    auto [depth, item] = hit(t, pt);
    bool press = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_NCLBUTTONDOWN || message == WM_NCRBUTTONDOWN;
    bool release = message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_NCLBUTTONUP || message == WM_NCRBUTTONUP;
    if (depth < 0) {
        if (press) t.done = true;  // a click elsewhere leaves the menu
        return;
    }
    auto d = static_cast<size_t>(depth);
    Level& level = *t.levels[d];
    // Over a border or a separator nothing happens; a press there does not leave the menu either.
    if (item < 0 || !selectable(level.items[static_cast<size_t>(item)])) return;
    bool onBar = t.bar && d == 0;
    if (message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE) {
        if (onBar && t.levels.size() == 1) return;  // the bar follows the mouse only while a popup is open
        if (level.selected != item) {
            // Moving to another item closes the submenus of the old one. Within a popup the new
            // item's submenu waits for a press; on the bar it opens at once.
            closeAbove(t, d);
            select(t, d, item);
            if (onBar) openSubmenu(t, 0, false);
        }
        return;
    }
    if (press && onBar) {
        // A press on the title whose popup is open closes that popup and leaves the title
        // selected.
        bool open = t.levels.size() > 1 && level.selected == item;
        closeAbove(t, 0);
        select(t, 0, item);
        if (!open) openSubmenu(t, 0, false);
        return;
    }
    if (press && level.items[static_cast<size_t>(item)].sub) {
        select(t, d, item);
        openSubmenu(t, d, false);
        return;
    }
    // Commands are chosen on release, submenus open on press. The release that follows an opening
    // press therefore finds an item with a submenu and does nothing.
    if (release && !level.items[static_cast<size_t>(item)].sub) {
        select(t, d, item);
        activate(t, d, false);
    }
}

bool isMouse(UINT message) {
    return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || (message >= WM_NCMOUSEMOVE && message <= 0x00ADu);
}

// Takes the messages the open menu answers; others go their usual way.
bool handle(Tracker& t, MSG& msg) {
    switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // The menu's own keys make no character that could outlive it.
        if (isMenuKey(msg.wParam)) key(t, msg.wParam);
        else TranslateMessage(&msg);
        return true;
    case WM_KEYUP:
    // Swallowed, so that a release during the menu does not reach the owner, where Alt going up
    // could ask for the bar again.
    case WM_SYSKEYUP: return true;
    case WM_CHAR:
    case WM_SYSCHAR: character(t, static_cast<WCHAR>(msg.wParam)); return true;
    default:
        if (!isMouse(msg.message)) return false;
        mouse(t, msg.message, msg.pt);
        return true;
    }
}

// The popup on top, or the owner while only the bar is selected.
HWND topWindow(const Tracker& t) {
    return !t.levels.empty() && t.levels.back()->window ? t.levels.back()->window : t.owner;
}

void run(Tracker& t) {
    int idleRounds = 0;
    while (!t.done && !t.levels.empty()) {
        MSG msg;
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            idleRounds = 0;
            if (msg.message == WM_QUIT) {
                // Put back for the loop outside, which would otherwise not learn that the thread
                // is to quit.
                PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            if (!handle(t, msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            continue;
        }
        if (!IsWindow(t.owner)) break;
        if (t.notify) SendMessageW(t.owner, WM_ENTERIDLE, MSGF_MENU, reinterpret_cast<LPARAM>(topWindow(t)));
        // The owner may have called EndMenu while it answered WM_ENTERIDLE.
        if (t.done) break;
        // Goes on while the hook reports that it did something. Any message sets the count back to
        // 0, so 1000 idle rounds in a row end a hook that brings no input.
        if (runIdleHook(topWindow(t)) && ++idleRounds < kIdleRoundsWithoutProgress) continue;
        break;  // left alone: the menu closes, as a click elsewhere closes it
    }
    t.done = true;
}

void enter(Tracker& t, HMENU top, bool popup) {
    SendMessageW(t.owner, WM_ENTERMENULOOP, popup, 0);
    if (t.notify) SendMessageW(t.owner, WM_INITMENU, reinterpret_cast<WPARAM>(top), 0);
}

void leave(Tracker& t) {
    // Set before redrawBar, which takes it as the sign to remove the highlight. The popups go
    // first, and the owner then hears that nothing is selected any more and that the loop is over.
    t.done = true;
    while (!t.levels.empty() && t.levels.back()->window) closeTop(t);
    redrawBar(t);
    // Flags of 0xFFFF with a null menu are the sign for a closed menu.
    if (t.notify) SendMessageW(t.owner, WM_MENUSELECT, MAKELONG(0, 0xFFFF), 0);
    SendMessageW(t.owner, WM_EXITMENULOOP, !t.bar && !t.system, 0);
}

// Runs a tracker that `start` set up; the chosen command, if any, in `t`.
bool track(Tracker& t, HMENU top, bool popup, const std::function<bool()>& start) {
    if (tracking) return false;  // one open menu per thread
    tracking = &t;
    enter(t, top, popup);
    // When `start` answers false the loop is skipped but leave() still runs, so the owner gets
    // WM_EXITMENULOOP for the WM_ENTERMENULOOP it was sent.
    if (start()) run(t);
    leave(t);
    tracking = nullptr;
    return true;
}

void post(const Tracker& t) {
    if (!t.chose) return;
    // Posted and not sent: the owner acts on the command after the menu is gone, and may open
    // another menu or a dialog from it.
    if (t.system) PostMessageW(t.owner, WM_SYSCOMMAND, t.chosen, 0);
    else PostMessageW(t.owner, WM_COMMAND, MAKELONG(static_cast<WORD>(t.chosen), 0), 0);
}

std::vector<RECT> screenBarRects(HWND owner, const std::vector<MenuItem>& items) {
    RECT window;
    GetWindowRect(owner, &window);
    std::vector<RECT> rects = menuBarItemRects(owner, items);
    for (RECT& r : rects) OffsetRect(&r, window.left, window.top);
    return rects;
}

// Tracks the bar with item `index` selected (none for -1), its popup opened when asked.
void trackBar(HWND owner, int index, bool open, bool byKey) {
    HMENU bar = menuBarOf(owner);
    if (!bar) return;
    Tracker t;
    t.owner = owner;
    t.bar = true;
    track(t, bar, false, [&] {
        auto level = std::make_unique<Level>();
        level->menu = bar;
        level->items = menuItems(bar);
        level->rects = screenBarRects(owner, level->items);
        t.levels.push_back(std::move(level));
        select(t, 0, index >= 0 ? index : nextItem(*t.levels[0], -1, 1));
        if (t.levels[0]->selected < 0) return false;
        if (open) activate(t, 0, byKey);
        // A bar item without a submenu is chosen by activate() right away. The loop is then
        // skipped and post() below still delivers the command.
        return !t.done;
    });
    post(t);
}

void trackSystemMenu(HWND owner) {
    HMENU menu = GetSystemMenu(owner, FALSE);
    if (!menu) return;
    // Done before the menu opens, so the grayed commands fit the window's present state, such as
    // Restore on a minimised window.
    refreshSystemMenu(owner, menu);
    Tracker t;
    t.owner = owner;
    t.system = true;
    track(t, menu, false, [&] {
        RECT window;
        GetWindowRect(owner, &window);
        DWORD style = static_cast<DWORD>(GetWindowLongW(owner, GWL_STYLE));
        RECT insets = frameInsets(style, static_cast<DWORD>(GetWindowLongW(owner, GWL_EXSTYLE)));
        return openPopup(t, menu, POINT{window.left + insets.left, window.top + insets.top}, 0, true);
    });
    post(t);
}

// The bar item whose mnemonic is `c`, or -1.
int barMnemonic(HWND owner, WCHAR c) {
    HMENU bar = menuBarOf(owner);
    if (!bar) return -1;
    std::vector<MenuItem> items = menuItems(bar);
    char16_t wanted = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
    for (size_t i = 0; i < items.size(); ++i)
        if (mnemonicOf(items[i].text) == wanted) return static_cast<int>(i);
    return -1;
}

HWND rootWindow(HWND hwnd) {
    HWND root = GetAncestor(hwnd, GA_ROOT);
    return root ? root : hwnd;
}

}  // namespace

const char16_t kPopupMenuClass[] = u"#32768";

void registerPopupMenuClass() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_SAVEBITS | CS_DBLCLKS;
    wc.lpfnWndProc = popupProc;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_MENU + 1));
    wc.lpszClassName = kPopupMenuClass;
    registerSystemClass(wc);
}

// The selected item of the window's bar, or -1 when its bar is not being tracked. The answer is a
// copy taken under the lock.
int highlightedBarItem(HWND hwnd) {
    std::lock_guard lock(highlightMutex());
    auto it = barHighlights().find(handleValue(hwnd));
    return it == barHighlights().end() ? -1 : it->second;
}

LRESULT menuBarHit(HWND hwnd, POINT screen) {
    RECT bar = menuBarRect(hwnd), window;
    if (IsRectEmpty(&bar) || !GetWindowRect(hwnd, &window)) return 0;
    // menuBarRect counts from the window's corner, while the point is on the screen.
    OffsetRect(&bar, window.left, window.top);
    return PtInRect(&bar, screen) ? HTMENU : 0;
}

bool menuDefault(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = 0;
    switch (message) {
    case WM_SYSKEYUP:
        // Alt or F10 pressed and released alone opens the bar.
        if ((wParam == VK_MENU || wParam == VK_F10) && menuKeyWasAlone()) SendMessageW(rootWindow(hwnd), WM_SYSCOMMAND, SC_KEYMENU, 0);
        return true;
    case WM_SYSCHAR:
        // Alt+V arrives here as the character 'v' and goes on in lParam, where the SC_KEYMENU
        // branch below looks it up on the bar; a space asks for the system menu.
        SendMessageW(rootWindow(hwnd), WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
        return true;
    case WM_NCLBUTTONDOWN:
        if (wParam != HTMENU) return false;
        {
            // Cast to SHORT so that negative screen coordinates keep their sign.
            POINT pt{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
            HMENU bar = menuBarOf(hwnd);
            std::vector<RECT> rects = screenBarRects(hwnd, menuItems(bar));
            for (size_t i = 0; i < rects.size(); ++i)
                if (PtInRect(&rects[i], pt)) trackBar(hwnd, static_cast<int>(i), true, false);
        }
        return true;
    case WM_SYSCOMMAND:
        // The low four bits of wParam belong to the system and are masked off before comparing.
        if ((wParam & 0xFFF0) == SC_MINIMIZE || (wParam & 0xFFF0) == SC_RESTORE) {
            ShowWindow(hwnd, (wParam & 0xFFF0) == SC_MINIMIZE ? SW_MINIMIZE : SW_RESTORE);
            return true;
        }
        if ((wParam & 0xFFF0) != SC_KEYMENU) return false;
        if (lParam == u' ') {
            if (GetWindowLongW(hwnd, GWL_STYLE) & WS_SYSMENU) trackSystemMenu(hwnd);
        } else if (lParam == 0) {
            trackBar(hwnd, -1, false, true);
        } else if (int index = barMnemonic(hwnd, static_cast<WCHAR>(lParam)); index >= 0) {
            trackBar(hwnd, index, true, true);
        }
        // Answered even when no mnemonic matches; the key then opens nothing.
        return true;
    default: return false;
    }
}

}  // namespace dx::user

using namespace dx::user;

DX_API BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd, const RECT* prcRect) noexcept {
    try {
        if (!IsMenu(hMenu)) {
            SetLastError(ERROR_INVALID_MENU_HANDLE);
            return FALSE;
        }
        if (!IsWindow(hWnd)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        Tracker t;
        t.owner = hWnd;
        t.notify = !(uFlags & TPM_NONOTIFY);
        {
            // Held for this block alone and not while track() sends messages and runs its loop.
            std::lock_guard lock(menuMutex());
            auto m = menuOf(hMenu);
            t.system = m && m->systemOf == hWnd;
        }
        bool ran = track(t, hMenu, true, [&] {
            SIZE size = layoutPopup(menuItems(hMenu)).size;
            // For a popup 120 wide and x = 200, centring starts it at 140 and right alignment at
            // 80. openPopup may still move it to stay on the screen.
            if (uFlags & TPM_CENTERALIGN) x -= size.cx / 2;
            else if (uFlags & TPM_RIGHTALIGN) x -= size.cx;
            if (uFlags & TPM_VCENTERALIGN) y -= size.cy / 2;
            else if (uFlags & TPM_BOTTOMALIGN) y -= size.cy;
            return openPopup(t, hMenu, POINT{x, y}, 0, false);
        });
        // False means that this thread already has a menu open.
        if (!ran) return FALSE;
        // The command is the answer here and is not posted as well; 0 stands for nothing chosen.
        if (uFlags & TPM_RETURNCMD) return t.chose ? static_cast<BOOL>(t.chosen) : 0;
        post(t);
        return TRUE;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}

DX_API BOOL EndMenu(void) noexcept {
    // Sets the flag and no more: the popups are closed by leave() once the loop sees it. Without
    // an open menu on this thread nothing happens.
    if (tracking) tracking->done = true;
    return TRUE;
}
