// Child item sets: groups of controls from further templates, with their
// items, that an owning item (a tab control, an option tree) shows inside a
// page or triggered dialog while its selection wants them. A shown set's
// items take part in every pass of the item engine after the window's own;
// a hidden set's controls stay, hidden, disabled and with their texts put
// aside, and its items are left out.
#pragma once

#include "controls/item_records.h"
#include "controls/page_data.h"

namespace uic {

// The window property holding a window's set states.
inline constexpr char16_t kChildSetsProperty[] = u"QX_CI_PS";

// One control of a created set, in template order.
struct ChildControl {
    HWND window;      // null when its creation failed
    WCHAR* savedText;  // private heap; the text put aside while hidden
    BOOL wasVisible;
    BOOL enabledState;  // given back when the set is shown
};

// One per set of the model and window, in the model's order, followed by an
// all-zero state; in a zero-filled moveable global block.
struct ChildSetState {
    LONG templateId;
    BOOL created;
    BOOL shown;
    BOOL allowed;
    BOOL wanted;
    LONG restricted;  // -1 when the sheet was restricted at the state's making
    const ChildItemSet* set;
    ChildControl* controls;
    LONG controlCount;
    LONG combinedCount;
    ItemDescription* combinedItems;  // private heap: the list before the set, then its items
    // What the combined list was built from, so an unchanged pass reuses it.
    const ItemDescription* builtFrom;
    LONG builtFromCount;
    // The list before the last rebuild, kept one more generation: a pass that
    // is still walking it when a nested message changes the shown sets does
    // not read freed memory.
    ItemDescription* retiredItems;
};

// The engine's side.
LONG InitChildSets(HWND window, PageData* d) noexcept;
// Appends the items of every shown set to the window's list; answers the
// new count, `items` the combined list.
LONG ExtendItemList(HWND window, PageData* d, DWORD count, const ItemDescription** items) noexcept;
void ReleaseChildSets(HWND window, PageData* d) noexcept;

// The owners' side; index counts from 0 in the model's list. 1 done, 0 when
// the window has no states or the index lies outside the list.
LONG SetChildSetAllowed(HWND window, PageData* d, LONG index, BOOL flag) noexcept;
LONG SetChildSetWanted(HWND window, PageData* d, LONG index, BOOL flag) noexcept;
void SyncChildSets(HWND window, PageData* d) noexcept;
// flag 0 every visible control of the shown sets, 1 only trackbars and
// statics that are not left-aligned text.
void RepaintChildSets(HWND window, PageData* d, LONG flag) noexcept;

}  // namespace uic
