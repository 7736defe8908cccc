// Waitable kernel objects: the base every object that WaitForSingleObject and
// WaitForMultipleObjects accept derives from (events, mutexes and semaphores
// in dxsync; threads and processes elsewhere).
//
// Contract:
// - All state that decides whether an object is signaled is guarded by one
//   process-wide mutex, dx::waitLock(). isSignaled() and onAcquired() are only
//   ever called with it held, so a wait on several objects sees and consumes
//   their states at one instant (wait-all is atomic).
// - An object whose state becomes signaled (a thread ends, a process is
//   reaped, an event is set) changes that state under waitLock() and then,
//   still holding it, calls dx::notifyWaiters(). That call hands the object to
//   the waiting threads in the order they began waiting (their objects are
//   acquired on their behalf) and wakes them.
// - isSignaled() and onAcquired() must not block or take other locks; they
//   run on whichever thread notifies. onAcquired() consumes the signal where
//   the kind does (auto-reset events, semaphores, mutexes) and does nothing
//   otherwise.
// - Objects that stay signaled once they are (threads, processes) can derive
//   from dx::SignalOnceObject and call signal().
#pragma once

#include "dx/handles.h"
#include "win/types.h"

#include <mutex>

namespace dx {

// The lock guarding every waitable object's state.
std::mutex& waitLock() noexcept;

// Satisfies every waiting thread whose wait the current states allow, oldest
// first, and wakes it. Call with waitLock() held.
void notifyWaiters() noexcept;

// How a satisfied wait found an object.
enum class Acquired {
    Normal,
    Abandoned,  // a mutex whose owner thread ended while owning it
};

class WaitableObject : public KernelObject {
public:
    using KernelObject::KernelObject;
    ~WaitableObject() override;

    // Whether a wait by thread `threadId` is satisfied now. Called under waitLock().
    virtual bool isSignaled(DWORD threadId) const = 0;

    // Called under waitLock() when a wait by `threadId` is satisfied by this
    // object; consumes the signal where the kind does.
    virtual Acquired onAcquired(DWORD /*threadId*/) { return Acquired::Normal; }
};

// An object that, once signaled, stays signaled (an ended thread or process).
class SignalOnceObject : public WaitableObject {
public:
    using WaitableObject::WaitableObject;

    bool isSignaled(DWORD) const override { return signaled_; }

    // Marks the object signaled and wakes its waiters. Safe from any thread;
    // takes waitLock() itself, so call it without holding the lock.
    void signal() noexcept {
        std::lock_guard guard(waitLock());
        signaled_ = true;
        notifyWaiters();
    }

    // Whether signal() was called. Takes waitLock().
    bool signaled() const noexcept {
        std::lock_guard guard(waitLock());
        return signaled_;
    }

private:
    bool signaled_ = false;
};

// The waitable object behind a handle, or null with last error
// ERROR_INVALID_HANDLE when the handle is not open or not waitable.
std::shared_ptr<WaitableObject> waitableGet(HANDLE handle) noexcept;

// Waits as WaitForMultipleObjects does, on objects already looked up (count
// 1..64, none null). Answers WAIT_OBJECT_0 + i, WAIT_ABANDONED_0 + i,
// WAIT_TIMEOUT, or WAIT_FAILED with the last error set.
DWORD waitForObjects(const std::shared_ptr<WaitableObject>* objects, DWORD count, bool waitAll,
                     DWORD milliseconds) noexcept;

// How many threads are blocked in a wait now; lets a test know a thread has
// begun waiting before it signals.
DWORD waitingThreads() noexcept;

}  // namespace dx
