// The module's identification record: the About box's module list shows its
// first two lines; the banner lines are the unfilled placeholders every
// package library carries.
#include "module/module_entries.h"

namespace {

const dx::ModuleInfoRecord kModuleInfo = {
    "Module: DORVAXWU",
    "Version: ZELTRAK PSL2 DDK: ER 4.0.1.13  Module: 2.0.0.7 Time Stamp: 16:29:21 Jul  8 2005",
    {
        "Licensee banner line 1",
        "Licensee banner line 2",
        "Licensee banner line 3",
        "Licensee banner line 4",
        "Licensee banner line 5",
    },
    nullptr,
};

}  // namespace

extern "C" const dx::ModuleInfoRecord* ModuleInfo() noexcept { return &kModuleInfo; }
