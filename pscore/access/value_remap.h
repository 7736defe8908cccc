// The model record's value remaps. A remapped setting's stored value v reads
// as map[v]; a stored value outside the map (settings arrive from DEVMODEs
// and escapes) reads as the map's first entry.
#pragma once

#include "pscore/ps_model_record.h"

#include <atomic>

namespace pscore {

LONG remapValue(const ds::ValueRemap& remap, LONG stored) noexcept;

// The entry of id in the list, or null.
const ds::ValueRemap* findRemap(const ds::ValueRemap* list, INT id) noexcept;

// Whether an id is remapped is looked up once per id and process: the slot
// holds the entry's index in the list, kRemapUnknown before the first look-up
// and kRemapNone when the id is not in the list. One record serves all
// models, so the answer is the same whatever thread writes it.
inline constexpr LONG kRemapUnknown = -1;
inline constexpr LONG kRemapNone = -2;
LONG remapCached(std::atomic<LONG>& slot, const ds::ValueRemap* list, INT id, LONG stored) noexcept;

}  // namespace pscore
