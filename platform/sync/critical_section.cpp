// Critical sections: a recursive lock living wholly in the caller's struct,
// so initialisation cannot fail. LockCount is the lock word (0 free, 1 held,
// 2 held with waiters), waited on through the address itself.
#include "win/sync.h"

#include <atomic>

namespace {

using LockWord = std::atomic_ref<LONG>;
using OwnerWord = std::atomic_ref<HANDLE>;

HANDLE threadToken(DWORD threadId) { return reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(threadId)); }

void lockWord(CRITICAL_SECTION& cs) {
    LockWord word(cs.LockCount);
    LONG expected = 0;
    if (word.compare_exchange_strong(expected, 1, std::memory_order_acquire)) return;
    for (ULONG_PTR spin = cs.SpinCount; spin > 0; --spin) {
        expected = 0;
        if (word.compare_exchange_weak(expected, 1, std::memory_order_acquire)) return;
    }
    while (word.exchange(2, std::memory_order_acquire) != 0) word.wait(2);
}

// Takes ownership once the lock word is held.
void own(CRITICAL_SECTION& cs, HANDLE self) {
    OwnerWord(cs.OwningThread).store(self, std::memory_order_relaxed);
    cs.RecursionCount = 1;
}

}  // namespace

DX_API void InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection) noexcept {
    InitializeCriticalSectionAndSpinCount(lpCriticalSection, 0);
}

DX_API BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount) noexcept {
    *lpCriticalSection = CRITICAL_SECTION{};
    // The top bit asks Windows to preallocate its event; there is none here.
    lpCriticalSection->SpinCount = dwSpinCount & 0x00FFFFFFu;
    return TRUE;
}

DX_API void EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) noexcept {
    CRITICAL_SECTION& cs = *lpCriticalSection;
    HANDLE self = threadToken(GetCurrentThreadId());
    if (OwnerWord(cs.OwningThread).load(std::memory_order_relaxed) == self) {
        ++cs.RecursionCount;
        return;
    }
    lockWord(cs);
    own(cs, self);
}

DX_API BOOL TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) noexcept {
    CRITICAL_SECTION& cs = *lpCriticalSection;
    HANDLE self = threadToken(GetCurrentThreadId());
    if (OwnerWord(cs.OwningThread).load(std::memory_order_relaxed) == self) {
        ++cs.RecursionCount;
        return TRUE;
    }
    LONG expected = 0;
    if (!LockWord(cs.LockCount).compare_exchange_strong(expected, 1, std::memory_order_acquire)) return FALSE;
    own(cs, self);
    return TRUE;
}

// A leave by a thread that does not own the section is ignored rather than
// corrupting the owner's lock.
DX_API void LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection) noexcept {
    CRITICAL_SECTION& cs = *lpCriticalSection;
    HANDLE self = threadToken(GetCurrentThreadId());
    if (OwnerWord(cs.OwningThread).load(std::memory_order_relaxed) != self) return;
    if (--cs.RecursionCount > 0) return;
    OwnerWord(cs.OwningThread).store(nullptr, std::memory_order_relaxed);
    LockWord word(cs.LockCount);
    if (word.exchange(0, std::memory_order_release) == 2) word.notify_one();
}

DX_API void DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection) noexcept {
    *lpCriticalSection = CRITICAL_SECTION{};
}
