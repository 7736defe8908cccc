// DORVAXL.DLL: the language library. Everything it offers is resources
// (DORVAXL.rc); its only code is the entry point and the identification
// record that every library of the package exports.
#include <dx/module_info.h>

#include <dx/module.h>
#include <win/modules.h>

namespace {

// The instance Windows hands the entry point at attach; kept as every
// library of the package keeps it, read by nothing.
HINSTANCE g_instance = nullptr;

const dx::ModuleInfoRecord kModuleInfo = {
    "Module: Printer interface DLL static library",
    "Version: ZELTRAK PSL2 DDK: ER 4.0.1.13  Mini Driver Libraries: ER 3.0.0.16 Time Stamp: 16:29:21 Jul  8 2005",
    {
        "NORVA VX-K710 PS language resources",
        "Spanish user interface texts, dialogs, pictures and cursors",
        "Built for the NORVA office printer family",
        "Licensed to NORVA for use with its printer drivers only",
        "Copyright (C) 2005 NORVA. All rights reserved.",
    },
    nullptr,
};

}  // namespace

extern "C" BOOL DllInitialize(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) noexcept {
    if (reason == DLL_PROCESS_ATTACH) g_instance = instance;
    return TRUE;
}

extern "C" const dx::ModuleInfoRecord* ModuleInfo() noexcept { return &kModuleInfo; }

namespace {

const dx::ModuleExport kExports[] = {
    {"ModuleInfo", 2000, reinterpret_cast<void*>(&ModuleInfo)},
    {"DllInitialize", 2001, reinterpret_cast<void*>(&DllInitialize)},
};

}  // namespace

DX_MODULE("DORVAXL.DLL", DllInitialize, "DllInitialize", kExports);
