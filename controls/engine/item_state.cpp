// The show, hide, enable and disable step every item type runs on update
// and refresh, and the set of controls a restricted sheet locked.
#include "controls/item_engine.h"

#include <win/user_windows.h>

namespace uic {
namespace {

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

// The locked controls are the page's restricted-control set.
BOOL isControlLocked(const PageData* d, LONG controlId) noexcept {
    return d != nullptr && IsRestrictedControl(d->lockedControls, controlId) != 0 ? TRUE : FALSE;
}

void addLockedControl(PageData* d, LONG controlId) noexcept {
    if (d != nullptr) AddRestrictedControl(d->lockedControls, controlId);
}

void freeLockedSet(PageData* d) noexcept {
    if (d != nullptr) FreeRestrictedControls(d->lockedControls);
}

}  // namespace uic
