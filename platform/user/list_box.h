// What LISTBOX and COMBOBOX share: the class of the list a combo box drops,
// and the messages between the two (numbers of the system's own range,
// which programs do not send).
#pragma once

#include "win/user.h"

namespace dx::user {

inline constexpr const char16_t* kComboListClass = u"ComboLBox";

// From the dropped list to its combo box: the press ended on an item
// (wParam TRUE) or outside the list (FALSE).
inline constexpr UINT kComboListDone = 0x01F0;
// From a combo box's list to its combo box: the user changed its selection
// (wParam LBN_SELCHANGE) or double-clicked it (LBN_DBLCLK).
inline constexpr UINT kComboListNotify = 0x01F2;
// To the dropped list: its selection follows the mouse (wParam TRUE) or not.
inline constexpr UINT kListSetHover = 0x01F1;

}  // namespace dx::user
