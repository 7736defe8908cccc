#include "host/ui_func_table.h"

#include "settings/services_table.h"

// The UI control core's host slots take the services table's first nine
// entries; an entry this build lacks leaves the core's own stub in place.
extern "C" BOOL piInstallUICallbacks(const ds::HostObject* host) noexcept {
    if (host == nullptr || host->pUIFuncTable == nullptr) return FALSE;
    auto* table = static_cast<ds::UIFuncTable*>(host->pUIFuncTable);
    const ds::DriverServicesTable* services = piGetServicesTable();
    for (int slot = 0; slot < ds::kUIHostCallbackSlots; ++slot)
        if (services->slots[slot] != nullptr) table->slots[slot] = services->slots[slot];
    return TRUE;
}
