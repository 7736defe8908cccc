// DORVAXWU.DLL, the watermark module: three exports; everything else the
// interface DLL reaches through the table GetFuncTable answers.
#include "module/module_entries.h"
#include "params/module_state.h"

#include <dx/module.h>
#include <win/modules.h>

extern "C" BOOL DllInitialize(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) noexcept {
    if (reason == DLL_PROCESS_ATTACH) wm::wmSetInstance(instance);
    return TRUE;
}

namespace {

const dx::ModuleExport kExports[] = {
    {"GetFuncTable", 1, reinterpret_cast<void*>(&GetFuncTable)},
    {"DllInitialize", 2, reinterpret_cast<void*>(&DllInitialize)},
    {"ModuleInfo", 3, reinterpret_cast<void*>(&ModuleInfo)},
};

}  // namespace

DX_MODULE("DORVAXWU.DLL", DllInitialize, "DllInitialize", kExports);
