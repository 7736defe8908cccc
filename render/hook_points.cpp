/*
 * Maps hook ids to flag slots, asks the host object's driver query once per id, and stores the
 * answers in the PDEV for hookWanted to read cheaply.
 */
#include "hook_points.h"

#include "pdev_registry.h"

#include <settings/host_object.h>

namespace rk {

int hookPointIndex(DWORD id) noexcept {
    // Two id ranges are packed without a gap: 7-22 give 0-15 and 26-35 give 16-25, so the flag
    // array needs 26 elements. Ids 23-25 give -1.
    if (id >= 7 && id <= 22) return static_cast<int>(id - 7);
    if (id >= 26 && id <= 35) return static_cast<int>(id - 26 + 16);
    return -1;
}

// `pdev` must not be null; a missing flag array counts as not wanted.
bool hookWanted(const pscore::PdlPdevPrefix* pdev, DWORD id) noexcept {
    const int index = hookPointIndex(id);
    return index >= 0 && pdev->pWantedHooks != nullptr && pdev->pWantedHooks[index] != 0;
}

namespace {

DriverQueryFn driverQuery(const pscore::PdlPdevPrefix* pdev) {
    const ds::HostObject* host = pdev->pHostObject;
    return host ? host->pfnDriverQuery : nullptr;
}

}  // namespace
}  // namespace rk

extern "C" void hostCacheHookFlags(pscore::PdlPdevPrefix* pdev) noexcept {
    if (pdev == nullptr || pdev->pWantedHooks == nullptr) return;
    auto* wanted = const_cast<DWORD*>(pdev->pWantedHooks);
    const rk::DriverQueryFn query = rk::driverQuery(pdev);
    for (DWORD id = 7; id <= 35; ++id) {
        const int index = rk::hookPointIndex(id);
        if (index < 0) continue;
        // The query gets the address of a copy, so a write through it cannot disturb the loop.
        DWORD asked = id;
        // Without a query the flag is cleared. Only an answer of exactly 1 sets it.
        wanted[index] = query && query(pdev->pHostObject, pdev, nullptr, 0, &asked, 0) == 1 ? 1 : 0;
    }
}

extern "C" BOOL hostHookQuery(pscore::PdlPdevPrefix* pdev, DWORD id, rk::HookCallBlock* block) noexcept {
    const rk::DriverQueryFn query = pdev ? rk::driverQuery(pdev) : nullptr;
    return query && query(pdev->pHostObject, pdev, nullptr, static_cast<LONG>(id), block, 0) == 1;
}
