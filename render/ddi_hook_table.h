// The DdiHookTable: which generator slot stands behind which GDI function,
// and the hook GDI calls for it, made from the generator's slot list. Row
// order is the order of the DRVFN table.
#pragma once

#include <pscore/pdl_slots.h>
#include <win/winddi.h>

#include <array>

namespace rk {

struct DdiHookRow {
    int slot;         // index into the generator's function table
    ULONG ddiIndex;   // GDI's number of the driver function
    PFN hook;
};

inline constexpr std::size_t kDdiHookRows = pscore::kDdiSlotRows;
extern const std::array<DdiHookRow, kDdiHookRows> kDdiHookTable;

// Fills `out` with {index, hook} for each row whose slot of `table` is
// non-null, in row order; answers the count.
ULONG buildDrvFnTable(const void* table, std::array<DRVFN, kDdiHookRows>& out) noexcept;

}  // namespace rk
