// CreateThread, ExitThread, GetExitCodeThread and ResumeThread.
#include "process_objects.h"

#include "win/errors.h"
#include "win/process.h"
#include "win/sync.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <csetjmp>
#include <cstdlib>
#include <mutex>
#include <vector>

using namespace dx::modules;

namespace {

constexpr size_t kMinimumStack = 256 * 1024;

// What a new thread needs, shared with its creator until it has started.
struct ThreadStart {
    std::shared_ptr<ThreadObject> thread;
    LPTHREAD_START_ROUTINE routine;
    LPVOID parameter;
    // Guards started and suspendCount once the thread runs. Where suspendedLock is needed as well,
    // this lock is taken first; the opposite order could deadlock CreateThread against
    // ResumeThread.
    std::mutex lock;
    std::condition_variable changed;
    bool started = false;  // threadId is known
    DWORD suspendCount = 0;
};

// ExitThread returns to the start of a thread this module started, skipping
// the frames in between as Windows does.
thread_local std::jmp_buf* exitPoint = nullptr;
// Carries the exit code past the longjmp, whose own value cannot be 0: setjmp would return 1
// instead, while 0 is a valid exit code.
thread_local DWORD exitCodeGiven = 0;

// Suspended threads, by their object.
std::mutex suspendedLock;
// An entry stays from CreateThread until ResumeThread brings its count to 0, so a thread not
// listed here counts as running.
std::vector<std::shared_ptr<ThreadStart>> suspended;

void* threadMain(void* argument) {
    auto* handed = static_cast<std::shared_ptr<ThreadStart>*>(argument);
    // The creator allocated this shared_ptr because pthread_create passes one raw pointer. The
    // copy keeps the start data alive, and the allocation is this thread's to free.
    std::shared_ptr<ThreadStart> start = *handed;
    delete handed;
    {
        std::unique_lock guard(start->lock);
        start->thread->threadId = GetCurrentThreadId();
        start->started = true;
        start->changed.notify_all();
        // A thread created suspended waits here, after it has reported its id but before any of
        // the caller's routine runs. With a count of 0 the wait falls through at once.
        start->changed.wait(guard, [&] { return start->suspendCount == 0; });
    }
    std::shared_ptr<ThreadObject> thread = start->thread;
    LPTHREAD_START_ROUTINE routine = start->routine;
    LPVOID parameter = start->parameter;
    // Lets go of the start data before the routine, which may run for long. What is still needed
    // has been copied to locals that do not change after setjmp, so they stay valid after a
    // longjmp.
    start.reset();

    static thread_local std::jmp_buf buffer;
    DWORD code;
    exitPoint = &buffer;
    // The first pass returns 0 and runs the routine. ExitThread comes back with 1 and takes the
    // other branch, so both ways of ending reach finish below.
    if (setjmp(buffer) == 0) code = routine(parameter);
    else code = exitCodeGiven;
    exitPoint = nullptr;
    thread->finish(code);
    return nullptr;
}

// Matches by thread object. Null means the thread was not created suspended or has already been
// resumed.
std::shared_ptr<ThreadStart> suspendedStart(const std::shared_ptr<ThreadObject>& thread) {
    std::lock_guard guard(suspendedLock);
    auto it = std::find_if(suspended.begin(), suspended.end(), [&](const auto& s) { return s->thread == thread; });
    return it == suspended.end() ? nullptr : *it;
}

}  // namespace

DX_API HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T dwStackSize, LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter,
                           DWORD dwCreationFlags, LPDWORD lpThreadId) noexcept {
    if (!lpStartAddress) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try {
        auto start = std::make_shared<ThreadStart>();
        start->thread = std::make_shared<ThreadObject>();
        start->routine = lpStartAddress;
        start->parameter = lpParameter;
        start->suspendCount = (dwCreationFlags & CREATE_SUSPENDED) ? 1 : 0;
        HANDLE handle = dx::handleInsert(start->thread);
        if (!handle) return nullptr;

        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
        if (dwStackSize) {
            size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
            // At least 256 KiB, rounded up to whole pages: with 4096-byte pages a request of 1000
            // becomes 262144, and 300000 becomes 303104. A request of 0 leaves the host's default
            // size.
            size_t size = (std::max<size_t>(dwStackSize, kMinimumStack) + page - 1) / page * page;
            pthread_attr_setstacksize(&attributes, size);
        }
        auto* argument = new std::shared_ptr<ThreadStart>(start);
        pthread_t id;
        int error = pthread_create(&id, &attributes, threadMain, argument);
        pthread_attr_destroy(&attributes);
        if (error) {
            // No thread took over the argument, so it is freed here, and the handle inserted above
            // is withdrawn.
            delete argument;
            dx::handleRemove(handle);
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        std::unique_lock guard(start->lock);
        // The new thread fills in its own id, so the creator waits for it before reading threadId.
        // The started flag also covers a thread that signalled before this wait began.
        start->changed.wait(guard, [&] { return start->started; });
        if (start->suspendCount) {
            std::lock_guard list(suspendedLock);
            suspended.push_back(start);
        }
        if (lpThreadId) *lpThreadId = start->thread->threadId;
        return handle;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

DX_API DWORD ResumeThread(HANDLE hThread) noexcept {
    try {
        auto thread = objectAs<ThreadObject>(hThread);
        if (!thread) return static_cast<DWORD>(-1);
        auto start = suspendedStart(thread);
        if (!start) return 0;
        std::lock_guard guard(start->lock);
        DWORD previous = start->suspendCount;
        // Two callers may both have found the entry; the second then sees 0 here and changes
        // nothing. A thread created suspended answers 1 to the first call and 0 to later ones.
        if (previous > 0 && --start->suspendCount == 0) {
            start->changed.notify_all();
            std::lock_guard list(suspendedLock);
            std::erase(suspended, start);
        }
        return previous;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return static_cast<DWORD>(-1);
    }
}

// A host thread CreateThread did not start cannot end early here (its
// runtime would unwind through frames that forbid it): the main thread ends
// the process, any other stops the process with a message.
DX_API void ExitThread(DWORD dwExitCode) noexcept {
    // Set only while a routine started by threadMain is running on this thread.
    if (exitPoint) {
        exitCodeGiven = dwExitCode;
        std::longjmp(*exitPoint, 1);
    }
    if (GetCurrentThreadId() == GetCurrentProcessId()) ExitProcess(dwExitCode);
    static const char message[] = "ExitThread on a thread CreateThread did not start\n";
    ssize_t ignored = write(2, message, sizeof message - 1);
    (void)ignored;
    std::abort();
}

DX_API BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) noexcept {
    if (!lpExitCode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    try {
        auto thread = objectAs<ThreadObject>(hThread);
        if (!thread) return FALSE;
        *lpExitCode = thread->exitCode;
        return TRUE;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}
