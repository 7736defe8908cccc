/*
 * Creates, opens and releases mutexes, with the owner identified by thread id. Names and handles
 * are left to createObject and openObject.
 */
#include "names.h"
#include "objects.h"

#include "win/errors.h"
#include "win/sync.h"

DX_API HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCWSTR lpName) noexcept {
    // An existing mutex of that name is opened as it is: bInitialOwner applies
    // only to a new one.
    return dx::createObject(lpName, dx::HandleKind::Mutex, [&] {
        auto mutex = std::make_shared<dx::MutexObject>();
        if (bInitialOwner) {
            dx::watchThreadExit();
            // For a named mutex createObject holds the names lock here, so the order is names
            // lock, then wait lock; the reverse order elsewhere could deadlock. Ownership is set
            // before a handle exists, so no other thread can take the mutex first.
            std::lock_guard guard(dx::waitLock());
            mutex->onAcquired(GetCurrentThreadId());
        }
        return mutex;
    });
}

DX_API HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCSTR lpName) noexcept {
    dx::AnsiName name(lpName);
    return CreateMutexW(lpMutexAttributes, bInitialOwner, name.get());
}

DX_API HANDLE OpenMutexW(DWORD, BOOL, LPCWSTR lpName) noexcept {
    return dx::openObject(lpName, dx::HandleKind::Mutex);
}

DX_API BOOL ReleaseMutex(HANDLE hMutex) noexcept {
    auto mutex = dx::handleGet<dx::MutexObject>(hMutex, dx::HandleKind::Mutex);
    if (!mutex) return FALSE;
    // Refused unless the calling thread is the owner.
    if (!mutex->release(GetCurrentThreadId())) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    return TRUE;
}
