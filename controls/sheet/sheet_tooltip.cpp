// The sheet's tooltip window as the page procedures see it: made with the
// PageData (a sheet's tooltip has no owner), hidden by every message that
// moves the user on, destroyed with the PageData.
#include "controls/sheet_window.h"
#include "controls/tooltip.h"

#include <win/user_windows.h>

namespace uic {

void createSheetTooltip(PageData* d, HWND) noexcept {
    if (d != nullptr) CreateTooltip(d, nullptr);
}

void cancelSheetTooltip(PageData* d) noexcept {
    if (d != nullptr) HideTooltip(d->tooltip);
}

void destroySheetTooltip(PageData* d) noexcept {
    if (d == nullptr || d->tooltip == nullptr) return;
    if (IsWindow(d->tooltip)) DestroyWindow(d->tooltip);
    d->tooltip = nullptr;
}

}  // namespace uic
