// The identification record that the ModuleInfo export answers: eight
// pointers, of which the UI control core's About list shows the first two.
#pragma once

#include <dx/module_info.h>

namespace pscore {

using ModuleInfoRecord = dx::ModuleInfoRecord;

extern const ModuleInfoRecord kModuleInfo;

}  // namespace pscore

extern "C" const pscore::ModuleInfoRecord* ModuleInfo() noexcept;
