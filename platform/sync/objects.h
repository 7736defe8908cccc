// The kernel objects of this library: events, mutexes and semaphores.
#pragma once

#include "dx/waitable.h"

#include <memory>

namespace dx {

class EventObject final : public WaitableObject {
public:
    EventObject(bool manualReset, bool signaled)
        : WaitableObject(HandleKind::Event), manualReset_(manualReset), signaled_(signaled) {}

    bool isSignaled(DWORD) const override { return signaled_; }
    Acquired onAcquired(DWORD) override;

    // Each takes waitLock().
    void set() noexcept;
    void reset() noexcept;
    void pulse() noexcept;

private:
    bool manualReset_;
    bool signaled_;
};

class MutexObject final : public WaitableObject, public std::enable_shared_from_this<MutexObject> {
public:
    MutexObject() : WaitableObject(HandleKind::Mutex) {}

    bool isSignaled(DWORD threadId) const override { return owner_ == 0 || owner_ == threadId; }
    Acquired onAcquired(DWORD threadId) override;

    // Takes waitLock(). False when `threadId` does not own the mutex.
    bool release(DWORD threadId) noexcept;

    // Thread `threadId` ended; if it still owns the mutex, the mutex is
    // abandoned. waitLock() held.
    void abandon(DWORD threadId) noexcept;

private:
    DWORD owner_ = 0;
    DWORD recursion_ = 0;
    bool abandoned_ = false;
};

class SemaphoreObject final : public WaitableObject {
public:
    SemaphoreObject(LONG count, LONG maximum)
        : WaitableObject(HandleKind::Semaphore), count_(count), maximum_(maximum) {}

    bool isSignaled(DWORD) const override { return count_ > 0; }
    Acquired onAcquired(DWORD) override;

    // Takes waitLock(). False, count unchanged, when the release would pass the maximum.
    bool release(LONG releaseCount, LONG& previous) noexcept;

private:
    LONG count_;
    LONG maximum_;
};

// Arms, for the calling thread, the hook that abandons the mutexes it still
// owns when it ends. Called by every thread that may come to own a mutex.
void watchThreadExit() noexcept;

}  // namespace dx
