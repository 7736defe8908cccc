// kernel32.dll as code finds it by name: the calls it looks up at run
// time, resolved to the platform's own.
#include "dx/module.h"
#include "win/activation.h"
#include "win/modules.h"
#include "win/sync.h"
#include "win/sysinfo.h"
#include "win/time.h"

namespace {

template <class F>
void* address(F* f) {
    return reinterpret_cast<void*>(f);
}

const dx::ModuleExport kExports[] = {
    {"ActivateActCtx", 0, address(&ActivateActCtx)},
    {"AddRefActCtx", 0, address(&AddRefActCtx)},
    {"CreateActCtxW", 0, address(&CreateActCtxW)},
    {"DeactivateActCtx", 0, address(&DeactivateActCtx)},
    {"FreeLibrary", 0, address(&FreeLibrary)},
    {"GetCurrentActCtx", 0, address(&GetCurrentActCtx)},
    {"GetModuleHandleW", 0, address(&GetModuleHandleW)},
    {"GetProcAddress", 0, address(&GetProcAddress)},
    {"GetTickCount", 0, address(&GetTickCount)},
    {"GetVersionExW", 0, address(&GetVersionExW)},
    {"LoadLibraryW", 0, address(&LoadLibraryW)},
    {"ReleaseActCtx", 0, address(&ReleaseActCtx)},
    {"Sleep", 0, address(&Sleep)},
};

}  // namespace

DX_MODULE("kernel32.dll", nullptr, nullptr, kExports);
