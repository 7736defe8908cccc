// The generator's function table as the rendering host sees it: 62 slots in
// the generator's fixed order, a null slot meaning "not implemented".
#pragma once

#include <pscore/pdl_slots.h>
#include <win/types.h>
#include <win/winddi.h>

namespace rk {

using pscore::kPdlSlotCount;
using enum pscore::PdlSlot;

struct PdlFuncTable {
    PFN slots[kPdlSlotCount];
};
static_assert(sizeof(PdlFuncTable) == kPdlSlotCount * sizeof(void*));

// The generator's GetFuncTable: the module handle it keeps as its resource module.
// It answers the slots as an array, which the host reads as a PdlFuncTable.
using PdlGetFuncTableFn = const PFN* (*)(HANDLE module) noexcept;
inline const PdlFuncTable* tableOf(const PFN* slots) { return reinterpret_cast<const PdlFuncTable*>(slots); }
// The generator's own slot types, declared with the slot indices.
using pscore::PdlDisableDriverFn;
using pscore::PdlEnablePdevFn;
using pscore::PdlEvalRuleFn;

inline PFN slotOf(const void* table, int slot) {
    return table != nullptr && slot >= 0 && slot < kPdlSlotCount ? static_cast<const PdlFuncTable*>(table)->slots[slot]
                                                                 : nullptr;
}

template <class F>
F slotAs(const void* table, int slot) {
    return reinterpret_cast<F>(slotOf(table, slot));
}

}  // namespace rk
