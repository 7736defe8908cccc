// A message box shown by a worker thread, owned by a window of another thread.
#include "dx/messagebox.h"
#include "win/sync.h"
#include "win/user.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

std::vector<WPARAM> enables;
WNDPROC staticProc = nullptr;

LRESULT CALLBACK recordEnable(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ENABLE) enables.push_back(wParam);
    return CallWindowProcW(staticProc, hwnd, message, wParam, lParam);
}

TEST(MessageBoxOwner, AWorkerShowsABoxOwnedByTheMainThreadsWindow) {
    dx::resetMessageBoxes();
    HWND owner = CreateWindowExW(0, u"STATIC", u"main", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    enables.clear();
    staticProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(recordEnable)));
    dx::scriptMessageBoxAnswers({IDOK});
    INT answer = 0;
    DWORD worker = 0;
    std::atomic<bool> done{false};
    std::thread thread([&] {
        worker = GetCurrentThreadId();
        answer = MessageBoxW(owner, u"Now re-insert the pages", u"Job Finishing Player", MB_OKCANCEL);
        done = true;
    });
    // The owner's thread keeps handling its messages, as the player's window
    // does: the box disables and enables the owner through them.
    while (!done) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Sleep(1);
    }
    thread.join();
    EXPECT_EQ(enables, (std::vector<WPARAM>{FALSE, TRUE})) << "the box is modal to its owner";
    EXPECT_EQ(answer, IDOK);
    const auto shown = dx::shownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].owner, owner);
    EXPECT_EQ(shown[0].thread, worker);
    EXPECT_NE(shown[0].thread, GetCurrentThreadId());
    EXPECT_TRUE(IsWindowEnabled(owner));  // the owner is its own again once the box is gone
    DestroyWindow(owner);
    dx::resetMessageBoxes();
}

}  // namespace
