// The Defaults button: the host refills a copy with the printer's defaults
// for the settings the page resets, or the page record's default copy
// serves, and each item takes its setting back from it.
#include "controls/item_engine.h"
#include "controls/pool.h"
#include "controls/sheet_services.h"

#include <win/prsht.h>
#include <win/user_windows.h>

#include <cstring>

namespace uic {
namespace {

constexpr LONG kGroupedListType = 45;

const SubListRecord* subLists(const ItemDescription& item) {
    return item.typeId == kGroupedListType ? static_cast<const SubListRecord*>(item.entries) : nullptr;
}

DWORD codeRoom(ItemSpan items) {
    DWORD room = 1;
    for (DWORD i = 0; i < items.count; ++i) room += 1 + (subLists(items.items[i]) ? items.items[i].entryCount : 0);
    return room;
}

// The SettingCodes the page resets, ended by 0; null without memory.
LONG* resettableCodes(PageData* d, ItemSpan items) {
    auto* codes = static_cast<LONG*>(PoolAlloc(sizeof(LONG) * codeRoom(items)));
    if (codes == nullptr) return nullptr;
    DWORD n = 0;
    for (DWORD i = 0; i < items.count; ++i) {
        const ItemDescription& item = items.items[i];
        if (FindItemType(&item, d) == nullptr) continue;
        if (item.settingCode != kNoSetting && item.resetsToDefault) codes[n++] = item.settingCode;
        const SubListRecord* records = subLists(item);
        for (DWORD r = 0; records && r < item.entryCount; ++r)
            if (records[r].resetsToDefault && records[r].settingCode != kNoSetting) codes[n++] = records[r].settingCode;
    }
    codes[n] = 0;
    return codes;
}

const BYTE* pageRecordDefaults(const PageData* d) {
    const auto* record = static_cast<const PageRecord*>(d->pageRecord);
    return record ? record->defaults : nullptr;
}

// Whether the item counts as a change.
bool restoreItem(HWND page, PageData* d, const ItemDescription& item, const BYTE* handed, const BYTE* source) {
    if (itemSetDefault(page, &item, d, 1, handed) != 0) {
        if (source && copyItemDefault(d, &item, source)) return true;
        return itemSetDefault(page, &item, d, 0, handed) != 0;
    }
    if (item.eventId > 0) return true;
    return itemSetDefault(page, &item, d, 0, handed) != 0;
}

}  // namespace

LONG restoreDefaults(HWND page, PageData* d, const PageDescription* description) noexcept {
    if (d == nullptr) return 0;
    const ItemSpan items = passItems(page, d, description);
    BYTE* buffer = nullptr;
    const BYTE* source = nullptr;
    if (canReloadPrinterSettings(d)) {
        buffer = static_cast<BYTE*>(PoolAlloc(d->settingsLength ? d->settingsLength : 1));
        LONG* codes = buffer ? resettableCodes(d, items) : nullptr;
        if (codes) {
            std::memcpy(buffer, currentCopy(d), d->settingsLength);
            reloadPrinterSettings(d, buffer, codes);
            source = buffer;
        }
        PoolFree(codes);
    } else {
        source = pageRecordDefaults(d);
        if (source == nullptr || items.count == 0) return 0;
    }
    // The handlers see the refilled buffer, or 0 when the page record's
    // copy (or nothing) is the source.
    const BYTE* handed = buffer && source == buffer ? buffer : nullptr;
    bool changed = false;
    for (DWORD i = 0; i < items.count; ++i)
        if (FindItemType(&items.items[i], d) != nullptr && restoreItem(page, d, items.items[i], handed, source))
            changed = true;
    PoolFree(buffer);
    if (changed && sheetVariant(d) == 0 && differsFromWorking(d))
        SendMessageW(d->owner, PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
    return changed ? 1 : 0;
}

}  // namespace uic
