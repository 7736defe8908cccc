// The files the printer's overlay store knows: the paths of its overlay list
// ("MacroData" under "MacroInfo") and the overlay the next job creates
// ("MacroCreateName" under the printer's registry key), each only when it
// lies below the printer's overlay directory.
#pragma once

#include "known_files.h"

namespace outhooks {

// A new list for the printer; empty when the store holds nothing.
KnownFiles* overlayStore(HANDLE printer) noexcept;

}  // namespace outhooks
