// DORVAXP.DLL, the PostScript generator: three exports, everything else
// through the function table.
#include "module/module_info.h"
#include "modulestate/module_state.h"
#include "module/pdl_func_table.h"
#include "output/output_core.h"
#include "spool/spool_stream.h"

#include <dx/module.h>
#include <win/modules.h>
#include <win/spooler.h>

namespace {

BOOL writePrinter(HANDLE printer, const void* bytes, DWORD count, DWORD* written) noexcept {
    return WritePrinter(printer, const_cast<void*>(bytes), count, written);
}
void* loadLibrary(const WCHAR* path) noexcept { return LoadLibraryW(path); }
void* getProcAddress(void* module, const char* name) noexcept {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}
BOOL freeLibrary(void* module) noexcept { return FreeLibrary(static_cast<HMODULE>(module)); }

}  // namespace

extern "C" BOOL pdlDllMain(HINSTANCE instance, DWORD reason, LPVOID) noexcept {
    if (reason == DLL_PROCESS_ATTACH) {
        WCHAR name[pscore::kModulePathChars] = {};
        const DWORD length = GetModuleFileNameW(instance, name, pscore::kModulePathChars);
        pscore::pdlSetModuleDirectory(length ? name : u"");
        pscore::pdlSetSpoolerServices({writePrinter, loadLibrary, getProcAddress, freeLibrary});
    }
    if (reason == DLL_PROCESS_DETACH) pscore::pdlResetModuleState();
    return TRUE;
}

namespace {

const dx::ModuleExport kExports[] = {
    {"GetFuncTable", 1, reinterpret_cast<void*>(&GetFuncTable)},
    {"ModuleInfo", 2, reinterpret_cast<void*>(&ModuleInfo)},
    {"_pdlWriteDev@16", 3, reinterpret_cast<void*>(&pscore::pdlWriteDev)},
};

}  // namespace

DX_MODULE("DORVAXP.DLL", pdlDllMain, "pdlDllMain", kExports);
