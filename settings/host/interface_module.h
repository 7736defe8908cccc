// What the interface DLL (DORVAXU) exports of the settings core's own frame:
// its entry point and its identification record.
#pragma once

#include "win/types.h"

namespace ds {

struct ModuleInfoRecord {
    const char* moduleLine;
    const char* versionLine;
    const char* bannerLines[5];
    const void* data;  // none
};
static_assert(sizeof(ModuleInfoRecord) == 8 * sizeof(void*), "eight pointers, in this order");

}  // namespace ds

// The DLL entry point: at process attach keeps the module handle (companion
// files load from its directory); at process detach frees the cached
// HostObjects, then the user-paper lists. Always 1.
extern "C" BOOL dsDllMain(HINSTANCE module, DWORD reason, LPVOID reserved) noexcept;

// The ModuleInfo export (ordinal 2000).
extern "C" const ds::ModuleInfoRecord* dsModuleInfo() noexcept;
