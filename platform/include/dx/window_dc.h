// What the window system tells GDI of a window's DC. Each top-level window
// draws into one surface; a DC on one of its windows draws on the window's
// part of it, and a right-to-left layout on the DC (LAYOUT_RTL) turns x
// about that part rather than about the whole surface.
#pragma once

#include "win/types.h"

namespace dx {

// The window's pixels on the DC's surface; false for a bad DC or an empty area.
bool setWindowDcArea(HDC dc, const RECT& area) noexcept;

}  // namespace dx
