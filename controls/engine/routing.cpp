// A command or notification of a page's control goes to the item that owns
// it; a change it reports may be undone at the host's warning, and
// otherwise settles and tells the sheet the page changed.
#include "controls/item_engine.h"
#include "controls/sheet_services.h"
#include "controls/sheet_window.h"

#include <win/prsht.h>
#include <win/user_windows.h>

namespace uic {
namespace {

constexpr DWORD kWarnOnChange = 0x2;  // sheet option: the list-1 warning

// The warning's answer: 2 undoes the change.
INT warning(HWND page, PageData* d, INT result) {
    DWORD options = 0;
    bool hasBlock = false;
    if (SheetBlockLock block(page); block) {
        hasBlock = true;
        options = block->options;
    }
    if (hasBlock) return result != 0 && (options & kWarnOnChange) ? conditionMessage(d, 1, 1) : 1;
    return result != 0 ? conditionMessage(d, 1, 1) : 0;
}

LONG settleChange(HWND page, PageData* d, const PageDescription* description, INT result) {
    if (result == -1) reloadItems(page, d, description);
    if (warning(page, d, result) == 2) {
        revertCopies(d);
        d->flags &= ~kChangedThisPass;
        reloadItems(page, d, description);
        return 0;
    }
    if (result == 0) {
        d->flags &= ~kChangedThisPass;
        return 0;
    }
    d->flags |= kChangedThisPass;
    refreshLoop(page, d, description);
    if ((d->flags & kRestrictedSheet) == 0 && sheetVariant(d) == 0 && differsFromWorking(d))
        SendMessageW(d->owner, PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
    return 1;
}

// Types 9, 31 and 33 own the up-down control two ids above their own: the
// last such item before an item of the sender's own id takes it.
bool takesUpDown(ItemSpan items, DWORD i, LONG sender) {
    const ItemDescription& item = items.items[i];
    if (item.typeId != 9 && item.typeId != 31 && item.typeId != 33) return false;
    if (item.controlId + 2 != sender) return false;
    return i + 1 == items.count || items.items[i + 1].controlId != sender;
}

}  // namespace

LONG routeCommand(HWND page, PageData* d, INT controlId, INT notification, INT value,
                  const PageDescription* description) noexcept {
    if (d == nullptr) return 0;
    const ItemSpan items = passItems(page, d, description);
    for (DWORD i = 0; i < items.count; ++i) {
        const ItemDescription* item = &items.items[i];
        if (!itemOwnsControl(item, d, controlId)) continue;
        return settleChange(page, d, description, itemCommand(page, item, d, controlId, notification, value));
    }
    return 0;
}

LONG routeNotify(HWND page, PageData* d, const NMHDR* header, const PageDescription* description) noexcept {
    if (d == nullptr || header == nullptr) return 0;
    const ItemSpan items = passItems(page, d, description);
    const LONG sender = static_cast<LONG>(header->idFrom);
    for (DWORD i = 0; i < items.count; ++i) {
        const ItemDescription* item = &items.items[i];
        if (!takesUpDown(items, i, sender) && !itemOwnsControl(item, d, sender)) continue;
        if (FindItemType(item, d) == nullptr) continue;
        return settleChange(page, d, description, itemNotify(page, item, d, header));
    }
    return 0;
}

}  // namespace uic
