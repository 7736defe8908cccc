// What the help calls were asked, in order: no viewer runs on Linux, so the
// requests themselves are what the interface's tests check.
#pragma once

#include "win/types.h"

#include <string>
#include <vector>

namespace dx {

struct HelpRecord {
    bool html;           // HtmlHelpW of HHCTRL.OCX, else WinHelpW
    HWND window;
    std::u16string file;  // as given
    UINT command;
    ULONG_PTR data;
    std::vector<DWORD> pairs;  // the help pairs of HELP_WM_HELP and HELP_CONTEXTMENU, without the end
    bool found;           // the help file is in the machine root
};

std::vector<HelpRecord> helpRecords();
void clearHelpRecords();

// For the help modules: records a request; answers whether its file exists
// (the part before "::" or ">"), setting ERROR_FILE_NOT_FOUND when not.
bool recordHelpRequest(bool html, HWND window, const WCHAR* file, UINT command, ULONG_PTR data);

}  // namespace dx
