// The generator's function table as the modules that load the generator read
// it: kPdlSlotCount slots in the order of pdl_slots.h, a null slot meaning
// "not implemented". GetFuncTable answers the slots as an array; the
// rendering host and the recorder read a slot only through slotOf, which
// answers null for a missing table or a slot outside it.
#pragma once

#include <pscore/pdl_slots.h>
#include <win/types.h>
#include <win/winddi.h>

namespace pscore {

struct PdlFuncTable {
    PFN slots[kPdlSlotCount];
};
static_assert(sizeof(PdlFuncTable) == kPdlSlotCount * sizeof(void*));

// The generator's GetFuncTable: the module handle it keeps as its resource module.
using PdlGetFuncTableFn = const PFN* (*)(HANDLE module) noexcept;

inline const PdlFuncTable* tableOf(const PFN* slots) { return reinterpret_cast<const PdlFuncTable*>(slots); }

inline PFN slotOf(const void* table, int slot) {
    return table != nullptr && slot >= 0 && slot < kPdlSlotCount ? static_cast<const PdlFuncTable*>(table)->slots[slot]
                                                                 : nullptr;
}

template <class F>
F slotAs(const void* table, int slot) {
    return reinterpret_cast<F>(slotOf(table, slot));
}

}  // namespace pscore
