// Minimising and restoring top-level windows, and the window's say in it.
#include "win/user.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Globals, because a window procedure has no access to the fixture; SetUp resets both before each
// test.
int queries = 0;
bool refuseToOpen = false;

LRESULT iconProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_QUERYOPEN) {
        ++queries;
        if (refuseToOpen) return 0;
    }
    // When it is not refusing, the procedure leaves WM_QUERYOPEN to the default one, whose nonzero
    // answer lets the restore go ahead.
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class Minimised : public testing::Test {
protected:
    void SetUp() override {
        queries = 0;
        refuseToOpen = false;
        WNDCLASSW wc{};
        wc.lpfnWndProc = iconProc;
        wc.lpszClassName = u"MinimisedTest";
        // Runs for each test with the same class name. The result is not checked; the assertion on
        // the window below covers what the tests need.
        RegisterClassW(&wc);
        window = CreateWindowExW(0, u"MinimisedTest", u"w", WS_OVERLAPPEDWINDOW, 0, 0, 100, 80, nullptr, nullptr, nullptr,
                                 nullptr);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override { DestroyWindow(window); }
    HWND window = nullptr;
};

struct ShowCase {
    int command;
    bool visible;
    bool iconic;
};

TEST_F(Minimised, EachShowCommandLeavesItsVisibilityAndIconicState) {
    // The rows run in order on one window, so each depends on the state left by the row before.
    // The second SW_HIDE expects an iconic window because SW_SHOWMINNOACTIVE came just before it,
    // and SW_SHOW then shows it still minimised.
    const ShowCase cases[] = {
        {SW_HIDE, false, false},           {SW_SHOWMINNOACTIVE, true, true}, {SW_HIDE, false, true},
        {SW_SHOW, true, true},             {SW_RESTORE, true, false},        {SW_MINIMIZE, true, true},
        {SW_SHOWNORMAL, true, false},      {SW_SHOWMINIMIZED, true, true},   {SW_SHOWNOACTIVATE, true, false},
    };
    for (const ShowCase& c : cases) {
        ShowWindow(window, c.command);
        EXPECT_EQ(IsWindowVisible(window) != FALSE, c.visible) << c.command;
        EXPECT_EQ(IsIconic(window) != FALSE, c.iconic) << c.command;
    }
}

TEST_F(Minimised, AMinimisedWindowWithoutActivationIsNotActive) {
    ShowWindow(window, SW_SHOWMINNOACTIVE);
    EXPECT_NE(GetActiveWindow(), window);
}

TEST_F(Minimised, ARestoreAsksTheWindowWhichMayRefuseIt) {
    ShowWindow(window, SW_SHOWMINNOACTIVE);
    refuseToOpen = true;
    ShowWindow(window, SW_RESTORE);
    // The refused restore has asked once and left the window minimised; the accepted one brings
    // the count to 2.
    EXPECT_EQ(queries, 1);
    EXPECT_TRUE(IsIconic(window));
    refuseToOpen = false;
    ShowWindow(window, SW_RESTORE);
    EXPECT_EQ(queries, 2);
    EXPECT_FALSE(IsIconic(window));
    ShowWindow(window, SW_RESTORE);  // not minimised: nothing to ask
    EXPECT_EQ(queries, 2);
}

TEST_F(Minimised, UpdateWindowPaintsAMinimisedWindowWithoutError) {
    ShowWindow(window, SW_SHOWMINNOACTIVE);
    EXPECT_TRUE(UpdateWindow(window));
    EXPECT_FALSE(IsIconic(nullptr));
}

}  // namespace

namespace {

TEST(Zoomed, AMaximisedWindowIsZoomedAndNoOtherIs) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"ZoomedTest";
    RegisterClassW(&wc);
    // WS_MAXIMIZE in the creation style is enough for IsZoomed: neither window is ever shown.
    HWND big = CreateWindowExW(0, u"ZoomedTest", u"big", WS_OVERLAPPEDWINDOW | WS_MAXIMIZE, 0, 0, 100, 80, nullptr, nullptr,
                               nullptr, nullptr);
    HWND plain = CreateWindowExW(0, u"ZoomedTest", u"plain", WS_OVERLAPPEDWINDOW, 0, 0, 100, 80, nullptr, nullptr, nullptr,
                                 nullptr);
    EXPECT_TRUE(IsZoomed(big));
    EXPECT_FALSE(IsZoomed(plain));
    EXPECT_FALSE(IsZoomed(nullptr));
    DestroyWindow(big);
    DestroyWindow(plain);
}

}  // namespace
