// The common property sheet host as the spooler reaches it: compstui.dll of
// the system directory, loaded for one sheet and freed again.
#pragma once

#include "win/compstui.h"

namespace dx::spooler {

// Runs the driver's sheet function through the host: the host's answer (a
// negative ERR_CPSUI_ code when the module or its entry cannot be had, or no
// sheet was shown); *result gets the result the pages reported.
LONG runCommonPropertySheet(HWND owner, PFNPROPSHEETUI sheets, LPARAM lParam, DWORD* result);

}  // namespace dx::spooler
