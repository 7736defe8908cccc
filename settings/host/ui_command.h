// Item commands of the property sheets: the form-overlay page's handler
// first, then the general item-command handler. Both belong to the property
// sheets, which bind them when they are built.
#pragma once

#include "settings/host_object.h"
#include <win/types.h>

namespace ds {

// (page window, ItemEvent, HostObject, SettingsBuffer[, handled flag out]).
using MacroItemEventFn = LONG (*)(HWND page, void* itemEvent, const HostObject* host, BYTE* settings,
                                  BOOL* handled) noexcept;
using ItemCommandFn = LONG (*)(HWND page, void* itemEvent, const HostObject* host, BYTE* settings) noexcept;

struct UiCommandHandlers {
    MacroItemEventFn macroItemEvent;
    ItemCommandFn itemCommand;
};

// The handlers dsUiCommand calls (null: none, every command answers 0).
// Handlers with an entry missing stop the process here.
void setUiCommandHandlers(const UiCommandHandlers* handlers) noexcept;

}  // namespace ds

// The HostObject's UI command slot: the macro page's answer when it handled
// the command, else the general handler's; 0 when neither is bound.
extern "C" LONG dsUiCommand(HWND page, void* itemEvent, const ds::HostObject* host, BYTE* settings) noexcept;
