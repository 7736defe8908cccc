// What the interface DLL (DORVAXU) exports of the settings core's own frame:
// its entry point and its identification record.
#pragma once

#include <dx/module_info.h>

#include <win/types.h>

namespace ds {

using ModuleInfoRecord = dx::ModuleInfoRecord;

}  // namespace ds

// The DLL entry point: at process attach keeps the module handle (companion
// files load from its directory); at process detach frees the cached
// HostObjects, then the user-paper lists. Always 1.
extern "C" BOOL dsDllMain(HINSTANCE module, DWORD reason, LPVOID reserved) noexcept;

// The ModuleInfo export (ordinal 2000).
extern "C" const ds::ModuleInfoRecord* dsModuleInfo() noexcept;
