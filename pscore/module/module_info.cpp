/*
 * Holds one constant record of identification texts and answers its address, which the caller must
 * not free.
 */
#include "module/module_info.h"

namespace pscore {

// The header's extern declaration gives this constant external linkage. The time and date are
// those of compiling this unit.
const ModuleInfoRecord kModuleInfo = {
    "Module: PS Core",
    "Version: ZELTRAK PSL2 DDK: ER 4.0.1.13  PS Core: ER 3.7.0.0 Time Stamp: " __TIME__ " " __DATE__,
    {
        "NORVA office printer family PostScript generator",
        "PostScript Level 2 and 3 output for the NORVA printers",
        "Built for the NORVA office printer family",
        "Licensed to NORVA for use with its printer drivers only",
        "Copyright (C) 2005 NORVA. All rights reserved.",
    },
    nullptr,
};

}  // namespace pscore

extern "C" const pscore::ModuleInfoRecord* ModuleInfo() noexcept { return &pscore::kModuleInfo; }
