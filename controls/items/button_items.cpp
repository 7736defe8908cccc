// Types 19, 20 and 24: a push button whose caption follows its entries'
// conditions and whose clicks count up its setting; type 25 the same over a
// bitmap push button (its drawing sits with the picture lines); type 47
// only evaluates conditions.
#include "items/builtin_types.h"

#include "controls/item_engine.h"
#include "controls/owner_button.h"

#include <win/user_windows.h>

#include <string_view>

namespace uic {
namespace {

// A window property under this name marks a control that had entries but an empty caption when
// captionUpdate first ran.
constexpr char16_t kNoDefaultText[] = u"QX_NO_DF";

LPCWSTR noDefaultName() { return reinterpret_cast<LPCWSTR>(kNoDefaultText); }

// Null for an entry count of 0, whatever the pointer holds. A count above 0 may still come with a
// null list, so the loops test the pointer as well.
const EntryPair* entriesOf(const ItemDescription* item) {
    return item->entryCount > 0 ? static_cast<const EntryPair*>(item->entries) : nullptr;
}

HWND controlOf(HWND page, const ItemDescription* item) { return GetDlgItem(page, item->controlId); }

// The refresh functions use this as their gate: an item with neither condition nor a watch list is
// not re-evaluated on refresh.
bool watchesSomething(const ItemDescription* item) {
    return item->disableCondition != nullptr || item->hideCondition != nullptr || item->watchList != nullptr;
}

LPCWSTR entryText(PageData* d, const EntryPair& e) {
    return lookupSheetText(d, d->moduleInstance, d->resourceInstance, static_cast<UINT>(e.value), 0);
}

// The first entry whose condition holds gives the caption. An entry without a condition is skipped
// here, whereas showPicture hands its condition on unchecked.
void followCaption(HWND control, const ItemDescription* item, PageData* d) {
    const EntryPair* e = entriesOf(item);
    for (DWORD i = 0; e != nullptr && i < item->entryCount; ++i) {
        if (e[i].condition == nullptr || !evalItemCondition(e[i].condition, d)) continue;
        LPCWSTR text = entryText(d, e[i]);
        // A missing text ends the search: later entries are not tried, and the caption and the
        // mark stay as they are.
        if (text == nullptr) return;
        WCHAR now[kTextBufferLength] = {};
        GetWindowTextW(control, now, kTextBufferLength);
        // Setting an equal caption again would only cause a needless repaint.
        if (std::u16string_view(now) != std::u16string_view(text)) SetWindowTextW(control, text);
        RemovePropW(control, noDefaultName());
        return;
    }
    // No entry held. A marked control started without a caption and goes back to an empty one; an
    // unmarked control keeps what it shows.
    if (GetPropW(control, noDefaultName()) != nullptr) SetWindowTextW(control, u"");
}

void showPicture(HWND control, const ItemDescription* item, PageData* d) {
    const EntryPair* e = entriesOf(item);
    for (DWORD i = 0; e != nullptr && i < item->entryCount; ++i) {
        if (!evalItemCondition(e[i].condition, d)) continue;
        LPCWSTR text = entryText(d, e[i]);
        if (text) SendMessageW(control, OBM_SETBITMAPS, reinterpret_cast<WPARAM>(d->moduleInstance),
                               reinterpret_cast<LPARAM>(text));
        // The first holding entry decides even when its text was not found; the control then keeps
        // its picture.
        return;
    }
}

// Other notifications hand back the caller's result untouched. A click on a setting of 4 stores 5,
// and one on 2147483647 stores -2147483648.
LONG_PTR increment(const ItemDescription* item, PageData* d, LONG_PTR code, LONG_PTR result) {
    if (code != BN_CLICKED) return result;
    // 32-bit unsigned arithmetic: the counter wraps rather than overflows.
    const auto now = static_cast<DWORD>(getCurrentValue(d, item->settingCode));
    setCurrentValue(d, item->settingCode, static_cast<LONG>(now + 1u));
    d->flags |= kChangedThisPass;
    return 1;
}

// Unlike the caption and picture searches this does not stop at the first condition that holds;
// the answers themselves are dropped.
void evaluateEntries(const ItemDescription* item, PageData* d) {
    const EntryPair* e = entriesOf(item);
    for (DWORD i = 0; e != nullptr && i < item->entryCount; ++i) (void)evalItemCondition(e[i].condition, d);
}

}  // namespace

INT captionUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept {
    if (item == nullptr || d == nullptr) return 1;
    HWND control = controlOf(page, item);
    if (first) {
        raiseOwnEvent(control, d, item, IE_CREATED);
        expandHashText(control, d);
        // Tested after the event and the text expansion, so a caption supplied by either of them
        // prevents the mark.
        if (control && GetWindowTextLengthW(control) == 0 && entriesOf(item) != nullptr)
            SetPropW(control, noDefaultName(), reinterpret_cast<HANDLE>(1));
        return 1;
    }
    RefreshItemState(page, item, d);
    if (control) followCaption(control, item, d);
    return 1;
}

INT captionRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept {
    if (item == nullptr || d == nullptr) return 1;
    // The update runs with first = 0, before the event; ownerButtonItemRefresh raises its event
    // first and updates afterwards.
    if (watchesSomething(item)) captionUpdate(page, item, d, 0);
    raiseOwnEvent(controlOf(page, item), d, item, IE_QUERYLOAD);
    return 1;
}

INT buttonCommand(HWND page, const ItemDescription* item, PageData* d, INT controlId, INT notification,
                  INT thumbPosition) noexcept {
    if (item == nullptr || d == nullptr || controlId != item->controlId) return 0;
    // Without an event id the click is counted here. With one, the event's receiver decides, and a
    // nonzero answer marks the pass as changed.
    if (item->eventId <= 0) return static_cast<INT>(increment(item, d, notification, 0));
    LONG word = controlId;
    const LONG_PTR answer = raiseOwnEvent(controlOf(page, item), d, item, IE_VALUECHANGED, notification, &word);
    if (answer != 0) d->flags |= kChangedThisPass;
    return static_cast<INT>(answer);
}

INT buttonApply(HWND page, const ItemDescription* item, PageData* d) noexcept {
    if (item && d) raiseOwnEvent(controlOf(page, item), d, item, IE_APPLY);
    return 1;
}

// Phase 0 is declined with 0; other phases raise IE_DEFAULT and report 1 whatever the receiver
// answers.
INT buttonSetDefault(HWND page, const ItemDescription* item, PageData* d, INT phase, const void* source) noexcept {
    if (phase == 0) return 0;
    if (item && d) raiseOwnEvent(controlOf(page, item), d, item, IE_DEFAULT);
    return 1;
}

void buttonDestroy(HWND page, const ItemDescription* item, PageData* d) noexcept {
    if (item == nullptr) return;
    HWND control = controlOf(page, item);
    // Windows expects a property to be removed before its window is destroyed, so this happens
    // even without page data.
    RemovePropW(control, noDefaultName());
    if (d) raiseOwnEvent(control, d, item, IE_DESTROY);
}

// Here value carries the notification code, not a new setting: increment compares it with
// BN_CLICKED.
LONG_PTR incrementStoreValue(HWND control, const ItemDescription* item, PageData* d, LONG_PTR value, void* eventData,
                             LONG_PTR result) noexcept {
    if (item == nullptr || d == nullptr) return result;
    return increment(item, d, value, result);
}

INT ownerButtonItemUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept {
    if (item == nullptr || d == nullptr) return 1;
    HWND control = controlOf(page, item);
    if (first) {
        raiseOwnEvent(control, d, item, IE_CREATED);
        expandHashText(control, d);
        return 1;
    }
    RefreshItemState(page, item, d);
    // An item with an event id leaves its picture to the receiver of IE_LOADVALUE; the entries are
    // consulted only without one.
    if (item->eventId > 0) {
        raiseOwnEvent(control, d, item, IE_LOADVALUE);
    } else if (control) {
        showPicture(control, item, d);
    }
    return 1;
}

INT ownerButtonItemRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept {
    if (item == nullptr || d == nullptr) return 1;
    raiseOwnEvent(controlOf(page, item), d, item, IE_QUERYLOAD);
    if (watchesSomething(item)) ownerButtonItemUpdate(page, item, d, 0);
    return 1;
}

// The first call does nothing, so the conditions are first asked on a later update or refresh.
INT conditionOnlyUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept {
    if (item != nullptr && d != nullptr && !first) evaluateEntries(item, d);
    return 1;
}

INT conditionOnlyRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept {
    if (item != nullptr && d != nullptr && watchesSomething(item)) evaluateEntries(item, d);
    return 1;
}

}  // namespace uic
