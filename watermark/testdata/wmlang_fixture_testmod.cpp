// DXWMLANG.DLL: resources only (wmlang_fixture.rc).
#include <dx/module.h>

namespace {

// Ignores its arguments and answers TRUE, since by the Windows DLL convention FALSE at process
// attach fails the load.
BOOL entryPoint(HINSTANCE, DWORD, LPVOID) { return TRUE; }

extern "C" INT wmlangNothing() noexcept { return 0; }

const dx::ModuleExport kExports[] = {
    {"Nothing", 1, reinterpret_cast<void*>(&wmlangNothing)},
};

}  // namespace

DX_MODULE("DXWMLANG.DLL", entryPoint, "entryPoint", kExports);
