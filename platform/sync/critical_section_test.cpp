/*
 * Checks critical sections for re-entry, ownership and mutual exclusion, and the interlocked calls
 * for what they return and leave behind. The section tests either own the lock on the test thread
 * and probe it from short threads joined at once, or let several threads compete for it. The
 * interlocked test runs on one thread, so it checks results, not atomicity.
 */
#include "win/sync.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(SyncCriticalSection, OwnerReentersOthersWaitUntilFullyLeft) {
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EXPECT_TRUE(TryEnterCriticalSection(&cs));
    EXPECT_EQ(cs.RecursionCount, 3);
    // Probes from a new thread, because a try by the owner would succeed as a further entry. A
    // successful probe leaves again, so the section is free afterwards.
    auto otherTries = [&] {
        BOOL got = FALSE;
        std::thread([&] {
            got = TryEnterCriticalSection(&cs);
            if (got) LeaveCriticalSection(&cs);
        }).join();
        return got;
    };
    LeaveCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    // Three entries less two leaves is one, so the section is still owned.
    EXPECT_FALSE(otherTries());
    LeaveCriticalSection(&cs);
    EXPECT_TRUE(otherTries());
    DeleteCriticalSection(&cs);
}

TEST(SyncCriticalSection, LeaveByNonOwnerIsIgnored) {
    CRITICAL_SECTION cs;
    ASSERT_TRUE(InitializeCriticalSectionAndSpinCount(&cs, 4000));
    EnterCriticalSection(&cs);
    std::thread([&] { LeaveCriticalSection(&cs); }).join();
    EXPECT_EQ(cs.RecursionCount, 1);
    // Starts as TRUE so that the expected FALSE can only come from the call.
    BOOL got = TRUE;
    std::thread([&] { got = TryEnterCriticalSection(&cs); }).join();
    EXPECT_FALSE(got);
    LeaveCriticalSection(&cs);
    DeleteCriticalSection(&cs);
}

TEST(SyncCriticalSection, ExcludesConcurrentThreads) {
    CRITICAL_SECTION cs;
    InitializeCriticalSectionAndSpinCount(&cs, 100);
    long counter = 0;  // deliberately unsynchronised except by the section
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                // Two entries need two leaves before another thread gets in, so nesting is
                // exercised under contention.
                EnterCriticalSection(&cs);
                EnterCriticalSection(&cs);
                ++counter;
                LeaveCriticalSection(&cs);
                LeaveCriticalSection(&cs);
            }
        });
    }
    for (auto& t : threads) t.join();
    // 4 threads times 20000 steps; a lost update would make the sum smaller.
    EXPECT_EQ(counter, 80000);
    DeleteCriticalSection(&cs);
}

TEST(SyncInterlocked, AnswersAsWindowsDoes) {
    LONG v = 5;
    EXPECT_EQ(InterlockedIncrement(&v), 6);
    EXPECT_EQ(InterlockedDecrement(&v), 5);
    EXPECT_EQ(InterlockedExchange(&v, 9), 5);
    // Returns the value before the addition, 9, and leaves 9 - 4 = 5.
    EXPECT_EQ(InterlockedExchangeAdd(&v, -4), 9);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(InterlockedCompareExchange(&v, 7, 4), 5);  // no match: unchanged
    EXPECT_EQ(v, 5);
    EXPECT_EQ(InterlockedCompareExchange(&v, 7, 5), 5);
    EXPECT_EQ(v, 7);
    LONG max = 0x7fffffff;
    EXPECT_EQ(InterlockedIncrement(&max), static_cast<LONG>(0x80000000u));  // wraps
    int a = 0, b = 0;
    PVOID p = &a;
    EXPECT_EQ(InterlockedExchangePointer(&p, &b), &a);
    // p holds &b by now, so the comparison with &a fails and p stays as it is.
    EXPECT_EQ(InterlockedCompareExchangePointer(&p, &a, &a), &b);
    EXPECT_EQ(p, &b);
    EXPECT_EQ(InterlockedCompareExchangePointer(&p, &a, &b), &b);
    EXPECT_EQ(p, &a);
}

}  // namespace
