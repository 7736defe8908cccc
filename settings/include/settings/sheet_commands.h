// The property sheets' item-command handlers, which the interface module
// binds as the HostObject's UI command handlers, and the halftone UI
// library they keep, which it releases when it detaches. The property
// sheets define them; DORVAXU links both.
#pragma once

#include "settings/host_object.h"
#include <win/types.h>

// The generic dispatcher: 1 when the model layer or a generic handler took
// the event, a handler's non-zero answer, else 0 (also for a missing
// ItemEvent or HostObject).
extern "C" LONG piHandleItemCommand(HWND page, void* itemEvent, const ds::HostObject* host, BYTE* settings) noexcept;

// The form overlay items' handler, asked before the dispatcher; it claims
// no event until the form overlay page is built.
extern "C" LONG piMacroItemEvent(HWND page, void* itemEvent, const ds::HostObject* host, BYTE* settings,
                                 BOOL* handled) noexcept;

// Releases the halftone UI library once the sheets are done with it.
extern "C" void piFreeHalftoneUi() noexcept;
