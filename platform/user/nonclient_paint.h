// Painting a window's frame, and knowing when it is due.
#pragma once

#include "win/user.h"

namespace dx::user {

// Draws the frame and caption of the window through its window DC, the
// caption in the colours of an active window or an inactive one.
void paintNonClient(HWND hwnd, bool active);

}  // namespace dx::user
