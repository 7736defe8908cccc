/*
 * Checks who may own and release a mutex, how often, and what happens when an owner ends.
 * Ownership belongs to a thread, so the tests contrast calls on the test thread with calls made
 * through onOtherThread or, where a wait has to block, on a separate waiter thread.
 */
#include "test_handle.h"

#include "win/errors.h"
#include "win/sync.h"

#include <gtest/gtest.h>

#include <thread>

using synctest::Owned;

namespace {

constexpr DWORD kTimeout = WAIT_TIMEOUT;

// Runs work on a fresh thread and joins it, so that thread has ended when the result is back. A
// mutex it took and did not release is then abandoned.
DWORD onOtherThread(auto work) {
    DWORD result = 0;
    std::thread([&] { result = work(); }).join();
    return result;
}

TEST(SyncMutex, InitialOwnerHoldsItOthersTimeOut) {
    Owned m{CreateMutexW(nullptr, TRUE, nullptr)};
    EXPECT_EQ(onOtherThread([&] { return WaitForSingleObject(m.h, 0); }), kTimeout);
    EXPECT_TRUE(ReleaseMutex(m.h));
    EXPECT_EQ(onOtherThread([&] { return WaitForSingleObject(m.h, 0); }), WAIT_OBJECT_0);
}

TEST(SyncMutex, OwnerMayWaitRecursivelyAndReleasesAsOften) {
    Owned m{CreateMutexW(nullptr, FALSE, nullptr)};
    EXPECT_EQ(WaitForSingleObject(m.h, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(m.h, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(m.h));
    // Two waits less one release leave the mutex owned, so another thread times out.
    EXPECT_EQ(onOtherThread([&] { return WaitForSingleObject(m.h, 0); }), kTimeout);
    EXPECT_TRUE(ReleaseMutex(m.h));
    SetLastError(0);
    EXPECT_FALSE(ReleaseMutex(m.h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
}

TEST(SyncMutex, ReleaseByAnotherThreadIsNotOwner) {
    Owned m{CreateMutexW(nullptr, TRUE, nullptr)};
    DWORD error = onOtherThread([&] {
        SetLastError(0);
        // The last error is kept per thread, so it must be read on the thread that failed. 0 marks
        // a release that succeeded.
        return ReleaseMutex(m.h) ? 0u : GetLastError();
    });
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_NOT_OWNER));
    EXPECT_TRUE(ReleaseMutex(m.h));  // still ours
}

TEST(SyncMutex, EndedOwnerAbandonsItOnce) {
    Owned m{CreateMutexW(nullptr, FALSE, nullptr)};
    EXPECT_EQ(onOtherThread([&] { return WaitForSingleObject(m.h, 0); }), WAIT_OBJECT_0);
    // The thread ended as owner. This wait reports that but still takes ownership, hence the
    // release; the next wait is normal again.
    EXPECT_EQ(WaitForSingleObject(m.h, 0), WAIT_ABANDONED);
    EXPECT_TRUE(ReleaseMutex(m.h));
    EXPECT_EQ(WaitForSingleObject(m.h, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(m.h));
}

TEST(SyncMutex, WaiterBlockedOnOwnedMutexGetsItOnRelease) {
    Owned m{CreateMutexW(nullptr, TRUE, nullptr)};
    // Starts as a failure so that success can only come from the wait.
    DWORD result = WAIT_FAILED;
    std::thread waiter([&] {
        result = WaitForSingleObject(m.h, INFINITE);
        ReleaseMutex(m.h);
    });
    synctest::awaitWaiters(1);
    EXPECT_TRUE(ReleaseMutex(m.h));
    waiter.join();
    EXPECT_EQ(result, WAIT_OBJECT_0);
}

TEST(SyncMutex, ReleaseOfWrongKindIsInvalidHandle) {
    Owned e{CreateEventW(nullptr, TRUE, TRUE, nullptr)};
    SetLastError(0);
    EXPECT_FALSE(ReleaseMutex(e.h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
