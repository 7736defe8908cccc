/*
 * Checks the arguments of the semaphore calls and reports their errors, leaving names to
 * createObject and openObject and the counting, under waitLock(), to SemaphoreObject.
 */
#include "names.h"
#include "objects.h"

#include "win/errors.h"
#include "win/sync.h"

DX_API HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES, LONG lInitialCount, LONG lMaximumCount,
                               LPCWSTR lpName) noexcept {
    // The counts are checked inside the callback, so they matter when a new object has to be made.
    return dx::createObject(lpName, dx::HandleKind::Semaphore, [&]() -> std::shared_ptr<dx::WaitableObject> {
        if (lMaximumCount <= 0 || lInitialCount < 0 || lInitialCount > lMaximumCount) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        return std::make_shared<dx::SemaphoreObject>(lInitialCount, lMaximumCount);
    });
}

DX_API HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES lpSemaphoreAttributes, LONG lInitialCount, LONG lMaximumCount,
                               LPCSTR lpName) noexcept {
    // Must stay alive through the call below, since get() points into its text.
    dx::AnsiName name(lpName);
    return CreateSemaphoreW(lpSemaphoreAttributes, lInitialCount, lMaximumCount, name.get());
}

DX_API HANDLE OpenSemaphoreW(DWORD, BOOL, LPCWSTR lpName) noexcept {
    return dx::openObject(lpName, dx::HandleKind::Semaphore);
}

DX_API BOOL ReleaseSemaphore(HANDLE hSemaphore, LONG lReleaseCount, LPLONG lpPreviousCount) noexcept {
    auto semaphore = dx::handleGet<dx::SemaphoreObject>(hSemaphore, dx::HandleKind::Semaphore);
    if (!semaphore) return FALSE;
    // Needed here because release() tests the upper bound alone: -1 would pass it and lower the
    // count.
    if (lReleaseCount <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    LONG previous = 0;
    if (!semaphore->release(lReleaseCount, previous)) {
        SetLastError(ERROR_TOO_MANY_POSTS);
        return FALSE;
    }
    // Written after success only, so a failed release leaves the caller's variable as it was.
    if (lpPreviousCount) *lpPreviousCount = previous;
    return TRUE;
}
