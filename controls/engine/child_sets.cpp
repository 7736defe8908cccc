// The states of a window's child item sets: made with the window's items,
// marked by their owners, walked into every pass's item list and released
// with the window.
#include "engine/child_set_parts.h"

#include "controls/item_engine.h"
#include "controls/pool.h"
#include "controls/sheet_services.h"

#include <win/memory.h>
#include <win/user_windows.h>

#include <cstring>

namespace uic {
namespace {

// Keeps one state per child item set in a global memory block that hangs on the window as a
// property. InitChildSets builds the block from the model, the two setters only mark a state, and
// SyncChildSets acts on the marks later. ExtendItemList chains the items of the shown sets onto
// the page's list, reusing lists from earlier passes where nothing changed. ReleaseChildSets
// undoes it all, so it must run while the model's sets still exist, because the states point into
// them.
const ds::DialogTriggerList* modelSets(PageData* d) {
    const ds::DialogTriggerList* list = d && d->session ? dialogTriggers(d) : nullptr;
    return list && list->childSets && list->childSetCount > 0 ? list : nullptr;
}

// The count test comes first so that an empty list, whose pointer may be null, never reaches
// memcmp.
bool sameItems(const ItemDescription* a, const ItemDescription* b, DWORD count) {
    return count == 0 || std::memcmp(a, b, count * sizeof(ItemDescription)) == 0;
}

// The kept list still is the list so far followed by the set's items.
bool keptListHolds(const ChildSetState& s, const ItemDescription* soFar, DWORD count) {
    // Address and counts are the cheap tests; the contents are compared as well because items can
    // change in place. With 10 items so far and a set of 3, the kept list must hold 13.
    if (s.combinedItems == nullptr || s.builtFrom != soFar || s.builtFromCount != static_cast<LONG>(count)) return false;
    if (s.combinedCount != static_cast<LONG>(count + s.set->itemCount)) return false;
    return sameItems(s.combinedItems, soFar, count) && sameItems(s.combinedItems + count, s.set->items, s.set->itemCount);
}

// The replaced list stays alive for one more change, so a caller still walking it does not lose it
// at once. Two calls in a row free both lists.
void retire(ChildSetState& s) {
    PoolFree(s.retiredItems);
    s.retiredItems = s.combinedItems;
    s.combinedItems = nullptr;
    s.combinedCount = 0;
}

// The saved texts are reached through the array, so they go first. The control windows themselves
// are not destroyed here.
void freeControls(ChildSetState& s) {
    for (LONG i = 0; s.controls && i < s.controlCount; ++i) PoolFree(s.controls[i].savedText);
    PoolFree(s.controls);
    s.controls = nullptr;
    s.controlCount = 0;
}

// Items of a shown set are part of the list ExtendItemList hands out, so only allowed but hidden
// sets are handled here. An item whose control does not exist is passed over.
void destroyHiddenItems(HWND window, PageData* d, const ChildSetState& s) {
    if (!s.allowed || s.shown) return;
    for (DWORD i = 0; i < s.set->itemCount; ++i) {
        const ItemDescription& item = s.set->items[i];
        if (GetDlgItem(window, item.controlId) != nullptr) itemDestroy(window, &item, d);
    }
}

}  // namespace

LONG InitChildSets(HWND window, PageData* d) noexcept {
    const ds::DialogTriggerList* list = modelSets(d);
    if (list == nullptr || window == nullptr) return 0;
    // A window that has its states keeps them: building them again would
    // lose the sets already created and make their controls a second time.
    if (statesOf(window) != nullptr) return 1;
    // One state more than there are sets: for 3 sets, 4 states. The zeroed last one has a null
    // set, which is where StatesLock stops walking.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (list->childSetCount + 1) * sizeof(ChildSetState));
    auto* states = memory ? static_cast<ChildSetState*>(GlobalLock(memory)) : nullptr;
    if (states == nullptr) {
        if (memory) GlobalFree(memory);
        return 0;
    }
    const LONG restricted = (d->flags & kRestrictedSheet) ? -1 : 0;
    for (DWORD i = 0; i < list->childSetCount; ++i) {
        states[i].templateId = list->childSets[i].templateId;
        states[i].restricted = restricted;
        states[i].set = &list->childSets[i];
    }
    GlobalUnlock(memory);
    // From here the window property owns the block; if it cannot be set, the block is freed at
    // once.
    if (!SetPropW(window, reinterpret_cast<LPCWSTR>(kChildSetsProperty), memory)) {
        GlobalFree(memory);
        return 0;
    }
    return 1;
}

// Each shown set builds on the list before it: 10 page items, then sets of 3 and 2, give lists of
// 13 and 15, and the last one is returned. The lists belong to the states, so the caller must not
// free them.
LONG ExtendItemList(HWND window, PageData* d, DWORD count, const ItemDescription** items) noexcept {
    if (items == nullptr) return static_cast<LONG>(count);
    if (d == nullptr || d->session == nullptr || modelSets(d) == nullptr) return static_cast<LONG>(count);
    StatesLock states(window);
    if (!states) return static_cast<LONG>(count);
    const ItemDescription* soFar = *items;
    DWORD soFarCount = count;
    states.each([&](ChildSetState& s) {
        if (!s.shown || !s.allowed || s.set->itemCount == 0 || s.set->items == nullptr) return;
        if (!keptListHolds(s, soFar, soFarCount)) {
            const DWORD total = soFarCount + s.set->itemCount;
            auto* list = static_cast<ItemDescription*>(PoolAlloc(total * sizeof(ItemDescription)));
            if (list == nullptr) return;  // this pass goes without the set's items
            if (soFarCount) std::memcpy(list, soFar, soFarCount * sizeof(ItemDescription));
            std::memcpy(list + soFarCount, s.set->items, s.set->itemCount * sizeof(ItemDescription));
            // The old list is retired only once the new one is filled, so a failed allocation
            // leaves it in place.
            retire(s);
            s.combinedItems = list;
            s.combinedCount = static_cast<LONG>(total);
            s.builtFrom = soFar;
            s.builtFromCount = static_cast<LONG>(soFarCount);
        }
        soFar = s.combinedItems;
        soFarCount = static_cast<DWORD>(s.combinedCount);
    });
    *items = soFar;
    return static_cast<LONG>(soFarCount);
}

void ReleaseChildSets(HWND window, PageData* d) noexcept {
    if (window == nullptr || statesOf(window) == nullptr) return;
    {
        // The inner block ends the lock before the memory is freed below.
        StatesLock states(window);
        states.each([&](ChildSetState& s) {
            destroyHiddenItems(window, d, s);
            if (s.set->pageEventId > 0) {
                const PageDescription description = eventDescription(*s.set);
                raisePageEvent(window, d, s.set->templateId, s.set->pageEventId, IE_DESTROY, 0, &description);
            }
            retire(s);
            retire(s);
            freeControls(s);
        });
    }
    // With the property gone a second release returns early, and InitChildSets can build new
    // states.
    GlobalFree(RemovePropW(window, reinterpret_cast<LPCWSTR>(kChildSetsProperty)));
}

// Only sets the mark. An index outside the list, such as 3 for three sets, returns 0 and changes
// nothing.
LONG SetChildSetAllowed(HWND window, PageData* d, LONG index, BOOL flag) noexcept {
    (void)d;
    StatesLock states(window);
    ChildSetState* s = states.at(index);
    if (s == nullptr) return 0;
    s->allowed = flag ? 1 : 0;
    return 1;
}

LONG SetChildSetWanted(HWND window, PageData* d, LONG index, BOOL flag) noexcept {
    (void)d;
    StatesLock states(window);
    ChildSetState* s = states.at(index);
    if (s == nullptr) return 0;
    s->wanted = flag ? 1 : 0;
    return 1;
}

}  // namespace uic
