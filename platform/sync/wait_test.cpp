/*
 * Checks the wait functions on events, mutexes and objects of other kinds, mostly with a zero
 * timeout so that a call polls and answers at once. Auto-reset events show what a wait consumed:
 * once a wait has taken the signal, the next poll of that handle times out. Where a blocked wait
 * is needed, a second thread runs it and the test calls awaitWaiters(1) before it signals.
 */
#include "test_handle.h"

#include "win/errors.h"
#include "win/sync.h"

#include <gtest/gtest.h>

#include <deque>
#include <thread>
#include <vector>

using synctest::Owned;

namespace {

constexpr DWORD kTimeout = WAIT_TIMEOUT;

HANDLE autoEvent(BOOL signaled) { return CreateEventW(nullptr, FALSE, signaled, nullptr); }

TEST(SyncWait, AnyAnswersLowestSignaledIndexAndConsumesOnlyIt) {
    Owned a{autoEvent(FALSE)}, b{autoEvent(TRUE)}, c{autoEvent(TRUE)};
    HANDLE handles[] = {a.h, b.h, c.h};
    // With a unsignaled, b at index 1 is the lowest signaled and is reset. c keeps its signal for
    // the second call, and the third finds nothing left.
    EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 0), WAIT_OBJECT_0 + 2);
    EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 0), kTimeout);
}

TEST(SyncWait, AllTakesNothingUntilEveryObjectIsSignaled) {
    Owned a{autoEvent(FALSE)}, b{autoEvent(FALSE)};
    HANDLE handles[] = {a.h, b.h};
    // Written by the waiter thread and read only after join, which orders the two accesses.
    // Starting at WAIT_FAILED, it cannot pass for a finished wait.
    DWORD result = WAIT_FAILED;
    std::thread waiter([&] { result = WaitForMultipleObjects(2, handles, TRUE, INFINITE); });
    synctest::awaitWaiters(1);
    SetEvent(a.h);
    EXPECT_EQ(dx::waitingThreads(), 1u);
    EXPECT_EQ(WaitForSingleObject(a.h, 0), WAIT_OBJECT_0);  // the partial wait did not take it
    // The poll above reset a, so it must be set again; otherwise the infinite wait would never be
    // satisfied and join would hang.
    SetEvent(a.h);
    SetEvent(b.h);
    waiter.join();
    EXPECT_EQ(result, WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(a.h, 0), kTimeout);
    EXPECT_EQ(WaitForSingleObject(b.h, 0), kTimeout);
}

TEST(SyncWait, AllWithAbandonedMutexAnswersItsIndex) {
    Owned e{CreateEventW(nullptr, TRUE, TRUE, nullptr)}, m{CreateMutexW(nullptr, FALSE, nullptr)};
    // The thread takes the mutex and ends without releasing it, which abandons it. The wait below
    // then gives this thread ownership, so its ReleaseMutex succeeds.
    std::thread([&] { WaitForSingleObject(m.h, 0); }).join();
    HANDLE handles[] = {e.h, m.h};
    EXPECT_EQ(WaitForMultipleObjects(2, handles, TRUE, 0), WAIT_ABANDONED_0 + 1);
    EXPECT_TRUE(ReleaseMutex(m.h));
}

TEST(SyncWait, SixtyFourHandlesAreAcceptedMoreAreNot) {
    std::deque<Owned> events;
    std::vector<HANDLE> handles;
    for (int i = 0; i < 65; ++i) {
        // Only event 63 is set, the last index a wait on 64 handles can answer.
        events.emplace_back(CreateEventW(nullptr, TRUE, i == 63, nullptr));
        handles.push_back(events.back().h);
    }
    EXPECT_EQ(WaitForMultipleObjects(64, handles.data(), FALSE, 0), WAIT_OBJECT_0 + 63);
    SetLastError(0);
    EXPECT_EQ(WaitForMultipleObjects(65, handles.data(), FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(SyncWait, BadArgumentsFail) {
    Owned e{autoEvent(TRUE)};
    HANDLE twice[] = {e.h, e.h};
    HANDLE closed = autoEvent(FALSE);
    dx::handleRemove(closed);
    HANDLE bad[] = {e.h, closed};
    // Each row breaks one rule: no handles, a duplicate in a wait for all, a null array, a removed
    // handle. In the last row e is signaled at index 0, yet the bad handle still fails the whole
    // call.
    struct Case {
        DWORD count;
        const HANDLE* handles;
        BOOL all;
        DWORD error;
    } cases[] = {
        {0, twice, FALSE, ERROR_INVALID_PARAMETER},
        {2, twice, TRUE, ERROR_INVALID_PARAMETER},
        {1, nullptr, FALSE, ERROR_INVALID_PARAMETER},
        {2, bad, FALSE, ERROR_INVALID_HANDLE},
    };
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_EQ(WaitForMultipleObjects(c.count, c.handles, c.all, 0), WAIT_FAILED);
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_EQ(WaitForSingleObject(e.h, 0), WAIT_OBJECT_0);  // no failed wait consumed it
    // The line above consumed e, so a timeout, not WAIT_FAILED, shows that the duplicates were
    // accepted.
    EXPECT_EQ(WaitForMultipleObjects(2, twice, FALSE, 0), kTimeout);  // duplicates are fine for any
}

TEST(SyncWait, TimeoutAnswersWaitTimeoutAndLeavesNoWaiter) {
    Owned e{autoEvent(FALSE)};
    EXPECT_EQ(WaitForSingleObject(e.h, 20), kTimeout);
    EXPECT_EQ(dx::waitingThreads(), 0u);
}

TEST(SyncWait, CurrentIdsAndPseudoHandles) {
    EXPECT_EQ(GetCurrentProcess(), reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)));
    EXPECT_EQ(GetCurrentThread(), reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2)));
    DWORD mine = GetCurrentThreadId(), other = 0, otherProcess = 0;
    std::thread([&] {
        other = GetCurrentThreadId();
        otherProcess = GetCurrentProcessId();
    }).join();
    EXPECT_NE(mine, 0u);
    EXPECT_NE(mine, other);
    EXPECT_EQ(otherProcess, GetCurrentProcessId());
    // Alertable, but with nothing queued to this thread the sleep runs its full time and answers
    // 0.
    EXPECT_EQ(SleepEx(1, TRUE), 0u);
}

}  // namespace

namespace {

// An object of another library: signaled once, as a thread or process is when it ends.
class Finished : public dx::SignalOnceObject {
public:
    Finished() : SignalOnceObject(dx::HandleKind::Thread) {}
};

TEST(SyncWait, OtherLibrariesSignalTheirObjects) {
    auto object = std::make_shared<Finished>();
    Owned h{dx::handleInsert(object)};
    Owned e{autoEvent(FALSE)};
    HANDLE both[] = {e.h, h.h};
    EXPECT_EQ(WaitForSingleObjectEx(h.h, 0, TRUE), kTimeout);
    DWORD result = WAIT_FAILED;
    std::thread waiter([&] { result = WaitForMultipleObjectsEx(2, both, FALSE, INFINITE, TRUE); });
    synctest::awaitWaiters(1);
    std::thread([&] { object->signal(); }).join();
    waiter.join();
    EXPECT_EQ(result, WAIT_OBJECT_0 + 1);
    EXPECT_TRUE(object->signaled());
    EXPECT_EQ(WaitForSingleObject(h.h, 0), WAIT_OBJECT_0);  // stays signaled
    // h is still signaled but e is not, so a wait for all times out until e is set.
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), kTimeout);
    SetEvent(e.h);
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_OBJECT_0);
}

// The handle is live, but its object derives straight from KernelObject; the wait fails with the
// same error as for a removed handle.
TEST(SyncWait, HandlesOfOtherKindsAreNotWaitable) {
    struct Plain : dx::KernelObject {
        Plain() : KernelObject(dx::HandleKind::RegistryKey) {}
    };
    Owned h{dx::handleInsert(std::make_shared<Plain>())};
    SetLastError(0);
    EXPECT_EQ(WaitForSingleObject(h.h, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
