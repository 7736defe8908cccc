/*
 * Checks semaphore counting through the public calls: what waits take, what releases give back,
 * which counts are refused and how blocked threads are woken. The single-threaded tests use zero
 * or very short waits, so a wrong count shows as a timeout and not as a hang. The threaded test
 * first lets its waiters queue up, which makes its numbers exact.
 */
#include "test_handle.h"

#include "win/errors.h"
#include "win/sync.h"

#include <gtest/gtest.h>

#include <thread>

using synctest::Owned;

namespace {

constexpr DWORD kTimeout = WAIT_TIMEOUT;

TEST(SyncSemaphore, EachWaitTakesOneCount) {
    Owned s{CreateSemaphoreW(nullptr, 2, 3, nullptr)};
    EXPECT_EQ(WaitForSingleObject(s.h, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(s.h, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(s.h, 5), kTimeout);
    LONG previous = -1;
    // The waits took the count from 2 to 0, so adding 3 just reaches the maximum, which is
    // allowed.
    EXPECT_TRUE(ReleaseSemaphore(s.h, 3, &previous));
    EXPECT_EQ(previous, 0);
}

TEST(SyncSemaphore, ReleasePastMaximumFailsAndKeepsCount) {
    Owned s{CreateSemaphoreW(nullptr, 1, 2, nullptr)};
    LONG previous = -1;
    SetLastError(0);
    // 1 + 2 would pass the maximum of 2; nothing is added, not even the one count that would fit.
    EXPECT_FALSE(ReleaseSemaphore(s.h, 2, &previous));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TOO_MANY_POSTS));
    EXPECT_EQ(previous, -1);
    EXPECT_TRUE(ReleaseSemaphore(s.h, 1, &previous));
    EXPECT_EQ(previous, 1);
    EXPECT_FALSE(ReleaseSemaphore(s.h, 1, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TOO_MANY_POSTS));
}

TEST(SyncSemaphore, InvalidCountsAreRefused) {
    struct Case {
        LONG initial, maximum;
    } cases[] = {{0, 0}, {-1, 5}, {6, 5}, {0, -3}};
    for (auto c : cases) {
        SetLastError(0);
        EXPECT_EQ(CreateSemaphoreW(nullptr, c.initial, c.maximum, nullptr), nullptr) << c.initial << "/" << c.maximum;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    Owned s{CreateSemaphoreW(nullptr, 0, 1, nullptr)};
    for (LONG count : {0, -1}) {
        EXPECT_FALSE(ReleaseSemaphore(s.h, count, nullptr));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
}

TEST(SyncSemaphore, ReleaseWakesAsManyWaitersAsCounts) {
    Owned s{CreateSemaphoreW(nullptr, 0, 10, nullptr)};
    LONG woken = 0;
    std::thread waiters[3];
    for (auto& t : waiters) {
        t = std::thread([&] {
            if (WaitForSingleObject(s.h, INFINITE) == WAIT_OBJECT_0) InterlockedIncrement(&woken);
        });
    }
    // All three must be queued before the release, or the number still waiting afterwards would
    // depend on timing.
    synctest::awaitWaiters(3);
    EXPECT_TRUE(ReleaseSemaphore(s.h, 2, nullptr));
    // Holds at once, even if the woken threads have not run yet: the release takes satisfied
    // waiters off the queue before it returns.
    EXPECT_EQ(dx::waitingThreads(), 1u);
    // One count goes to the last waiter and one is left over, which the first wait after the joins
    // takes.
    EXPECT_TRUE(ReleaseSemaphore(s.h, 2, nullptr));
    for (auto& t : waiters) t.join();
    EXPECT_EQ(woken, 3);
    EXPECT_EQ(WaitForSingleObject(s.h, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(s.h, 0), kTimeout);
}

}  // namespace
