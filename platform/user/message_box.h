// Between MessageBoxW's answers (message_box.cpp) and its dialog
// (message_box_dialog.cpp).
#pragma once

#include "win/user.h"

namespace dx::user {

// The answer a box of this style takes when nobody presses a button: the
// next scripted answer, the environment's, else the dismissed box's.
INT unattendedMessageBoxAnswer(UINT type);

// Runs the box as a modal "#32770" dialog owned by `owner` and answers the
// button pressed; 0 with the last error set when the box cannot be made.
INT runMessageBoxDialog(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

}  // namespace dx::user
