// The multiple-selection list item (type 14): the host fills the list
// through an enumeration, the user selects up to `settingWords` entries and
// the setting holds their values in the order they were selected. Entry 0
// can be a "none" entry (value 0) that excludes every other one.
#include "items/builtin_types.h"
#include "items/multi_select_buffer.h"

#include "controls/item_engine.h"
#include "controls/sheet_services.h"

#include <win/memory.h>
#include <win/user_controls.h>
#include <win/user_windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace uic {
namespace {

// Keeps three things in step: the lines selected in the list box, the ordered selection in the
// buffer and the words of the setting. A load goes from the setting to the list: it asks the host
// whether the entries still stand, refills them or only reselects, then reconciles. A command goes
// the other way, reconciling the buffer with the list and writing the words that differ. The items
// of a sheet share one buffer, so a command first makes the entries its own again. The host must
// allocate the buffer before the first load; without it, loads and commands change neither list
// nor setting.
constexpr int kNameChars = kMultiSelectNameLength - 1;

MultiSelectBuffer* bufferOf(PageData* d) { return d ? static_cast<MultiSelectBuffer*>(d->multiSelection) : nullptr; }

// The item's own entries serve only to announce the "none" line; the selectable ones come from the
// host.
bool hasNoneEntry(const ItemDescription* item) { return item->entries != nullptr && item->entryCount > 0; }

// Cuts the name to 41 characters, so one of 60 loses 19. The rest is zeroed to end the text and
// clear what an earlier fill left; a null name becomes empty.
void copyName(MultiSelectEntry& e, LPCWSTR name) {
    int n = 0;
    if (name)
        for (; n < kNameChars && name[n]; ++n) e.name[n] = name[n];
    std::fill(e.name + n, e.name + kMultiSelectNameLength, WCHAR{0});
}

// The host calls this once for each entry, and raiseEnumeration has put the buffer in event->data.
// It answers 0 when the buffer is full: with a "none" entry in place, the host can add 255.
LONG takeEntry(EnumerationEvent* event, const MultiSelectEntryRecord* entry) noexcept {
    if (event == nullptr || entry == nullptr) return 0;
    auto* b = static_cast<MultiSelectBuffer*>(event->data);
    if (b == nullptr || b->entryCount < 0 || b->entryCount >= kMultiSelectEntries) return 0;
    MultiSelectEntry& e = b->entries[b->entryCount];
    copyName(e, entry->name);
    e.value = static_cast<LONG>(entry->value);
    // Not in the list box yet; refill sets the index once the line is inserted.
    e.listIndex = -1;
    ++b->entryCount;
    // Points at the next free entry, or is null once the 256th is taken, so it never lies past the
    // array.
    event->position = b->entryCount < kMultiSelectEntries ? &b->entries[b->entryCount] : nullptr;
    return 1;
}

// The event lives on the stack, so it is valid only during the call. The host's answer matters for
// the load query; refill ignores it and goes by the entry count.
LONG raiseEnumeration(HWND list, PageData* d, const ItemDescription* item, MultiSelectBuffer* b, LONG code,
                      MultiSelectEntryFn callback) {
    EnumerationEvent e{};
    e.eventId = item->eventId;
    e.control = list;
    e.controlId = item->controlId;
    e.code = code;
    e.current = currentCopy(d);
    e.pageData = d;
    e.item = item;
    e.position = b->entryCount < kMultiSelectEntries ? &b->entries[b->entryCount] : nullptr;
    e.data = b;
    return raiseItemEvent(d, &e, reinterpret_cast<UINT_PTR>(callback));
}

// The entry of a value, or of a list index; null when none has it.
const MultiSelectEntry* entryWithValue(const MultiSelectBuffer* b, LONG value) {
    // The first match wins, so of two entries with the same value only the earlier can be selected
    // from a setting.
    for (LONG i = 0; i < b->entryCount; ++i)
        if (b->entries[i].value == value) return &b->entries[i];
    return nullptr;
}
const MultiSelectEntry* entryAtIndex(const MultiSelectBuffer* b, LONG listIndex) {
    for (LONG i = 0; i < b->entryCount; ++i)
        if (b->entries[i].listIndex == listIndex) return &b->entries[i];
    return nullptr;
}

// LB_SETSEL takes the state in wParam and the index in lParam, the reverse of LB_GETSEL, and index
// -1 means every line. It sends no LBN_SELCHANGE, so reconciling does not set off another command.
void setSelected(HWND list, LONG index, BOOL on) {
    SendMessageW(list, LB_SETSEL, on, static_cast<LPARAM>(index));
}
// LB_GETSEL answers -1 for an index the list does not have, hence the test for more than 0.
bool isSelected(HWND list, LONG index) { return SendMessageW(list, LB_GETSEL, static_cast<WPARAM>(index), 0) > 0; }

void append(MultiSelectBuffer* b, LONG value, LONG listIndex) {
    if (b->selectionCount >= kMultiSelectEntries) return;
    b->selectedValues[b->selectionCount] = value;
    b->selectedIndexes[b->selectionCount] = listIndex;
    ++b->selectionCount;
}

// Closes the gap so that the order by age stays: removing 0 from 6, 7, 8 leaves 7, 8. The next
// selection then sits at i, so loops that remove must not advance.
void removeAt(MultiSelectBuffer* b, LONG i) {
    if (i < 0 || i >= b->selectionCount) return;
    for (LONG k = i; k + 1 < b->selectionCount; ++k) {
        b->selectedValues[k] = b->selectedValues[k + 1];
        b->selectedIndexes[k] = b->selectedIndexes[k + 1];
    }
    --b->selectionCount;
    b->selectedValues[b->selectionCount] = 0;
    b->selectedIndexes[b->selectionCount] = 0;
}

bool inSelection(const MultiSelectBuffer* b, LONG listIndex) {
    for (LONG i = 0; i < b->selectionCount; ++i)
        if (b->selectedIndexes[i] == listIndex) return true;
    return false;
}

// Copied bytewise, so the setting need not be aligned. Word 2 starts at byte 8.
LONG readWord(const BYTE* at, LONG i) {
    LONG w;
    std::memcpy(&w, at + 4 * static_cast<size_t>(i), sizeof w);
    return w;
}

// Rebuilds the selection from the setting without writing to it. With words 99, 6, 0 and no entry
// of value 99, both values are appended, 99 is removed again and only the line of 6 is selected;
// 99 stays in the setting until a command writes it.
void selectFromSetting(HWND list, PageData* d, const ItemDescription* item, MultiSelectBuffer* b) {
    setSelected(list, -1, FALSE);
    b->selectionCount = 0;
    const ItemSettingPlace place = itemSettingAddress(d, item, nullptr);
    for (LONG i = 0; place.current && i < item->settingWords && b->selectionCount < kMultiSelectEntries; ++i) {
        const LONG w = readWord(place.current, i);
        // A zero ends the stored selection: 5, 0, 7 selects only 5.
        if (w == 0) break;
        const MultiSelectEntry* e = entryWithValue(b, w);
        append(b, w, e ? e->listIndex : -1);
    }
    const bool none = hasNoneEntry(item);
    for (LONG i = 0; i < b->selectionCount;) {
        const MultiSelectEntry* e = entryWithValue(b, b->selectedValues[i]);
        if (e == nullptr || e->listIndex < 0 || (none && e->listIndex == 0 && b->selectionCount > 1)) {
            removeAt(b, i);
            continue;
        }
        setSelected(list, e->listIndex, TRUE);
        b->lastIndex = e->listIndex;
        if (b->topIndex == 0 || b->topIndex > e->listIndex) b->topIndex = e->listIndex;
        ++i;
    }
}

// The list and the selection agree again, within the maximum.
void reconcile(HWND list, const ItemDescription* item, MultiSelectBuffer* b, LONG maximum) {
    const bool none = hasNoneEntry(item);
    for (LONG i = 0; i < b->selectionCount;) {
        const LONG index = b->selectedIndexes[i];
        if (!isSelected(list, index)) {
            removeAt(b, i);
        } else if (none && index > 0 && isSelected(list, 0)) {
            removeAt(b, i);
            setSelected(list, index, FALSE);
        } else {
            ++i;
        }
    }
    const LONG lines = static_cast<LONG>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    // Lines selected in the list but missing from the selection are new and go to its end. Several
    // new ones at once are taken in list order.
    for (LONG j = 0; j < lines; ++j) {
        if (!isSelected(list, j) || inSelection(b, j)) continue;
        // Reached when "none" and another line are both new to the selection; here the other line
        // wins.
        if (none && j == 0 && SendMessageW(list, LB_GETSELCOUNT, 0, 0) >= 2) {
            setSelected(list, 0, FALSE);
            continue;
        }
        const MultiSelectEntry* e = entryAtIndex(b, j);
        if (e == nullptr) {
            setSelected(list, j, FALSE);  // a line the entries do not know has no value to store
            continue;
        }
        // A full buffer makes room by giving up a value of 0 if it holds one, otherwise the oldest
        // selection.
        if (b->selectionCount >= kMultiSelectEntries) {
            LONG drop = 0;
            for (LONG k = 0; k < b->selectionCount; ++k)
                if (b->selectedValues[k] == 0) {
                    drop = k;
                    break;
                }
            setSelected(list, b->selectedIndexes[drop], FALSE);
            removeAt(b, drop);
        }
        append(b, e->value, j);
    }
    // With a "none" entry the list is never left without a selection.
    if (none && b->selectionCount == 0) {
        append(b, 0, 0);
        setSelected(list, 0, TRUE);
    }
    if (b->selectionCount > 1) {
        for (LONG i = 0; i < b->selectionCount;) {
            if (b->selectedValues[i] == 0) {
                removeAt(b, i);
                if (none) setSelected(list, 0, FALSE);
            } else {
                ++i;
            }
        }
    }
    // The oldest go first: with a maximum of 3, 5, 6, 7, 8 becomes 6, 7, 8. A negative maximum
    // counts as 0.
    while (b->selectionCount > std::max<LONG>(maximum, 0) && b->selectionCount > 0) {
        setSelected(list, b->selectedIndexes[0], FALSE);
        removeAt(b, 0);
    }
}

void refill(HWND list, PageData* d, const ItemDescription* item, MultiSelectBuffer* b) {
    b->entryCount = 0;
    if (hasNoneEntry(item)) {
        const auto* first = static_cast<const EntryPair*>(item->entries);
        copyName(b->entries[0], lookupSheetText(d, d->moduleInstance, d->resourceInstance,
                                                static_cast<UINT>(first->value), 0));
        b->entries[0].value = 0;
        b->entryCount = 1;
    }
    raiseEnumeration(list, d, item, b, IE_LOADVALUE, &takeEntry);
    // The host had the buffer's address in the event, so the count is brought into range before it
    // bounds the loops.
    b->entryCount = std::clamp<LONG>(b->entryCount, 0, kMultiSelectEntries);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    for (LONG i = 0; i < b->entryCount; ++i) {
        // Inserting at -1 appends without sorting, even in a sorted list box, so lines keep the
        // order of the entries.
        const LRESULT at = SendMessageW(list, LB_INSERTSTRING, static_cast<WPARAM>(-1),
                                        reinterpret_cast<LPARAM>(b->entries[i].name));
        b->entries[i].listIndex = at >= 0 ? static_cast<LONG>(at) : -1;
    }
    selectFromSetting(list, d, item, b);
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    if (b->topIndex != 0) SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(b->topIndex), 0);
    InvalidateRect(list, nullptr, TRUE);
    b->state = 1;
    b->filledBy = item;
}

void load(HWND page, const ItemDescription* item, PageData* d) {
    HWND list = GetDlgItem(page, item->controlId);
    MultiSelectBuffer* b = bufferOf(d);
    if (list == nullptr || b == nullptr) return;
    // A fresh buffer has state 2, so its first load asks the host too. The answer 0 means refill;
    // any other keeps the entries and only reselects.
    if (b->state != 0) b->state = raiseEnumeration(list, d, item, b, IE_QUERYLOAD, nullptr);
    // The host's answer cannot keep entries that belong to another item's list.
    const bool another = b->filledBy != nullptr && b->filledBy != item;
    if (b->state != 0 && !another) selectFromSetting(list, d, item, b);
    else refill(list, d, item, b);
    reconcile(list, item, b, item->settingWords);
}

// Another item's load filled the shared entries since this list was filled:
// fill them again for this list and put the user's selection back on it.
void ownEntries(HWND list, PageData* d, const ItemDescription* item, MultiSelectBuffer* b) {
    if (b->filledBy == nullptr || b->filledBy == item) return;
    // Saved first because refill empties the list and selects from the setting, which does not
    // have the latest click yet. An error count becomes 0.
    const LONG lines = std::clamp<LONG>(static_cast<LONG>(SendMessageW(list, LB_GETCOUNT, 0, 0)), 0, 0x10000);
    std::vector<bool> selected(static_cast<size_t>(lines));
    for (LONG j = 0; j < lines; ++j) selected[static_cast<size_t>(j)] = isSelected(list, j);
    refill(list, d, item, b);
    const LONG now = static_cast<LONG>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (LONG j = 0; j < std::min(lines, now); ++j) setSelected(list, j, selected[static_cast<size_t>(j)] ? TRUE : FALSE);
}

// The page data keeps only the locked pointer, and GlobalHandle finds the handle from it. The
// pointer is cleared before the memory goes.
void freeBuffer(PageData* d) {
    if (d->multiSelection == nullptr) return;
    HGLOBAL memory = GlobalHandle(d->multiSelection);
    d->multiSelection = nullptr;
    if (memory == nullptr) return;
    GlobalUnlock(memory);
    GlobalFree(memory);
}

}  // namespace

INT multiSelectUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept {
    if (item == nullptr || d == nullptr || first) return 0;
    RefreshItemState(page, item, d);
    load(page, item, d);
    return 1;
}

INT multiSelectRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept {
    return multiSelectUpdate(page, item, d, 0);
}

// Answers 1 only if a word of the setting changed.
INT multiSelectCommand(HWND page, const ItemDescription* item, PageData* d, INT controlId, INT code,
                       INT) noexcept {
    if (item == nullptr || d == nullptr || controlId != item->controlId) return 0;
    if (code != LBN_SELCHANGE && code != LBN_SELCANCEL) return 0;
    HWND list = GetDlgItem(page, item->controlId);
    MultiSelectBuffer* b = bufferOf(d);
    if (list == nullptr || b == nullptr) return 0;
    ownEntries(list, d, item, b);
    reconcile(list, item, b, item->settingWords);
    const ItemSettingPlace place = itemSettingAddress(d, item, nullptr);
    if (place.current == nullptr) return 0;
    bool changed = false;
    // Words past the selection are set to 0, so a shorter selection leaves no old values behind:
    // 6, 7 in three words is stored as 6, 7, 0.
    for (LONG i = 0; i < item->settingWords; ++i) {
        const LONG wanted = i < b->selectionCount ? b->selectedValues[i] : 0;
        if (readWord(place.current, i) == wanted) continue;
        std::memcpy(place.current + 4 * static_cast<size_t>(i), &wanted, sizeof wanted);
        changed = true;
    }
    if (!changed) return 0;
    d->flags |= kChangedThisPass;
    return 1;
}

// Changes the setting only; the list shows the defaults after the next update.
INT multiSelectSetDefault(HWND page, const ItemDescription* item, PageData* d, INT phase,
                          const void* source) noexcept {
    if (phase != 0 || item == nullptr || d == nullptr) return 0;
    return copyItemDefault(d, item, static_cast<const BYTE*>(source));
}

void freeMultiSelection(PageData* d) noexcept {
    if (d) freeBuffer(d);
}

}  // namespace uic

// An earlier buffer is freed first, so a second call does not leak it but does lose its entries
// and selection.
extern "C" INT uiAllocMultiSelectBuffer(HWND window) noexcept {
    uic::PageData* d = uic::sheetPageData(window);
    if (d == nullptr) return 0;
    uic::freeMultiSelection(d);
    // GHND gives zeroed, movable memory: the counts start at 0 and filledBy at null. The lock
    // taken here lasts until freeBuffer.
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(uic::MultiSelectBuffer));
    auto* b = memory ? static_cast<uic::MultiSelectBuffer*>(GlobalLock(memory)) : nullptr;
    if (b == nullptr) {
        if (memory) GlobalFree(memory);
        return 0;  // no buffer: the items do nothing, and the host is told
    }
    b->state = 2;
    d->multiSelection = b;
    return 1;
}

// Answers 1 even if there was no buffer to free, and 0 only for a window without page data.
extern "C" INT uiFreeMultiSelectBuffer(HWND window) noexcept {
    uic::PageData* d = uic::sheetPageData(window);
    if (d == nullptr) return 0;
    uic::freeMultiSelection(d);
    return 1;
}
