// The sheet window's extras that the host's page list asks for: a single
// page without its tab, the sheet's icons and menu, an Apply-only layout or
// a bitmap beside the OK button.
#pragma once

#include "controls/page_data.h"

namespace uic {

void applySheetExtras(HWND sheet, SheetBlock* block, PageData* d, const PageRecord* record) noexcept;

}  // namespace uic
