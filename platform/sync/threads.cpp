// The current process and thread, and sleeping.
#include "dx/clock.h"
#include "win/sync.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <thread>

DX_API DWORD GetCurrentProcessId() noexcept { return static_cast<DWORD>(getpid()); }

DX_API DWORD GetCurrentThreadId() noexcept {
    static thread_local const DWORD id = static_cast<DWORD>(syscall(SYS_gettid));
    return id;
}

DX_API HANDLE GetCurrentProcess() noexcept { return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)); }

DX_API HANDLE GetCurrentThread() noexcept { return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2)); }

DX_API void Sleep(DWORD dwMilliseconds) noexcept { SleepEx(dwMilliseconds, FALSE); }

// No asynchronous procedure calls are ever queued, so an alertable sleep runs
// its full time and answers 0.
DX_API DWORD SleepEx(DWORD dwMilliseconds, BOOL) noexcept {
    const dx::TickSource* source = dx::tickSource();
    if (source && dwMilliseconds != INFINITE) {
        // On a test's clock a sleep is the clock moving on, at once.
        source->sleep(dwMilliseconds);
        std::this_thread::yield();
    } else if (dwMilliseconds == 0) {
        std::this_thread::yield();
    } else if (dwMilliseconds == INFINITE) {
        for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
    }
    return 0;
}
