// The form overlay items, asked before the generic dispatcher. The form
// overlay page is not built yet: no event is claimed.
#include "propsheets/item_commands.h"

extern "C" LONG piMacroItemEvent(HWND, void*, const ds::HostObject*, BYTE*, BOOL* handled) noexcept {
    if (handled != nullptr) *handled = FALSE;
    return 0;
}
