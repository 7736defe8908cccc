// Menus: the calls' answers (bad handles and positions included), MENU
// resources, the system menu, the menu bar in the frame, and menus opened
// and chosen from under SendInput, with pictures of them open.
#include "input_test_support.h"
#include "picture_test_support.h"

#include "dx/window_system.h"
#include "win/errors.h"
#include "win/modules.h"
#include "win/resources.h"
#include "win/user.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

using dx::user::test::keyInput;
using dx::user::test::mouseInput;
using dx::user::test::outputDir;
using dx::user::test::sendKeys;
using dx::user::test::surfacePixels;

HMODULE self() { return GetModuleHandleW(nullptr); }

// A COLORREF as the surface's pixels hold it (0x00RRGGBB).
DWORD rgb(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

// What the window hears of menus, in order: "command id", "syscommand id",
// "initpopup", "char c", "keydown vk".
std::vector<std::string>* heard = nullptr;

// Notes what arrives while `heard` is set. WM_COMMAND ends here; the rest still goes on to
// DefWindowProcW, whose default handling is what turns keys and clicks into an open menu.
LRESULT CALLBACK ownerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (heard) {
        switch (message) {
        case WM_COMMAND: heard->push_back("command " + std::to_string(LOWORD(wParam))); return 0;
        // SC_KEYMENU is left out because it merely opens a menu; the tests compare the commands
        // that come out of one. The mask drops the low four bits, which the system keeps for
        // itself.
        case WM_SYSCOMMAND:
            // Recorded, then done as the system does it.
            if ((wParam & 0xFFF0) != SC_KEYMENU) heard->push_back("syscommand " + std::to_string(wParam));
            break;
        case WM_INITMENUPOPUP: heard->push_back("initpopup"); break;
        case WM_CHAR: heard->push_back(std::string("char ") + static_cast<char>(wParam)); break;
        case WM_KEYDOWN: heard->push_back("keydown " + std::to_string(wParam)); break;
        default: break;
        }
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Gives a test its own `events` and `windows`. A menu test queues steps with script(), sends the
// input that opens the menu and calls pump(); the menu's loop runs nested inside that pump, so the
// events are complete once it returns.
class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        heard = &events;
        // Static, so the class is registered by the first test alone; registering the same name
        // again in one process would fail and give a zero atom.
        static ATOM atom = [] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof(wc);
            wc.lpfnWndProc = ownerProc;
            wc.hInstance = self();
            wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_WINDOW + 1));
            wc.lpszClassName = u"MenuTestOwner";
            return RegisterClassExW(&wc);
        }();
        ASSERT_NE(atom, 0);
    }
    void TearDown() override {
        // The hook goes first: steps left over may refer to locals of the finished test, and a
        // menu still opened by the pump below would run them.
        dx::setModalIdleHook(nullptr);
        for (HWND w : windows)
            if (IsWindow(w)) DestroyWindow(w);
        // Pumped while `heard` still points at the live `events`; it is cleared last because
        // `events` dies with the fixture.
        pump();
        heard = nullptr;
    }

    // Creates a shown window at (100, 80), 320 by 200, and keeps it for TearDown. A test may
    // destroy it earlier, since TearDown asks IsWindow first. The bar, if given, belongs to the
    // window from then on.
    HWND owner(HMENU bar, DWORD style = WS_OVERLAPPEDWINDOW) {
        HWND w = CreateWindowExW(0, u"MenuTestOwner", u"Printing", style, 100, 80, 320, 200, nullptr, bar, self(), nullptr);
        EXPECT_NE(w, nullptr);
        ShowWindow(w, SW_SHOW);
        windows.push_back(w);
        return w;
    }

    static void pump() {
        MSG msg;
        // PeekMessageW returns at once on an empty queue, so this ends instead of waiting. A
        // command posted by a menu during one dispatch is picked up by a later turn of the same
        // loop.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

    // Steps the open menu's loop runs, one each time its queue runs dry;
    // `open` names the menu's top window at each.
    void script(std::vector<std::function<void(HWND open)>> steps) {
        // Shared, because std::function may copy the hook: all copies must take steps off the same
        // queue.
        auto pending = std::make_shared<std::deque<std::function<void(HWND)>>>(steps.begin(), steps.end());
        dx::setModalIdleHook([pending](HWND open) {
            // False tells the menu's loop that nobody is driving it, and it closes. A script that
            // runs out therefore ends the menu instead of hanging the test.
            if (pending->empty()) return false;
            auto step = pending->front();
            // Taken off before it runs, so an idle round reached from within the step would go on
            // to the next one and not repeat it.
            pending->pop_front();
            step(open);
            return true;
        });
    }

    static void save(HWND window, const char* name) { EXPECT_TRUE(dx::saveWindowPng(window, (outputDir() / name).string())); }

    // Keeps the entries that begin with "command" or "syscommand", in order of arrival, so that
    // initpopup and key entries don't disturb a comparison. rfind with position 0 is a prefix
    // test.
    std::vector<std::string> commands() const {
        std::vector<std::string> out;
        for (const std::string& e : events)
            if (e.rfind("command", 0) == 0 || e.rfind("syscommand", 0) == 0) out.push_back(e);
        return out;
    }

    std::vector<std::string> events;
    std::vector<HWND> windows;
};

TEST_F(MenuTest, CallsAnswerAsDocumented) {
    // The tree is bar > file > inner. Once filled, file holds New 10, Open 11, a separator, Keep
    // 12 and the popup More; inner holds Deeper 14 before Deep 13. The cases below count on these
    // positions.
    HMENU bar = CreateMenu(), file = CreatePopupMenu(), inner = CreatePopupMenu();
    ASSERT_TRUE(AppendMenuW(file, MF_STRING, 11, u"&Open"));
    ASSERT_TRUE(AppendMenuW(file, MF_SEPARATOR, 0, nullptr));
    ASSERT_TRUE(AppendMenuW(file, MF_STRING | MF_CHECKED, 12, u"&Keep"));
    ASSERT_TRUE(AppendMenuW(inner, MF_STRING, 13, u"&Deep"));
    ASSERT_TRUE(AppendMenuW(file, MF_POPUP, reinterpret_cast<UINT_PTR>(inner), u"&More"));
    ASSERT_TRUE(AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), u"&File"));
    // Goes in at position 0 and moves the others down by one, which is why Open is later found at
    // position 1.
    ASSERT_TRUE(InsertMenuW(file, 0, MF_BYPOSITION, 10, u"&New"));
    ASSERT_TRUE(InsertMenuW(bar, 13, MF_BYCOMMAND, 14, u"&Deeper"));  // before 13, in its own menu

    // The cases run in order and some rest on the one before: item 12 starts checked, so
    // unchecking it answers MF_CHECKED, and checking it again answers MF_UNCHECKED. The same holds
    // for graying and enabling item 11.
    struct Case {
        const char* what;
        std::function<DWORD()> call;
        DWORD answer;
    } cases[] = {
        {"count", [&] { return static_cast<DWORD>(GetMenuItemCount(file)); }, 5},
        {"id by position", [&] { return GetMenuItemID(file, 1); }, 11},
        {"a popup has no id", [&] { return GetMenuItemID(file, 4); }, static_cast<DWORD>(-1)},
        {"past the end", [&] { return GetMenuItemID(file, 9); }, static_cast<DWORD>(-1)},
        {"state by command, deep", [&] { return GetMenuState(bar, 12, MF_BYCOMMAND); }, MF_CHECKED},
        {"popup state: count and MF_POPUP", [&] { return GetMenuState(file, 4, MF_BYPOSITION); }, (2u << 8) | MF_POPUP},
        {"state of a separator", [&] { return GetMenuState(file, 2, MF_BYPOSITION); }, MF_SEPARATOR},
        {"state absent", [&] { return GetMenuState(file, 99, MF_BYCOMMAND); }, static_cast<DWORD>(-1)},
        {"check: was checked", [&] { return CheckMenuItem(bar, 12, MF_BYCOMMAND | MF_UNCHECKED); }, MF_CHECKED},
        {"check: was not", [&] { return CheckMenuItem(bar, 12, MF_BYCOMMAND | MF_CHECKED); }, MF_UNCHECKED},
        {"check absent", [&] { return CheckMenuItem(bar, 99, MF_BYCOMMAND | MF_CHECKED); }, static_cast<DWORD>(-1)},
        {"enable: was enabled", [&] { return static_cast<DWORD>(EnableMenuItem(file, 11, MF_GRAYED)); }, MF_ENABLED},
        {"enable: was grayed", [&] { return static_cast<DWORD>(EnableMenuItem(file, 11, MF_ENABLED)); }, MF_GRAYED},
        {"enable absent", [&] { return static_cast<DWORD>(EnableMenuItem(file, 7, MF_BYPOSITION)); }, static_cast<DWORD>(-1)},
        {"inserted by command", [&] { return GetMenuItemID(inner, 0); }, 14},
        {"the menu contains itself", [&] { return static_cast<DWORD>(AppendMenuW(file, MF_POPUP, reinterpret_cast<UINT_PTR>(file), u"x")); }, FALSE},
        {"a submenu contains its parent",
         [&] { return static_cast<DWORD>(AppendMenuW(inner, MF_POPUP, reinterpret_cast<UINT_PTR>(bar), u"x")); }, FALSE},
        {"inserted by command into itself",
         [&] { return static_cast<DWORD>(InsertMenuW(bar, 13, MF_BYCOMMAND | MF_POPUP, reinterpret_cast<UINT_PTR>(inner), u"x")); }, FALSE},
    };
    // The calls are made here, one by one, and not when the table is built; otherwise the order of
    // the state changes would not match the order of the checks.
    for (const Case& c : cases) EXPECT_EQ(c.call(), c.answer) << c.what;

    WCHAR text[16];
    // The ampersand counts: "&Keep" is five characters.
    EXPECT_EQ(GetMenuStringW(bar, 12, text, 16, MF_BYCOMMAND), 5);
    EXPECT_EQ(std::u16string(text), u"&Keep");
    // Room for three leaves two characters and the terminator, "&N" of "&New".
    EXPECT_EQ(GetMenuStringW(file, 0, text, 3, MF_BYPOSITION), 2);  // cut to the buffer
    EXPECT_EQ(GetSubMenu(bar, 0), file);
    EXPECT_EQ(GetSubMenu(file, 1), nullptr);

    // RemoveMenu keeps the submenu; DeleteMenu and DestroyMenu destroy it.
    EXPECT_TRUE(RemoveMenu(file, 4, MF_BYPOSITION));
    // The removed submenu is now without a parent, so it can be appended again below and used for
    // the DeleteMenu check.
    EXPECT_TRUE(IsMenu(inner));
    ASSERT_TRUE(AppendMenuW(file, MF_POPUP, reinterpret_cast<UINT_PTR>(inner), u"&More"));
    EXPECT_TRUE(DeleteMenu(file, 4, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(inner));
    // Four items are left, at positions 0 to 3, so position 4 is past the end.
    EXPECT_FALSE(DeleteMenu(file, 4, MF_BYPOSITION));
    EXPECT_TRUE(DestroyMenu(bar));
    // file was still attached to bar, so destroying bar took it along.
    EXPECT_FALSE(IsMenu(file));

    // A stale handle fails as a bad one does.
    SetLastError(0);
    // The last error was set to 0 just before, so the code read next must come from this call.
    EXPECT_EQ(GetMenuItemCount(bar), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
    EXPECT_FALSE(AppendMenuW(bar, MF_STRING, 1, u"x"));
    EXPECT_FALSE(DestroyMenu(bar));
    EXPECT_EQ(CheckMenuItem(bar, 1, MF_CHECKED), static_cast<DWORD>(-1));
}

// Menus nest a bounded depth: a chain beyond it is refused, so no walk is endless.
TEST_F(MenuTest, NestingIsBounded) {
    // Built from the inside out: each new menu takes the previous one as its submenu, so the depth
    // grows by one a round until AppendMenuW refuses.
    std::vector<HMENU> chain{CreatePopupMenu()};
    bool refused = false;
    for (int i = 0; i < 80 && !refused; ++i) {
        HMENU outer = CreatePopupMenu();
        refused = !AppendMenuW(outer, MF_POPUP, reinterpret_cast<UINT_PTR>(chain.back()), u"x");
        chain.push_back(outer);
    }
    EXPECT_TRUE(refused);
    // The chain also counts the innermost menu and the refused outer one, so 60 entries mean at
    // least 58 nestings were accepted. The limit must fall between that and the 80 rounds of the
    // loop.
    EXPECT_GE(chain.size(), 60u);
    // Goes from the outermost inwards. The refused menu holds nothing and is destroyed alone; the
    // next one takes the whole chain below it along, so the IsMenu test skips the rest.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (IsMenu(*it)) DestroyMenu(*it);
    for (HMENU m : chain) EXPECT_FALSE(IsMenu(m));
}

TEST_F(MenuTest, LoadMenuReadsTheResources) {
    // Resource 310 is used by several tests here: a bar of File and View, then command 330
    // directly on the bar.
    HMENU bar = LoadMenuW(self(), MAKEINTRESOURCEW(310));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(GetMenuItemCount(bar), 3);
    HMENU file = GetSubMenu(bar, 0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(GetMenuItemCount(file), 6);
    EXPECT_EQ(GetMenuItemID(file, 0), 311u);
    // The whole state is compared, not one bit, so a stray flag left from the template, such as
    // the end mark, would fail here.
    EXPECT_EQ(GetMenuState(file, 312, MF_BYCOMMAND), MF_GRAYED);
    EXPECT_EQ(GetMenuState(file, 2, MF_BYPOSITION), MF_SEPARATOR);
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(file, 3)), 2);
    // Asked of the bar, though the item sits in a submenu: a search by command goes down through
    // the popups.
    EXPECT_EQ(GetMenuState(bar, 321, MF_BYCOMMAND), MF_CHECKED);
    EXPECT_EQ(GetMenuItemID(bar, 2), 330u);
    EXPECT_EQ(GetMenuState(bar, 330, MF_BYCOMMAND), MF_RIGHTJUSTIFY);
    WCHAR text[32];
    // The text comes back whole, with the ampersand and the tab before the shortcut.
    GetMenuStringW(bar, 311, text, 32, MF_BYCOMMAND);
    EXPECT_EQ(std::u16string(text), u"&Open...\tCtrl+O");
    DestroyMenu(bar);

    // The broken one loads nothing; a missing one neither.
    EXPECT_NE(FindResourceW(self(), MAKEINTRESOURCEW(320), RT_MENU), nullptr);
    // The line above shows that resource 320 exists, so null here comes from the refused template
    // and not from a failed search.
    EXPECT_EQ(LoadMenuW(self(), MAKEINTRESOURCEW(320)), nullptr);
    EXPECT_EQ(LoadMenuW(self(), MAKEINTRESOURCEW(999)), nullptr);
}

// Checks which commands each style brings, then the life of the window's copy: the same handle on
// repeated calls, gone after a revert, made anew on the next call, and gone with the window.
TEST_F(MenuTest, SystemMenuHoldsWhatTheStyleAllows) {
    struct Case {
        DWORD style;
        std::vector<UINT> ids;  // 0 a separator
    } cases[] = {
        {WS_OVERLAPPEDWINDOW, {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, 0, SC_CLOSE}},
        {WS_POPUP | WS_CAPTION | WS_SYSMENU, {SC_MOVE, 0, SC_CLOSE}},
        {WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, {SC_RESTORE, SC_MOVE, SC_MINIMIZE, 0, SC_CLOSE}},
    };
    for (const Case& c : cases) {
        HWND w = owner(nullptr, c.style);
        HMENU menu = GetSystemMenu(w, FALSE);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(GetSystemMenu(w, FALSE), menu);  // the same copy each time
        std::vector<UINT> ids;
        // GetMenuItemID answers 0 for a separator, which is how the separators get into the list
        // that is compared.
        for (int i = 0; i < GetMenuItemCount(menu); ++i) ids.push_back(GetMenuItemID(menu, i));
        EXPECT_EQ(ids, c.ids) << std::hex << c.style;
        if (c.ids[0] == SC_RESTORE) {
            // The window is neither minimised nor maximised, so there is nothing to restore.
            EXPECT_EQ(GetMenuState(menu, SC_RESTORE, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
        }
        EXPECT_EQ(GetSystemMenu(w, TRUE), nullptr);
        EXPECT_FALSE(IsMenu(menu));  // reverted: the copy is gone
        // Asking again after the revert makes a fresh copy, and that one is used to see that
        // DestroyWindow takes it along.
        HMENU kept = GetSystemMenu(w, FALSE);
        DestroyWindow(w);
        EXPECT_FALSE(IsMenu(kept));  // it goes with its window
    }
}

TEST_F(MenuTest, MenuBarTakesItsRoomInTheFrame) {
    HMENU bar = LoadMenuW(self(), MAKEINTRESOURCEW(310));
    HWND w = owner(bar);
    EXPECT_EQ(GetMenu(w), bar);
    RECT client, window;
    GetClientRect(w, &client);
    GetWindowRect(w, &window);
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    int frame = GetSystemMetrics(SM_CYFRAME), caption = GetSystemMetrics(SM_CYCAPTION), menu = GetSystemMetrics(SM_CYMENU);
    // The origin of the client area lies below the frame, the caption and the bar, so a missing or
    // doubled bar height shows as a wrong difference.
    EXPECT_EQ(origin.y - window.top, frame + caption + menu);
    // Ten pixels in from the frame and halfway down the bar, in screen coordinates as WM_NCHITTEST
    // expects them.
    POINT onBar{window.left + frame + 10, window.top + frame + caption + menu / 2};
    EXPECT_EQ(SendMessageW(w, WM_NCHITTEST, 0, MAKELONG(onBar.x, onBar.y)), HTMENU);

    // Without its menu the client area takes the room back; the menu lives on.
    EXPECT_TRUE(SetMenu(w, nullptr));
    // The point is set back to (0, 0) first because ClientToScreen adds to what it is given.
    ClientToScreen(w, &(origin = POINT{0, 0}));
    EXPECT_EQ(origin.y - window.top, frame + caption);
    // SetMenu with null only detaches the menu. Until it is set again below, no window would
    // destroy it.
    EXPECT_TRUE(IsMenu(bar));
    EXPECT_TRUE(SetMenu(w, bar));
    EXPECT_TRUE(DrawMenuBar(w));
    save(w, "menu_bar.png");

    // A child window has no menu bar; a bad menu is refused.
    HWND child = CreateWindowExW(0, u"MenuTestOwner", nullptr, WS_CHILD, 0, 0, 10, 10, w, reinterpret_cast<HMENU>(5), self(), nullptr);
    EXPECT_FALSE(SetMenu(child, bar));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CHILD_WINDOW_MENU));
    HMENU gone = CreateMenu();
    DestroyMenu(gone);
    EXPECT_FALSE(SetMenu(w, gone));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
    // Destroyed here and not left to TearDown, so the bar's end can be checked.
    DestroyWindow(w);
    EXPECT_FALSE(IsMenu(bar));  // a window's menu goes with it
}

TEST_F(MenuTest, AltSpaceArrowsAndEnterGiveTheSystemCommand) {
    HWND w = owner(nullptr);
    // The menu opens with Restore selected. It is grayed, but the arrows skip separators alone, so
    // two downs go over Move to Size.
    script({[](HWND) { sendKeys({{VK_DOWN, false}, {VK_DOWN, true}, {VK_DOWN, false}, {VK_DOWN, true}, {VK_RETURN, false}, {VK_RETURN, true}}); }});
    // Alt with Space arrives as a system character and becomes SC_KEYMENU with a space, which
    // opens the system menu once pump() dispatches it.
    sendKeys({{VK_MENU, false}, {VK_SPACE, false}, {VK_SPACE, true}, {VK_MENU, true}});
    pump();
    // Restore is selected first; two down: Size.
    EXPECT_EQ(commands(), std::vector<std::string>{"syscommand " + std::to_string(SC_SIZE)});
    EXPECT_EQ(FindWindowW(u"#32768", nullptr), nullptr);  // the popup went

    // Minimise from the menu; then Restore is the one command allowed besides Maximize and Close.
    SendMessageW(w, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(IsIconic(w));
    HMENU system = GetSystemMenu(w, FALSE);
    // The states are read while the menu is open, since they are brought up to date when it opens.
    script({[&](HWND) {
        EXPECT_EQ(GetMenuState(system, SC_RESTORE, MF_BYCOMMAND) & MF_GRAYED, 0u);
        EXPECT_EQ(GetMenuState(system, SC_MINIMIZE, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
        sendKeys({{VK_RETURN, false}, {VK_RETURN, true}});
    }});
    SetActiveWindow(w);
    SetFocus(w);
    // SendMessageW returns after the menu's loop has ended, but the chosen command was posted, so
    // the pump below is needed to deliver it.
    SendMessageW(w, WM_SYSCOMMAND, SC_KEYMENU, ' ');
    pump();
    EXPECT_EQ(commands().back(), "syscommand " + std::to_string(SC_RESTORE));
    EXPECT_FALSE(IsIconic(w));
}

TEST_F(MenuTest, SheetOptionsInTheSystemMenu) {
    // This style gives Move, a separator and Close; the two appended items follow them.
    HWND w = owner(nullptr, WS_POPUP | WS_CAPTION | WS_SYSMENU);
    HMENU system = GetSystemMenu(w, FALSE);
    HMENU options = LoadMenuW(self(), MAKEINTRESOURCEW(300));
    ASSERT_NE(options, nullptr);
    ASSERT_TRUE(AppendMenuW(system, MF_SEPARATOR, 0, nullptr));
    ASSERT_TRUE(AppendMenuW(system, MF_POPUP, reinterpret_cast<UINT_PTR>(GetSubMenu(options, 0)), u"Sheet &options"));
    // After the append the submenu is still listed in `options` as well. Taking it out first keeps
    // DestroyMenu from destroying a popup that the system menu now shows.
    RemoveMenu(options, 0, MF_BYPOSITION);
    DestroyMenu(options);
    // The answer also shows that item 302 is found through the system menu, one level down, and
    // was unchecked before.
    EXPECT_EQ(CheckMenuItem(system, 302, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);

    std::vector<HWND> popups;
    script({[&](HWND open) {
                popups.push_back(open);
                // Up from the first item wraps to the last, Sheet options. Right opens its submenu
                // with the first line selected, and Down moves to the second.
                sendKeys({{VK_UP, false}, {VK_UP, true}, {VK_RIGHT, false}, {VK_RIGHT, true}, {VK_DOWN, false}, {VK_DOWN, true}});
            },
            [&](HWND open) {
                popups.push_back(open);
                save(popups[0], "menu_system_options.png");
                save(open, "menu_system_options_popup.png");
                // The selected line is in the highlight colour.
                auto pixels = surfacePixels(open);
                // The lines start at y 3 and the first is 17 high, so y 24 is in the second line,
                // which is selected, and y 7 in the first, which is not.
                EXPECT_EQ(pixels.at(6, 3 + 17 + 4), rgb(GetSysColor(COLOR_HIGHLIGHT)));
                EXPECT_EQ(pixels.at(6, 3 + 4), rgb(GetSysColor(COLOR_MENU)));
                WCHAR name[16];
                GetClassNameW(open, name, 16);
                EXPECT_EQ(std::u16string(name), u"#32768");
                sendKeys({{VK_RETURN, false}, {VK_RETURN, true}});
            }});
    sendKeys({{VK_MENU, false}, {VK_SPACE, false}, {VK_SPACE, true}, {VK_MENU, true}});
    pump();
    // An ASSERT, because the next line indexes both entries; a step that did not run would leave
    // the list short.
    ASSERT_EQ(popups.size(), 2u);
    EXPECT_NE(popups[0], popups[1]);
    // The commands of a submenu of the system menu are system commands.
    EXPECT_EQ(commands(), std::vector<std::string>{"syscommand 302"});
}

TEST_F(MenuTest, MenuBarByKeys) {
    HWND w = owner(LoadMenuW(self(), MAKEINTRESOURCEW(310)));
    // The steps are groups of keys, one group sent each time the open menu runs out of messages.
    // In the first case Down opens File, two more go over the separator to Recent, Right opens it
    // and Down reaches 314, which Enter then chooses.
    struct Case {
        const char* what;
        // A pair is the virtual key and whether it goes up, so a full press takes two entries.
        std::vector<std::pair<WORD, bool>> open;  // the keys that open the menu
        std::vector<std::vector<std::pair<WORD, bool>>> steps;
        std::vector<std::string> commands;
        // Null for cases that save no picture.
        const char* picture;
    } cases[] = {
        {"Alt, down the File menu past the separator, into Recent",
         {{VK_MENU, false}, {VK_MENU, true}},
         {{{VK_DOWN, false}, {VK_DOWN, true}},
          {{VK_DOWN, false}, {VK_DOWN, true}, {VK_DOWN, false}, {VK_DOWN, true}, {VK_RIGHT, false}, {VK_RIGHT, true}, {VK_DOWN, false}, {VK_DOWN, true}},
          {{VK_RETURN, false}, {VK_RETURN, true}}},
         {"command 314"},
         "menu_bar_recent.png"},
        {"F10, right to View, Enter", {{VK_F10, false}, {VK_F10, true}},
         {{{VK_RIGHT, false}, {VK_RIGHT, true}, {VK_RETURN, false}, {VK_RETURN, true}}, {{VK_DOWN, false}, {VK_DOWN, true}, {VK_RETURN, false}, {VK_RETURN, true}}},
         {"command 322"}, nullptr},
        {"Alt+V opens View; T chooses Toolbar", {{VK_MENU, false}, {'V', false}, {'V', true}, {VK_MENU, true}}, {{{'T', false}, {'T', true}}}, {"command 321"}, nullptr},
        {"Alt+H is a command on the bar", {{VK_MENU, false}, {'H', false}, {'H', true}, {VK_MENU, true}}, {}, {"command 330"}, nullptr},
        {"Enter on a grayed item chooses nothing; Esc twice leaves", {{VK_MENU, false}, {VK_MENU, true}},
         {{{VK_DOWN, false}, {VK_DOWN, true}, {VK_DOWN, false}, {VK_DOWN, true}, {VK_RETURN, false}, {VK_RETURN, true}},
          {{VK_ESCAPE, false}, {VK_ESCAPE, true}, {VK_ESCAPE, false}, {VK_ESCAPE, true}}},
         {}, nullptr},
        {"Alt with another key between opens nothing", {{VK_MENU, false}, {'Q', false}, {'Q', true}, {VK_MENU, true}}, {}, {}, nullptr},
    };
    for (const Case& c : cases) {
        // The window and `events` are shared by the cases, so a command from the one before must
        // not be counted again.
        events.clear();
        std::vector<std::function<void(HWND)>> steps;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            // Copied, like the flag and the name below, because the lambda runs later, when the
            // variables of this turn are gone.
            auto keys = c.steps[i];
            bool last = i + 1 == c.steps.size();
            const char* picture = c.picture;
            steps.push_back([keys, last, picture, w](HWND open) {
                // Saved before the last group of keys goes out: the picture shows the menu as the
                // earlier groups left it, still open.
                if (last && picture) {
                    save(w, picture);
                    save(open, (std::string("popup_") + picture).c_str());
                }
                std::vector<INPUT> inputs;
                for (auto [vk, up] : keys) inputs.push_back(keyInput(vk, up));
                SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
            });
        }
        // Set even when a case has no steps: it replaces the hook of the case before, and the
        // empty queue closes any menu that opens by mistake.
        script(steps);
        std::vector<INPUT> inputs;
        for (auto [vk, up] : c.open) inputs.push_back(keyInput(vk, up));
        SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
        pump();
        EXPECT_EQ(commands(), c.commands) << c.what;
        // Once the keys are used up no popup may remain, whether a command was chosen or the menu
        // was left.
        EXPECT_EQ(FindWindowW(u"#32768", nullptr), nullptr) << c.what;
    }
}

TEST_F(MenuTest, MenuBarByClicks) {
    HWND w = owner(LoadMenuW(self(), MAKEINTRESOURCEW(310)));
    RECT window;
    GetWindowRect(w, &window);
    int barY = window.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYMENU) / 2;
    // "&File" is about 30 pixels wide, so View starts past x + 40.
    POINT view{window.left + GetSystemMetrics(SM_CXFRAME) + 50, barY};
    HWND opened = nullptr;
    // Runs while the View popup is open. The position is taken from the popup's real rectangle,
    // since the popup may have been moved to fit the screen.
    script({[&](HWND open) {
        opened = open;
        RECT r;
        GetWindowRect(open, &r);
        POINT status{r.left + 20, r.top + 3 + 17 + 8};  // the second line
        INPUT clicks[] = {mouseInput(status, 0), mouseInput(status, MOUSEEVENTF_LEFTDOWN), mouseInput(status, MOUSEEVENTF_LEFTUP)};
        SendInput(3, clicks, sizeof(INPUT));
    }});
    // The press opens the popup. The release over the same title does nothing, as the title has a
    // submenu, so the menu stays open for the step.
    INPUT press[] = {mouseInput(view, 0), mouseInput(view, MOUSEEVENTF_LEFTDOWN), mouseInput(view, MOUSEEVENTF_LEFTUP)};
    SendInput(3, press, sizeof(INPUT));
    pump();
    // Without this check a click that missed the title would show merely as an empty list of
    // commands.
    EXPECT_NE(opened, nullptr);
    EXPECT_EQ(commands(), std::vector<std::string>{"command 322"});

    // A click elsewhere leaves the menu and chooses nothing.
    events.clear();
    script({[&](HWND) {
        // The window covers x 100 to 420 and y 80 to 280, so this point lies outside it and is
        // also off the popup. The press alone ends the menu.
        POINT away{10, 700};
        INPUT clicks[] = {mouseInput(away, 0), mouseInput(away, MOUSEEVENTF_LEFTDOWN), mouseInput(away, MOUSEEVENTF_LEFTUP)};
        SendInput(3, clicks, sizeof(INPUT));
    }});
    SendInput(3, press, sizeof(INPUT));
    pump();
    EXPECT_EQ(commands(), std::vector<std::string>{});
}

TEST_F(MenuTest, TrackPopupMenu) {
    HWND w = owner(nullptr);
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 41, u"&Print");
    AppendMenuW(menu, MF_STRING | MF_GRAYED, 42, u"Pre&view");
    AppendMenuW(menu, MF_STRING, 43, u"&Properties\tAlt+Enter");
    // The popup opens with nothing selected, so Up goes straight to the last item, 43, without
    // passing the grayed one.
    script({[](HWND open) {
        save(open, "menu_track_popup.png");
        sendKeys({{VK_UP, false}, {VK_UP, true}, {VK_RETURN, false}, {VK_RETURN, true}});
    }});
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 200, 150, 0, w, nullptr), 43);
    pump();
    EXPECT_EQ(commands(), std::vector<std::string>{});  // answered, not posted

    // Print and Properties share the letter P. The first match in item order wins, so the answer
    // is 41.
    script({[](HWND) { sendKeys({{'P', false}, {'P', true}}); }});
    // Here the return value says that the menu ran; the command itself arrives as a posted message
    // and needs the pump.
    EXPECT_EQ(TrackPopupMenu(menu, TPM_LEFTALIGN, 200, 150, 0, w, nullptr), TRUE);
    pump();
    EXPECT_EQ(commands(), std::vector<std::string>{"command 41"});

    // With no steps the hook answers false in the first idle round, so the menu closes by itself
    // and the call returns 0.
    script({});
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 200, 150, 0, w, nullptr), 0);  // left alone: nothing chosen

    DestroyMenu(menu);
    SetLastError(0);
    EXPECT_FALSE(TrackPopupMenu(menu, 0, 0, 0, 0, w, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
}

TEST_F(MenuTest, DialogTemplateCarriesItsMenuBar) {
    // The dialog procedure is a lambda without captures, as a plain function pointer requires, so
    // it reaches the test's events through this static pointer.
    static std::vector<std::string>* dialogHeard = nullptr;
    dialogHeard = &events;
    HWND dialog = CreateDialogParamW(
        self(), MAKEINTRESOURCEW(330), nullptr,
        [](HWND, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
            // Ids below 300 are dropped, so commands of the dialog's own controls don't mix with
            // those of the menu.
            if (message == WM_COMMAND && LOWORD(wParam) >= 300) dialogHeard->push_back("command " + std::to_string(LOWORD(wParam)));
            // TRUE for WM_INITDIALOG leaves the first focus to the dialog manager; FALSE for the
            // rest leaves them to the default handling.
            return message == WM_INITDIALOG;
        },
        0);
    ASSERT_NE(dialog, nullptr);
    windows.push_back(dialog);
    ShowWindow(dialog, SW_SHOW);
    HMENU bar = GetMenu(dialog);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(GetMenuItemCount(bar), 3);
    // The frame was sized for the bar: the client area keeps the template's height.
    RECT client, units{0, 0, 160, 60};
    GetClientRect(dialog, &client);
    MapDialogRect(dialog, &units);
    EXPECT_EQ(client.bottom, units.bottom);
    // Esc closes the File popup and leaves the bar selected. The script is then empty, so the next
    // idle round ends the menu without a command.
    script({[&](HWND open) { save(dialog, "menu_dialog.png"); save(open, "menu_dialog_file.png"); sendKeys({{VK_ESCAPE, false}, {VK_ESCAPE, true}}); }});
    sendKeys({{VK_MENU, false}, {'F', false}, {'F', true}, {VK_MENU, true}});
    pump();
    // Item 330 sits on the bar without a submenu, so its letter chooses it at once and the used-up
    // script does not matter.
    sendKeys({{VK_MENU, false}, {'H', false}, {'H', true}, {VK_MENU, true}});
    pump();
    EXPECT_EQ(commands(), std::vector<std::string>{"command 330"});
}

// A key's character is read before the input that was queued after the key.
TEST_F(MenuTest, CharacterComesBeforeLaterKeys) {
    owner(nullptr);
    // All four inputs are queued before the first is read. If the character of A were put behind
    // them, "keydown 66" would come before "char a".
    sendKeys({{'A', false}, {'B', false}, {'B', true}, {'A', true}});
    pump();
    std::vector<std::string> seen;
    for (const std::string& e : events)
        if (e.rfind("char", 0) == 0 || e.rfind("keydown", 0) == 0) seen.push_back(e);
    EXPECT_EQ(seen, (std::vector<std::string>{"keydown 65", "char a", "keydown 66", "char b"}));
}

}  // namespace
