// The editor's dialog procedure, which the UI control core calls for every
// message of the watermark page and dialogs.
#pragma once

#include <win/types.h>

namespace wm {

INT_PTR wmPageDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

}  // namespace wm
