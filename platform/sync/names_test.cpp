/*
 * Checks the process-wide object names through the public create, open and close paths of events,
 * mutexes and semaphores. Sharing is proved by acting through one handle and watching the effect
 * through another. The tests run in one process and so in one namespace, hence each uses names of
 * its own. Last error is preset where a stale value could hide a missing update.
 */
#include "test_handle.h"

#include "win/errors.h"
#include "win/sync.h"

#include <gtest/gtest.h>

using synctest::Owned;

namespace {

TEST(SyncNames, SecondCreateOpensTheSameObject) {
    // A stale error, so the 0 expected below shows that a fresh create clears it.
    SetLastError(123);
    Owned first{CreateEventW(nullptr, TRUE, FALSE, u"DorvaxTestEvent")};
    EXPECT_EQ(GetLastError(), 0u);
    Owned second{CreateEventW(nullptr, FALSE, TRUE, u"DorvaxTestEvent")};  // its arguments are ignored
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    ASSERT_NE(second.h, nullptr);
    EXPECT_NE(first.h, second.h);
    // The second create asked for a signaled event; the timeout shows the first one's state was
    // kept.
    EXPECT_EQ(WaitForSingleObject(first.h, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    SetEvent(second.h);
    EXPECT_EQ(WaitForSingleObject(first.h, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(first.h, 0), WAIT_OBJECT_0);  // still manual reset
}

TEST(SyncNames, OpenFindsNamesOfItsKindOnly) {
    Owned m{CreateMutexW(nullptr, FALSE, u"Global\\DorvaxTestMutex")};
    Owned opened{OpenMutexW(MUTEX_ALL_ACCESS, FALSE, u"DorvaxTestMutex")};
    EXPECT_NE(opened.h, nullptr);
    struct Case {
        const char16_t* name;
        DWORD error;
    } cases[] = {
        {u"DorvaxTestMutex", ERROR_INVALID_HANDLE},
        {u"NoSuchName", ERROR_FILE_NOT_FOUND},
        {nullptr, ERROR_INVALID_PARAMETER},
        {u"", ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_EQ(OpenEventW(EVENT_ALL_ACCESS, FALSE, c.name), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
    SetLastError(0);
    EXPECT_EQ(CreateEventW(nullptr, FALSE, FALSE, u"Local\\DorvaxTestMutex"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    SetLastError(0);
    // A backslash left in the name, outside those prefixes, makes it a bad name.
    EXPECT_EQ(CreateSemaphoreW(nullptr, 0, 1, u"a\\b"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST(SyncNames, NameGoesWithTheLastHandle) {
    HANDLE h = CreateSemaphoreW(nullptr, 1, 1, u"DorvaxTestSem");
    Owned opened{OpenSemaphoreW(SEMAPHORE_ALL_ACCESS, FALSE, u"DorvaxTestSem")};
    dx::handleRemove(h);
    EXPECT_EQ(WaitForSingleObject(opened.h, 0), WAIT_OBJECT_0);  // the object lives on
    dx::handleRemove(opened.h);
    // Cleared so that the destructor of Owned does not remove the same handle again.
    opened.h = nullptr;
    SetLastError(0);
    EXPECT_EQ(OpenSemaphoreW(SEMAPHORE_ALL_ACCESS, FALSE, u"DorvaxTestSem"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(SyncNames, AnsiNamesMeetWideNames) {
    Owned wide{CreateMutexW(nullptr, FALSE, u"Dorvax\u20acMutex")};
    Owned ansi{CreateMutexA(nullptr, TRUE, "Dorvax\x80Mutex")};  // 0x80 is the euro sign in 1252
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // The wide create left the mutex unowned, so a release by this thread must fail.
    EXPECT_FALSE(ReleaseMutex(ansi.h));  // an existing mutex is not taken by bInitialOwner
    Owned e{CreateEventA(nullptr, FALSE, FALSE, "DorvaxAnsiEvent")};
    EXPECT_NE(OpenEventW(EVENT_ALL_ACCESS, FALSE, u"DorvaxAnsiEvent"), nullptr);
    Owned s{CreateSemaphoreA(nullptr, 0, 1, nullptr)};
    EXPECT_NE(s.h, nullptr);
}

}  // namespace
