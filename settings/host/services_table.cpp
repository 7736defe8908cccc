/*
 * Builds one constant table of function addresses at static initialization and hands the same
 * address to each caller. Two slots are set directly, the rest by install functions that write
 * into the table while it is still being built. The rule thunk looks in the table its host points
 * at, not in this constant, so a host can carry a changed copy.
 */
#include "settings/services_table.h"

#include "settings/printer_settings.h"
#include "settings/services_slots.h"

namespace ds {
namespace {

template <class Fn>
constexpr void* entry(Fn fn) {
    // The cast drops the signature, so a caller must restore the exact type, as the thunk does
    // with EvalRuleFn.
    return reinterpret_cast<void*>(fn);
}

// Every slot is filled: the session entries belong to the property sheets.
DriverServicesTable makeTable() {
    DriverServicesTable t{};
    auto set = [&t](ServicesSlot slot, void* fn) { t.slots[static_cast<int>(slot)] = fn; };
    set(ServicesSlot::dsFetchSettings, entry(::dsFetchSettings));
    set(ServicesSlot::dsEvalRule, entry(::dsEvalRule));
    installHostCallbackSlots(t);
    installQuerySlots(t);
    installPassThroughSlots(t);
    installRequestSlots(t);
    dsInstallSessionSlots(t);
    return t;
}

const DriverServicesTable kTable = makeTable();

}  // namespace
}  // namespace ds

extern "C" const ds::DriverServicesTable* piGetServicesTable() noexcept { return &ds::kTable; }

extern "C" LONG dsRuleThunk(const ds::HostObject* host, const ds::RuleProgram* program, BYTE* first, BYTE* second,
                            LONG callerValue) noexcept {
    const auto* table = host ? static_cast<const ds::DriverServicesTable*>(host->pServicesTable) : nullptr;
    void* slot = table ? table->at(ds::ServicesSlot::dsEvalRule) : nullptr;
    if (slot == nullptr) return dsEvalRule(host, program, first, second, callerValue);
    return reinterpret_cast<ds::EvalRuleFn>(slot)(host, program, first, second, callerValue);
}
