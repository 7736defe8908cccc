#include "win/errors.h"
#include "win/sync.h"
#include "dx/handles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// A handle closed at scope end (CloseHandle lives in dxbase's handle API;
// the table's own removal is enough here).
struct Owned {
    HANDLE h;
    ~Owned() { dx::handleRemove(h); }
};

TEST(SyncEvent, AutoResetReleasesOneWaitAtATime) {
    Owned e{CreateEventW(nullptr, FALSE, TRUE, nullptr)};
    ASSERT_NE(e.h, nullptr);
    EXPECT_EQ(WaitForSingleObject(e.h, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(e.h, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(SetEvent(e.h));
    EXPECT_EQ(WaitForSingleObject(e.h, 10), WAIT_OBJECT_0);
}

TEST(SyncEvent, ManualResetStaysSignaledUntilReset) {
    Owned e{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    EXPECT_EQ(WaitForSingleObject(e.h, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    SetEvent(e.h);
    EXPECT_EQ(WaitForSingleObject(e.h, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(e.h, 0), WAIT_OBJECT_0);
    ResetEvent(e.h);
    EXPECT_EQ(WaitForSingleObject(e.h, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST(SyncEvent, SetWakesWaitingThread) {
    Owned e{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    DWORD result = WAIT_FAILED;
    std::thread waiter([&] { result = WaitForSingleObject(e.h, INFINITE); });
    SetEvent(e.h);
    waiter.join();
    EXPECT_EQ(result, WAIT_OBJECT_0);
}

}  // namespace
