// The identification record that the ModuleInfo export answers: eight
// pointers, of which the UI control core's About list shows the first two.
#pragma once

namespace pscore {

struct ModuleInfoRecord {
    const char* moduleLine;
    const char* versionLine;
    const char* bannerLines[5];
    const void* data;  // no block is kept: nothing reads it
};
static_assert(sizeof(ModuleInfoRecord) == 8 * sizeof(void*), "eight pointers, in this order");

extern const ModuleInfoRecord kModuleInfo;

}  // namespace pscore

extern "C" const pscore::ModuleInfoRecord* ModuleInfo() noexcept;
