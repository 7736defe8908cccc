// DXTESTMOD.DLL: a package module for the module tests. Its entry point
// reports each call to the test program (dxtestRecordEntry, found at run
// time so the module links on its own).
#include "dx/module.h"
#include "win/modules.h"

#include <dlfcn.h>

namespace {

using Recorder = void (*)(const char* module, DWORD reason);

BOOL entryPoint(HINSTANCE, DWORD reason, LPVOID) {
    if (auto record = reinterpret_cast<Recorder>(dlsym(RTLD_DEFAULT, "dxtestRecordEntry"))) record("DXTESTMOD", reason);
    return TRUE;
}

extern "C" INT testAdd(INT a, INT b) noexcept { return a + b; }
extern "C" INT testMul(INT a, INT b) noexcept { return a * b; }
extern "C" INT testSeven() noexcept { return 7; }

const dx::ModuleExport kExports[] = {
    {"TestAdd", 1, reinterpret_cast<void*>(&testAdd)},
    {"_TestMul@8", 2, reinterpret_cast<void*>(&testMul)},
    {nullptr, 5, reinterpret_cast<void*>(&testSeven)},
};

}  // namespace

DX_MODULE("DXTESTMOD.DLL", entryPoint, "entryPoint", kExports);
