// The DriverServicesTable, assembled: the settings core's slot groups and
// the sheet-session slots of the property sheets. It lives with the property
// sheets so that the settings core, which the rendering half links too,
// carries no sheet code.
#include "session_slots.h"

#include <settings/printer_settings.h>
#include <settings/services_slots.h>
#include <settings/services_table.h>

namespace ds {
namespace {

template <class Fn>
constexpr void* entry(Fn fn) {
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
