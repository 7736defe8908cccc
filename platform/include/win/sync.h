// Synchronisation: critical sections, interlocked operations, events,
// mutexes, semaphores, waits, sleeping, and the current process and thread.
#pragma once

#include "win/types.h"

// Declares the blocking and atomic primitives that threads share, in three families. A
// CRITICAL_SECTION lives in the caller's memory and runs through initialise, enter, leave and
// delete; the Interlocked calls work on a bare LONG or pointer; events, mutexes and semaphores are
// reached through a HANDLE that the wait calls block on. A wait answers a DWORD that is either an
// index counted from one of the WAIT_ bases or a single status value.
#define INFINITE 0xFFFFFFFFu
// Sixty-four handles give indexes 0 to 63, so a signalled answer stays below WAIT_ABANDONED_0
// (0x80) and the two ranges cannot overlap.
#define MAXIMUM_WAIT_OBJECTS 64
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED_0 0x00000080u
#define WAIT_ABANDONED WAIT_ABANDONED_0
#define WAIT_IO_COMPLETION 0x000000C0u
// Has the same bits as INFINITE, but this one is an answer and INFINITE a timeout argument.
#define WAIT_FAILED 0xFFFFFFFFu
#ifndef WAIT_TIMEOUT
// A signed long beside unsigned neighbours. A DWORD answer widens to the 64-bit long, so comparing
// the two still works.
#define WAIT_TIMEOUT 258L
#endif

#define SYNCHRONIZE 0x00100000L
#define EVENT_MODIFY_STATE 0x0002
// Includes the SYNCHRONIZE bit, which a handle needs before it can be waited on;
// EVENT_MODIFY_STATE alone lacks it.
#define EVENT_ALL_ACCESS 0x001F0003
#define MUTEX_MODIFY_STATE 0x0001
#define MUTEX_ALL_ACCESS 0x001F0001
#define SEMAPHORE_MODIFY_STATE 0x0002
#define SEMAPHORE_ALL_ACCESS 0x001F0003

// The Windows x64 layout. The lock word is LockCount (0 free, 1 held,
// 2 held with waiters); OwningThread holds the owner's thread id.
struct CRITICAL_SECTION {
    PVOID DebugInfo;
    LONG LockCount;
    // Counts nested entries by the owner, so each enter needs its own leave before another thread
    // can get in.
    LONG RecursionCount;
    // Pointer-sized, yet it carries a DWORD thread id, so it must not be waited on or closed as a
    // handle.
    HANDLE OwningThread;
    HANDLE LockSemaphore;
    ULONG_PTR SpinCount;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;
using PCRITICAL_SECTION = CRITICAL_SECTION*;
// 8 + 4 + 4 + 8 + 8 + 8 = 40 with no padding. Callers embed the structure by value, so a new field
// would shift whatever follows it.
static_assert(sizeof(CRITICAL_SECTION) == 40);

DX_API void InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection) noexcept;
DX_API BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount) noexcept;
DX_API void EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) noexcept;
// Answers at once instead of waiting; only a nonzero answer must be paired with
// LeaveCriticalSection.
DX_API BOOL TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) noexcept;
DX_API void LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection) noexcept;
DX_API void DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection) noexcept;

DX_API LONG InterlockedIncrement(LONG volatile* Addend) noexcept;
DX_API LONG InterlockedDecrement(LONG volatile* Addend) noexcept;
DX_API LONG InterlockedExchange(LONG volatile* Target, LONG Value) noexcept;
// Answers the value found before the call, so the store took place exactly when the answer equals
// Comperand.
DX_API LONG InterlockedCompareExchange(LONG volatile* Destination, LONG Exchange, LONG Comperand) noexcept;
// Answers the old value, unlike InterlockedIncrement, which answers the new one: adding 3 to 5
// answers 5 and leaves 8.
DX_API LONG InterlockedExchangeAdd(LONG volatile* Addend, LONG Value) noexcept;
DX_API PVOID InterlockedExchangePointer(PVOID volatile* Target, PVOID Value) noexcept;
DX_API PVOID InterlockedCompareExchangePointer(PVOID volatile* Destination, PVOID Exchange, PVOID Comperand) noexcept;

// The two BOOLs are plain integers, so swapping them compiles. A manual-reset event stays
// signalled until ResetEvent; otherwise one released wait clears it.
DX_API HANDLE CreateEventW(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                           LPCWSTR lpName) noexcept;
DX_API HANDLE CreateEventA(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                           LPCSTR lpName) noexcept;
DX_API HANDLE OpenEventW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName) noexcept;
DX_API BOOL SetEvent(HANDLE hEvent) noexcept;
DX_API BOOL ResetEvent(HANDLE hEvent) noexcept;
DX_API BOOL PulseEvent(HANDLE hEvent) noexcept;

DX_API HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCWSTR lpName) noexcept;
DX_API HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCSTR lpName) noexcept;
DX_API HANDLE OpenMutexW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName) noexcept;
// Ownership belongs to a thread, so the owner itself must release, once for each wait it was
// granted.
DX_API BOOL ReleaseMutex(HANDLE hMutex) noexcept;

DX_API HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES lpSemaphoreAttributes, LONG lInitialCount, LONG lMaximumCount,
                               LPCWSTR lpName) noexcept;
DX_API HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES lpSemaphoreAttributes, LONG lInitialCount, LONG lMaximumCount,
                               LPCSTR lpName) noexcept;
DX_API HANDLE OpenSemaphoreW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName) noexcept;
DX_API BOOL ReleaseSemaphore(HANDLE hSemaphore, LONG lReleaseCount, LPLONG lpPreviousCount) noexcept;

DX_API DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) noexcept;
// With bWaitAll false, an answer of WAIT_OBJECT_0 + 2 names lpHandles[2]; an abandoned mutex in
// that place answers 0x82.
DX_API DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll,
                                    DWORD dwMilliseconds) noexcept;
// No asynchronous procedure calls are ever queued: alertable forms wait as the plain ones.
DX_API DWORD WaitForSingleObjectEx(HANDLE hHandle, DWORD dwMilliseconds, BOOL bAlertable) noexcept;
DX_API DWORD WaitForMultipleObjectsEx(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds,
                                      BOOL bAlertable) noexcept;
DX_API void Sleep(DWORD dwMilliseconds) noexcept;
DX_API DWORD SleepEx(DWORD dwMilliseconds, BOOL bAlertable) noexcept;

// Thread ids are the host's thread ids; the process id is the host's.
DX_API DWORD GetCurrentProcessId() noexcept;
DX_API DWORD GetCurrentThreadId() noexcept;
// The pseudo-handles (HANDLE)-1 and (HANDLE)-2, as Windows answers them.
DX_API HANDLE GetCurrentProcess() noexcept;
// Stands for whichever thread uses it, so handing it to another thread makes it mean that other
// thread.
DX_API HANDLE GetCurrentThread() noexcept;
