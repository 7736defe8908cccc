// The module's exports and the entry points its ModuleFuncTable hands the
// interface DLL.
#pragma once

#include <dx/module_info.h>
#include <settings/host_object.h>

// The DLL entry point: keeps the instance at process attach; 1 for every reason.
extern "C" BOOL DllInitialize(HINSTANCE instance, DWORD reason, LPVOID reserved) noexcept;
// The one binding export: the static ModuleFuncTable, valid while the module is loaded.
extern "C" const ds::ModuleFuncTable* GetFuncTable() noexcept;
extern "C" const dx::ModuleInfoRecord* ModuleInfo() noexcept;

namespace wm {

// Word 12: an entry no caller of the system uses; seven words in, 0 out.
LONG_PTR wmNoOp(LONG_PTR, LONG_PTR, LONG_PTR, LONG_PTR, LONG_PTR, LONG_PTR, LONG_PTR) noexcept;

// Word 14: hands the watermark page to the host; 1 when a page went, 0 when none.
LONG wmAddPropertyPage(const ds::HostObject* host, void* session, BYTE* working) noexcept;

// Word 20: runs the editor as a dialog or removes a watermark; 0 when nothing was done.
LONG_PTR wmExecuteCommand(HWND owner, const ds::HostObject* host, void* session, DWORD moduleId,
                          DWORD command) noexcept;

}  // namespace wm
