// The UIFuncTable entries of the sheet window: a page's controls, the
// session, the "Popup" option and the sheet's message box.
#include "controls/legacy_look.h"
#include "controls/module_frame.h"
#include "controls/rtl_layout.h"
#include "controls/sheet_window.h"
#include "sheet/page_messages.h"

#include <settings/services_slots.h>
#include <win/user_windows.h>

namespace uic {

INT uiMessageBoxFor(PageData* d, LPCWSTR text, LPCWSTR caption, UINT flags) noexcept {
    if (d == nullptr) return 0;
    if (HWND capture = GetCapture()) SendMessageW(capture, WM_CANCELMODE, 0, 0);
    // With the legacy look the box the system makes gets it too, through
    // this thread's hook, made with the owner's module.
    const bool legacy = Module().legacyLook == 1;
    if (legacy) InstallDialogHook(reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(d->owner, GWLP_HINSTANCE)));
    INT answer;
    {
        RtlLookup lookup(d->owner);
        answer = RtlMessageBox(lookup.state(), d->owner, text, caption, flags);
    }
    if (legacy) RemoveDialogHook();
    return answer;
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
