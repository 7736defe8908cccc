// The UI control core's table, as its GetUIFuncTable export (ordinal 2)
// answers it: 56 entry points; slots 0-8 are the host callbacks the
// interface half writes in.
#pragma once

#include "settings/host_object.h"
#include <win/types.h>

namespace ds {

inline constexpr int kUIFuncTableSlots = 56;
inline constexpr int kUIHostCallbackSlots = 9;
inline constexpr char kGetUIFuncTable[] = "GetUIFuncTable";
inline constexpr char kGetFuncTable[] = "GetFuncTable";

struct UIFuncTable {
    void* slots[kUIFuncTableSlots];
};
static_assert(sizeof(UIFuncTable) == kUIFuncTableSlots * sizeof(void*));

using GetUIFuncTableFn = UIFuncTable* (*)() noexcept;

// One control of a page as the core lists them (its entry 11).
struct PageControlEntry {
    LONG eventId;
    HWND control;
};

}  // namespace ds

// Writes the host callbacks (the services table's slots 0-8 that this build
// has) into the UI control core's table. Answers 1 (0 without a table).
extern "C" BOOL piInstallUICallbacks(const ds::HostObject* host) noexcept;

// The controls of a page as the UI control core lists them (its entry 11):
// their number, and with controls given (room for that many
// PageControlEntry rows) the rows written there; 0 without a core.
extern "C" LONG dsUiGetPageControls(const ds::HostObject* host, HWND page, void* controls) noexcept;
// The sheet session of a page's sheet (the core's entry 19), or null.
extern "C" void* dsUiGetPageObject(HWND page, const ds::HostObject* host) noexcept;
