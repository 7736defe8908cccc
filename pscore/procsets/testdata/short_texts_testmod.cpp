// DXSHORTPS.DLL: resources only (short_texts.rc), with the entry point
// every package module has.
#include <dx/module.h>
#include <win/modules.h>

extern "C" BOOL DllInitialize(HINSTANCE, DWORD, LPVOID) noexcept { return TRUE; }

namespace {

const dx::ModuleExport kExports[] = {
    {"DllInitialize", 1, reinterpret_cast<void*>(&DllInitialize)},
};

}  // namespace

DX_MODULE("DXSHORTPS.DLL", DllInitialize, "DllInitialize", kExports);
