// The passes the page and dialog procedures run over a page's items, the
// lock pass of a restricted sheet, and the settings broadcast to the
// sheet's listener windows.
#include "controls/item_engine.h"

#include "controls/child_sets.h"
#include "controls/sheet_overrides.h"
#include "controls/sheet_services.h"
#include "controls/sheet_window.h"

#include <win/help.h>
#include <win/user_windows.h>

namespace uic {
namespace {

// The lock pass leaves the types that stay usable on a restricted sheet
// and the sheet's own two buttons alone.
bool neverLocked(const ItemDescription& item) {
    return item.typeId == 35 || item.typeId == 36 || item.controlId == 302 || item.controlId == 306;
}

// An item of a type the core does not know is locked like any other: it is
// inert, but its control would otherwise stay usable on a sheet that may
// change nothing, and the default lock disables it.
void lockPass(HWND page, PageData* d, ItemSpan items) {
    if ((d->flags & kRestrictedSheet) == 0) return;
    for (DWORD i = 0; i < items.count; ++i) {
        const ItemDescription& item = items.items[i];
        if (neverLocked(item)) continue;
        if (item.eventId > 0) {
            HWND control = GetDlgItem(page, item.controlId);
            if (raiseItemEvent(control, d, item.controlId, 0, item.eventId, IE_QUERYUNLOCK, &item, nullptr) != 0)
                continue;
        }
        itemLock(page, &item, d);
        addLockedControl(d, item.controlId);
    }
}

template <class Step>
void eachKnown(PageData* d, ItemSpan items, Step step) {
    for (DWORD i = 0; i < items.count; ++i)
        if (FindItemType(&items.items[i], d) != nullptr) step(items.items[i]);
}

void settleAfterReload(HWND page, PageData* d) {
    broadcastSettings(page, d, 0, nullptr);
    settleCopies(d);
    d->flags &= ~kChangedThisPass;
}

}  // namespace

ItemSpan passItems(HWND window, PageData* d, const PageDescription* page) noexcept {
    if (page == nullptr) return {};
    ItemSpan items = pageItems(d, page);
    items.count = static_cast<DWORD>(ExtendItemList(window, d, items.count, &items.items));
    return items;
}

// Each listener gets the current copy: what the settings are now.
void broadcastSettings(HWND page, PageData* d, WPARAM which, HWND excluded) noexcept {
    HWND listeners[kSheetListeners] = {};
    {
        // Unlocked before the listeners run: they may move the sheet.
        SheetBlockLock block(page);
        if (!block) return;
        for (int i = 0; i < kSheetListeners; ++i) listeners[i] = block->listeners[i];
    }
    BYTE* copy = d ? currentCopy(d) : nullptr;
    for (HWND listener : listeners)
        if (listener && listener != excluded) SendMessageW(listener, kSettingsChangedMessage, which, reinterpret_cast<LPARAM>(copy));
}

void createItems(HWND page, PageData* d, const PageDescription* description) noexcept {
    if (d == nullptr) return;
    InitChildSets(page, d);
    const ItemSpan items = passItems(page, d, description);
    eachKnown(d, items, [&](const ItemDescription& item) { itemUpdate(page, &item, d, 1); });
    lockPass(page, d, items);
}

void updateChangedItems(HWND page, PageData* d, const PageDescription* description) noexcept {
    if (d == nullptr) return;
    InitChildSets(page, d);
    const ItemSpan items = passItems(page, d, description);
    eachKnown(d, items, [&](const ItemDescription& item) {
        if (itemNeedsRefresh(&item, d)) itemUpdate(page, &item, d, 0);
    });
    lockPass(page, d, items);
}

void reloadItems(HWND page, PageData* d, const PageDescription* description) noexcept {
    updateItems(page, d, description, TRUE);
}

void updateItems(HWND page, PageData* d, const PageDescription* description, BOOL force) noexcept {
    if (d == nullptr) return;
    eachKnown(d, passItems(page, d, description), [&](const ItemDescription& item) {
        if (force || itemNeedsRefresh(&item, d)) itemUpdate(page, &item, d, 0);
    });
    settleAfterReload(page, d);
}

void refreshItems(HWND page, PageData* d, const PageDescription* description, HWND excluded) noexcept {
    if (d == nullptr) return;
    eachKnown(d, passItems(page, d, description), [&](const ItemDescription& item) { itemRefresh(page, &item, d); });
    broadcastSettings(page, d, 1, excluded);
}

void applyItems(HWND page, PageData* d, const PageDescription* description) noexcept {
    if (d == nullptr) return;
    eachKnown(d, passItems(page, d, description), [&](const ItemDescription& item) { itemApply(page, &item, d); });
}

void killActiveItems(HWND page, PageData* d, const PageDescription* description) noexcept {
    if (d == nullptr) return;
    eachKnown(d, passItems(page, d, description), [&](const ItemDescription& item) { itemKillActive(page, &item, d); });
}

void destroyItems(HWND page, PageData* d, const PageDescription* description, LONG closeCode) noexcept {
    if (d == nullptr) return;
    eachKnown(d, passItems(page, d, description), [&](const ItemDescription& item) { itemDestroy(page, &item, d); });
    ReleaseChildSets(page, d);
    if (description == nullptr) return;
    if (description->openCounter != kNoSetting && decodeSetting(d, description->openCounter) >= 0)
        setCurrentValue(d, description->openCounter, getCurrentValue(d, description->openCounter) - 1);
    if (description->pageEventId > 0)
        raisePageEvent(page, d, description->templateId, description->pageEventId, IE_DESTROY, closeCode, description);
    // A sheet page going closes the help window its help requests opened;
    // a triggered dialog closes over a page that stays, and leaves it open.
    if ((description->kindFlags & kPageKindMask) != kDialogPageKind) sheetHelp(d, page, HELP_QUIT, 0);
}

}  // namespace uic
