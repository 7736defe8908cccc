// Event 1029's overlay list sync: after a set is applied, the Macro page's
// overlay list follows the set's overlay id. It reads the overlay UI's own
// list (printer data, key "MacroInfo", value "MacroData"): a run of records
// that each state their size, id and the offsets of their path and title.
// A record is taken only when it fits the value and its strings end inside
// it; a bad record ends the list.
#include "model_items.h"

#include <settings/setting_codes.h>
#include <win/spooler.h>
#include <win/user.h>
#include <win/user_controls.h>

#include <cstring>
#include <vector>

namespace ps {
namespace {

constexpr DWORD kRecordHead = 20;
constexpr DWORD kSmallestRecord = 24;
constexpr int kRecordsExamined = 99;
constexpr DWORD kTitleBytes = 512;
constexpr DWORD kListLimit = 1 << 20;

DWORD word(const BYTE* at) {
    DWORD v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// The string at `offset` of a record of `size` bytes, when it ends inside it.
bool recordString(const BYTE* record, DWORD size, DWORD offset, std::u16string& out) {
    if (offset < kRecordHead || offset >= size || (offset & 1) != 0) return false;
    out.clear();
    for (DWORD at = offset; at + 1 < size; at += 2) {
        char16_t c;
        std::memcpy(&c, record + at, 2);
        if (c == 0) return true;
        out += c;
    }
    return false;
}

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
    DWORD at = 0;
    for (int n = 1; n <= kRecordsExamined && bytes - at > kRecordHead; ++n) {
        const BYTE* record = list + at;
        const DWORD size = word(record);
        if (size == 0 || size < kSmallestRecord || size > bytes - at) return 0;
        std::u16string path, text;
        if (!recordString(record, size, word(record + 12), path) || !recordString(record, size, word(record + 16), text))
            return 0;
        if (static_cast<LONG>(word(record + 4)) == id) {
            title = text.substr(0, kTitleBytes / 2);
            return n;
        }
        at += size;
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
