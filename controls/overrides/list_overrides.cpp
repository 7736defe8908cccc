// Item-list overrides: a page's or triggered dialog's items copied into the
// sheet's ring on first edit, whose entry lists and conditions the host
// then changes. Every edit builds new arrays and leaves the old in place.
#include "controls/sheet_overrides.h"
#include "controls/sheet_services.h"

#include <settings/dialog_triggers.h>

#include <cstring>

namespace uic {
namespace {

constexpr LONG kGroupedListType = 45;

// Pages are searched before triggered dialogs, so a template id present in both lists resolves to
// the page. The result points into the host's own arrays and must only be read; editing goes
// through the copy made by editablePageItems.
const PageDescription* hostDescription(PageData* d, LONG templateId) {
    if (const ds::PageList* pages = pageList(d))
        for (DWORD i = 0; pages->pages && i < pages->pageCount; ++i)
            if (pages->pages[i].templateId == templateId) return &pages->pages[i];
    if (const ds::DialogTriggerList* triggers = dialogTriggers(d))
        for (DWORD i = 0; triggers->triggers && i < triggers->triggerCount; ++i)
            if (triggers->triggers[i].templateId == templateId) return &triggers->triggers[i];
    return nullptr;
}

// Looks the control up in the override copy, creating that copy on the first call for the
// template. It stays in place even when the control id is then not found. *data is set on failure
// too and is null when the window has no sheet data.
ItemDescription* editableItem(HWND window, LONG templateId, LONG controlId, PageData** data) {
    PageData* d = sheetPageData(window);
    const EditableItems items = d ? editablePageItems(d, templateId) : EditableItems{};
    *data = d;
    for (DWORD i = 0; i < items.count; ++i)
        if (items.items[i].controlId == controlId) return &items.items[i];
    return nullptr;
}

// The pairs an edit addresses: the own list (0) or sub-list record n - 1.
struct PairList {
    const EntryPair* pairs = nullptr;
    DWORD count = 0;
    // Tells an existing list with no pairs, which can still take an insert, from a sub-list number
    // that doesn't exist.
    bool found = false;
};
// The caller must choose subList to suit the item's layout: 0 reads entries as pairs, anything
// else reads it as SubListRecord. With entryCount 2, subList 2 gives records[1] and subList 3
// comes back not found.
PairList pairsOf(const ItemDescription* item, LONG subList) {
    if (subList == 0) return {static_cast<const EntryPair*>(item->entries), item->entryCount, true};
    const auto* records = static_cast<const SubListRecord*>(item->entries);
    if (subList < 0 || records == nullptr || static_cast<DWORD>(subList) > item->entryCount) return {};
    const SubListRecord& r = records[subList - 1];
    return {r.pairs, r.pairCount, true};
}

// Puts the new pairs in place: the own list directly, a sub-list through a
// ring copy of the record array.
bool install(PageData* d, ItemDescription* item, LONG subList, const EntryPair* pairs, DWORD count) {
    // For the own list entryCount is the number of pairs and changes with the edit. For a sub-list
    // it is the number of records and stays as it is; only the record's pairCount changes.
    if (subList == 0) {
        item->entries = pairs;
        item->entryCount = count;
        rebuildWatchList(d, item, FALSE);
        return true;
    }
    auto* records = static_cast<SubListRecord*>(ringAlloc(sizeof(SubListRecord) * item->entryCount, d));
    // Nothing in the item has changed yet, so on failure the old list stays whole and the caller
    // still owns the new pairs.
    if (records == nullptr) return false;
    std::memcpy(records, item->entries, sizeof(SubListRecord) * item->entryCount);
    // Written to the copy only: until the first sub-list edit the item's records are the host's
    // own array.
    records[subList - 1].pairs = pairs;
    records[subList - 1].pairCount = count;
    item->entries = records;
    rebuildWatchList(d, item, TRUE);
    return true;
}

// A list that loses its last pair still gets room for one, so its entries pointer is a real block
// with a count of 0.
EntryPair* newPairs(PageData* d, DWORD count) {
    return static_cast<EntryPair*>(ringAlloc(sizeof(EntryPair) * (count ? count : 1), d));
}

enum class Edit { insert, change, remove };

// All three edits share this path: find the item, build a complete new pair array, then install
// it. The item is switched over only once the array is filled, so a failed allocation leaves the
// list as it was.
LONG editList(HWND window, LONG templateId, LONG controlId, LONG subList, LONG position, const EntryPair* entry,
              Edit edit) {
    PageData* d = nullptr;
    ItemDescription* item = editableItem(window, templateId, controlId, &d);
    if (item == nullptr || (edit != Edit::remove && entry == nullptr)) return 0;
    const PairList old = pairsOf(item, subList);
    if (!old.found) return 0;
    const bool inside = position >= 0 && static_cast<DWORD>(position) < old.count;
    if (edit == Edit::change && !inside) return 0;
    // Removing outside the own list counts as done and returns 1 without a new array; outside a
    // sub-list it returns 0. Callers can see this difference.
    if (edit == Edit::remove && !inside) return subList == 0 ? 1 : 0;
    // The subtraction can't wrap, because a remove gets here only with a position inside the list,
    // so old.count is at least 1.
    const DWORD count = edit == Edit::insert ? old.count + 1 : edit == Edit::remove ? old.count - 1 : old.count;
    EntryPair* pairs = newPairs(d, count);
    if (pairs == nullptr) return 0;
    // Only an insert can still be outside here; any such position, negative or too large, means
    // append.
    const DWORD at = inside ? static_cast<DWORD>(position) : old.count;
    // With pairs 1, 2, 3 and position 1, inserting 9 gives 1, 9, 2, 3, changing gives 1, 9, 3 and
    // removing gives 1, 3. The separate index to runs one ahead of from after an insert and one
    // behind after a remove.
    for (DWORD from = 0, to = 0; from < old.count; ++from) {
        if (from == at && edit == Edit::insert) pairs[to++] = *entry;
        if (from == at && edit == Edit::remove) continue;
        pairs[to++] = from == at && edit == Edit::change ? *entry : old.pairs[from];
    }
    // The loop stops before from reaches old.count, so an append, including the first pair of an
    // empty list, is written here.
    if (edit == Edit::insert && at == old.count) pairs[old.count] = *entry;
    if (!install(d, item, subList, pairs, count)) {
        // The pairs were not installed, so nothing refers to them and they can go back before the
        // sheet closes.
        ringFree(pairs);
        return 0;
    }
    return 1;
}

// Stores the program's pointer, not a copy, so the program must stay valid for as long as the item
// is in use.
LONG setCondition(HWND window, LONG templateId, LONG controlId, const ds::RuleProgram* program, bool hide) {
    PageData* d = nullptr;
    ItemDescription* item = editableItem(window, templateId, controlId, &d);
    if (item == nullptr) return 0;
    (hide ? item->hideCondition : item->disableCondition) = program;
    // The watch list depends on the conditions too, so it is rebuilt here; the last argument says
    // whether entries holds sub-list records, as in install.
    rebuildWatchList(d, item, item->typeId == kGroupedListType);
    return 1;
}

}  // namespace

// The reading side: it takes the override if there is one and otherwise the host's array, without
// ever making a copy. An override of size 0 also falls back to the host's items.
ItemSpan pageItems(PageData* d, const PageDescription* page) noexcept {
    if (page == nullptr) return {};
    if (const OverrideEntry* e = findOverride(d, kItemListOverride, page->templateId); e && e->size != 0)
        return {e->size, static_cast<const ItemDescription*>(e->data)};
    return {page->items ? page->itemCount : 0, page->items};
}

EditableItems editablePageItems(PageData* d, LONG templateId) noexcept {
    // A later edit gets the same copy back, so edits to one template add up.
    if (const OverrideEntry* e = findOverride(d, kItemListOverride, templateId))
        return {e->size, static_cast<ItemDescription*>(e->data)};
    const PageDescription* page = d ? hostDescription(d, templateId) : nullptr;
    if (page == nullptr || page->items == nullptr || page->itemCount == 0) return {};
    auto* copy = static_cast<ItemDescription*>(ringAlloc(sizeof(ItemDescription) * page->itemCount, d));
    if (copy == nullptr) return {};
    // A shallow copy: entry lists and conditions still point at the host's data until an edit
    // replaces the pointer in the copy.
    std::memcpy(copy, page->items, sizeof(ItemDescription) * page->itemCount);
    if (!addOverride(d, kItemListOverride, templateId, copy, page->itemCount)) {
        // Without a table entry no later call could find the copy, so it is freed at once.
        ringFree(copy);
        return {};
    }
    return {page->itemCount, copy};
}

}  // namespace uic

extern "C" LONG uiInsertListEntry(HWND window, LONG templateId, LONG controlId, LONG subList, LONG position,
                                  const uic::EntryPair* entry) noexcept {
    return uic::editList(window, templateId, controlId, subList, position, entry, uic::Edit::insert);
}
extern "C" LONG uiChangeListEntry(HWND window, LONG templateId, LONG controlId, LONG subList, LONG position,
                                  const uic::EntryPair* entry) noexcept {
    return uic::editList(window, templateId, controlId, subList, position, entry, uic::Edit::change);
}
extern "C" LONG uiRemoveListEntry(HWND window, LONG templateId, LONG controlId, LONG subList, LONG position) noexcept {
    return uic::editList(window, templateId, controlId, subList, position, nullptr, uic::Edit::remove);
}
// The unnamed fourth argument is accepted but has no effect.
extern "C" LONG uiSetItemHideCondition(HWND window, LONG templateId, LONG controlId, LONG,
                                       const ds::RuleProgram* program) noexcept {
    return uic::setCondition(window, templateId, controlId, program, true);
}
extern "C" LONG uiSetItemDisableCondition(HWND window, LONG templateId, LONG controlId, LONG,
                                          const ds::RuleProgram* program) noexcept {
    return uic::setCondition(window, templateId, controlId, program, false);
}
// Changes the two conditions only; no window is touched, so the item is hidden and disabled when
// the page next refreshes.
extern "C" LONG uiSetItemConditionsTrue(HWND window, LONG templateId, LONG controlId) noexcept {
    uic::PageData* d = nullptr;
    uic::ItemDescription* item = uic::editableItem(window, templateId, controlId, &d);
    if (item == nullptr) return 0;
    item->hideCondition = uic::kAlways;
    item->disableCondition = uic::kAlways;
    return 1;
}
