// DXREFUSE.DLL: a module whose entry point refuses to attach.
#include "dx/module.h"
#include "win/modules.h"

#include <dlfcn.h>

namespace {

using Recorder = void (*)(const char* module, DWORD reason);

BOOL entryPoint(HINSTANCE, DWORD reason, LPVOID) {
    // The recorder is looked up at run time; where the process has none, the call goes unreported
    // and the answer below stays the same.
    if (auto record = reinterpret_cast<Recorder>(dlsym(RTLD_DEFAULT, "dxtestRecordEntry"))) record("DXREFUSE", reason);
    // Only the attach is refused; other reasons get TRUE.
    return reason == DLL_PROCESS_ATTACH ? FALSE : TRUE;
}

extern "C" INT refuseNothing() noexcept { return 0; }

const dx::ModuleExport kExports[] = {
    {"Nothing", 1, reinterpret_cast<void*>(&refuseNothing)},
};

}  // namespace

DX_MODULE("DXREFUSE.DLL", entryPoint, "entryPoint", kExports);
