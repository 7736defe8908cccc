// The identification record of DORVAXS: eight pointers, of which the UI
// control core's About list shows the first two lines.
#pragma once

#include <dx/module_info.h>

namespace outhooks {

using ModuleInfoRecord = dx::ModuleInfoRecord;

inline const ModuleInfoRecord kModuleInfo = {
    "Module: User Mode Printer Driver",
    "Version: ZELTRAK PSL2 DDK: ER 4.0.1.13  User Mode Printer Driver: ER 3.0.0.3 Time Stamp: 16:29:21 Jul  8 2005",
    {
        "NORVA office printer family spooler output hooks",
        "Spool record reader and spooler plug-in interface",
        "Built for the NORVA office printer family",
        "Licensed to NORVA for use with its printer drivers only",
        "Copyright (C) 2005 NORVA. All rights reserved.",
    },
    nullptr,
};

}  // namespace outhooks
