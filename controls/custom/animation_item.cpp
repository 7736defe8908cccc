// Type 38: an animation whose clip and segments come from the first of the
// host's lists whose condition holds. A list tied to a setting plays the
// segment the setting's value names; a list without one plays all its
// segments whenever the entries it shows change. Leaving the page stops it.
#include "items/builtin_types.h"

#include "controls/animation.h"
#include "controls/control_frame.h"
#include "controls/item_engine.h"
#include "controls/pool.h"

#include <win/user_controls.h>
#include <win/user_windows.h>

namespace uic {
namespace {

// A refresh looks for the first list whose condition holds, refills the control with that list's
// shown entries, then sends a key that identifies the list and a request to play. The control
// keeps the address of each entry as item data, and the next refresh compares against these to see
// whether anything changed. Nothing else is remembered between refreshes, so emptying the control
// also makes the next fill count as a change.
const ImageZoneList* listsOf(const ItemDescription* item) {
    return item->entries && item->entryCount > 0 ? static_cast<const ImageZoneList*>(item->entries) : nullptr;
}

// The item data (entry addresses) the control shows now.
struct ShownEntries {
    LRESULT* data = nullptr;
    INT count = 0;
    ShownEntries() = default;
    ShownEntries(const ShownEntries&) = delete;
    ShownEntries& operator=(const ShownEntries&) = delete;
    // The array belongs to this object, which is why copying is ruled out: two owners would free
    // it twice.
    ~ShownEntries() { PoolFree(data); }
    void read(HWND control) {
        const INT n = static_cast<INT>(SendMessageW(control, LB_GETCOUNT, 0, 0));
        if (n <= 0) return;
        data = static_cast<LRESULT*>(PoolAlloc(sizeof(LRESULT) * static_cast<SIZE_T>(n)));
        // `count` stays 0 when memory runs out, so the entries shown next all look new.
        if (data == nullptr) return;
        count = n;
        for (INT i = 0; i < n; ++i) data[i] = SendMessageW(control, LB_GETITEMDATA, static_cast<WPARAM>(i), 0);
    }
    bool holds(LRESULT value) const {
        for (INT i = 0; i < count; ++i)
            if (data[i] == value) return true;
        return false;
    }
};

// Fills the control with the list's shown entries; true when the set of
// entries differs from what was there.
bool fillEntries(HWND control, const ImageZoneList& list, PageData* d) {
    // Has to be read before LB_RESETCONTENT, which discards the item data along with the items.
    ShownEntries before;
    before.read(control);
    SendMessageW(control, LB_RESETCONTENT, 0, 0);
    INT shown = 0;
    bool changed = false;
    for (LONG i = 0; list.zoneEntries && i < list.zoneCount; ++i) {
        const EntryPair& entry = list.zoneEntries[i];
        if (!evalItemCondition(entry.condition, d)) continue;
        LPCWSTR text = lookupSheetText(d, d->moduleInstance, d->resourceInstance, static_cast<UINT>(entry.value), 0);
        // A missing text still adds an empty item, because segments are found by position and a
        // gap would shift those after it.
        const LRESULT at = SendMessageW(control, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text ? text : u""));
        // The address stands for the entry's identity, so the same entries are recognised only
        // while the host keeps its array in place.
        const auto address = reinterpret_cast<LRESULT>(&entry);
        if (at >= 0) SendMessageW(control, LB_SETITEMDATA, static_cast<WPARAM>(at), address);
        if (!before.holds(address)) changed = true;
        ++shown;
    }
    // The count catches entries that went away: from A, B, C to A, B nothing is new, but 2 differs
    // from 3. An unchanged set in another order does not count.
    return changed || shown != before.count;
}

void defaultLoad(HWND control, const ItemDescription* item, PageData* d) {
    const ImageZoneList* lists = listsOf(item);
    for (DWORD k = 0; lists && k < item->entryCount; ++k) {
        const ImageZoneList& list = lists[k];
        if (!evalItemCondition(list.showCondition, d)) continue;
        const bool changed = fillEntries(control, list, d);
        // The list's index is the low word of the key, the part the control compares to decide
        // whether to close the clip.
        const LONG number = static_cast<LONG>(k & 0xFFFF);
        if (list.settingCode != kNoSetting) {
            const LONG value = getCurrentValue(d, list.settingCode);
            // Value 1 in list 0 gives 0x00010000. The mask keeps a negative or large value from
            // spilling out of its word.
            const auto key = static_cast<LONG>((static_cast<DWORD>(value & 0xFFFF) << 16) | static_cast<DWORD>(number));
            // The key goes first, so that a clip of another list is closed before the play opens
            // the one now in item 0.
            SendMessageW(control, AVM_SETKEY, 0, key);
            // Sent on every refresh, even when the value is the same as before.
            SendMessageW(control, AVM_PLAY, static_cast<WPARAM>(value), 0);
        } else if (changed) {
            SendMessageW(control, AVM_SETKEY, 0, number);
            SendMessageW(control, AVM_PLAYALL, 0, 0);
        }
        // Only the first list that holds is used. If none does, the control keeps what it shows.
        return;
    }
}

}  // namespace

INT animationItemRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept {
    if (item == nullptr || d == nullptr) return 1;
    RefreshItemState(page, item, d);
    HWND control = GetDlgItem(page, item->controlId);
    if (control == nullptr) return 1;
    // When the host takes over the loading, the control is left alone here;
    // animationItemLoadValue() gives it the same default load on request.
    if (!hostLoadsValue(control, d, item)) defaultLoad(control, item, d);
    return 1;
}

INT animationItemUpdate(HWND page, const ItemDescription* item, PageData* d, INT) noexcept {
    return animationItemRefresh(page, item, d);
}

LONG_PTR animationItemLoadValue(HWND control, const ItemDescription* item, PageData* d, LONG_PTR) noexcept {
    if (control && item && d) defaultLoad(control, item, d);
    return 1;
}

INT animationItemCommand(HWND, const ItemDescription*, PageData*, INT, INT, INT) noexcept { return 0; }

INT animationItemApply(HWND, const ItemDescription*, PageData*) noexcept { return 1; }

INT animationItemSetDefault(HWND page, const ItemDescription* item, PageData* d, INT phase, const void*) noexcept {
    if (phase == 0 || item == nullptr) return 0;
    // A nonzero answer from the host means it has set the default itself, and 0 is returned as in
    // phase 0. Items without an event id never ask.
    if (item->eventId > 0 && raiseOwnEvent(GetDlgItem(page, item->controlId), d, item, IE_DEFAULT) != 0) return 0;
    return 1;
}

void animationItemDestroy(HWND page, const ItemDescription* item, PageData* d) noexcept {
    if (item && item->eventId > 0) raiseOwnEvent(GetDlgItem(page, item->controlId), d, item, IE_DESTROY);
}

INT animationItemKillActive(HWND page, const ItemDescription* item, PageData*) noexcept {
    if (item == nullptr) return 1;
    // AVM_STOP also empties the list, so on return to the page the entries count as changed and a
    // list without a setting plays again.
    if (HWND control = GetDlgItem(page, item->controlId)) SendMessageW(control, AVM_STOP, 0, 0);
    return 1;
}

BOOL registerAnimation(HINSTANCE instance, LPCWSTR prefix) noexcept {
    registerControlClass(instance, prefix, kAnimationSuffix, &animationProc);
    return 1;
}
BOOL unregisterAnimation(HINSTANCE instance, LPCWSTR prefix) noexcept {
    unregisterControlClass(instance, prefix, kAnimationSuffix);
    return 1;
}

}  // namespace uic
