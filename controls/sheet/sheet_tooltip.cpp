// The sheet's tooltip window as the page procedures see it. The window
// itself and its texts come with the tooltips; until a sheet has one these
// keep the calls in their places and do nothing.
#include "controls/sheet_window.h"

#include <win/user_windows.h>

namespace uic {

void createSheetTooltip(PageData*, HWND) noexcept {}

void cancelSheetTooltip(PageData*) noexcept {}

void destroySheetTooltip(PageData* d) noexcept {
    if (d == nullptr || d->tooltip == nullptr) return;
    if (IsWindow(d->tooltip)) DestroyWindow(d->tooltip);
    d->tooltip = nullptr;
}

}  // namespace uic
