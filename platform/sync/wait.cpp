// The one wait mechanism: waiters queue in the order they begin; a state
// change satisfies them oldest first, acquiring their objects on their behalf,
// so a wait-all takes every object at one instant and a pulse reaches exactly
// the threads waiting at that moment.
#include "dx/waitable.h"

#include "win/errors.h"
#include "win/sync.h"
#include "objects.h"

#include <chrono>
#include <condition_variable>

namespace dx {
namespace {

// A blocked wait, living on its thread's stack; queued in the order waits began.
struct Waiter {
    const std::shared_ptr<WaitableObject>* objects;
    DWORD count;
    bool waitAll;
    DWORD threadId;
    bool done = false;
    DWORD result = WAIT_FAILED;
    std::condition_variable wake;
    Waiter* previous = nullptr;
    Waiter* next = nullptr;
};

// The queue links waiters through themselves, so joining it cannot fail.
// Guarded by waitLock().
struct Queue {
    Waiter* first = nullptr;
    Waiter* last = nullptr;
    DWORD size = 0;

    void push(Waiter* w) {
        w->previous = last;
        w->next = nullptr;
        (last ? last->next : first) = w;
        last = w;
        ++size;
    }

    void remove(Waiter* w) {
        (w->previous ? w->previous->next : first) = w->next;
        (w->next ? w->next->previous : last) = w->previous;
        w->previous = w->next = nullptr;
        --size;
    }
};

Queue& waiters() {
    static auto* queue = new Queue;  // used by thread-exit hooks after static destruction
    return *queue;
}

// Answers the wait result if the wait can be satisfied now, acquiring the
// objects; WAIT_TIMEOUT (and no change) otherwise. waitLock() held.
DWORD trySatisfy(const std::shared_ptr<WaitableObject>* objects, DWORD count, bool waitAll, DWORD threadId) {
    if (!waitAll) {
        for (DWORD i = 0; i < count; ++i) {
            if (objects[i]->isSignaled(threadId)) {
                bool abandoned = objects[i]->onAcquired(threadId) == Acquired::Abandoned;
                return (abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
            }
        }
        return WAIT_TIMEOUT;
    }
    for (DWORD i = 0; i < count; ++i) {
        if (!objects[i]->isSignaled(threadId)) return WAIT_TIMEOUT;
    }
    DWORD result = WAIT_OBJECT_0;
    for (DWORD i = 0; i < count; ++i) {
        if (objects[i]->onAcquired(threadId) == Acquired::Abandoned && result == WAIT_OBJECT_0) {
            result = WAIT_ABANDONED_0 + i;
        }
    }
    return result;
}

bool hasDuplicates(const std::shared_ptr<WaitableObject>* objects, DWORD count) {
    for (DWORD i = 0; i < count; ++i) {
        for (DWORD j = i + 1; j < count; ++j) {
            if (objects[i] == objects[j]) return true;
        }
    }
    return false;
}

}  // namespace

WaitableObject::~WaitableObject() = default;

std::mutex& waitLock() noexcept {
    static auto* lock = new std::mutex;  // outlives static destructors that may signal
    return *lock;
}

void notifyWaiters() noexcept {
    Queue& queue = waiters();
    for (Waiter* w = queue.first; w != nullptr;) {
        Waiter* next = w->next;
        DWORD result = trySatisfy(w->objects, w->count, w->waitAll, w->threadId);
        if (result != WAIT_TIMEOUT) {
            w->result = result;
            w->done = true;
            queue.remove(w);
            w->wake.notify_one();
        }
        w = next;
    }
}

DWORD waitingThreads() noexcept {
    std::lock_guard guard(waitLock());
    return waiters().size;
}

std::shared_ptr<WaitableObject> waitableGet(HANDLE handle) noexcept {
    std::shared_ptr<KernelObject> object = handleLookup(handle);
    auto waitable = std::dynamic_pointer_cast<WaitableObject>(object);
    if (!waitable) SetLastError(ERROR_INVALID_HANDLE);
    return waitable;
}

DWORD waitForObjects(const std::shared_ptr<WaitableObject>* objects, DWORD count, bool waitAll,
                     DWORD milliseconds) noexcept {
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || (waitAll && hasDuplicates(objects, count))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    dx::watchThreadExit();
    const DWORD threadId = GetCurrentThreadId();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    std::unique_lock guard(waitLock());
    DWORD result = trySatisfy(objects, count, waitAll, threadId);
    if (result != WAIT_TIMEOUT || milliseconds == 0) return result;

    Waiter self{objects, count, waitAll, threadId, false, WAIT_FAILED, {}, nullptr, nullptr};
    waiters().push(&self);
    if (milliseconds == INFINITE) {
        self.wake.wait(guard, [&] { return self.done; });
    } else if (!self.wake.wait_until(guard, deadline, [&] { return self.done; })) {
        waiters().remove(&self);
        return WAIT_TIMEOUT;
    }
    return self.result;
}

}  // namespace dx

// No asynchronous procedure calls are ever queued, so an alertable wait is a plain wait.
DX_API DWORD WaitForSingleObjectEx(HANDLE hHandle, DWORD dwMilliseconds, BOOL) noexcept {
    return WaitForMultipleObjects(1, &hHandle, FALSE, dwMilliseconds);
}

DX_API DWORD WaitForMultipleObjectsEx(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds,
                                      BOOL) noexcept {
    return WaitForMultipleObjects(nCount, lpHandles, bWaitAll, dwMilliseconds);
}

DX_API DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) noexcept {
    return WaitForMultipleObjects(1, &hHandle, FALSE, dwMilliseconds);
}

DX_API DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll,
                                    DWORD dwMilliseconds) noexcept {
    if (nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS || lpHandles == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::shared_ptr<dx::WaitableObject> objects[MAXIMUM_WAIT_OBJECTS];
    for (DWORD i = 0; i < nCount; ++i) {
        objects[i] = dx::waitableGet(lpHandles[i]);
        if (!objects[i]) return WAIT_FAILED;
    }
    return dx::waitForObjects(objects, nCount, bWaitAll != FALSE, dwMilliseconds);
}
