// The UIFuncTable entries of the sheet window: a page's controls, the
// session, the "Popup" option, the legacy-look entry (which answers 0
// until that look is there) and the sheet's message box.
#include "controls/rtl_layout.h"
#include "controls/sheet_window.h"
#include "sheet/page_messages.h"

#include <settings/services_slots.h>
#include <win/user_windows.h>

namespace uic {

INT uiMessageBoxFor(PageData* d, LPCWSTR text, LPCWSTR caption, UINT flags) noexcept {
    if (d == nullptr) return 0;
    if (HWND capture = GetCapture()) SendMessageW(capture, WM_CANCELMODE, 0, 0);
    RtlLookup lookup(d->owner);
    return RtlMessageBox(lookup.state(), d->owner, text, caption, flags);
}

}  // namespace uic

extern "C" LONG uiGetPageControls(HWND page, uic::PageControl* controls) noexcept {
    const uic::PageDescription* description = uic::windowDescription(page);
    if (description == nullptr || (description->items == nullptr && description->itemCount)) return 0;
    for (DWORD i = 0; controls && i < description->itemCount; ++i) {
        const uic::ItemDescription& item = description->items[i];
        controls[i] = {item.eventId, GetDlgItem(page, item.controlId)};
    }
    return static_cast<LONG>(description->itemCount);
}

extern "C" LONG uiAttachLegacyLook(HWND, UINT, WPARAM) noexcept { return 0; }

extern "C" void* uiGetPageSession(HWND window) noexcept {
    uic::PageData* d = uic::pageDataOf(window);
    return d ? d->session : nullptr;
}

extern "C" LONG uiGetPopupFlag(const ds::DriverServicesTable* services, LPCWSTR printer) noexcept {
    auto fn = services ? reinterpret_cast<decltype(&::piGetPrinterDataInt)>(
                             services->at(ds::ServicesSlot::piGetPrinterDataInt))
                       : nullptr;
    const LONG value = fn ? fn(printer, uic::kPopupValueName, uic::kDefaultPopupOptions) : uic::kDefaultPopupOptions;
    return value & 4;
}

extern "C" INT uiMessageBox(HWND window, LPCWSTR text, LPCWSTR caption, UINT flags) noexcept {
    return uic::uiMessageBoxFor(uic::pageDataOf(window), text, caption, flags);
}
