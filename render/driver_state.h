// The library's process-wide state: its module, the driver directory its
// companion modules come from, the engine version, and the two locks. The
// enable lock is always taken before the cache lock.
#pragma once

#include <win/types.h>

#include <atomic>
#include <mutex>
#include <string>

namespace rk {

inline constexpr DWORD kMaxPathChars = 260;  // with the terminator

struct DriverState {
    std::atomic<HMODULE> module{nullptr};
    std::u16string directory = u"\\SystemRoot\\system32\\spool\\drivers\\w32x86\\3\\";
    std::atomic<ULONG> engineVersion{0};
    std::recursive_mutex enableLock;
    std::atomic<bool> enableLockReady{false};
    std::recursive_mutex cacheLock;
    std::atomic<bool> enabled{false};  // the cache lock is flagged: the driver is enabled
};

DriverState& driverState() noexcept;

// The driver directory joined with a file name; empty when the name is empty
// or the path would not fit in kMaxPathChars.
std::u16string driverFilePath(LPCWSTR fileName);

}  // namespace rk

// Companion modules, always from the driver directory: null for a null or
// empty name, a path too long, or a file that does not load.
extern "C" HMODULE hostLoadDriverFile(LPCWSTR fileName) noexcept;
extern "C" HANDLE hostEngLoadDriverFile(LPCWSTR fileName) noexcept;
