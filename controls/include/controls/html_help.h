// HTML Help through HHCTRL.OCX, bound on the first request that needs it,
// and the HTML item's host library: neither is linked, both are loaded only
// when asked for.
#pragma once

#include <win/types.h>

namespace uic {

// HtmlHelpW of HHCTRL.OCX for a WinHelp command, mapped to its HTML Help
// command; 0 without the library or the function, or for a command that
// has no HTML Help form. A failed load is tried again at the next request;
// a bound library is tracked and freed when the core is unloaded.
LONG_PTR CallHtmlHelp(HWND window, LPCWSTR file, UINT command, DWORD_PTR data) noexcept;
// Process detach, after the tracked handles are freed: the binding is
// forgotten, for the loader need not unload the core.
void ForgetHtmlHelp() noexcept;

// The HTML item's host library: the file named by the core's string 743,
// in the core's own folder, loaded on the first call (with the missing-file
// box suppressed) and kept. Null when the string does not load, does not
// name a bare file, or the file does not load.
HMODULE LoadHtmlHost() noexcept;
// Frees what LoadHtmlHost loaded (process detach).
void FreeHtmlHost() noexcept;

}  // namespace uic
