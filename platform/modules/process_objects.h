// Thread and process objects: waitable, signaled when the thread or process
// ends, holding its exit code (STILL_ACTIVE until then).
#pragma once

#include "dx/waitable.h"
#include "win/errors.h"

#include <sys/types.h>

#include <atomic>

namespace dx::modules {

inline constexpr DWORD kStillActive = 259;

class ThreadObject : public SignalOnceObject {
public:
    ThreadObject() : SignalOnceObject(HandleKind::Thread) {}
    std::atomic<DWORD> exitCode{kStillActive};
    DWORD threadId = 0;

    void finish(DWORD code) noexcept {
        exitCode = code;
        signal();
    }
};

class ProcessObject : public SignalOnceObject {
public:
    ProcessObject() : SignalOnceObject(HandleKind::Process) {}
    std::atomic<DWORD> exitCode{kStillActive};
    pid_t pid = 0;
    std::atomic<bool> terminated{false};  // TerminateProcess chose the exit code
    std::atomic<DWORD> terminateCode{0};
    std::shared_ptr<ThreadObject> mainThread;  // the handle PROCESS_INFORMATION answers as hThread

    void finish(DWORD code) noexcept {
        exitCode = code;
        if (mainThread) mainThread->finish(code);
        signal();
    }
};

// The object behind a handle when it is of class T; null with
// ERROR_INVALID_HANDLE otherwise (other libraries keep objects of these kinds too).
template <class T>
std::shared_ptr<T> objectAs(HANDLE handle) {
    auto object = std::dynamic_pointer_cast<T>(handleLookup(handle));
    if (!object) SetLastError(ERROR_INVALID_HANDLE);
    return object;
}

}  // namespace dx::modules
