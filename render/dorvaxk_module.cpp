// DORVAXK.DLL as a module: its entry point and export table.
#include "ddi_hooks.h"
#include "driver_state.h"
#include "pdev_registry.h"

#include <dx/module.h>
#include <settings/driver_module.h>
#include <win/modules.h>

namespace rk {
namespace {

void cutAfterLastBackslash(std::u16string& path) {
    const std::size_t slash = path.rfind(u'\\');
    path.resize(slash == std::u16string::npos ? 0 : slash + 1);
}

// Attach: the module and its directory. Detach: the driver disabled and the
// process state reset, as a fresh load would find it.
BOOL hostDllMain(HINSTANCE module, DWORD reason, LPVOID) {
    DriverState& s = driverState();
    if (reason == DLL_PROCESS_ATTACH) {
        s.module = reinterpret_cast<HMODULE>(module);
        dsSetDriverModule(reinterpret_cast<HMODULE>(module));
        WCHAR name[kMaxPathChars] = {};
        const DWORD length = GetModuleFileNameW(reinterpret_cast<HMODULE>(module), name, kMaxPathChars);
        std::u16string path(name, length < kMaxPathChars ? length : 0);
        cutAfterLastBackslash(path);
        s.directory = path;
    } else if (reason == DLL_PROCESS_DETACH) {
        if (s.enabled) DrvDisableDriver();
        s.enableLockReady = false;
        resetPdevRegistry();
    }
    return TRUE;
}

const dx::ModuleExport kExports[] = {
    {"DrvEnableDriver", 2, reinterpret_cast<void*>(&DrvEnableDriver)},
    {"DrvDisableDriver", 3, reinterpret_cast<void*>(&DrvDisableDriver)},
    {"DrvQueryDriverInfo", 4, reinterpret_cast<void*>(&DrvQueryDriverInfo)},
};

}  // namespace
}  // namespace rk

DX_MODULE("DORVAXK.DLL", rk::hostDllMain, "hostDllMain", rk::kExports);
