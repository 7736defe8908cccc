#include "settings/ui_func_table.h"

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

// The core's entry 11 takes its own row type (laid out as PageControlEntry):
// the call goes through the entry's own function type.
namespace uic {
struct PageControl;
}

namespace {

void* coreEntry(const ds::HostObject* host, int entry) {
    const auto* table = host ? static_cast<const ds::UIFuncTable*>(host->pUIFuncTable) : nullptr;
    return table ? table->slots[entry] : nullptr;
}

}  // namespace

extern "C" LONG dsUiGetPageControls(const ds::HostObject* host, HWND page, void* controls) noexcept {
    void* fn = coreEntry(host, 11);
    return fn ? reinterpret_cast<LONG (*)(HWND, uic::PageControl*) noexcept>(fn)(
                    page, static_cast<uic::PageControl*>(controls))
              : 0;
}

extern "C" void* dsUiGetPageObject(HWND page, const ds::HostObject* host) noexcept {
    void* fn = coreEntry(host, 19);
    return fn ? reinterpret_cast<void* (*)(HWND) noexcept>(fn)(page) : nullptr;
}
