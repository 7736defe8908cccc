/*
 * Exercises events through their handles: how long a signal lasts, how many waits it satisfies and
 * what a pulse does. Waits with a timeout of 0 read the state without blocking, but on an
 * auto-reset event a successful one also consumes the signal, so the order of the checks matters.
 * The tests with blocked threads call awaitWaiters before signaling, then join the threads before
 * reading their results.
 */
#include "test_handle.h"

#include "win/errors.h"
#include "win/sync.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using synctest::Owned;

namespace {

// Typed as DWORD so that EXPECT_EQ compares it with wait results of the same type.
constexpr DWORD kTimeout = WAIT_TIMEOUT;

TEST(SyncEvent, AutoResetReleasesOneWaitAtATime) {
    Owned e{CreateEventW(nullptr, FALSE, TRUE, nullptr)};
    ASSERT_NE(e.h, nullptr);
    // The event starts signaled; this wait consumes that signal, so the next one times out.
    EXPECT_EQ(WaitForSingleObject(e.h, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(e.h, 0), kTimeout);
    EXPECT_TRUE(SetEvent(e.h));
    EXPECT_EQ(WaitForSingleObject(e.h, 10), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(e.h, 10), kTimeout);
}

TEST(SyncEvent, ManualResetStaysSignaledUntilReset) {
    Owned e{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    EXPECT_EQ(WaitForSingleObject(e.h, 0), kTimeout);
    SetEvent(e.h);
    EXPECT_EQ(WaitForSingleObject(e.h, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(e.h, 0), WAIT_OBJECT_0);
    ResetEvent(e.h);
    EXPECT_EQ(WaitForSingleObject(e.h, 0), kTimeout);
}

TEST(SyncEvent, AutoResetSetWakesExactlyOneOfSeveralWaiters) {
    Owned e{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    Owned done{CreateSemaphoreW(nullptr, 0, 3, nullptr)};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i) {
        waiters.emplace_back([&] {
            WaitForSingleObject(e.h, INFINITE);
            ReleaseSemaphore(done.h, 1, nullptr);
        });
    }
    synctest::awaitWaiters(3);
    SetEvent(e.h);
    // Waits until one waiter has come through; only then does the unsignaled event below show that
    // the wake used up the signal.
    EXPECT_EQ(WaitForSingleObject(done.h, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(e.h, 0), kTimeout);  // consumed by the one it woke
    SetEvent(e.h);  // the other two still wait: each set wakes one of them
    SetEvent(e.h);
    for (auto& t : waiters) t.join();
    EXPECT_EQ(WaitForSingleObject(e.h, 0), kTimeout);
}

TEST(SyncEvent, ManualResetSetWakesAllWaiters) {
    Owned e{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::vector<std::thread> waiters;
    DWORD results[4] = {};
    // Each thread writes its own element, so the results need no lock; they are read after the
    // joins.
    for (auto& r : results) waiters.emplace_back([&] { r = WaitForSingleObject(e.h, INFINITE); });
    synctest::awaitWaiters(4);
    SetEvent(e.h);
    for (auto& t : waiters) t.join();
    for (DWORD r : results) EXPECT_EQ(r, WAIT_OBJECT_0);
    // Waking four threads has not used up the signal, unlike with an auto-reset event.
    EXPECT_EQ(WaitForSingleObject(e.h, 0), WAIT_OBJECT_0);
}

TEST(SyncEvent, PulseReleasesCurrentWaitersAndLeavesEventReset) {
    for (BOOL manual : {FALSE, TRUE}) {
        Owned e{CreateEventW(nullptr, manual, FALSE, nullptr)};
        std::vector<std::thread> waiters;
        DWORD woken = 0;
        for (int i = 0; i < 2; ++i) {
            waiters.emplace_back([&] {
                // Both waiters may count at the same moment, hence the interlocked increment.
                if (WaitForSingleObject(e.h, INFINITE) == WAIT_OBJECT_0) InterlockedIncrement(reinterpret_cast<LONG*>(&woken));
            });
        }
        // A pulse keeps nothing for a thread that arrives later, so both must be waiting first, or
        // the joins below could hang.
        synctest::awaitWaiters(2);
        EXPECT_TRUE(PulseEvent(e.h));
        EXPECT_EQ(WaitForSingleObject(e.h, 0), kTimeout);
        // The pulse frees both waiters of a manual-reset event but only one of an auto-reset
        // event, which therefore needs one more set before the joins.
        if (!manual) {
            SetEvent(e.h);
        }
        for (auto& t : waiters) t.join();
        EXPECT_EQ(woken, 2u) << "manual " << manual;
        EXPECT_EQ(WaitForSingleObject(e.h, 0), kTimeout);
    }
}

TEST(SyncEvent, PulseWithNoWaiterIsLost) {
    Owned e{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    EXPECT_TRUE(PulseEvent(e.h));
    EXPECT_EQ(WaitForSingleObject(e.h, 0), kTimeout);
}

TEST(SyncEvent, OperationsOnWrongHandlesFail) {
    Owned m{CreateMutexW(nullptr, FALSE, nullptr)};
    // A live handle of another kind, a null handle and the invalid value must all be refused
    // alike.
    for (HANDLE h : {m.h, static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE}) {
        SetLastError(0);
        EXPECT_FALSE(SetEvent(h));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_FALSE(ResetEvent(h));
        EXPECT_FALSE(PulseEvent(h));
    }
}

}  // namespace
