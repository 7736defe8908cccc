// DORVAXJ.DLL, the job finishing recorder: three exports, everything else
// through its function table.
#include "module/module_info.h"
#include "job/recorder_entries.h"

#include <dx/module.h>
#include <win/modules.h>

namespace {

BOOL jfDllMain(HINSTANCE, DWORD, LPVOID) noexcept { return TRUE; }

const dx::ModuleExport kExports[] = {
    {"GetFuncTable", 1, reinterpret_cast<void*>(&GetFuncTable)},
    {"ModuleInfo", 2, reinterpret_cast<void*>(&ModuleInfo)},
    {"_jfWriteDev@16", 3, reinterpret_cast<void*>(&jfWriteDev)},
};

}  // namespace

DX_MODULE("DORVAXJ.DLL", jfDllMain, "jfDllMain", kExports);
