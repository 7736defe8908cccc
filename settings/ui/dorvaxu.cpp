// DORVAXU.DLL, the printer interface half: its entry point and export table.
#include "devmode/devmode_entry.h"
#include <dx/module.h>
#include "host/interface_module.h"
#include "settings/sheet_commands.h"
#include "settings/capabilities.h"
#include "ui/document_events.h"
#include "ui/interface_events.h"
#include "ui/interface_services.h"
#include "ui/exdev_settings.h"
#include "ui/property_sheet_entries.h"
#include "ui/upgrade.h"
#include <win/modules.h>

namespace {

// The settings core's own entry, with the entry points bound to it while
// the module is attached.
extern "C" BOOL dorvaxuDllMain(HINSTANCE module, DWORD reason, LPVOID reserved) noexcept {
    if (reason == DLL_PROCESS_ATTACH) ds::bindInterfaceServices();
    const BOOL answer = dsDllMain(module, reason, reserved);
    if (reason == DLL_PROCESS_DETACH) {
        // The halftone UI library outlives the sheets: released once the
        // HostObjects are gone.
        piFreeHalftoneUi();
        ds::unbindInterfaceServices();
        ds::forgetStaleInfCleanup();
    }
    return answer;
}

extern "C" const ds::ModuleInfoRecord* ModuleInfo() noexcept { return dsModuleInfo(); }

const dx::ModuleExport kExports[] = {
    {"DevQueryPrintEx", 0, reinterpret_cast<void*>(&DevQueryPrintEx)},
    {"DllMain", 0, reinterpret_cast<void*>(&dorvaxuDllMain)},
    {"DrvConvertDevMode", 0, reinterpret_cast<void*>(&DrvConvertDevMode)},
    {"DrvDeviceCapabilities", 0, reinterpret_cast<void*>(&DrvDeviceCapabilities)},
    {"DrvDevicePropertySheets", 0, reinterpret_cast<void*>(&DrvDevicePropertySheets)},
    {"DrvDocumentEvent", 0, reinterpret_cast<void*>(&DrvDocumentEvent)},
    {"DrvDocumentPropertySheets", 0, reinterpret_cast<void*>(&DrvDocumentPropertySheets)},
    {"DrvDriverEvent", 0, reinterpret_cast<void*>(&DrvDriverEvent)},
    {"DrvPrinterEvent", 0, reinterpret_cast<void*>(&DrvPrinterEvent)},
    {"DrvUpgradePrinter", 0, reinterpret_cast<void*>(&DrvUpgradePrinter)},
    {"ModuleInfo", 2000, reinterpret_cast<void*>(&ModuleInfo)},
    {"TLVXCreateExDevSettings", 0, reinterpret_cast<void*>(&TLVXCreateExDevSettings)},
};

}  // namespace

DX_MODULE("DORVAXU.DLL", dorvaxuDllMain, "dorvaxuDllMain", kExports);
