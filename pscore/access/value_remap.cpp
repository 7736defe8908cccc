/*
 * Finds the remap entry for a setting id and replaces stored values through its map.
 */
#include "access/value_remap.h"

namespace pscore {

LONG remapValue(const ds::ValueRemap& remap, LONG stored) noexcept {
    if (!remap.map || remap.count == 0) return stored;
    // With the map {0, 3, 1} a stored 2 reads as 1, and 7 or -1 as 0.
    if (stored < 0 || static_cast<DWORD>(stored) >= remap.count) return remap.map[0];
    return remap.map[stored];
}

const ds::ValueRemap* findRemap(const ds::ValueRemap* list, INT id) noexcept {
    if (!list) return nullptr;
    for (; list->settingId != -1; ++list)
        if (list->settingId == id) return list;
    return nullptr;
}

LONG remapCached(std::atomic<LONG>& slot, const ds::ValueRemap* list, INT id, LONG stored) noexcept {
    LONG index = slot.load(std::memory_order_relaxed);
    if (index == kRemapUnknown) {
        const ds::ValueRemap* entry = findRemap(list, id);
        index = entry ? static_cast<LONG>(entry - list) : kRemapNone;
        slot.store(index, std::memory_order_relaxed);
    }
    if (index < 0 || !list) return stored;
    // The index may have been found in another record's list, so all lists used with one slot must
    // have the same order.
    return remapValue(list[index], stored);
}

}  // namespace pscore
