// The HostObject hook of the property sheets that needs no window: the
// reload of a sheet's settings from its printer. The interface half alone
// installs it; the add-pages and close-pages hooks, which both halves
// install, are in page_hooks.cpp.
#include <dx/handles.h>
#include "host/slot_support.h"
#include "settings/bytes.h"
#include "settings/printer_data_store.h"
#include "settings/printer_settings.h"
#include "settings/services_slots.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr INT kPrinterHandleId = 3113;

}  // namespace

extern "C" void piReloadFromPrinter(const ds::HostObject* host, BYTE* settings, const LONG*) noexcept {
    const ds::PrinterDataStore* store = ds::printerDataStore();
    if (host == nullptr || host->pDefaults == nullptr || settings == nullptr || store == nullptr) return;
    try {
        HANDLE printer = dx::handleFromSlot(static_cast<DWORD>(ds::settingById(*host, settings, kPrinterHandleId)));
        std::u16string name;
        if (printer == nullptr || !store->printerName(printer, name) || name.empty()) return;
        // Every setting is reloaded; the caller picks the ones it wants.
        std::vector<BYTE> fresh(host->pDefaults, host->pDefaults + host->iSettingsSize);
        if (!dsLoadStoredDefaults(host, name.c_str(), fresh.data()))
            std::memcpy(fresh.data(), host->pDefaults, host->iSettingsSize);
        const DWORD system = host->iSystemBlockOffset;
        std::memcpy(fresh.data() + system, host->pDefaults + system, host->iSettingsSize - system);
        std::memcpy(settings, fresh.data(), fresh.size());
    } catch (...) {
        // no memory: the settings stay as they were
    }
}
