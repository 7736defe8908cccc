// Module-wide state: the module's own instance, the language library the
// last add-pages call named, and the string slots of the sheet thread.
#pragma once

#include <settings/host_object.h>
#include <win/types.h>

namespace wm {

void wmSetInstance(HINSTANCE instance) noexcept;
HINSTANCE wmInstance() noexcept;

// Every later string, dialog and cursor of the editor comes from here.
void wmSetLanguage(HINSTANCE language) noexcept;
HINSTANCE wmLanguage() noexcept;

// The language library of the sheet thread: the module's, or before any
// add-pages call the HostObject's (every HostObject of the package carries
// the same one). The print path takes the HostObject's.
HINSTANCE wmSheetLanguage(const ds::HostObject* host) noexcept;

inline constexpr int kStringSlotChars = 260;

// Loads language string `id` into the buffer of `slot` (slots above 2 share
// buffer 2) and answers it; an absent string answers an empty one. For the
// sheet thread only: the print path loads into buffers of its own.
const WCHAR* wmLoadString(HINSTANCE instance, UINT id, UINT slot) noexcept;

}  // namespace wm
