// A message box shown by a worker thread, owned by a window of another thread.
#include "dx/messagebox.h"
#include "win/sync.h"
#include "win/user.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(MessageBoxOwner, AWorkerShowsABoxOwnedByTheMainThreadsWindow) {
    dx::resetMessageBoxes();
    HWND owner = CreateWindowExW(0, u"STATIC", u"main", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    dx::scriptMessageBoxAnswers({IDOK});
    INT answer = 0;
    DWORD worker = 0;
    std::thread([&] {
        worker = GetCurrentThreadId();
        answer = MessageBoxW(owner, u"Now re-insert the pages", u"Job Finishing Player", MB_OKCANCEL);
    }).join();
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
