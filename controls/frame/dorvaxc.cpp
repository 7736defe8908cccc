// DORVAXC.DLL, the UI control core: its entry point and export table.
#include "controls/module_frame.h"

#include <dx/module.h>
#include <dx/module_info.h>

namespace {

// Gives the module its identity record and the table that publishes its two functions by name and
// ordinal. ModuleInfo returns the address of static data, valid only while the module stays
// loaded.
const dx::ModuleInfoRecord kModuleInfo = {
    "Module: DORVAXC",
    "Version: ZEL User interface Core: ER 1.9.0.2 Build 13 Time Stamp: " __TIME__ " " __DATE__,
    {
        "NORVA office printer family user interface core",
        "Property sheets, pages and controls for the NORVA printer drivers",
        "Built for the NORVA office printer family",
        "Licensed to NORVA for use with its printer drivers only",
        "Copyright (C) 2005 NORVA. All rights reserved.",
    },
    nullptr,
};

extern "C" const dx::ModuleInfoRecord* ModuleInfo() noexcept { return &kModuleInfo; }

// Callers may look a function up by number alone, so 2 and 2000 must stay put.
const dx::ModuleExport kExports[] = {
    {"GetUIFuncTable", 2, reinterpret_cast<void*>(&GetUIFuncTable)},
    {"ModuleInfo", 2000, reinterpret_cast<void*>(&ModuleInfo)},
};

}  // namespace

DX_MODULE("DORVAXC.DLL", uiDllEntry, "uiDllEntry", kExports);
