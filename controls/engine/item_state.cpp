// The show, hide, enable and disable step every item type runs on update
// and refresh, and the set of controls a restricted sheet locked.
#include "controls/item_engine.h"

#include <win/memory.h>
#include <win/user_windows.h>

namespace uic {
namespace {

constexpr LONG kLockableIds = 65536;
constexpr DWORD kLockedSetBytes = kLockableIds / 8;

// A forced value goes in only when the copy holds another and the setting
// lies inside the copies.
void forceValue(PageData* d, const ItemDescription* item, LONG value) {
    if (item->settingCode == kNoSetting || value == -1) return;
    if (getCurrentValue(d, item->settingCode) == value) return;
    // The write answers the old value; a setting outside the copies reads
    // back unchanged and changes nothing.
    setCurrentValue(d, item->settingCode, value);
    if (getCurrentValue(d, item->settingCode) == value) d->flags |= kChangedThisPass;
}

void applyHide(HWND control, PageData* d, const ItemDescription* item) {
    const bool hide = item->hideCondition != nullptr && evalItemCondition(item->hideCondition, d);
    const bool shown = isWindowShown(control) != 0;
    if (hide && shown) {
        forceValue(d, item, item->hiddenValue);
        showItemWindow(control, SW_HIDE, d);
        raiseOwnEvent(control, d, item, IE_HIDDEN);
    } else if (!hide && !shown) {
        showItemWindow(control, SW_SHOWNORMAL, d);
        raiseOwnEvent(control, d, item, IE_SHOWN);
    }
}

void applyDisable(HWND control, PageData* d, const ItemDescription* item) {
    const bool disable = item->disableCondition != nullptr && evalItemCondition(item->disableCondition, d);
    const bool enabled = IsWindowEnabled(control) != FALSE;
    if (disable && enabled) {
        forceValue(d, item, item->disabledValue);
        enableItemWindow(control, FALSE);
        raiseOwnEvent(control, d, item, IE_DISABLED);
    } else if (!disable && !enabled) {
        enableItemWindow(control, TRUE);
        raiseOwnEvent(control, d, item, IE_ENABLED);
    }
}

}  // namespace

void RefreshItemState(HWND page, const ItemDescription* item, PageData* d) noexcept {
    if (item == nullptr || d == nullptr) return;
    HWND control = GetDlgItem(page, item->controlId);
    if (control == nullptr) return;
    applyHide(control, d, item);
    if (isControlLocked(d, item->controlId)) {
        enableItemWindow(control, FALSE);
        return;
    }
    applyDisable(control, d, item);
}

BOOL isControlLocked(const PageData* d, LONG controlId) noexcept {
    if (d == nullptr || d->lockedSet == nullptr || controlId < 0 || controlId >= kLockableIds) return FALSE;
    const auto* bits = static_cast<const BYTE*>(d->lockedSet);
    return (bits[controlId / 8] >> (controlId % 8)) & 1 ? TRUE : FALSE;
}

void addLockedControl(PageData* d, LONG controlId) noexcept {
    if (d == nullptr || controlId < 0 || controlId >= kLockableIds) return;
    if (d->lockedSet == nullptr) {
        d->lockedSet = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, kLockedSetBytes);
        if (d->lockedSet == nullptr) return;
        d->lockedSetBytes = kLockedSetBytes;
    }
    static_cast<BYTE*>(d->lockedSet)[controlId / 8] |= static_cast<BYTE>(1u << (controlId % 8));
}

void freeLockedSet(PageData* d) noexcept {
    if (d == nullptr || d->lockedSet == nullptr) return;
    GlobalFree(d->lockedSet);
    d->lockedSet = nullptr;
    d->lockedSetBytes = 0;
}

}  // namespace uic
