// The stand-alone font substitution dialog (template 201 of the language
// library) and the save both it and the fonts dialog's lists share. The
// dialog keeps the HostObject and settings it works for in a property of
// its own window, so two sheets' dialogs never share them.
#include "font_substitution.h"
#include "items/model_items.h"

#include <win/strings.h>
#include <win/sysinfo.h>
#include <win/user.h>
#include <win/user_dialogs.h>
#include <win/user_messages.h>
#include <win/user_windows.h>

namespace ps {
namespace {

constexpr WCHAR kDataProperty[] = u"LPFONTSUBDATA_PROP";
constexpr int kTrueTypeList = 203;
constexpr int kDeviceList = 204;
constexpr int kDefaultButton = 202;
constexpr UINT kLbnSelChange = 1;

const FontSubData* dataOf(HWND dialog) { return static_cast<const FontSubData*>(GetPropW(dialog, kDataProperty)); }


// Mode 1 (OK) saves; mode 2 (Cancel) does not. The dialog ends with 1 only
// when the table was written.
void endDialog(HWND dialog, int mode) {
    const FontSubData* data = dataOf(dialog);
    bool saved = false;
    if (mode == 1 && data != nullptr)
        saved = piSaveFontSubTable(dialog, GetDlgItem(dialog, kTrueTypeList), GetDlgItem(dialog, kDeviceList), *data);
    RemovePropW(dialog, kDataProperty);
    EndDialog(dialog, saved ? 1 : 0);
}

void command(HWND dialog, WORD control, WORD notification) {
    HWND trueType = GetDlgItem(dialog, kTrueTypeList), device = GetDlgItem(dialog, kDeviceList);
    switch (control) {
        case IDOK: endDialog(dialog, 1); return;
        case IDCANCEL: endDialog(dialog, 2); return;
        case kDefaultButton:
            if (const FontSubData* data = dataOf(dialog)) piFillFontSubLists(trueType, device, *data, false);
            return;
        case kTrueTypeList:
        case kDeviceList:
            if (notification == kLbnSelChange) piSyncFontSubSelection(dialog, trueType, device, control == kDeviceList ? 1 : 0);
            return;
        default: return;
    }
}

}  // namespace

bool piSaveFontSubTable(HWND owner, HWND trueTypeList, HWND deviceList, const FontSubData& data) {
    const FontSubTable table = fontSubTableFromLists(trueTypeList, deviceList);
    const DWORD rc = piWritePrinterTable(table, ds::kFontSubTableRow, data);
    if (rc == 0) return true;
    showSystemError(owner, rc);
    return false;
}

INT_PTR piFontSubDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    if (message == WM_INITDIALOG) {
        const auto* data = reinterpret_cast<const FontSubData*>(lParam);
        SetPropW(dialog, kDataProperty, const_cast<FontSubData*>(data));
        if (data != nullptr)
            piFillFontSubLists(GetDlgItem(dialog, kTrueTypeList), GetDlgItem(dialog, kDeviceList), *data, true);
        return 1;
    }
    if (message == WM_COMMAND) command(dialog, LOWORD(wParam), HIWORD(wParam));
    return 0;
}

}  // namespace ps
