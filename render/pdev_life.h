// The PDEV life cycle as the rendering host sees it: which core builds a new
// PDEV, the reference count of its host object, and the settings a reset
// carries over.
#pragma once

#include <pscore/pdev_prefix.h>
#include <win/devmode.h>
#include <win/types.h>

// Clears the DEVMODE's fEMFEnabled when the printer's stored macro file is
// missing or does not map (only for this driver's own full DEVMODE).
extern "C" void hostCheckMacroFile(ds::HostObject* host, DEVMODEW* dm, HANDLE printer) noexcept;
// The new PDEV takes the old one's macro-state flag and, when it is set, the
// macro settings of its live settings. Answers 1.
extern "C" BOOL hostCarryMacroState(pscore::PdlPdevPrefix* oldPdev, pscore::PdlPdevPrefix* newPdev) noexcept;
// Copies at most n-1 characters and zero-fills the rest of the n characters.
extern "C" void hostCopyWideN(LPWSTR destination, LPCWSTR source, DWORD n) noexcept;
// The PDEV's host object; for anything but a valid PDEV, the current PDEV's (or null).
extern "C" ds::HostObject* hostFromPdev(const void* pdev) noexcept;

namespace rk {

// The PlaybackMarker: the DEVMODE of a journal being played back.
bool carriesPlaybackMarker(const DEVMODEW* dm) noexcept;

}  // namespace rk
