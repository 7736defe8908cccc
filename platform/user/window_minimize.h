// Minimised windows: the commands of ShowWindow that minimise and restore.
#pragma once

#include "win/user.h"

namespace dx::user {

// Applies the iconic state a ShowWindow command leaves. A restore asks the
// window first (WM_QUERYOPEN); false when it refuses, and the command then
// changes nothing.
bool applyIconicState(HWND hwnd, int command);

}  // namespace dx::user
