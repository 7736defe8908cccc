// The identification record the ModuleInfo export answers.
#include "module/module_info.h"

namespace jf {

const dx::ModuleInfoRecord kModuleInfo = {
    "Module: Job Finishing Core",
    "Version: ZELTRAK PSL2 DDK: ER 4.0.1.13  Job Finishing Core: ER 2.2.0.20 Time Stamp: " __TIME__ " " __DATE__,
    {
        "NORVA office printer family job finishing recorder",
        "Page layout work for the NORVA printers: N-up, booklet, poster, zoom",
        "Built for the NORVA office printer family",
        "Licensed to NORVA for use with its printer drivers only",
        "Copyright (C) 2005 NORVA. All rights reserved.",
    },
    nullptr,
};

}  // namespace jf

extern "C" const dx::ModuleInfoRecord* ModuleInfo() noexcept { return &jf::kModuleInfo; }
