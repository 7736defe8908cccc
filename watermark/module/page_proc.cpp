// The editor's handlers are not part of the module yet: every message is
// left to the core's default handling.
#include "module/page_proc.h"

namespace wm {

INT_PTR wmPageDialogProc(HWND, UINT, WPARAM, LPARAM) noexcept { return 0; }

}  // namespace wm
