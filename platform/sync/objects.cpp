#include "objects.h"

#include "win/sync.h"

#include <unordered_map>
#include <vector>

namespace dx {
namespace {

// The mutexes each thread owns, by thread id, abandoned when the thread
// ends. Guarded by waitLock(). A mutex is acquired on the notifying thread on
// behalf of the waiter, so ownership is recorded by id, not thread-locally.
using OwnedMutexes = std::unordered_map<DWORD, std::vector<std::weak_ptr<MutexObject>>>;

OwnedMutexes& ownedMutexes() {
    static auto* owned = new OwnedMutexes;  // thread-exit hooks run after static destruction
    return *owned;
}

struct ThreadExitHook {
    ~ThreadExitHook() {
        const DWORD threadId = GetCurrentThreadId();
        std::lock_guard guard(waitLock());
        auto found = ownedMutexes().find(threadId);
        if (found == ownedMutexes().end()) return;
        auto list = std::move(found->second);
        ownedMutexes().erase(found);
        for (auto& weak : list) {
            if (auto mutex = weak.lock()) mutex->abandon(threadId);
        }
        notifyWaiters();
    }
};

void forgetOwned(DWORD threadId, const MutexObject* mutex) {
    auto found = ownedMutexes().find(threadId);
    if (found == ownedMutexes().end()) return;
    auto& list = found->second;
    std::erase_if(list, [&](const std::weak_ptr<MutexObject>& weak) {
        auto locked = weak.lock();
        return !locked || locked.get() == mutex;
    });
    if (list.empty()) ownedMutexes().erase(found);
}

}  // namespace

Acquired EventObject::onAcquired(DWORD) {
    if (!manualReset_) signaled_ = false;
    return Acquired::Normal;
}

void EventObject::set() noexcept {
    std::lock_guard guard(waitLock());
    signaled_ = true;
    notifyWaiters();
}

void EventObject::reset() noexcept {
    std::lock_guard guard(waitLock());
    signaled_ = false;
}

// Releases the threads waiting at this moment (one of them for an
// auto-reset event) and leaves the event non-signaled.
void EventObject::pulse() noexcept {
    std::lock_guard guard(waitLock());
    signaled_ = true;
    notifyWaiters();
    signaled_ = false;
}

Acquired MutexObject::onAcquired(DWORD threadId) {
    if (recursion_ == 0) {
        owner_ = threadId;
        ownedMutexes()[threadId].push_back(weak_from_this());
    }
    ++recursion_;
    if (!abandoned_) return Acquired::Normal;
    abandoned_ = false;
    return Acquired::Abandoned;
}

bool MutexObject::release(DWORD threadId) noexcept {
    std::lock_guard guard(waitLock());
    if (owner_ != threadId || recursion_ == 0) return false;
    if (--recursion_ == 0) {
        owner_ = 0;
        forgetOwned(threadId, this);
        notifyWaiters();
    }
    return true;
}

void MutexObject::abandon(DWORD threadId) noexcept {
    if (owner_ != threadId) return;
    owner_ = 0;
    recursion_ = 0;
    abandoned_ = true;
}

Acquired SemaphoreObject::onAcquired(DWORD) {
    --count_;
    return Acquired::Normal;
}

bool SemaphoreObject::release(LONG releaseCount, LONG& previous) noexcept {
    std::lock_guard guard(waitLock());
    if (releaseCount > maximum_ - count_) return false;
    previous = count_;
    count_ += releaseCount;
    notifyWaiters();
    return true;
}

void watchThreadExit() noexcept {
    static thread_local ThreadExitHook hook;
    (void)hook;
}

}  // namespace dx
