// The recorder's identification record: eight pointers, of which the UI
// control core's About list shows the first two.
#pragma once

#include <dx/module_info.h>

namespace jf {
extern const dx::ModuleInfoRecord kModuleInfo;
}

extern "C" const dx::ModuleInfoRecord* ModuleInfo() noexcept;
