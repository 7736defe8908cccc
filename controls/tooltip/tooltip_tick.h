// One tick of a tooltip's timer: whether the pointer rests over a control
// of the current page, which item's tip it shows, and where.
#pragma once

#include "controls/page_data.h"

namespace uic {

// The keyboard as it is when a tooltip is made (the last creation wins): a
// key already down then does not count as typing.
void TakeKeyStateAtCreate() noexcept;

void TooltipTick(HWND tooltip, PageData* d) noexcept;

}  // namespace uic
