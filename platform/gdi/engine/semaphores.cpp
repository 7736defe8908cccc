// Engine semaphores: recursive locks, as a driver may take one again on the
// thread that holds it.
#include "dx/handles.h"
#include "win/winddi.h"

#include <memory>
#include <mutex>

namespace {

// Puts a recursive mutex behind a handle: create inserts the object, acquire and release look it
// up and lock or unlock it, and delete removes the handle. Each acquire needs its own release on
// the same thread.
class EngSemaphore final : public dx::KernelObject {
public:
    EngSemaphore() : KernelObject(dx::HandleKind::Other) {}
    std::recursive_mutex lock;
};

std::shared_ptr<EngSemaphore> semaphoreGet(HSEMAPHORE hsem) {
    auto object = dx::handleLookup(hsem);
    // A handle to another kind of object gives null, and the callers then do nothing.
    return std::dynamic_pointer_cast<EngSemaphore>(object);
}

}  // namespace

HSEMAPHORE EngCreateSemaphore() noexcept {
    try {
        return static_cast<HSEMAPHORE>(dx::handleInsert(std::make_shared<EngSemaphore>()));
    } catch (...) {
        return nullptr;
    }
}

void EngAcquireSemaphore(HSEMAPHORE hsem) noexcept {
    if (auto semaphore = semaphoreGet(hsem)) semaphore->lock.lock();
}

void EngReleaseSemaphore(HSEMAPHORE hsem) noexcept {
    if (auto semaphore = semaphoreGet(hsem)) semaphore->lock.unlock();
}

void EngDeleteSemaphore(HSEMAPHORE hsem) noexcept {
    if (semaphoreGet(hsem)) dx::handleRemove(hsem);
}
