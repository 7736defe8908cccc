// Type 23: a page preview that follows the current settings copy, and the
// classes of the three custom controls this folder holds.
#include "items/builtin_types.h"

#include "controls/control_frame.h"
#include "controls/image_control.h"
#include "controls/item_engine.h"
#include "controls/owner_button.h"
#include "controls/page_preview.h"
#include "controls/sheet_services.h"

#include <win/user_windows.h>

namespace uic {

// A nonzero first leaves the control as it is. Later calls refresh the item's state, gather the
// settings from d and send them on. The answer is 1 on each path, even when the page has no such
// control.
INT pagePreviewUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept {
    if (first || item == nullptr || d == nullptr) return 1;
    HWND control = GetDlgItem(page, item->controlId);
    RefreshItemState(page, item, d);
    PagePreviewSettings s{};
    // The control stores landscape while the settings answer portrait, so the sense is inverted
    // here.
    s.landscape = isPortrait(d) == 0;
    s.mirror = mirror(d);
    s.negative = negative(d);
    s.edgeToEdge = edgeToEdge(d);
    s.scale = scale(d);
    s.rotation = rotation(d);
    if (control) {
        // The struct may live on the stack: SendMessageW returns after the control has copied the
        // fields.
        SendMessageW(control, PGM_SETSETTINGS, 1, reinterpret_cast<LPARAM>(&s));
        InvalidateRect(control, nullptr, TRUE);
    }
    return 1;
}

// Passes 0 for first, so a refresh takes the path that sends the settings.
INT pagePreviewRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept {
    return pagePreviewUpdate(page, item, d, 0);
}

// Both halves of a pair use the same suffix, so they name the same class when the caller gives
// them the same instance and prefix.
BOOL registerPagePreview(HINSTANCE instance, LPCWSTR prefix) noexcept {
    return registerControlClass(instance, prefix, kPagePreviewSuffix, &pagePreviewProc);
}
BOOL unregisterPagePreview(HINSTANCE instance, LPCWSTR prefix) noexcept {
    return unregisterControlClass(instance, prefix, kPagePreviewSuffix);
}
BOOL registerImageControl(HINSTANCE instance, LPCWSTR prefix) noexcept {
    return registerControlClass(instance, prefix, kImageSuffix, &imageControlProc);
}
BOOL unregisterImageControl(HINSTANCE instance, LPCWSTR prefix) noexcept {
    return unregisterControlClass(instance, prefix, kImageSuffix);
}
BOOL registerOwnerButton(HINSTANCE instance, LPCWSTR prefix) noexcept {
    return registerControlClass(instance, prefix, kOwnerButtonSuffix, &ownerButtonProc);
}
BOOL unregisterOwnerButton(HINSTANCE instance, LPCWSTR prefix) noexcept {
    return unregisterControlClass(instance, prefix, kOwnerButtonSuffix);
}

}  // namespace uic
