#include "host/interface_module.h"

#include "papers/user_papers.h"
#include "settings/driver_module.h"
#include "settings/host_cache.h"
#include <win/modules.h>

namespace {

const ds::ModuleInfoRecord kModuleInfo = {
    "Module: Printer interface DLL static library",
    "Version: ZELTRAK PSL2 DDK: ER 4.0.1.13  Mini Driver Libraries: ER 3.0.0.16 Time Stamp: 16:29:21 Jul  8 2005",
    {
        "NORVA office printer family printer interface",
        "Settings core, printer settings and user-defined papers",
        "Built for the NORVA office printer family",
        "Licensed to NORVA for use with its printer drivers only",
        "Copyright (C) 2005 NORVA. All rights reserved.",
    },
    nullptr,
};

}  // namespace

extern "C" BOOL dsDllMain(HINSTANCE module, DWORD reason, LPVOID) noexcept {
    if (reason == DLL_PROCESS_ATTACH) {
        // The cache lock is a static object: it exists before attach and
        // outlives detach, so there is nothing to create or delete here.
        dsSetDriverModule(module);
    } else if (reason == DLL_PROCESS_DETACH) {
        dsFreeAllHostObjects();
        dsUpmFreeAll();
    }
    return TRUE;
}

extern "C" const ds::ModuleInfoRecord* dsModuleInfo() noexcept { return &kModuleInfo; }
