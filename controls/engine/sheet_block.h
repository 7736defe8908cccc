// The sheet window's block as the engine's passes find it.
#pragma once

#include "controls/page_data.h"

namespace uic {

// The block a window carries itself (QX_PI_PS with the right tag), or null.
const SheetBlock* sheetBlockOn(HWND window) noexcept;

}  // namespace uic
