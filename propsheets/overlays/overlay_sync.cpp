// Event 1029's overlay list sync: after a set is applied, the Macro page's
// overlay list follows the set's overlay id. It reads the overlay UI's own
// list (printer data, key "MacroInfo", value "MacroData") through the
// settings core's checked walk: a bad record ends the list.
#include "items/model_items.h"

#include <settings/macro_list.h>
#include <settings/setting_codes.h>
#include <win/spooler.h>
#include <win/user.h>
#include <win/user_controls.h>

#include <algorithm>
#include <vector>

namespace ps {
namespace {

constexpr DWORD kTitleChars = 256;
constexpr DWORD kListLimit = 1 << 20;

bool readList(HANDLE printer, std::vector<BYTE>& list) {
    DWORD type = 0, needed = 0;
    std::u16string key = u"MacroInfo", value = u"MacroData";
    GetPrinterDataExW(printer, key.data(), value.data(), &type, nullptr, 0, &needed);
    if (needed == 0 || needed > kListLimit) return false;
    list.assign(needed, 0);
    if (GetPrinterDataExW(printer, key.data(), value.data(), &type, list.data(), needed, &needed) != ERROR_SUCCESS)
        return false;
    list.resize(std::min<std::size_t>(needed, list.size()));
    return true;
}

}  // namespace

// The list position (from 1) of the overlay `id` and its title; 0 when the
// list has no such record.
LONG overlayPosition(const BYTE* list, DWORD bytes, LONG id, std::u16string& title) {
    title.clear();
    LONG n = 0;
    for (const auto& record : ds::macroRecords(list, bytes)) {
        ++n;
        if (static_cast<LONG>(record.id) == id) {
            title = record.title.substr(0, kTitleChars);
            return n;
        }
    }
    return 0;
}
void syncOverlayList(const ds::HostObject& host, BYTE* settings, const ModelSheetState& sheet) noexcept {
    if (sheet.overlayList == nullptr || !IsWindow(sheet.overlayList)) return;
    const ds::SettingsView s = ds::hostView(host, settings);
    const auto printer = reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(static_cast<DWORD>(s.read32(ds::systemCode("hPrinter")))));
    std::vector<BYTE> list;
    if (printer == nullptr || !readList(printer, list)) {
        SendMessageW(sheet.overlayList, LB_SETCURSEL, 0, 0);
        return;
    }
    std::u16string title;
    const LONG position = overlayPosition(list.data(), static_cast<DWORD>(list.size()), s.read32(ds::devmodeCode("iMacroID")), title);
    if (position != 0) title += u"\r\n";
    if (sheet.overlayText && IsWindow(sheet.overlayText)) SetWindowTextW(sheet.overlayText, title.c_str());
    SendMessageW(sheet.overlayList, LB_SETCURSEL, static_cast<WPARAM>(position), 0);
}

}  // namespace ps
