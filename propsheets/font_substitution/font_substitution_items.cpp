// The font substitution items: the fonts dialog's two lists (items 33 and
// 34) with its OK button (3115), the fill item (18), the item that forgets
// the list windows (3100), and the button that opens the stand-alone dialog
// (1002). The list windows are kept in the sheet's settings (hWndTrueType,
// hWndDevice: 0 not yet known, -1 destroyed); the HostObject and settings
// come with each call.
#include "font_substitution.h"
#include "items/item_handlers.h"

#include "propsheets/item_commands.h"

#include <dx/handles.h>
#include <settings/field_layout.h>
#include <settings/setting_codes.h>
#include <win/resources.h>
#include <win/user.h>
#include <win/user_dialogs.h>
#include <win/user_messages.h>
#include <win/user_windows.h>

namespace ps {
namespace {

constexpr DWORD kTrueTypeWindow = ds::systemCode("hWndTrueType");
constexpr DWORD kDeviceWindow = ds::systemCode("hWndDevice");
constexpr LONG kDestroyed = -1;
constexpr LONG kTrueTypeItem = 33;
constexpr LONG kDeviceItem = 34;
constexpr LONG kApply = 8;
constexpr WORD kFontSubDialog = 201;

struct ListWindows {
    HWND trueType;
    HWND device;
};

bool known(LONG mark) { return mark != 0 && mark != kDestroyed; }

// Both list windows, or nothing while either is not known.
bool listWindows(const ItemCall& call, ListWindows& out) {
    const ds::SettingsView v = ds::hostView(*call.host, call.settings);
    const LONG trueType = v.read32(kTrueTypeWindow), device = v.read32(kDeviceWindow);
    if (!known(trueType) || !known(device)) return false;
    out = {dx::handleFromSlot<HWND>(static_cast<DWORD>(trueType)), dx::handleFromSlot<HWND>(static_cast<DWORD>(device))};
    return true;
}

FontSubData dataOf(const ItemCall& call) { return FontSubData{call.host, call.settings}; }

// A list records its window while none is recorded or the one recorded was
// destroyed, so the fonts dialog works again when opened a second time.
void record(const ItemCall& call, DWORD code) {
    const ds::SettingsView v = ds::hostView(*call.host, call.settings);
    const LONG mark = v.read32(code);
    if (!known(mark) && call.event->control != nullptr)
        v.write32(code, static_cast<LONG>(dx::handleToSlot(call.event->control)));
}

void forget(const ItemCall& call) {
    const ds::SettingsView v = ds::hostView(*call.host, call.settings);
    const auto self = static_cast<LONG>(dx::handleToSlot(call.event->control));
    for (DWORD code : {kDeviceWindow, kTrueTypeWindow}) {
        if (v.read32(code) == self) v.write32(code, kDestroyed);
    }
}

bool usable(const ItemCall& call) { return call.event != nullptr && call.host != nullptr && call.settings != nullptr; }

// The common handler of the two lists; which 0 the TrueType list, 1 the device list.
LONG piFontSubListItem(const ItemCall& call, int which) {
    uic::ItemEvent& e = *call.event;
    const LONG code = e.code;
    if (code < uic::IE_LOADVALUE || (code > uic::IE_VALUECHANGED && code < uic::IE_QUERYLOAD) || code > uic::IE_DESTROY)
        return 0;
    e.result = 1;
    if (code == uic::IE_DESTROY) {
        forget(call);
        return 0;
    }
    ListWindows w{};
    if (!listWindows(call, w)) return 0;
    switch (code) {
        case uic::IE_LOADVALUE: piFillFontSubLists(w.trueType, w.device, dataOf(call), true); return 1;
        case uic::IE_VALUECHANGED: piSyncFontSubSelection(nullptr, w.trueType, w.device, which); return 1;
        case uic::IE_APPLY:
            // Both lists hear the apply; they describe one table, which the
            // TrueType list writes (one write, at most one failure shown).
            if (which == 0) piSaveFontSubTable(GetParent(w.trueType), w.trueType, w.device, dataOf(call));
            return 0;
        case uic::IE_DEFAULT: piFillFontSubLists(w.trueType, w.device, dataOf(call), false); return 0;
        default: return 0;
    }
}

// One list item's apply, as the UI control core would raise it.
void applyItem(const ItemCall& call, HWND parent, LONG eventId) {
    uic::ItemEvent copy = *call.event;
    copy.eventId = eventId;
    copy.control = piFindPageControl(call.host, parent, eventId);
    copy.controlId = copy.control ? GetWindowLongW(copy.control, GWL_ID) : 0;
    copy.code = kApply;
    copy.result = 0;
    // The HostObject's UI command slot, as the core would have called it.
    using UiCommand = LONG (*)(HWND, void*, const ds::HostObject*, BYTE*) noexcept;
    if (call.host->pfnUiCommand != nullptr)
        reinterpret_cast<UiCommand>(call.host->pfnUiCommand)(parent, &copy, call.host, call.settings);
}

}  // namespace

LONG piTrueTypeListItem(const ItemCall& call) noexcept {
    if (!usable(call)) return 0;
    record(call, kTrueTypeWindow);
    return piFontSubListItem(call, 0);
}

LONG piDeviceListItem(const ItemCall& call) noexcept {
    if (!usable(call)) return 0;
    record(call, kDeviceWindow);
    return piFontSubListItem(call, 1);
}

LONG piFontSubFillItem(const ItemCall& call) noexcept {
    if (!usable(call)) return 1;
    if (call.event->code != uic::IE_VALUECHANGED) return 1;
    call.event->result = 1;
    ListWindows w{};
    if (listWindows(call, w)) piFillFontSubLists(w.trueType, w.device, dataOf(call), false);
    return 1;
}

LONG piFontSubDialog(const ItemCall& call) noexcept {
    if (!usable(call) || call.event->code != uic::IE_VALUECHANGED) return 0;
    FontSubData data = dataOf(call);
    return static_cast<LONG>(DialogBoxParamW(call.host->hLangModule, MAKEINTRESOURCEW(kFontSubDialog), GetFocus(),
                                             piFontSubDialogProc, reinterpret_cast<LPARAM>(&data)));
}

LONG piFontSubForgetWindows(const ItemCall& call) noexcept {
    if (!usable(call) || call.event->code != uic::IE_DESTROY) return 0;
    const ds::SettingsView v = ds::hostView(*call.host, call.settings);
    v.write32(kTrueTypeWindow, 0);
    v.write32(kDeviceWindow, 0);
    return 1;
}

LONG piFontSubOkItem(const ItemCall& call) noexcept {
    if (!usable(call) || call.event->code != uic::IE_VALUECHANGED || call.event->value != 0) return 0;
    HWND parent = GetParent(call.event->control);
    applyItem(call, parent, kTrueTypeItem);
    applyItem(call, parent, kDeviceItem);
    call.event->result = -1;
    PostMessageW(parent, WM_COMMAND, IDOK, 0);
    return 1;
}

}  // namespace ps
