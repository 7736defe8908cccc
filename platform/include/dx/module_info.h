// The identification record every module of the package answers from its
// ModuleInfo export: eight pointers. The UI control core's About box lists
// the first two lines of each module; the banner lines and the data block
// are shown nowhere.
#pragma once

namespace dx {

struct ModuleInfoRecord {
    const char* moduleLine;   // "Module: ..."
    const char* versionLine;  // "Version: ..."
    const char* bannerLines[5];
    const void* data;  // the package keeps no data block: always null
};
static_assert(sizeof(ModuleInfoRecord) == 8 * sizeof(void*), "eight pointers, in this order");

using ModuleInfoFunction = const ModuleInfoRecord* (*)();

}  // namespace dx
