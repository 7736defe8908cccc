// The common dialogs' own templates, built in memory as the resource
// compiler writes a standard dialog template, in dialog units of the
// 8-point dialog font.
#pragma once

#include "win/user.h"

#include <string>
#include <vector>

namespace dx::comdlg {

struct LayoutItem {
    DWORD style;
    short x, y, cx, cy;
    WORD id;
    std::u16string cls, title;
};

// A modal frame with a caption, its items made visible children.
std::vector<BYTE> dialogTemplate(short cx, short cy, std::u16string_view caption, const std::vector<LayoutItem>& items);
// An empty child dialog: what an Explorer hook without a template of its own gets.
std::vector<BYTE> emptyChildTemplate();

// The wParam of a control's WM_COMMAND.
inline WPARAM commandOf(WORD id, WORD code) { return static_cast<WPARAM>(id) | (static_cast<WPARAM>(code) << 16); }

// The last error of the common dialogs on this thread.
void setExtendedError(DWORD error) noexcept;

// Sends the registered "commdlg_help" message to the owner, as a Help button does.
void sendHelpMessage(HWND owner, HWND dialog, LPARAM structure) noexcept;

}  // namespace dx::comdlg
