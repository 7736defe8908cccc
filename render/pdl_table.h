// The generator's function table as the rendering host sees it: 62 slots in
// the generator's fixed order, a null slot meaning "not implemented".
#pragma once

#include "pdl_slots.h"
#include "win/types.h"
#include "win/winddi.h"

namespace ds {
struct HostObject;
struct RuleProgram;
}

namespace rk {

using pscore::kPdlSlotCount;
using enum pscore::PdlSlot;

struct PdlFuncTable {
    PFN slots[kPdlSlotCount];
};
static_assert(sizeof(PdlFuncTable) == kPdlSlotCount * sizeof(void*));

// The generator's GetFuncTable: the module handle it keeps as its resource module.
using PdlGetFuncTableFn = const PdlFuncTable* (*)(HANDLE module) noexcept;
using PdlDisableDriverFn = void (*)() noexcept;
using PdlEvalRuleFn = LONG (*)(const ds::HostObject* host, const ds::RuleProgram* program, BYTE* first, BYTE* second,
                               LONG callerValue) noexcept;
// Slot 0 of the generator and of the recorder: the host object, then GDI's eleven arguments.
using CoreEnablePdevFn = DHPDEV (*)(ds::HostObject* host, DEVMODEW* dm, LPWSTR logAddress, ULONG patterns,
                                    HSURF* patternSurfaces, ULONG capsSize, ULONG* caps, ULONG devInfoSize,
                                    DEVINFO* devInfo, HDEV hdev, LPWSTR deviceName, HANDLE printer) noexcept;

inline PFN slotOf(const void* table, int slot) {
    return table != nullptr && slot >= 0 && slot < kPdlSlotCount ? static_cast<const PdlFuncTable*>(table)->slots[slot]
                                                                 : nullptr;
}

template <class F>
F slotAs(const void* table, int slot) {
    return reinterpret_cast<F>(slotOf(table, slot));
}

}  // namespace rk
