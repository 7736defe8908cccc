// F1, the right button and Shift+F10 as DefWindowProcW turns them into
// WM_HELP and WM_CONTEXTMENU, passed up from child to parent; and
// SetSysColors telling every top-level window.
#include "input_test_support.h"

#include "win/user.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using dx::user::test::mouseInput;
using dx::user::test::sendKeys;

// Checks which messages input and SetSysColors produce, and at which window they arrive, by
// recording them as they pass. A test puts input in, calls pump to run it through the queue, then
// picks one message out of the shared list with of. The colour test skips pump, so it relies on
// the message having arrived before SetSysColors returns. The list is in order of arrival: for a
// message passed upwards, index 0 is the child and index 1 its parent. SetUp empties the list
// last, so a test sees only what it caused itself.
struct Heard {
    HWND at;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    HELPINFO help;
};
std::vector<Heard> heard;

// SC_KEYMENU is recorded but answered here, because DefWindowProcW would go on to open the menu.
// Other messages go on to DefWindowProcW, whose passing on from child to parent is what the tests
// measure.
LRESULT CALLBACK listening(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_HELP || message == WM_CONTEXTMENU || message == WM_SYSCOLORCHANGE ||
        (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_KEYMENU)) {
        Heard h{hwnd, message, wParam, lParam, {}};
        // The HELPINFO is only good while the message is being handled, so it is copied rather
        // than its pointer kept.
        if (message == WM_HELP && lParam) h.help = *reinterpret_cast<const HELPINFO*>(lParam);
        heard.push_back(h);
        if (message == WM_SYSCOMMAND) return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class HelpKeys : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSW wc{};
        wc.lpfnWndProc = listening;
        wc.lpszClassName = u"HelpKeysTest";
        RegisterClassW(&wc);
        top = CreateWindowExW(0, u"HelpKeysTest", u"top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200, nullptr,
                              nullptr, nullptr, nullptr);
        // For a WS_CHILD window the menu argument is the control id, 42 here, which WM_HELP later
        // reports as iCtrlId.
        child = CreateWindowExW(0, u"HelpKeysTest", u"child", WS_CHILD | WS_VISIBLE, 10, 10, 100, 50, top,
                                reinterpret_cast<HMENU>(UINT_PTR{42}), nullptr, nullptr);
        SetActiveWindow(top);
        SetFocus(child);
        pump();
        heard.clear();
    }
    void TearDown() override {
        // Destroying the parent destroys the child too, which leaves no window of the class when
        // it is unregistered.
        DestroyWindow(top);
        UnregisterClassW(u"HelpKeysTest", nullptr);
    }
    static void pump() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    std::vector<Heard> of(UINT message) const {
        std::vector<Heard> out;
        for (const Heard& h : heard)
            if (h.message == message) out.push_back(h);
        return out;
    }
    HWND top = nullptr, child = nullptr;
};

TEST_F(HelpKeys, F1SendsHelpAboutTheFocusWindowUpToItsParent) {
    sendKeys({{VK_F1, false}, {VK_F1, true}});
    pump();
    const auto help = of(WM_HELP);
    ASSERT_EQ(help.size(), 2u);
    EXPECT_EQ(help[0].at, child);
    EXPECT_EQ(help[1].at, top) << "a child leaves it to its parent";
    EXPECT_EQ(help[1].help.cbSize, sizeof(HELPINFO));
    EXPECT_EQ(help[1].help.iContextType, HELPINFO_WINDOW);
    EXPECT_EQ(help[1].help.iCtrlId, 42);
    EXPECT_EQ(help[1].help.hItemHandle, child);
}

TEST_F(HelpKeys, ARightClickAsksForAShortcutMenuAtTheScreenPoint) {
    POINT at{30, 30};
    ClientToScreen(child, &at);
    INPUT clicks[] = {mouseInput(at, MOUSEEVENTF_RIGHTDOWN), mouseInput(at, MOUSEEVENTF_RIGHTUP)};
    SendInput(2, clicks, sizeof(INPUT));
    pump();
    const auto menus = of(WM_CONTEXTMENU);
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[0].at, child);
    EXPECT_EQ(menus[1].at, top);
    EXPECT_EQ(reinterpret_cast<HWND>(menus[1].wParam), child) << "the window clicked";
    // The halves are signed: a screen left of or above the primary one gives negative coordinates,
    // which LOWORD alone would return as large positive numbers.
    EXPECT_EQ(static_cast<SHORT>(LOWORD(menus[1].lParam)), at.x);
    EXPECT_EQ(static_cast<SHORT>(HIWORD(menus[1].lParam)), at.y);
}

TEST_F(HelpKeys, ShiftF10IsTheKeyboardsRightClickAndOpensNoMenuBar) {
    sendKeys({{VK_SHIFT, false}, {VK_F10, false}, {VK_F10, true}, {VK_SHIFT, true}});
    pump();
    const auto menus = of(WM_CONTEXTMENU);
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[0].at, child);
    EXPECT_EQ(menus[0].lParam, -1) << "from the keyboard";
    EXPECT_TRUE(of(WM_SYSCOMMAND).empty());
    // Forget the first key sequence, so the counts below are about F10 alone.
    heard.clear();
    sendKeys({{VK_F10, false}, {VK_F10, true}});
    pump();
    EXPECT_TRUE(of(WM_CONTEXTMENU).empty());
    EXPECT_EQ(of(WM_SYSCOMMAND).size(), 1u) << "F10 alone still opens the menu bar";
}

TEST_F(HelpKeys, SetSysColorsChangesTheColourAndTellsTopLevelWindows) {
    const INT index = COLOR_BTNFACE;
    // The old colour is kept to be put back below, since system colours outlive this test's
    // windows.
    const COLORREF before = GetSysColor(index), changed = RGB(1, 2, 3);
    HBRUSH oldBrush = GetSysColorBrush(index);
    ASSERT_TRUE(SetSysColors(1, &index, &changed));
    EXPECT_EQ(GetSysColor(index), changed);
    EXPECT_NE(GetSysColorBrush(index), oldBrush);
    const auto told = of(WM_SYSCOLORCHANGE);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].at, top) << "top-level windows only";
    ASSERT_TRUE(SetSysColors(1, &index, &before));
    EXPECT_EQ(GetSysColor(index), before);
    EXPECT_FALSE(SetSysColors(1, nullptr, &before));
}

}  // namespace
