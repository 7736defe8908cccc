// LISTBOX (and "ComboLBox", the list a combo box drops): items of text or of
// the owner's drawing, one selected or many (LBS_MULTIPLESEL toggles with a
// click, LBS_EXTENDEDSEL selects ranges with Shift and adds with Ctrl), in
// one column or several (LBS_MULTICOLUMN), scrolled by the window's own
// bars. The user's changes are told to the parent (LBN_SELCHANGE with
// LBS_NOTIFY); a program's own changes are not.
#include "controls.h"
#include "dialog_state.h"
#include "list_box.h"
#include "paint_tools.h"

#include "dx/text.h"
#include "win/gdi_drawing.h"
#include "win/gdi_text.h"
#include "win/strings.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace dx::user {
namespace {

// Runs a list window from one ListState: items, selection marks, caret and scroll position.
// listBoxProc fetches that state, hands LB_ messages to three handlers by subject and sends keys
// and mouse input through userSelects, whose result says whether the owner must be told of a
// change. Selection, caret, anchor and top are item indices, so code that adds or removes items
// has to correct them before the bars and the painting read them. Hit testing, painting and
// scrolling share the arithmetic built on top, itemHeight and the client size. A combo box's
// dropped list follows separate branches and reports to the combo box instead.
struct Item {
    std::u16string text;
    ULONG_PTR data = 0;
    bool selected = false;
};

// The state of one list window, fetched from the window by controlState. A single-selection list
// uses `selected` and a multiple one uses the flag in its items; isSelected chooses between them
// by style, so the unused one may hold a stale value.
struct ListState {
    std::vector<Item> items;
    int selected = -1;  // single selection
    int caret = 0;      // the item with the focus rectangle
    int anchor = -1;    // where an extended selection's range starts
    int top = 0;        // the first item shown
    // Rows are found by dividing by this, so it must not be 0. measureItem and LB_SETITEMHEIGHT
    // take only 1 to 255.
    int itemHeight = 13;
    int columnWidth = 0;  // 0: the client's width
    int extent = 0;       // LB_SETHORIZONTALEXTENT
    int left = 0;         // pixels scrolled out to the left
    std::vector<int> tabStops;  // in pixels; empty: every 32 dialog units
    HFONT font = nullptr;
    bool focused = false;
    // While false, repaint invalidates nothing and the bars are set without being redrawn.
    // WM_SETREDRAW makes up for both when it turns this on again.
    bool redraw = true;
    bool tracking = false;     // the left button is down on the list
    bool changedByUser = false;  // the selection changed during the press
    // Stops re-entry: SetScrollInfo may show or hide a bar, which resizes the client and sends
    // WM_SIZE, and that handler asks for the bars again.
    bool updatingBars = false;
    DWORD bars = 0;  // WS_VSCROLL / WS_HSCROLL as created: the bars come and go as the items need them
    bool combo = false;   // a combo box's list: it reports to the combo box
    HWND comboBox = nullptr;
    bool hover = false;   // a dropped list: the selection follows the mouse
    LCID locale = 0x0409;
};

DWORD listStyle(HWND hwnd) { return styleOf(hwnd); }
bool ownerDrawn(DWORD style) { return (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
// An owner-drawn list without LBS_HASSTRINGS keeps just the caller's value in `data`. Adding,
// finding, comparing and reading items ask here whether an lParam is a string pointer or a plain
// value.
bool hasStrings(DWORD style) { return !ownerDrawn(style) || (style & LBS_HASSTRINGS); }
bool multiple(DWORD style) { return (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
int count(const ListState& s) { return static_cast<int>(s.items.size()); }
// The index is unsigned here, so a -1 sent by a program becomes a huge number and fails this
// single comparison.
bool valid(const ListState& s, WPARAM index) { return index < s.items.size(); }

UINT ownerType(const ListState& s) { return s.combo ? ODT_COMBOBOX : ODT_LISTBOX; }
// Owner-draw messages go to the list's owner: the parent, or the combo box's
// parent for a combo box's list, which speaks for the combo box.
HWND ownerItem(HWND hwnd, const ListState& s) { return s.combo ? s.comboBox : hwnd; }
HWND ownerOf(HWND hwnd, const ListState& s) { return GetParent(ownerItem(hwnd, s)); }
UINT ownerId(HWND hwnd, const ListState& s) { return static_cast<UINT>(GetDlgCtrlID(ownerItem(hwnd, s))); }

void notify(HWND hwnd, const ListState& s, WORD code) {
    if (s.combo) {  // the combo box tells its parent itself
        // The focus codes are dropped for a combo box's list; only a changed selection and a
        // double-click are passed on.
        if (code == LBN_SELCHANGE || code == LBN_DBLCLK) SendMessageW(s.comboBox, kComboListNotify, static_cast<WPARAM>(code), 0);
        return;
    }
    // Focus changes reach the parent even without LBS_NOTIFY; the other codes need that style.
    if (code == LBN_SETFOCUS || code == LBN_KILLFOCUS || (listStyle(hwnd) & LBS_NOTIFY)) notifyParent(hwnd, code);
}

RECT clientOf(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    return r;
}

// A part row at the bottom is not counted: a client 100 high with items of 13 gives 7. The minimum
// of 1 matters because multi-column code divides by this number.
int rowsShown(HWND hwnd, const ListState& s) { return std::max(1, static_cast<int>(clientOf(hwnd).bottom) / s.itemHeight); }
// Rows that fit whole; a column of a multi-column list holds this many.
int rowsWhole(HWND hwnd, const ListState& s) { return rowsShown(hwnd, s); }
// The minimum of 1 keeps this usable as a divisor when the client has no width.
int columnWidth(HWND hwnd, const ListState& s) { return s.columnWidth > 0 ? s.columnWidth : std::max(1, static_cast<int>(clientOf(hwnd).right)); }
bool multiColumn(HWND hwnd) { return (listStyle(hwnd) & LBS_MULTICOLUMN) != 0; }

// Gives the place in client coordinates without clipping, so an item scrolled out of view gets a
// rectangle outside the client.
RECT itemRect(HWND hwnd, const ListState& s, int index) {
    RECT client = clientOf(hwnd);
    if (multiColumn(hwnd)) {
        int rows = rowsWhole(hwnd, s), width = columnWidth(hwnd, s);
        // Items run down a column and then on to the next. With 5 rows and top at 5, item 12 is in
        // column 12 / 5 - 1 = 1, row 2.
        int column = index / rows - s.top / rows, row = index % rows;
        return RECT{column * width, row * s.itemHeight, (column + 1) * width, (row + 1) * s.itemHeight};
    }
    // The wider of client and extent is used, so the highlight still reaches the right edge after
    // scrolling sideways.
    int width = std::max(static_cast<int>(client.right), s.extent);
    int y = (index - s.top) * s.itemHeight;
    return RECT{-s.left, y, width - s.left, y + s.itemHeight};
}

// The item under a client point, and whether the point is outside the items.
int itemAt(HWND hwnd, const ListState& s, POINT pt, bool& outside) {
    RECT client = clientOf(hwnd);
    // Even for a point outside, the nearest item is returned below, which lets a drag beyond the
    // edge go on selecting. Callers that need a real hit must check this flag.
    outside = !PtInRect(&client, pt);
    if (s.items.empty()) return -1;
    // A point above or below counts as the first or last visible pixel row. The inner max keeps
    // the upper bound from falling below 0 in an empty client, where clamp would be undefined.
    int y = std::clamp(static_cast<int>(pt.y), 0, std::max(static_cast<int>(client.bottom) - 1, 0));
    int index;
    if (multiColumn(hwnd)) {
        int rows = rowsWhole(hwnd, s);
        int column = std::max(0, static_cast<int>(pt.x)) / columnWidth(hwnd, s);
        // The strip under the last whole row belongs to that row; without the min it would give
        // the first item of the next column. With 5 rows, top at 10, second column and row 3: (2 +
        // 1) * 5 + 3 = 18.
        index = (s.top / rows + column) * rows + std::min(y / s.itemHeight, rows - 1);
    } else {
        index = s.top + y / s.itemHeight;
    }
    // The blank space after the last item counts as outside, although the last item is returned.
    if (index >= count(s)) {
        outside = true;
        index = count(s) - 1;
    }
    return index;
}

void repaint(HWND hwnd, const ListState& s) {
    if (s.redraw) InvalidateRect(hwnd, nullptr, TRUE);
}

// The window's bars follow the items: vertical by items, horizontal by
// columns (LBS_MULTICOLUMN) or by the horizontal extent.
void updateBars(HWND hwnd, ListState& s) {
    if (s.updatingBars) return;
    s.updatingBars = true;
    DWORD style = listStyle(hwnd);
    // With this flag a bar that has nothing to scroll is greyed; without it Windows hides the bar.
    UINT disable = (style & LBS_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0;
    RECT client = clientOf(hwnd);
    if (multiColumn(hwnd)) {
        int rows = rowsWhole(hwnd, s);
        // Rounds up, so a partly filled last column counts: 11 items in rows of 5 make 3 columns.
        int columns = (count(s) + rows - 1) / rows;
        int shown = std::max(1, static_cast<int>(client.right) / columnWidth(hwnd, s));
        // Positions here are columns, not items, so top is divided by the rows and `scrolled`
        // multiplies the thumb position back.
        SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS | disable, 0, std::max(columns - 1, 0), static_cast<UINT>(shown), s.top / rows, 0};
        if (s.bars & WS_HSCROLL) SetScrollInfo(hwnd, SB_HORZ, &info, s.redraw);
    } else {
        if (s.bars & WS_VSCROLL) {
            // The maximum is the last index, not the count. Windows then stops the thumb at max -
            // page + 1: for 20 items and 7 rows that is 19 - 7 + 1 = 13, the same limit as
            // highestTop.
            SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS | disable, 0, std::max(count(s) - 1, 0),
                            static_cast<UINT>(rowsShown(hwnd, s)), s.top, 0};
            SetScrollInfo(hwnd, SB_VERT, &info, s.redraw);
        }
        if (s.bars & WS_HSCROLL) {
            // This bar counts pixels: the extent is the range and the client's width the page.
            SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS | disable, 0, std::max(s.extent - 1, 0),
                            static_cast<UINT>(client.right), s.left, 0};
            SetScrollInfo(hwnd, SB_HORZ, &info, s.redraw);
        }
    }
    s.updatingBars = false;
}

// The window's own bars are asked for only with WS_VSCROLL / WS_HSCROLL:
// without them the list scrolls with its keys alone.
void barsIfWanted(HWND hwnd, ListState& s) {
    if (s.bars) updateBars(hwnd, s);
}

// The largest top that still fills the window, or 0 when everything fits: 20 items with 7 rows
// give 13. With several columns it is a multiple of the rows: 3 columns with 2 shown and 5 rows
// give 5.
int highestTop(HWND hwnd, const ListState& s) {
    if (multiColumn(hwnd)) {
        int rows = rowsWhole(hwnd, s);
        int columns = (count(s) + rows - 1) / rows;
        int shown = std::max(1, static_cast<int>(clientOf(hwnd).right) / columnWidth(hwnd, s));
        return std::max(0, columns - shown) * rows;
    }
    return std::max(0, count(s) - rowsShown(hwnd, s));
}

void setTop(HWND hwnd, ListState& s, int top) {
    // In a multi-column list top must be the first item of a column, as itemRect and itemAt work
    // in whole columns. With 5 rows, 13 becomes 10.
    if (multiColumn(hwnd)) top -= top % rowsWhole(hwnd, s);
    top = std::clamp(top, 0, highestTop(hwnd, s));
    // Returning early spares a repaint when scrolling has already reached an end.
    if (top == s.top) return;
    s.top = top;
    barsIfWanted(hwnd, s);
    repaint(hwnd, s);
}

// The item shows whole: the list scrolls as little as it must.
void showItem(HWND hwnd, ListState& s, int index) {
    // Callers may pass an index that no longer exists; nothing scrolls then.
    if (index < 0 || index >= count(s)) return;
    if (multiColumn(hwnd)) {
        int rows = rowsWhole(hwnd, s);
        int shown = std::max(1, static_cast<int>(clientOf(hwnd).right) / columnWidth(hwnd, s));
        int column = index / rows, first = s.top / rows;
        // A column to the left becomes the first one shown; a column to the right becomes the
        // last. With 3 columns shown, reaching column 4 puts column 2 first.
        if (column < first) setTop(hwnd, s, column * rows);
        else if (column >= first + shown) setTop(hwnd, s, (column - shown + 1) * rows);
        return;
    }
    int rows = rowsShown(hwnd, s);
    // An item above the window becomes the top row and one below it the bottom row: with 7 rows,
    // item 12 gives a top of 12 - 7 + 1 = 6.
    if (index < s.top) setTop(hwnd, s, index);
    else if (index >= s.top + rows) setTop(hwnd, s, index - rows + 1);
}

// --- Items ---

int compareItems(HWND hwnd, const ListState& s, const Item& a, const Item& b, int indexB) {
    // Text is compared without regard to case by the system's rules; the list's own locale is only
    // passed on to the owner for items without text.
    if (hasStrings(listStyle(hwnd))) return lstrcmpiW(a.text.c_str(), b.text.c_str());
    COMPAREITEMSTRUCT c{ownerType(s), ownerId(hwnd, s), ownerItem(hwnd, s), static_cast<UINT>(-1), a.data, static_cast<UINT>(indexB), b.data, s.locale};
    return static_cast<int>(SendMessageW(ownerOf(hwnd, s), WM_COMPAREITEM, c.CtlID, reinterpret_cast<LPARAM>(&c)));
}

// Only tells the owner; the caller removes the item. It reads the item by index, so it must run
// before the erase.
void deleteItem(HWND hwnd, const ListState& s, int index) {
    const Item& item = s.items[static_cast<size_t>(index)];
    // A plain list stays silent for items whose data is 0. Owner-drawn items, and items given a
    // value with LB_SETITEMDATA, are reported so the owner can free what the value refers to.
    if (!ownerDrawn(listStyle(hwnd)) && item.data == 0) return;
    DELETEITEMSTRUCT d{ownerType(s), ownerId(hwnd, s), static_cast<UINT>(index), ownerItem(hwnd, s), item.data};
    SendMessageW(ownerOf(hwnd, s), WM_DELETEITEM, d.CtlID, reinterpret_cast<LPARAM>(&d));
}

// The text is copied, so the sender's buffer need not outlive the message. A null pointer makes an
// item with empty text.
Item itemFrom(HWND hwnd, LPARAM lParam) {
    Item item;
    if (hasStrings(listStyle(hwnd))) {
        if (lParam) item.text = std::u16string(dx::wideView(reinterpret_cast<LPCWSTR>(lParam)));
    } else {
        item.data = static_cast<ULONG_PTR>(lParam);
    }
    return item;
}

// Declared ahead because insertAt calls it before its definition.
void measureItem(HWND hwnd, ListState& s, int index, const Item& item);

// The callers guarantee an index from 0 to the count. The new item is in place before the owner or
// the bars are asked about it.
LRESULT insertAt(HWND hwnd, ListState& s, int index, Item item) {
    s.items.insert(s.items.begin() + index, std::move(item));
    // Indices at or after the new item move up by one, so they go on naming the same items: with
    // item 3 selected, an insertion at 1 makes it 4. An index of -1 stays, as it is below any
    // position.
    if (s.selected >= index) s.selected++;
    if (s.anchor >= index) s.anchor++;
    // The first item of an empty list leaves the caret at 0, where it now stands on that item.
    if (s.caret >= index && count(s) > 1) s.caret++;
    if (listStyle(hwnd) & LBS_OWNERDRAWVARIABLE) measureItem(hwnd, s, index, s.items[static_cast<size_t>(index)]);
    barsIfWanted(hwnd, s);
    repaint(hwnd, s);
    return index;
}

LRESULT addString(HWND hwnd, ListState& s, LPARAM lParam) {
    Item item = itemFrom(hwnd, lParam);
    int index = count(s);
    if (listStyle(hwnd) & LBS_SORT) {
        // A linear search that passes over equal items, so a new item lands after its equals:
        // adding "b" to a, b, c gives index 2.
        index = 0;
        while (index < count(s) && compareItems(hwnd, s, s.items[static_cast<size_t>(index)], item, index) <= 0) ++index;
    }
    return insertAt(hwnd, s, index, std::move(item));
}

// LBS_SORT is not consulted: the item goes where the program says, which can break the order
// addString relies on.
LRESULT insertString(HWND hwnd, ListState& s, WPARAM wParam, LPARAM lParam) {
    // The signed cast brings back the -1 that a program passes to append at the end.
    int index = static_cast<int>(static_cast<INT_PTR>(wParam));
    if (index == -1) index = count(s);
    if (index < 0 || index > count(s)) return LB_ERR;
    return insertAt(hwnd, s, index, itemFrom(hwnd, lParam));
}

LRESULT deleteString(HWND hwnd, ListState& s, WPARAM index) {
    if (!valid(s, index)) return LB_ERR;
    int at = static_cast<int>(index);
    // The owner hears of the item first, while its data can still be read.
    deleteItem(hwnd, s, at);
    s.items.erase(s.items.begin() + at);
    // Deleting the selected item leaves no selection, and no LBN_SELCHANGE is sent. A later
    // selection moves down with its item.
    if (s.selected == at) s.selected = -1;
    else if (s.selected > at) s.selected--;
    // An anchor on the deleted item is lost, and the next Shift selection then starts from the
    // caret.
    if (s.anchor >= at) s.anchor = s.anchor == at ? -1 : s.anchor - 1;
    // A caret past the new end falls back to the last item, or to 0 when the list is empty.
    if (s.caret >= count(s)) s.caret = std::max(count(s) - 1, 0);
    else if (s.caret > at) s.caret--;
    // A shorter list may no longer fill the window from the old top. The value is set directly
    // because the bars and the repaint follow anyway.
    s.top = std::clamp(s.top, 0, highestTop(hwnd, s));
    barsIfWanted(hwnd, s);
    repaint(hwnd, s);
    return count(s);
}

void resetContent(HWND hwnd, ListState& s) {
    // The owner is told of the items one by one before they are dropped, since the message carries
    // their data.
    for (int i = 0; i < count(s); ++i) deleteItem(hwnd, s, i);
    s.items.clear();
    s.selected = s.anchor = -1;
    s.caret = s.top = 0;
    barsIfWanted(hwnd, s);
    repaint(hwnd, s);
}

LRESULT getText(HWND hwnd, const ListState& s, WPARAM index, LPARAM out) {
    if (!valid(s, index)) return LB_ERR;
    const Item& item = s.items[index];
    if (!hasStrings(listStyle(hwnd))) {
        // Without text the value itself is copied, and its size is returned in place of a length.
        if (out) std::memcpy(reinterpret_cast<void*>(out), &item.data, sizeof item.data);
        return sizeof item.data;
    }
    if (out) {
        // One character more than the length is copied, the terminating null. The caller's buffer
        // must hold LB_GETTEXTLEN's result plus one.
        std::memcpy(reinterpret_cast<WCHAR*>(out), item.text.c_str(), (item.text.size() + 1) * sizeof(WCHAR));
    }
    return static_cast<LRESULT>(item.text.size());
}

// The first item from `start` on (wrapping) whose text begins with `text`
// (the whole text when exact), case ignored; for items without text, the
// one whose data equals lParam.
LRESULT find(HWND hwnd, const ListState& s, WPARAM startAt, LPARAM lParam, bool exact) {
    int n = count(s);
    if (n == 0) return LB_ERR;
    int start = static_cast<int>(static_cast<INT_PTR>(startAt));
    // An index out of range counts as -1, which makes the search begin at item 0.
    if (start < -1 || start >= n) start = -1;
    bool strings = hasStrings(listStyle(hwnd));
    std::u16string wanted = strings && lParam ? std::u16string(dx::wideView(reinterpret_cast<LPCWSTR>(lParam))) : std::u16string();
    // Counting from 1 to n looks at the start item last: from 2 in a list of 4 the order is 3, 0,
    // 1, 2. Repeating a search from its own result therefore moves on to the next match.
    for (int k = 1; k <= n; ++k) {
        int i = (start + k) % n;
        const Item& item = s.items[static_cast<size_t>(i)];
        if (!strings) {
            if (item.data == static_cast<ULONG_PTR>(lParam)) return i;
            continue;
        }
        // For an exact match the lengths must agree; otherwise the item need only be long enough
        // to hold the prefix.
        if (exact ? item.text.size() != wanted.size() : item.text.size() < wanted.size()) continue;
        // Cutting the item to the wanted length turns a whole-string comparison into a prefix
        // test.
        std::u16string head = item.text.substr(0, wanted.size());
        if (lstrcmpiW(head.c_str(), wanted.c_str()) == 0) return i;
    }
    return LB_ERR;
}

// --- Selection ---

bool isSelected(HWND hwnd, const ListState& s, int index) {
    if (index < 0 || index >= count(s)) return false;
    return multiple(listStyle(hwnd)) ? s.items[static_cast<size_t>(index)].selected : s.selected == index;
}

// Single selection: the item (or none for -1), the caret with it.
bool selectOne(HWND hwnd, ListState& s, int index) {
    if (index >= count(s)) index = -1;
    bool changed = s.selected != index;
    s.selected = index;
    // Clearing the selection leaves the caret where it was.
    if (index >= 0) s.caret = index;
    if (changed) repaint(hwnd, s);
    return changed;
}

// The ends are cut to the existing items, so a reversed range such as 0 to -1 does nothing. The
// result is true if at least one flag flipped.
bool setRange(HWND hwnd, ListState& s, int first, int last, bool on) {
    bool changed = false;
    first = std::max(first, 0);
    last = std::min(last, count(s) - 1);
    for (int i = first; i <= last; ++i) {
        Item& item = s.items[static_cast<size_t>(i)];
        changed = changed || item.selected != on;
        item.selected = on;
    }
    if (changed) repaint(hwnd, s);
    return changed;
}

// With keep at 4, items 0 to 3 and 5 to the end are cleared and 4 is selected. With keep at -1 the
// first range is empty, the second covers the whole list and nothing is selected.
bool clearAllBut(HWND hwnd, ListState& s, int keep) {
    bool changed = setRange(hwnd, s, 0, keep - 1, false);
    // setRange stands before the `||` on purpose: in the other order a change in the first range
    // would skip this call.
    changed = setRange(hwnd, s, keep + 1, count(s) - 1, false) || changed;
    if (keep >= 0) changed = setRange(hwnd, s, keep, keep, true) || changed;
    return changed;
}

// The index is used unchecked, so the caller must have a real item.
bool toggle(HWND hwnd, ListState& s, int index) {
    return setRange(hwnd, s, index, index, !s.items[static_cast<size_t>(index)].selected);
}

// The whole list is repainted because the old and the new focus rectangle both change.
void moveCaret(HWND hwnd, ListState& s, int index) {
    if (index == s.caret) return;
    s.caret = index;
    repaint(hwnd, s);
}

// What a press on an item or a key that moves to it does to the selection:
// the kind of list and the Shift and Ctrl keys decide.
bool userSelects(HWND hwnd, ListState& s, int index, bool byMouse) {
    DWORD style = listStyle(hwnd);
    // Such a list can still be walked with the caret, but the false result means no LBN_SELCHANGE
    // follows.
    if (style & LBS_NOSEL) {
        moveCaret(hwnd, s, index);
        return false;
    }
    if (!multiple(style)) {
        showItem(hwnd, s, index);
        return selectOne(hwnd, s, index);
    }
    // The high bit means the key is down, as of the message now being handled.
    bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0, ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    bool changed = false;
    if (style & LBS_MULTIPLESEL) {
        // Keys only move the caret in this style; keyDown toggles with the space bar itself.
        if (byMouse) changed = toggle(hwnd, s, index);
    } else if (shift) {  // LBS_EXTENDEDSEL: the range from the anchor
        // Without an anchor the range starts at the caret, which is why the caret is moved only at
        // the end.
        if (s.anchor < 0) s.anchor = s.caret;
        // Shift alone replaces the selection; with Ctrl as well the range is added to it.
        if (!ctrl) changed = clearAllBut(hwnd, s, -1);
        // The anchor stays put, so a further Shift click stretches or shrinks the same range:
        // anchor 5 and item 2 select 2 to 5.
        changed = setRange(hwnd, s, std::min(s.anchor, index), std::max(s.anchor, index), true) || changed;
    } else if (ctrl) {
        if (byMouse) changed = toggle(hwnd, s, index);
        // The next Shift selection will start here.
        s.anchor = index;
    } else {
        changed = clearAllBut(hwnd, s, index);
        s.anchor = index;
    }
    moveCaret(hwnd, s, index);
    showItem(hwnd, s, index);
    return changed;
}

// --- Painting ---

// Pixels of a horizontal dialog unit times four: the dialog's average character width.
int dialogUnit(HWND hwnd) {
    HWND parent = GetParent(hwnd);
    Lock lock(state().mutex);
    auto dialog = parent ? dialogOf(parent) : nullptr;
    // Without a dialog as parent 8 is used, so the default tab stop becomes 32 * 8 / 4 = 64
    // pixels.
    return dialog ? dialog->baseUnits.cx : 8;
}

std::vector<int> tabPixels(HWND hwnd, const ListState& s) {
    if (!s.tabStops.empty()) return s.tabStops;
    return std::vector<int>{MulDiv(32, dialogUnit(hwnd), 4)};
}

void drawItemOwner(HWND hwnd, const ListState& s, HDC dc, int index, UINT action, UINT itemState) {
    DRAWITEMSTRUCT d{};
    d.CtlType = ownerType(s);
    d.CtlID = ownerId(hwnd, s);
    d.itemID = static_cast<UINT>(index);
    d.itemAction = action;
    d.itemState = itemState;
    d.hwndItem = ownerItem(hwnd, s);
    d.hDC = dc;
    // With index -1, used for an empty list with the focus, the owner gets the first row's
    // rectangle and data of 0, so it can show the focus where an item would be.
    d.rcItem = index >= 0 ? itemRect(hwnd, s, index) : RECT{0, 0, clientOf(hwnd).right, s.itemHeight};
    d.itemData = index >= 0 ? s.items[static_cast<size_t>(index)].data : 0;
    SendMessageW(ownerOf(hwnd, s), WM_DRAWITEM, d.CtlID, reinterpret_cast<LPARAM>(&d));
}

void drawItemText(HWND hwnd, const ListState& s, const ControlPaint& paint, int index, bool selected) {
    HDC dc = paint.dc();
    RECT r = itemRect(hwnd, s, index);
    const Item& item = s.items[static_cast<size_t>(index)];
    // Kept and put back at the end, so the colour of a selected item does not carry over to the
    // next one on the same device context.
    COLORREF oldColour = GetTextColor(dc);
    if (selected) {
        fillSysColour(dc, r, COLOR_HIGHLIGHT);
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else if (!paint.enabled()) {
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    }
    // Centres the text in its row: a font of 16 in an item of 20 starts 2 pixels down.
    int y = r.top + (s.itemHeight - fontHeight(s.font)) / 2;
    if (listStyle(hwnd) & LBS_USETABSTOPS) {
        std::vector<int> stops = tabPixels(hwnd, s);
        // The last argument makes the stops count from where the item's text begins, so the tabs
        // move with the text when the list is scrolled sideways.
        TabbedTextOutW(dc, r.left + 2, y, item.text.c_str(), static_cast<int>(item.text.size()), static_cast<int>(stops.size()), stops.data(), r.left + 2);
    } else {
        int x = r.left + 2;
        if (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_RIGHT) {  // a right-to-left list: items end at the right edge
            SIZE size{};
            GetTextExtentPoint32W(dc, item.text.c_str(), static_cast<int>(item.text.size()), &size);
            x = r.right - 2 - size.cx;
        }
        // Clipping to the item keeps long text out of the neighbouring column.
        ExtTextOutW(dc, x, y, ETO_CLIPPED, &r, item.text.c_str(), static_cast<UINT>(item.text.size()), nullptr);
    }
    SetTextColor(dc, oldColour);
}

void paint(HWND hwnd, ListState& s) {
    ControlPaint paint(hwnd, s.font, WM_CTLCOLORLISTBOX);
    if (!paint.dc()) return;
    HDC dc = paint.dc();
    RECT client = paint.client();
    if (paint.background()) FillRect(dc, &client, paint.background());
    DWORD style = listStyle(hwnd);
    bool owner = ownerDrawn(style);
    // A combo box's list draws no focus rectangle, even if the window has the focus.
    bool showFocus = s.focused && !s.combo;
    if (s.items.empty()) {
        // An empty list still shows that it has the focus, on the row where its first item would
        // be.
        if (showFocus && owner) drawItemOwner(hwnd, s, dc, -1, ODA_FOCUS, ODS_FOCUS);
        else if (showFocus) {
            RECT focus{0, 0, client.right, s.itemHeight};
            DrawFocusRect(dc, &focus);
        }
        return;
    }
    for (int i = s.top; i < count(s); ++i) {
        RECT r = itemRect(hwnd, s, i);
        // A single column ends at the first row below the client. With several columns only one
        // beyond the right edge ends the loop, because later items start again at the top of the
        // next column.
        if (r.top >= client.bottom || r.left >= client.right) {
            if (!multiColumn(hwnd) || r.left >= client.right) break;
        }
        bool selected = isSelected(hwnd, s, i);
        bool focus = showFocus && i == s.caret;
        if (owner) {
            UINT itemState = (selected ? ODS_SELECTED : 0) | (focus ? ODS_FOCUS : 0) | (paint.enabled() ? 0 : ODS_DISABLED);
            drawItemOwner(hwnd, s, dc, i, ODA_DRAWENTIRE, itemState);
            continue;
        }
        drawItemText(hwnd, s, paint, i, selected);
        // Drawn after the text and highlight, which would otherwise cover it.
        if (focus) DrawFocusRect(dc, &r);
    }
}

void measureItem(HWND hwnd, ListState& s, int index, const Item& item) {
    // The present height is filled in beforehand, so an owner that does not answer leaves it
    // unchanged.
    MEASUREITEMSTRUCT m{ownerType(s), ownerId(hwnd, s), static_cast<UINT>(index), static_cast<UINT>(clientOf(hwnd).right),
                        static_cast<UINT>(s.itemHeight), item.data};
    SendMessageW(ownerOf(hwnd, s), WM_MEASUREITEM, m.CtlID, reinterpret_cast<LPARAM>(&m));
    // Only 1 to 255 is accepted, which keeps a divisor of 0 out of the row arithmetic.
    if (m.itemHeight > 0 && m.itemHeight < 256) s.itemHeight = static_cast<int>(m.itemHeight);
}

// Unless LBS_NOINTEGRALHEIGHT, the list is shortened to show whole items only.
void integralHeight(HWND hwnd, const ListState& s) {
    DWORD style = listStyle(hwnd);
    if (s.combo || (style & (LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWVARIABLE))) return;
    // With a client 100 high and items of 13 the remainder is 9, so the window loses 9 pixels and
    // shows 7 whole rows.
    int cut = static_cast<int>(clientOf(hwnd).bottom) % s.itemHeight;
    // A list no taller than one item is left alone; cutting it could leave no client area.
    if (cut == 0 || clientOf(hwnd).bottom <= s.itemHeight) return;
    RECT r;
    GetWindowRect(hwnd, &r);
    // The cut is taken off the window's outer height, since SetWindowPos sizes the window with its
    // borders.
    SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top - cut, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// --- Keys and mouse ---

void finishUserChange(HWND hwnd, ListState& s, bool changed) {
    if (changed) notify(hwnd, s, LBN_SELCHANGE);
}

// Only computes a position, which may lie before the first item or past the last; keyDown brings
// it into range.
int keyTarget(HWND hwnd, const ListState& s, WPARAM vk) {
    int n = count(s), caret = s.caret;
    // A page in a single column is one row short of the window, so one row stays in view: 7 rows
    // shown move by 6. With several columns it is everything shown.
    int page = multiColumn(hwnd) ? rowsWhole(hwnd, s) * std::max(1, static_cast<int>(clientOf(hwnd).right) / columnWidth(hwnd, s))
                                 : std::max(1, rowsShown(hwnd, s) - 1);
    // Left and Right go to the same row of the neighbouring column, or by one item when there is a
    // single column.
    int column = multiColumn(hwnd) ? rowsWhole(hwnd, s) : 1;
    switch (vk) {
    case VK_UP: return caret - 1;
    case VK_DOWN: return caret + 1;
    case VK_LEFT: return caret - column;
    case VK_RIGHT: return caret + column;
    case VK_PRIOR: return caret - page;
    case VK_NEXT: return caret + page;
    case VK_HOME: return 0;
    case VK_END: return n - 1;
    default: return -2;
    }
}

void keyDown(HWND hwnd, ListState& s, WPARAM vk) {
    DWORD style = listStyle(hwnd);
    // The parent may decide first: -2 means it has dealt with the key, an item's index selects
    // that item, and other answers let the list act as usual.
    if (style & LBS_WANTKEYBOARDINPUT) {
        LRESULT r = SendMessageW(GetParent(hwnd), WM_VKEYTOITEM, MAKELONG(static_cast<WORD>(vk), static_cast<WORD>(s.caret)),
                                 reinterpret_cast<LPARAM>(hwnd));
        if (r == -2) return;
        if (r >= 0 && r < count(s)) {
            finishUserChange(hwnd, s, userSelects(hwnd, s, static_cast<int>(r), false));
            return;
        }
    }
    // The code below needs an item: with none, the caret names nothing and the clamp would have an
    // upper bound of -1.
    if (s.items.empty()) return;
    if (vk == VK_SPACE && multiple(style)) {
        bool changed;
        if (style & LBS_MULTIPLESEL) changed = toggle(hwnd, s, s.caret);
        else changed = userSelects(hwnd, s, s.caret, true);
        finishUserChange(hwnd, s, changed);
        return;
    }
    int target = keyTarget(hwnd, s, vk);
    if (target == -2) return;
    target = std::clamp(target, 0, count(s) - 1);
    bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0, shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    // The anchor and the selection stay as they are, so the user can walk to a distant item and
    // toggle it with Ctrl and the space bar.
    if ((style & LBS_EXTENDEDSEL) && ctrl && !shift) {
        moveCaret(hwnd, s, target);  // Ctrl moves the caret alone
        showItem(hwnd, s, target);
        return;
    }
    finishUserChange(hwnd, s, userSelects(hwnd, s, target, false));
}

// A typed character moves to the next item that begins with it.
void typed(HWND hwnd, ListState& s, WCHAR c) {
    // Control characters such as Enter, Escape and Backspace are below 0x20 and are not searched
    // for.
    if (c < 0x20 || !hasStrings(listStyle(hwnd))) return;
    std::u16string prefix(1, c);
    // The search begins after the caret, so typing the same letter again steps through the items
    // that begin with it and wraps round.
    LRESULT found = find(hwnd, s, static_cast<WPARAM>(s.caret), reinterpret_cast<LPARAM>(prefix.c_str()), false);
    if (found >= 0) finishUserChange(hwnd, s, userSelects(hwnd, s, static_cast<int>(found), false));
}

// The signed casts matter while the mouse is captured: a point left of or above the client is
// negative and would otherwise read as a large positive number.
POINT pointOf(LPARAM lParam) { return POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))}; }

// A dropped list holds the mouse: a press on its own scroll bar scrolls it
// (the bar tracks the press), and the list stays dropped.
bool pressOnOwnBar(HWND hwnd, LPARAM lParam) {
    POINT screen = pointOf(lParam);
    // The press arrives in client coordinates, but the hit test and the non-client message expect
    // screen coordinates.
    ClientToScreen(hwnd, &screen);
    const auto at = static_cast<LPARAM>(MAKELONG(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
    const LRESULT hit = SendMessageW(hwnd, WM_NCHITTEST, 0, at);
    if (hit != HTVSCROLL && hit != HTHSCROLL) return false;
    // Captured mouse input comes only as client messages, so the press that the bar would normally
    // get is sent to it here.
    SendMessageW(hwnd, WM_NCLBUTTONDOWN, static_cast<WPARAM>(hit), at);
    return true;
}

void buttonDown(HWND hwnd, ListState& s, LPARAM lParam, bool doubled) {
    // A combo box's list does not take the focus.
    if (!s.combo) SetFocus(hwnd);
    bool outside;
    int index = itemAt(hwnd, s, pointOf(lParam), outside);
    if (s.combo && s.hover) {
        // A press that hits no item and no scroll bar ends the drop with FALSE. A press on an item
        // does nothing yet; buttonUp completes it.
        if (outside && !pressOnOwnBar(hwnd, lParam)) SendMessageW(s.comboBox, kComboListDone, FALSE, 0);
        return;
    }
    if (index < 0 || outside) return;
    // With the capture, the moves and the release arrive even when the mouse leaves the window.
    SetCapture(hwnd);
    s.tracking = true;
    // The change is only remembered here; the parent is told once, at the release, however far the
    // selection was dragged.
    s.changedByUser = userSelects(hwnd, s, index, true);
    if (doubled) {
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; with the flag
        // still set, that handler would report the change as well.
        s.tracking = false;
        ReleaseCapture();
        // The changed selection is reported before the double-click, so the parent already knows
        // the item when LBN_DBLCLK comes.
        finishUserChange(hwnd, s, s.changedByUser);
        s.changedByUser = false;
        notify(hwnd, s, LBN_DBLCLK);
    }
}

void mouseMove(HWND hwnd, ListState& s, LPARAM lParam) {
    bool outside;
    int index = itemAt(hwnd, s, pointOf(lParam), outside);
    if (s.combo && s.hover) {
        // Following the mouse sends no notice to the combo box, and the list scrolls only when the
        // selection has really moved.
        if (!outside && index >= 0 && selectOne(hwnd, s, index)) showItem(hwnd, s, index);
        return;
    }
    // A press dragged over a single-selection list takes the selection along.
    if (!s.tracking || index < 0 || multiple(listStyle(hwnd))) return;
    // The flag is only ever raised during a drag, so returning to the item first pressed still
    // counts as a change.
    if (userSelects(hwnd, s, index, false)) s.changedByUser = true;
}

void buttonUp(HWND hwnd, ListState& s, LPARAM lParam) {
    if (s.combo && s.hover) {
        bool outside;
        itemAt(hwnd, s, pointOf(lParam), outside);
        // Releasing over an item completes the choice with TRUE. Elsewhere, as after using the
        // scroll bar, the list stays dropped.
        if (!outside) SendMessageW(s.comboBox, kComboListDone, TRUE, 0);
        return;
    }
    if (!s.tracking) return;
    // Cleared before the capture is released, as in buttonDown, so the change is reported once.
    s.tracking = false;
    ReleaseCapture();
    finishUserChange(hwnd, s, s.changedByUser);
    s.changedByUser = false;
}

void scrolled(HWND hwnd, ListState& s, UINT message, WPARAM wParam) {
    bool horizontal = message == WM_HSCROLL;
    int code = LOWORD(wParam), pos = static_cast<SHORT>(HIWORD(wParam));
    // Sideways scrolling of a single-column list moves pixels in `left`; the remaining cases below
    // move `top`.
    if (horizontal && !multiColumn(hwnd)) {
        int width = clientOf(hwnd).right, next = s.left;
        switch (code) {
        // Windows gives the horizontal codes the same values as the vertical ones, so these names
        // serve both bars.
        case SB_LINEUP: next -= 8; break;
        case SB_LINEDOWN: next += 8; break;
        case SB_PAGEUP: next -= width; break;
        case SB_PAGEDOWN: next += width; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: next = pos; break;
        case SB_TOP: next = 0; break;
        case SB_BOTTOM: next = s.extent; break;
        default: return;
        }
        // Limits the offset to what the extent leaves hidden: an extent of 300 in a client of 100
        // allows 0 to 200. SB_BOTTOM relies on this, as it asks for the full extent.
        s.left = std::clamp(next, 0, std::max(0, s.extent - width));
        barsIfWanted(hwnd, s);
        repaint(hwnd, s);
        return;
    }
    // The horizontal bar of a multi-column list counts columns while top counts items: with 5
    // rows, thumb position 2 means item 10.
    int unit = horizontal ? rowsWhole(hwnd, s) : 1;
    int page = horizontal ? unit * std::max(1, static_cast<int>(clientOf(hwnd).right) / columnWidth(hwnd, s)) : std::max(1, rowsShown(hwnd, s) - 1);
    int top = s.top;
    switch (code) {
    case SB_LINEUP: top -= unit; break;
    case SB_LINEDOWN: top += unit; break;
    case SB_PAGEUP: top -= page; break;
    case SB_PAGEDOWN: top += page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: top = pos * unit; break;
    case SB_TOP: top = 0; break;
    // Deliberately past the end; setTop brings it back to the highest top.
    case SB_BOTTOM: top = count(s); break;
    default: return;
    }
    setTop(hwnd, s, top);
}

// --- Messages ---

LRESULT selectionMessage(HWND hwnd, ListState& s, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD style = listStyle(hwnd);
    switch (message) {
    case LB_SETCURSEL: {
        if (multiple(style)) return LB_ERR;
        int index = static_cast<int>(static_cast<INT_PTR>(wParam));
        // An index out of range clears the selection like -1 does, and both return LB_ERR.
        if (index < -1 || index >= count(s)) index = -1;
        selectOne(hwnd, s, index);
        if (index >= 0) showItem(hwnd, s, index);
        return index < 0 ? LB_ERR : index;
    }
    case LB_GETCURSEL:
        // A list with multiple selection has no single current item, so the caret is given
        // instead.
        if (multiple(style)) return s.items.empty() ? LB_ERR : s.caret;
        // The -1 kept for no selection has the same value as LB_ERR.
        return s.selected;
    case LB_SETSEL: {
        if (!multiple(style)) return LB_ERR;
        // This message carries the index in lParam and the on or off in wParam; an index of -1
        // means the whole list.
        int index = static_cast<int>(lParam);
        if (index == -1) {
            setRange(hwnd, s, 0, count(s) - 1, wParam != 0);
            return LB_OKAY;
        }
        if (!valid(s, static_cast<WPARAM>(index))) return LB_ERR;
        setRange(hwnd, s, index, index, wParam != 0);
        s.caret = index;
        // Only selecting moves the anchor; deselecting an item leaves it.
        if (wParam) s.anchor = index;
        return LB_OKAY;
    }
    case LB_GETSEL:
        if (!valid(s, wParam)) return LB_ERR;
        return isSelected(hwnd, s, static_cast<int>(wParam)) ? 1 : 0;
    case LB_GETSELCOUNT: {
        if (!multiple(style)) return LB_ERR;
        return std::count_if(s.items.begin(), s.items.end(), [](const Item& i) { return i.selected; });
    }
    case LB_GETSELITEMS: {
        if (!multiple(style)) return LB_ERR;
        auto* out = reinterpret_cast<int*>(lParam);
        int n = 0;
        // Stops when the caller's array, wParam entries long, is full. The indices come out in
        // ascending order.
        for (int i = 0; i < count(s) && n < static_cast<int>(wParam); ++i)
            if (s.items[static_cast<size_t>(i)].selected) {
                if (out) out[n] = i;
                ++n;
            }
        return n;
    }
    case LB_SELITEMRANGE:
        if (!multiple(style)) return LB_ERR;
        // Both ends are packed as 16-bit words and may come in either order.
        setRange(hwnd, s, std::min<int>(LOWORD(lParam), HIWORD(lParam)), std::max<int>(LOWORD(lParam), HIWORD(lParam)), wParam != 0);
        return LB_OKAY;
    case LB_SELITEMRANGEEX: {
        if (!multiple(style)) return LB_ERR;
        int first = static_cast<int>(wParam), last = static_cast<int>(lParam);
        // The order of the two ends decides the action: 3 and 7 select items 3 to 7, while 7 and 3
        // clear the same items.
        if (first <= last) setRange(hwnd, s, first, last, true);
        else setRange(hwnd, s, last, first, false);
        return LB_OKAY;
    }
    case LB_SELECTSTRING: {
        LRESULT found = find(hwnd, s, wParam, lParam, false);
        if (found < 0) return LB_ERR;
        // In a multiple list the found item joins the selection and the others keep theirs.
        if (multiple(style)) setRange(hwnd, s, static_cast<int>(found), static_cast<int>(found), true), s.caret = static_cast<int>(found);
        else selectOne(hwnd, s, static_cast<int>(found));
        showItem(hwnd, s, static_cast<int>(found));
        return found;
    }
    case LB_SETANCHORINDEX:
        if (!valid(s, wParam)) return LB_ERR;
        s.anchor = static_cast<int>(wParam);
        return LB_OKAY;
    case LB_GETANCHORINDEX: return s.anchor;
    case LB_SETCARETINDEX:
        if (!valid(s, wParam)) return LB_ERR;
        moveCaret(hwnd, s, static_cast<int>(wParam));
        // A nonzero lParam moves the caret without scrolling the list to it.
        if (!lParam) showItem(hwnd, s, static_cast<int>(wParam));
        return LB_OKAY;
    case LB_GETCARETINDEX: return s.items.empty() ? 0 : s.caret;
    default: return LB_ERR;
    }
}

LRESULT layoutMessage(HWND hwnd, ListState& s, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case LB_GETTOPINDEX: return s.top;
    case LB_SETTOPINDEX:
        // Index 0 is accepted for an empty list, though no such item exists.
        if (!valid(s, wParam) && !(wParam == 0 && s.items.empty())) return LB_ERR;
        setTop(hwnd, s, static_cast<int>(wParam));
        return LB_OKAY;
    case LB_SETITEMHEIGHT:
        if (lParam <= 0 || lParam > 255) return LB_ERR;
        s.itemHeight = static_cast<int>(LOWORD(lParam));
        // Lower items let more rows fit, which reduces the highest top, so the old one may have to
        // come back.
        s.top = std::clamp(s.top, 0, highestTop(hwnd, s));
        barsIfWanted(hwnd, s);
        repaint(hwnd, s);
        return LB_OKAY;
    case LB_GETITEMHEIGHT:
        if (!s.items.empty() && !valid(s, wParam)) return LB_ERR;
        return s.itemHeight;
    case LB_GETITEMRECT: {
        auto* out = reinterpret_cast<RECT*>(lParam);
        if (!out || (!valid(s, wParam) && !(wParam == 0 && s.items.empty()))) return LB_ERR;
        *out = itemRect(hwnd, s, static_cast<int>(wParam));
        return 1;
    }
    case LB_ITEMFROMPOINT: {
        bool outside;
        int index = itemAt(hwnd, s, pointOf(lParam), outside);
        // An empty list answers with item 0 and the high word set to 1, the mark for a point
        // outside.
        if (index < 0) return MAKELONG(0, 1);
        return MAKELONG(static_cast<WORD>(index), outside ? 1 : 0);
    }
    case LB_SETTABSTOPS: {
        auto* stops = reinterpret_cast<const int*>(lParam);
        if (!(listStyle(hwnd) & LBS_USETABSTOPS)) return FALSE;
        s.tabStops.clear();
        int unit = dialogUnit(hwnd);
        if (wParam > 0 && !stops) return FALSE;
        // Stops come in dialog units, four to an average character width, and are kept in pixels:
        // with a width of 8, a stop at 20 becomes 40.
        for (WPARAM i = 0; i < wParam; ++i) s.tabStops.push_back(MulDiv(stops[i], unit, 4));
        if (wParam == 0) s.tabStops.push_back(MulDiv(32, unit, 4));
        repaint(hwnd, s);
        return TRUE;
    }
    case LB_SETCOLUMNWIDTH:
        // A width of 0 makes columnWidth fall back to the client's width, one column across the
        // window.
        s.columnWidth = static_cast<int>(wParam);
        barsIfWanted(hwnd, s);
        repaint(hwnd, s);
        return LB_OKAY;
    case LB_SETHORIZONTALEXTENT:
        s.extent = static_cast<int>(wParam);
        // A smaller extent may no longer reach the old offset, which would leave the items
        // scrolled out of sight.
        s.left = std::clamp(s.left, 0, std::max(0, s.extent - static_cast<int>(clientOf(hwnd).right)));
        barsIfWanted(hwnd, s);
        repaint(hwnd, s);
        return 0;
    case LB_GETHORIZONTALEXTENT: return s.extent;
    default: return LB_ERR;
    }
}

LRESULT itemMessage(HWND hwnd, ListState& s, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case LB_ADDSTRING: return addString(hwnd, s, lParam);
    case LB_INSERTSTRING: return insertString(hwnd, s, wParam, lParam);
    case LB_DELETESTRING: return deleteString(hwnd, s, wParam);
    case LB_RESETCONTENT: resetContent(hwnd, s); return LB_OKAY;
    case LB_GETCOUNT: return count(s);
    case LB_GETTEXT: return getText(hwnd, s, wParam, lParam);
    case LB_GETTEXTLEN:
        if (!valid(s, wParam)) return LB_ERR;
        return hasStrings(listStyle(hwnd)) ? static_cast<LRESULT>(s.items[wParam].text.size()) : static_cast<LRESULT>(sizeof(ULONG_PTR));
    case LB_GETITEMDATA: return valid(s, wParam) ? static_cast<LRESULT>(s.items[wParam].data) : LB_ERR;
    case LB_SETITEMDATA:
        if (!valid(s, wParam)) return LB_ERR;
        // A nonzero value also makes a plain list send WM_DELETEITEM when the item goes, as
        // deleteItem tests for it.
        s.items[wParam].data = static_cast<ULONG_PTR>(lParam);
        return TRUE;
    case LB_FINDSTRING: return find(hwnd, s, wParam, lParam, false);
    case LB_FINDSTRINGEXACT: return find(hwnd, s, wParam, lParam, true);
    case LB_INITSTORAGE:
        // Only memory is set aside; the count does not change. The answer is the number of items
        // that now fit.
        s.items.reserve(s.items.size() + wParam);
        return static_cast<LRESULT>(s.items.capacity());
    case LB_SETLOCALE: {
        LCID before = s.locale;
        s.locale = static_cast<LCID>(wParam);
        return static_cast<LRESULT>(before);
    }
    case LB_GETLOCALE: return static_cast<LRESULT>(s.locale);
    default: return LB_ERR;  // LB_DIR, LB_ADDFILE and LB_SETCOUNT (LBS_NODATA) are not kept
    }
}

// A combo box's list is made with the combo box in its creation parameters.
void created(HWND hwnd, ListState& s, const CREATESTRUCTW* cs) {
    WCHAR name[16]{};
    GetClassNameW(hwnd, name, 16);
    // The class name alone is not enough: created without a combo box in its parameters, such a
    // window behaves as an ordinary list.
    s.combo = lstrcmpiW(name, kComboListClass) == 0 && cs && cs->lpCreateParams;
    // Must be set before ownerOf is called, which for a combo box's list starts from this window.
    if (s.combo) s.comboBox = static_cast<HWND>(cs->lpCreateParams);
    if (HWND owner = ownerOf(hwnd, s)) s.font = reinterpret_cast<HFONT>(SendMessageW(owner, WM_GETFONT, 0, 0));
    // Set before the owner is asked, so that measureItem offers the font's height as the default.
    s.itemHeight = fontHeight(s.font);
    // A list with fixed heights asks the owner just once, here, before it has items; index 0 and
    // an empty item stand for them.
    if (listStyle(hwnd) & LBS_OWNERDRAWFIXED) measureItem(hwnd, s, 0, Item{});
    if (listStyle(hwnd) & LBS_NOREDRAW) s.redraw = false;
    s.bars = listStyle(hwnd) & (WS_VSCROLL | WS_HSCROLL);
    // Needs the final item height, so it comes after the font and the owner's measurement.
    integralHeight(hwnd, s);
    updateBars(hwnd, s);
}

LRESULT CALLBACK listBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = controlState<ListState>(hwnd);
    // Messages can arrive before the state exists or after it is gone; controlLifetime takes those
    // along with the creation itself.
    if (!s || message == WM_NCCREATE) return controlLifetime<ListState>(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // The last chance to tell the owner about the remaining items: their data goes with the
        // state in the next step.
        for (int i = 0; i < count(*s); ++i) deleteItem(hwnd, *s, i);
        return controlLifetime<ListState>(hwnd, message, wParam, lParam);
    }
    // LB_ messages not named in the two groups go to itemMessage, which answers LB_ERR to those it
    // does not know.
    if (message >= LB_ADDSTRING && message <= LB_ITEMFROMPOINT) {
        switch (message) {
        case LB_SETCURSEL: case LB_GETCURSEL: case LB_SETSEL: case LB_GETSEL: case LB_GETSELCOUNT: case LB_GETSELITEMS:
        case LB_SELITEMRANGE: case LB_SELITEMRANGEEX: case LB_SELECTSTRING: case LB_SETANCHORINDEX: case LB_GETANCHORINDEX:
        case LB_SETCARETINDEX: case LB_GETCARETINDEX:
            return selectionMessage(hwnd, *s, message, wParam, lParam);
        case LB_GETTOPINDEX: case LB_SETTOPINDEX: case LB_SETITEMHEIGHT: case LB_GETITEMHEIGHT: case LB_GETITEMRECT:
        case LB_ITEMFROMPOINT: case LB_SETTABSTOPS: case LB_SETCOLUMNWIDTH: case LB_SETHORIZONTALEXTENT: case LB_GETHORIZONTALEXTENT:
            return layoutMessage(hwnd, *s, message, wParam, lParam);
        default: return itemMessage(hwnd, *s, message, wParam, lParam);
        }
    }
    switch (message) {
    case WM_CREATE: created(hwnd, *s, reinterpret_cast<const CREATESTRUCTW*>(lParam)); return 0;
    // A dialog then leaves arrow keys and characters to the list, but keeps Tab and Enter for
    // itself.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SIZE:
        // A taller window shows more rows and reduces the highest top, so the old one may leave
        // blank space below the last item.
        s->top = std::clamp(s->top, 0, highestTop(hwnd, *s));
        barsIfWanted(hwnd, *s);
        return 0;
    case WM_SETREDRAW:
        s->redraw = wParam != 0;
        // Items added while drawing was off were not shown, so the bars and the whole window are
        // brought up to date here.
        if (s->redraw) {
            barsIfWanted(hwnd, *s);
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case WM_KEYDOWN: keyDown(hwnd, *s, wParam); return 0;
    case WM_CHAR: typed(hwnd, *s, static_cast<WCHAR>(wParam)); return 0;
    case WM_LBUTTONDOWN: buttonDown(hwnd, *s, lParam, false); return 0;
    case WM_LBUTTONDBLCLK: buttonDown(hwnd, *s, lParam, true); return 0;
    case WM_MOUSEMOVE: mouseMove(hwnd, *s, lParam); return 0;
    case WM_LBUTTONUP: buttonUp(hwnd, *s, lParam); return 0;
    case WM_CAPTURECHANGED:
        // The bar's tracking of a press gives the mouse up at its end: a
        // list still dropped takes it back.
        if (s->combo && s->hover && lParam == 0 && IsWindowVisible(hwnd)) SetCapture(hwnd);
        // Losing the capture to another window ends the press just as a release does, so a change
        // already made is still reported.
        if (s->tracking && reinterpret_cast<HWND>(lParam) != hwnd) {
            s->tracking = false;
            finishUserChange(hwnd, *s, s->changedByUser);
            s->changedByUser = false;
        }
        return 0;
    case WM_MOUSEWHEEL:
        // One notch is 120 and moves three items. Rolling forward is positive and so brings
        // earlier items into view.
        setTop(hwnd, *s, s->top - static_cast<SHORT>(HIWORD(wParam)) / 120 * 3);
        return 0;
    case WM_VSCROLL:
    case WM_HSCROLL: scrolled(hwnd, *s, message, wParam); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        s->focused = message == WM_SETFOCUS;
        InvalidateRect(hwnd, nullptr, FALSE);
        notify(hwnd, *s, s->focused ? LBN_SETFOCUS : LBN_KILLFOCUS);
        return 0;
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        // Owner-drawn lists keep the height their owner gave.
        if (!ownerDrawn(listStyle(hwnd))) s->itemHeight = fontHeight(s->font);
        // A new font height may leave a part row at the bottom, so the window is fitted again
        // before the bars are computed.
        integralHeight(hwnd, *s);
        barsIfWanted(hwnd, *s);
        if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_ERASEBKGND: return 1;  // the paint fills the background
    case WM_PAINT: paint(hwnd, *s); return 0;
    // While this is on, the mouse handlers take the dropped-list branches, provided the window
    // belongs to a combo box.
    case kListSetHover: s->hover = wParam != 0; return 0;
    default: break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

// Both classes share one procedure; `created` tells them apart by name. Without CS_DBLCLKS no
// WM_LBUTTONDBLCLK would arrive, and so no LBN_DBLCLK would be sent. CS_SAVEBITS lets Windows
// restore the screen under a dropped list when it closes.
void registerListBoxClasses() {
    registerControlClass(u"ListBox", listBoxProc, CS_DBLCLKS | CS_PARENTDC, 32512);
    registerControlClass(kComboListClass, listBoxProc, CS_DBLCLKS | CS_SAVEBITS, 32512);
}

}  // namespace dx::user
