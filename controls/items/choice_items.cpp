// Types 4 and 7: the radio group, whose setting is the index of its checked
// button, and the check box, whose setting is 1 checked or 0 clear. Both
// follow the settings on every update and store a click at once.
#include "items/builtin_types.h"

#include "controls/item_engine.h"
#include "controls/sheet_services.h"

#include <win/user_dialogs.h>
#include <win/user_windows.h>

namespace uic {
namespace {

// A store that sticks: a setting outside the copies reads back unchanged and
// marks nothing.
void storeChanged(PageData* d, const ItemDescription* item, LONG value) {
    // An item without a setting has nowhere to store, so the pass is not marked as changed either.
    if (item->settingCode == kNoSetting) return;
    setCurrentValue(d, item->settingCode, value);
    if (getCurrentValue(d, item->settingCode) == value) d->flags |= kChangedThisPass;
}

// A missing condition counts as not holding, so a group without hide or disable conditions is
// shown and enabled. For a button's own condition the rule is the opposite: settleButtons takes
// null as offered.
bool holds(PageData* d, ConditionWord condition) { return condition != nullptr && evalItemCondition(condition, d); }

// The buttons of a radio group, controlId to controlId + entryCount - 1.
struct Group {
    HWND page;
    const ItemDescription* item;
    PageData* d;

    // Signed, so that indexes such as -1 compare correctly against it.
    LONG count() const { return static_cast<LONG>(item->entryCount); }
    INT id(LONG j) const { return item->controlId + static_cast<INT>(j); }
    HWND button(LONG j) const { return GetDlgItem(page, id(j)); }
    ConditionWord condition(LONG j) const {
        const auto* entries = static_cast<const EntryPair*>(item->entries);
        // A group with a count but no entry list yields null for each button, which settleButtons
        // reads as unconditionally offered.
        return entries ? entries[j].condition : nullptr;
    }
    bool hasFocus() const {
        HWND focus = GetFocus();
        for (LONG j = 0; j < count(); ++j)
            if (focus != nullptr && focus == button(j)) return true;
        return false;
    }
    // Button k checked (k outside the group: none); the focus follows the
    // check when it was inside the group.
    void check(LONG k) const {
        // An empty group would give CheckRadioButton a range that ends before it starts.
        if (count() <= 0) return;
        const bool focused = hasFocus();
        const bool inside = k >= 0 && k < count();
        // CheckRadioButton clears the range and checks the one id given. With controlId 100 and
        // three buttons, k = 1 passes 100, 102, 101; k = -1 passes 0, which matches no button and
        // leaves the group clear.
        CheckRadioButton(page, id(0), id(count() - 1), inside ? id(k) : 0);
        if (inside && focused && GetFocus() != button(k)) SetFocus(button(k));
    }
    bool isChecked(LONG k) const {
        return k >= 0 && k < count() && SendMessageW(button(k), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    LONG setting() const { return getCurrentValue(d, item->settingCode); }
    // How many buttons were shown (or enabled) before the change.
    LONG showAll(bool show) const {
        LONG before = 0;
        for (LONG j = 0; j < count(); ++j) {
            HWND b = button(j);
            const bool shown = isWindowShown(b) != 0;
            // Counted before the change: 0 from showAll(true) means the whole group was hidden,
            // and count() from showAll(false) means the whole group was visible.
            before += shown ? 1 : 0;
            if (b && shown != show) showItemWindow(b, show ? SW_SHOWNORMAL : SW_HIDE, d);
        }
        return before;
    }
    // Returns how many buttons were switched. A missing button, or one already in the wanted
    // state, is not counted.
    LONG enableAll(bool enable) const {
        LONG changed = 0;
        for (LONG j = 0; j < count(); ++j) {
            HWND b = button(j);
            if (b == nullptr || (IsWindowEnabled(b) != FALSE) == enable) continue;
            enableItemWindow(b, enable ? TRUE : FALSE);
            ++changed;
        }
        return changed;
    }
};

// Step 1: a hidden group takes its hidden value and hides every button.
bool hideGroup(const Group& g) {
    const ItemDescription* item = g.item;
    if (!holds(g.d, item->hideCondition)) {
        if (g.showAll(true) == 0) raiseOwnEvent(g.button(0), g.d, item, IE_SHOWN);
        return false;
    }
    // -1 stands for no hidden value: the check and the setting then stay as they were.
    if (item->hiddenValue != -1 && item->hiddenValue != g.setting()) {
        g.check(item->hiddenValue);
        storeChanged(g.d, item, item->hiddenValue);
    }
    // With three visible buttons the first hidden pass gets 3 and raises the event; the next pass
    // gets 0 and stays silent.
    if (g.showAll(false) == g.count()) raiseOwnEvent(g.button(0), g.d, item, IE_HIDDEN);
    return true;
}

// Step 3: a locked group shows its setting, every button disabled.
void lockGroup(const Group& g) {
    // The buttons are enabled while the check moves and disabled afterwards. The count tells how
    // many were disabled before; only 0 leads to IE_DISABLED.
    const LONG wereDisabled = g.enableAll(true);
    g.check(g.setting());
    g.enableAll(false);
    if (wereDisabled == 0) raiseOwnEvent(g.button(0), g.d, g.item, IE_DISABLED);
}

// Step 4; true when the group is disabled by its condition.
bool disableGroup(const Group& g) {
    const ItemDescription* item = g.item;
    if (!holds(g.d, item->disableCondition)) {
        if (g.enableAll(true) != 0) raiseOwnEvent(g.button(0), g.d, item, IE_ENABLED);
        return false;
    }
    // -2 clears the check but keeps the setting, -1 changes neither, and any other value is stored
    // and checked.
    const LONG forced = item->disabledValue;
    if (forced == -2) {
        g.check(-1);
    } else if (forced != -1) {
        // Stored before settleButtons runs, which reads the setting again and would otherwise
        // check the old button.
        if (forced != g.setting()) storeChanged(g.d, item, forced);
        if (!g.isChecked(forced)) g.check(forced);
    }
    if (g.enableAll(false) != 0) raiseOwnEvent(g.button(0), g.d, item, IE_DISABLED);
    return true;
}

// Steps 5 and 6: each button enabled by its own condition, the setting's
// button checked, else the host's preferred one or the first enabled.
void settleButtons(const Group& g, bool disabled) {
    LONG firstEnabled = -1;
    const LONG s = g.setting();
    bool settingEnabled = false;
    for (LONG j = 0; j < g.count(); ++j) {
        const ConditionWord c = g.condition(j);
        const bool enable = c == nullptr || evalItemCondition(c, g.d);
        // The group's disabled state affects only the window. The search below goes by the
        // button's own condition, so a disabled group still finds the button to check.
        enableItemWindow(g.button(j), enable && !disabled ? TRUE : FALSE);
        if (!enable) continue;
        if (firstEnabled < 0) firstEnabled = j;
        if (j == s) settingEnabled = true;
    }
    // "None checked" under the disable condition keeps the setting unshown.
    if (disabled && g.item->disabledValue == -2) return;
    if (settingEnabled) {
        g.check(s);
        return;
    }
    // No button is offered: the group shows none checked and the setting is left alone.
    if (firstEnabled < 0) {
        g.check(-1);
        return;
    }
    LONG preferred = 0;
    LONG choice = firstEnabled;
    // Asked only when the setting's button is not offered, which includes a setting out of range.
    // With setting 2 and button 2 off, a preferred 1 is taken if offered, while a preferred 2
    // fails its condition and leaves the first offered button, 0.
    if (queryFeature(g.d, g.item->settingCode, &preferred) != 0 && preferred >= 0 && preferred < g.count()) {
        const ConditionWord c = g.condition(preferred);
        if (c == nullptr || evalItemCondition(c, g.d)) choice = preferred;
    }
    // The fallback is written to the setting, so merely updating the group can mark the pass as
    // changed.
    storeChanged(g.d, g.item, choice);
    g.check(choice);
}

// The order sets the precedence: a hidden group is not looked at further, a locked one skips its
// disable condition and its buttons' conditions, and disableGroup must finish before settleButtons
// reads the setting.
INT radioReload(HWND page, const ItemDescription* item, PageData* d) {
    const Group g{page, item, d};
    if (g.count() <= 0) return 1;
    if (hideGroup(g)) return 1;
    if (isControlLocked(d, item->controlId)) {
        lockGroup(g);
        return 1;
    }
    settleButtons(g, disableGroup(g));
    return 1;
}

LONG_PTR storeRadio(HWND page, const ItemDescription* item, PageData* d, LONG_PTR code, INT clicked,
                    LONG_PTR result) {
    if (code != BN_CLICKED) return result;
    // The index is the distance from the first button's id: with controlId 100, a click on 102
    // stores 2.
    const LONG value = clicked - item->controlId;
    if (value < 0 || value >= static_cast<LONG>(item->entryCount)) return result;
    // Clicking the button that is already the setting reports the caller's result and marks
    // nothing.
    if (value == getCurrentValue(d, item->settingCode)) return result;
    storeChanged(d, item, value);
    Group{page, item, d}.check(value);
    return 1;
}

// An indeterminate box counts as 0, like a clear one.
LONG checkValue(HWND box) { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0; }

LONG_PTR storeCheck(HWND box, const ItemDescription* item, PageData* d, LONG_PTR code, LONG_PTR result) {
    if (code != BN_CLICKED || box == nullptr) return result;
    // The box is read, not toggled: an automatic check box has already changed its state when
    // BN_CLICKED arrives.
    const LONG value = checkValue(box);
    if (value == getCurrentValue(d, item->settingCode)) return result;
    storeChanged(d, item, value);
    return 1;
}

// The event data points at the clicked control's id, as radioCommand passes it; without data the
// click counts for the group's first button.
INT clickedId(const void* data, INT fallback) { return data ? *static_cast<const LONG*>(data) : fallback; }

}  // namespace

INT radioUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept {
    if (item == nullptr || d == nullptr) return 1;
    if (!first) return radioReload(page, item, d);
    const Group g{page, item, d};
    for (LONG j = 0; j < g.count(); ++j) expandHashText(g.button(j), d);
    return 1;
}

// Unlike the push buttons, the group is reloaded on refresh even when it watches nothing.
INT radioRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept {
    return radioUpdate(page, item, d, 0);
}

INT radioCommand(HWND page, const ItemDescription* item, PageData* d, INT controlId, INT notification,
                 INT thumbPosition) noexcept {
    if (item == nullptr || d == nullptr || !radioOwnsControl(item, controlId)) return 0;
    if (item->eventId <= 0) return static_cast<INT>(storeRadio(page, item, d, notification, controlId, 0));
    LONG word = controlId;
    // The event names the clicked button, not the group's first, and word carries its id so that
    // radioStoreValue can work out the index.
    const LONG_PTR answer = raiseOwnEvent(GetDlgItem(page, controlId), d, item, IE_VALUECHANGED, notification, &word);
    if (answer != 0) d->flags |= kChangedThisPass;
    return static_cast<INT>(answer);
}

BOOL radioOwnsControl(const ItemDescription* item, INT controlId) noexcept {
    if (item == nullptr) return FALSE;
    const LONG offset = controlId - item->controlId;
    return offset >= 0 && offset < static_cast<LONG>(item->entryCount) ? TRUE : FALSE;
}

LPCWSTR radioTipText(HWND page, const ItemDescription* item, PageData* d, INT controlId, POINT cursor) noexcept {
    if (item == nullptr || d == nullptr || item->tipTextId == 0) return nullptr;
    // Tip texts are numbered in button order: with tipTextId 711 the second button shows 712.
    return itemTipText(d, item->tipTextId + (controlId - item->controlId));
}

LONG_PTR radioStoreValue(HWND control, const ItemDescription* item, PageData* d, LONG_PTR value, void* eventData,
                         LONG_PTR result) noexcept {
    if (item == nullptr || d == nullptr) return result;
    const INT clicked = clickedId(eventData, item->controlId);
    // The buttons are direct children of the page, so the page is found through the control's
    // parent.
    HWND page = control ? GetParent(control) : nullptr;
    return storeRadio(page, item, d, value, clicked, result);
}

INT checkBoxUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept {
    if (item == nullptr || d == nullptr) return 1;
    HWND box = GetDlgItem(page, item->controlId);
    if (first) {
        expandHashText(box, d);
        return 1;
    }
    // This settles the enabled state first, because the code below reads it and restores it around
    // the change.
    RefreshItemState(page, item, d);
    if (box == nullptr) return 1;
    // Any positive setting shows checked: 5 is checked, 0 and -1 are clear.
    const LONG wanted = getCurrentValue(d, item->settingCode) > 0 ? 1 : 0;
    if (checkValue(box) == wanted) return 1;
    // A disabled button may refuse the change: enabled for its moment.
    const bool disabled = IsWindowEnabled(box) == FALSE;
    if (disabled) EnableWindow(box, TRUE);
    SendMessageW(box, BM_SETCHECK, wanted ? BST_CHECKED : BST_UNCHECKED, 0);
    if (disabled) EnableWindow(box, FALSE);
    return 1;
}

INT checkBoxRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept {
    return checkBoxUpdate(page, item, d, 0);
}

INT checkBoxCommand(HWND page, const ItemDescription* item, PageData* d, INT controlId, INT notification,
                    INT thumbPosition) noexcept {
    // Notifications other than clicks stop here and raise no event, whereas radioCommand passes
    // them on to its event.
    if (item == nullptr || d == nullptr || controlId != item->controlId || notification != BN_CLICKED) return 0;
    HWND box = GetDlgItem(page, controlId);
    if (item->eventId <= 0) return static_cast<INT>(storeCheck(box, item, d, notification, 0));
    LONG word = controlId;
    // The 0 passed as the event's value equals BN_CLICKED, so checkBoxStoreValue accepts it if it
    // receives that value.
    const LONG_PTR answer = raiseOwnEvent(box, d, item, IE_VALUECHANGED, 0, &word);
    if (answer != 0) d->flags |= kChangedThisPass;
    return static_cast<INT>(answer);
}

LONG_PTR checkBoxStoreValue(HWND control, const ItemDescription* item, PageData* d, LONG_PTR value, void* eventData,
                            LONG_PTR result) noexcept {
    if (item == nullptr || d == nullptr) return result;
    return storeCheck(control, item, d, value, result);
}

}  // namespace uic
