// The identification record a library of the package returns from its
// ModuleInfo export: eight pointers. An About box lists the first two lines;
// the banner lines and the data block are shown nowhere.
#pragma once

namespace langres {

struct ModuleInfoRecord {
    const char* moduleLine;   // "Module: ..."
    const char* versionLine;  // "Version: ..."
    const char* bannerLines[5];
    const void* data;  // null in the language library
};
static_assert(sizeof(ModuleInfoRecord) == 8 * sizeof(void*), "eight pointers, in this order");

using ModuleInfoFunction = const ModuleInfoRecord* (*)();

}  // namespace langres
