/*
 * Remembers the address of every registered PDEV along with its wanted-hook array, and separately
 * the PDEV used last. Handles are tested by looking the address up first and reading the magic
 * word second. A shared lock guards the map, while the current pointer is a lone atomic outside
 * it.
 */
#include "pdev_registry.h"

#include <win/errors.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace rk {
namespace {

struct Registry {
    std::shared_mutex lock;
    std::unordered_map<const void*, std::unique_ptr<WantedHooks>> pdevs;
};

Registry& registry() noexcept {
    static Registry r;
    return r;
}

std::atomic<pscore::PdlPdevPrefix*> current{nullptr};

}  // namespace

WantedHooks* registerPdev(const void* pdev) {
    Registry& r = registry();
    std::unique_lock guard(r.lock);
    // An address registered twice gets a fresh array and the earlier one is freed. Each array has
    // its own allocation, so pointers to it survive a rehash of the map.
    auto& entry = r.pdevs[pdev];
    entry = std::make_unique<WantedHooks>();
    return entry.get();
}

void unregisterPdev(const void* pdev) noexcept {
    Registry& r = registry();
    std::unique_lock guard(r.lock);
    r.pdevs.erase(pdev);
    pscore::PdlPdevPrefix* expected = static_cast<pscore::PdlPdevPrefix*>(const_cast<void*>(pdev));
    // Clears the current PDEV only if it is still this one; a different PDEV set meanwhile stays.
    current.compare_exchange_strong(expected, nullptr);
}

bool isRegisteredPdev(const void* pdev) noexcept {
    if (pdev == nullptr) return false;
    Registry& r = registry();
    std::shared_lock guard(r.lock);
    return r.pdevs.count(pdev) != 0;
}

std::size_t registeredPdevCount() noexcept {
    Registry& r = registry();
    std::shared_lock guard(r.lock);
    return r.pdevs.size();
}

void resetPdevRegistry() noexcept {
    Registry& r = registry();
    std::unique_lock guard(r.lock);
    r.pdevs.clear();
    current = nullptr;
}

pscore::PdlPdevPrefix* validPdev(const void* pdev) noexcept {
    if (!isRegisteredPdev(pdev)) return nullptr;
    auto* p = static_cast<pscore::PdlPdevPrefix*>(const_cast<void*>(pdev));
    return p->dwMagic == pscore::kPdlPdevMagic ? p : nullptr;
}

pscore::PdlPdevPrefix* checkPdev(const void* pdev, bool cancelTest) noexcept {
    pscore::PdlPdevPrefix* p = validPdev(pdev);
    if (p == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (cancelTest && p->fCancelled != 0) {
        SetLastError(ERROR_CANCELLED);
        return nullptr;
    }
    return p;
}

void setCurrentPdev(pscore::PdlPdevPrefix* pdev) noexcept { current = pdev; }
pscore::PdlPdevPrefix* currentPdev() noexcept { return current; }

}  // namespace rk
