#include "ddi_hook_table.h"

#include "ddi_hooks.h"
#include "pdl_table.h"

namespace rk {

// One row of the generator's slot list: the slot, GDI's index and the hook
// of the same name.
#define RK_ROW(name, slot) DdiHookRow{slot, INDEX_Drv##name, reinterpret_cast<PFN>(&Drv##name)},

const std::array<DdiHookRow, kDdiHookRows> kDdiHookTable = {{PSCORE_DDI_SLOTS(RK_ROW)}};

#undef RK_ROW

ULONG buildDrvFnTable(const void* table, std::array<DRVFN, kDdiHookRows>& out) noexcept {
    ULONG count = 0;
    for (const DdiHookRow& row : kDdiHookTable)
        if (slotOf(table, row.slot) != nullptr) out[count++] = DRVFN{row.ddiIndex, row.hook};
    return count;
}

}  // namespace rk
