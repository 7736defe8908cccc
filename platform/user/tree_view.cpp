// SysTreeView32: the items, the messages that make and read them, and the
// user's keys and clicks. A selection the user or the program makes is told
// to the parent before the caret moves (TVN_SELCHANGINGW, whose nonzero
// answer keeps the caret where it is) and after (TVN_SELCHANGEDW); a click
// on an item is told as NM_CLICK first, and a nonzero answer keeps the
// selection. The style is read afresh at each use, so TVS_HASBUTTONS,
// TVS_HASLINES and TVS_LINESATROOT take effect when set after creation.
#include "controls.h"
#include "tree_items.h"

#include "win/commctrl.h"
#include "win/strings.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>

namespace dx::user::tree {

// Stores the tree as nodes owned by a map keyed by handle; children, caret, drop and pressed
// merely point at them. Messages to the parent run its code at once, and it may delete items, so
// functions keep a handle across such a call and look the node up again here. Screen order comes
// from rows, rebuilt at each use, and topRow counts in that list. Edits end in changed, which
// brings topRow back into range, sets the scroll bar and repaints. Keys, clicks and TVM_SELECTITEM
// meet in select, and opening and closing in expand.
Node* find(TreeState& s, HTREEITEM handle) {
    auto it = s.nodes.find(handle);
    return it == s.nodes.end() ? nullptr : it->second.get();
}

// cChildren lets a program show an item as having children before it has inserted them, so callers
// must still check the vector before using a child.
bool hasChildren(const Node& n) { return !n.children.empty() || n.cChildren != 0; }
bool expanded(const Node& n) { return (n.state & TVIS_EXPANDED) != 0; }

// The hidden root is not counted: a top-level item has depth 0, its child 1, its grandchild 2.
int depth(const Node& n) {
    int d = 0;
    for (const Node* up = n.parent; up && up->parent; up = up->parent) ++d;
    return d;
}

// Walks parents before their children, which is the order on screen. The hidden root is not in the
// list. The cost grows with the number of shown items, so callers that need several answers keep
// the list.
std::vector<Node*> rows(TreeState& s) {
    std::vector<Node*> out;
    std::function<void(Node&)> walk = [&](Node& parent) {
        for (Node* child : parent.children) {
            out.push_back(child);
            // A closed item's descendants are skipped but keep their own expanded state, and
            // reappear as they were when it opens.
            if (expanded(*child)) walk(*child);
        }
    };
    walk(s.root);
    return out;
}

int rowOf(TreeState& s, const Node* n) {
    std::vector<Node*> all = rows(s);
    auto it = std::find(all.begin(), all.end(), n);
    return it == all.end() ? -1 : static_cast<int>(it - all.begin());
}

namespace {

// Item handles are never used twice in a process, so a stale one finds nothing.
std::atomic<ULONG_PTR> nextHandle{1};

// The keypad's plus and minus, which open and close the caret's item.
constexpr WPARAM kAdd = 0x6B, kSubtract = 0x6D;

// --- Telling the parent ---

TVITEMW itemOf(const Node* n) {
    // With no item the handle stays null, which tells the parent that there is none on that side.
    // The text is not among the fields the mask names.
    TVITEMW item{};
    item.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
    if (!n) return item;
    item.hItem = n->handle;
    item.state = n->state;
    item.stateMask = 0xFFFFFFFFu;
    item.lParam = n->param;
    return item;
}

// The fields are copied into nm before sending, so the parent can read them even after deleting
// the item. The caller's Node pointers may dangle once this returns. Without a parent the answer
// is 0, which callers take as consent.
LRESULT notifyTree(HWND hwnd, UINT code, UINT action, const Node* oldItem, const Node* newItem, POINT pt = {}) {
    HWND parent = GetParent(hwnd);
    if (!parent) return 0;
    NMTREEVIEWW nm{};
    nm.hdr.hwndFrom = hwnd;
    nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd));
    nm.hdr.code = code;
    nm.action = action;
    nm.itemOld = itemOf(oldItem);
    nm.itemNew = itemOf(newItem);
    nm.ptDrag = pt;
    return SendMessageW(parent, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

LRESULT notifySimple(HWND hwnd, UINT code) {
    HWND parent = GetParent(hwnd);
    if (!parent) return 0;
    NMHDR nm{hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), code};
    return SendMessageW(parent, WM_NOTIFY, nm.idFrom, reinterpret_cast<LPARAM>(&nm));
}

// --- Scrolling ---

void updateBar(HWND hwnd, TreeState& s) {
    int count = static_cast<int>(rows(s).size()), page = visibleRows(hwnd, s);
    // With 30 rows and a page of 10, topRow can be at most 20. This comes before the TVS_NOSCROLL
    // exit because the rows are laid out from topRow with or without a bar.
    s.topRow = std::clamp(s.topRow, 0, std::max(0, count - page));
    if (styleOf(hwnd) & TVS_NOSCROLL) return;
    // The range is inclusive, so 30 rows give 0..29, and the page size of 10 makes the thumb stop
    // at 20.
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, count - 1), static_cast<UINT>(page), s.topRow, 0};
    bool needed = count > page;
    if (needed) SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
    ShowScrollBar(hwnd, SB_VERT, needed ? TRUE : FALSE);
}

// Call this after anything that adds, removes, opens, closes or resizes rows; a topRow past the
// new end would otherwise remain.
void changed(HWND hwnd, TreeState& s) {
    updateBar(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Any number may be passed, even a negative one: updateBar clamps it, and the window repaints if
// the clamped row really differs.
void scrollTo(HWND hwnd, TreeState& s, int top) {
    int before = s.topRow;
    s.topRow = top;
    updateBar(hwnd, s);
    if (s.topRow != before) InvalidateRect(hwnd, nullptr, TRUE);
}

bool ensureVisible(HWND hwnd, TreeState& s, Node* n) {
    bool opened = false;
    // Closed ancestors are opened without asking or telling the parent. The loop stops below the
    // hidden root, which has no state of its own to open.
    for (Node* up = n->parent; up && up->parent; up = up->parent)
        if (!expanded(*up)) {
            up->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
            opened = true;
        }
    if (opened) changed(hwnd, s);
    int row = rowOf(s, n), page = std::max(1, visibleRows(hwnd, s));
    // Scrolls no further than needed. With rows 5 to 14 shown, row 3 becomes the first, and row 17
    // becomes the last with 17 - 10 + 1 = 8 on top.
    if (row < s.topRow) scrollTo(hwnd, s, row);
    else if (row >= s.topRow + page) scrollTo(hwnd, s, row - page + 1);
    return true;
}

void vscroll(HWND hwnd, TreeState& s, WORD code) {
    int page = std::max(1, visibleRows(hwnd, s));
    SCROLLINFO info{sizeof info, SIF_TRACKPOS, 0, 0, 0, 0, 0};
    switch (code) {
    case SB_LINEUP: scrollTo(hwnd, s, s.topRow - 1); break;
    case SB_LINEDOWN: scrollTo(hwnd, s, s.topRow + 1); break;
    case SB_PAGEUP: scrollTo(hwnd, s, s.topRow - page); break;
    case SB_PAGEDOWN: scrollTo(hwnd, s, s.topRow + page); break;
    case SB_TOP: scrollTo(hwnd, s, 0); break;
    // Simply a number far past the end, which scrollTo brings back to the last page.
    case SB_BOTTOM: scrollTo(hwnd, s, 1 << 20); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        // The tracked position is read in full here, because the message itself carries just 16
        // bits of it.
        GetScrollInfo(hwnd, SB_VERT, &info);
        scrollTo(hwnd, s, info.nTrackPos);
        break;
    default: break;
    }
}

// --- Selecting and expanding ---

// The caret moves to `to` (or to no item) unless the parent keeps it. The
// parent may change the tree while it hears of the move, so the items are
// found again by their handles afterwards.
bool select(HWND hwnd, TreeState& s, Node* to, UINT action) {
    // Selecting the caret's item again just scrolls to it; the parent hears nothing.
    if (to == s.caret) {
        if (to) ensureVisible(hwnd, s, to);
        return true;
    }
    // Taken before the notification, while both nodes certainly exist.
    HTREEITEM fromHandle = s.caret ? s.caret->handle : nullptr, toHandle = to ? to->handle : nullptr;
    if (notifyTree(hwnd, TVN_SELCHANGINGW, action, s.caret, to)) return false;
    to = toHandle ? find(s, toHandle) : nullptr;
    // The parent deleted the target while being asked, so there is nothing to select.
    if (toHandle && !to) return false;
    Node* from = fromHandle ? find(s, fromHandle) : nullptr;
    // Uses the caret as it stands now rather than the old pointer, since the parent may have moved
    // it or deleted its item in the meantime.
    if (s.caret) s.caret->state &= ~TVIS_SELECTED;
    s.caret = to;
    if (to) {
        to->state |= TVIS_SELECTED;
        ensureVisible(hwnd, s, to);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    // Told last, with the new state already in place. If the old item was deleted, the parent sees
    // none on that side.
    notifyTree(hwnd, TVN_SELCHANGEDW, action, from, to);
    return true;
}

// An item contains itself, which removeSubtree needs: the top of the subtree goes as well. A null
// item is contained nowhere.
bool contains(const Node* ancestor, const Node* n) {
    for (const Node* up = n; up; up = up->parent)
        if (up == ancestor) return true;
    return false;
}

// Opens or closes an item; the user's toggles are told to the parent, who
// may refuse them (TVN_ITEMEXPANDINGW answered nonzero).
bool expand(HWND hwnd, TreeState& s, Node& n, UINT how, bool byUser) {
    // The low two bits hold the action; the flags above them are tested separately.
    UINT action = how & 3;
    if (!hasChildren(n) || action == 0) return false;
    bool open = action == TVE_EXPAND || (action == TVE_TOGGLE && !expanded(n));
    if (how & TVE_COLLAPSERESET) open = false;
    // Already as asked: counts as success, with no notification.
    if (open == expanded(n)) return true;
    UINT told = open ? TVE_EXPAND : TVE_COLLAPSE;
    HTREEITEM handle = n.handle;
    // A refusal ends it, and so does the parent deleting the item while it is asked. The order of
    // the two tests matters, as the lookup must come after the message.
    if (byUser && (notifyTree(hwnd, TVN_ITEMEXPANDINGW, told, nullptr, &n) || !find(s, handle))) return false;
    if (open) n.state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    else n.state &= ~TVIS_EXPANDED;
    // Closing would hide the caret, so it first moves up to the closing item. This goes through
    // select, so the parent is asked about that as well.
    if (!open && s.caret && s.caret != &n && contains(&n, s.caret)) select(hwnd, s, &n, TVC_UNKNOWN);
    changed(hwnd, s);
    // The earlier select may have run the parent's code again, so the item is looked up before it
    // is named in a message.
    if (byUser && find(s, handle)) notifyTree(hwnd, TVN_ITEMEXPANDEDW, told, nullptr, &n);
    return true;
}

// --- Items ---

void setFields(Node& n, const TVITEMW& item) {
    // Fields outside the mask keep their values, and so does the text when the pointer is null.
    if ((item.mask & TVIF_TEXT) && item.pszText) n.text = item.pszText;
    if (item.mask & TVIF_IMAGE) n.image = item.iImage;
    if (item.mask & TVIF_SELECTEDIMAGE) n.selectedImage = item.iSelectedImage;
    if (item.mask & TVIF_PARAM) n.param = item.lParam;
    if (item.mask & TVIF_CHILDREN) n.cChildren = item.cChildren;
    // TVIS_SELECTED set here highlights the item without moving the caret.
    if (item.mask & TVIF_STATE) n.state = (n.state & ~item.stateMask) | (item.state & item.stateMask);
}

HTREEITEM insert(HWND hwnd, TreeState& s, const TVINSERTSTRUCTW* in) {
    if (!in) return nullptr;
    // The hidden root stands in for "no parent", so top-level items have a sibling list like all
    // the others.
    Node* parent = (!in->hParent || in->hParent == TVI_ROOT) ? &s.root : find(s, in->hParent);
    if (!parent) return nullptr;
    auto& siblings = parent->children;
    size_t at = siblings.size();
    HTREEITEM after = in->hInsertAfter;
    // Copied out early because the sorted case compares it before the node exists.
    std::u16string text = (in->item.mask & TVIF_TEXT) && in->item.pszText ? std::u16string(in->item.pszText) : std::u16string();
    if (after == TVI_FIRST) {
        at = 0;
    } else if (after == TVI_SORT) {
        // Stops at the first sibling that sorts after the new text, ignoring case, so equal texts
        // keep their order of insertion. Among "apple" and "Cherry", "banana" goes to index 1. It
        // presumes the siblings are sorted already.
        at = 0;
        while (at < siblings.size() && lstrcmpiW(siblings[at]->text.c_str(), text.c_str()) <= 0) ++at;
    } else if (after && after != TVI_LAST) {
        Node* sibling = find(s, after);
        // The item to insert behind must be a child of the same parent; otherwise nothing is
        // inserted. A null one skips this branch and appends.
        if (!sibling || sibling->parent != parent) return nullptr;
        at = static_cast<size_t>(std::find(siblings.begin(), siblings.end(), sibling) - siblings.begin()) + 1;
    }
    auto node = std::make_unique<Node>();
    node->handle = reinterpret_cast<HTREEITEM>(nextHandle.fetch_add(1));
    node->parent = parent;
    setFields(*node, in->item);
    // Stays valid after the move: the node lives on the heap and the map takes over the owner, not
    // the address.
    Node* raw = node.get();
    s.nodes.emplace(raw->handle, std::move(node));
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(at), raw);
    changed(hwnd, s);
    return raw->handle;
}

// Children come before their parent, so the parent of the window hears of leaves first and nodes
// are freed from the bottom up.
void collect(Node* n, std::vector<Node*>& out) {
    for (Node* child : n->children) collect(child, out);
    out.push_back(n);
}

// The item the caret goes to when its own goes: the next sibling, the one before, the parent.
Node* heir(TreeState& s, Node* gone) {
    // Must run while the item is still in its parent's list, since its neighbours are found from
    // there.
    auto& siblings = gone->parent->children;
    auto it = std::find(siblings.begin(), siblings.end(), gone);
    if (it != siblings.end() && it + 1 != siblings.end()) return *(it + 1);
    if (it != siblings.begin() && it != siblings.end()) return *(it - 1);
    return gone->parent == &s.root ? nullptr : gone->parent;
}

// Handles rather than pointers, because the list is used across notifications that may free nodes.
std::vector<HTREEITEM> handlesOf(Node* top) {
    std::vector<Node*> nodes;
    collect(top, nodes);
    std::vector<HTREEITEM> out;
    for (Node* n : nodes) out.push_back(n->handle);
    return out;
}

// Each item of the subtree is told to the parent before it goes; the parent
// may delete items meanwhile, so each is found again by its handle.
void removeSubtree(HWND hwnd, TreeState& s, Node* top) {
    HTREEITEM topHandle = top->handle;
    for (HTREEITEM h : handlesOf(top))
        if (Node* n = find(s, h)) notifyTree(hwnd, TVN_DELETEITEMW, 0, n, nullptr);
    // The parent may have deleted the whole subtree itself, and then the work is done.
    top = find(s, topHandle);
    if (!top) return;
    // Collected afresh, since the subtree may have changed during the notifications.
    std::vector<Node*> gone;
    collect(top, gone);
    bool caretGoes = s.caret && contains(top, s.caret);
    // Chosen before the item leaves its siblings, and outside the subtree, so it outlives the
    // deletion.
    Node* next = caretGoes ? heir(s, top) : nullptr;
    HTREEITEM nextHandle = next ? next->handle : nullptr;
    auto& siblings = top->parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), top), siblings.end());
    // The pointers into the subtree must be dropped before the nodes below are freed. Any new Node
    // pointer in TreeState needs the same treatment here.
    if (s.drop && contains(top, s.drop)) s.drop = nullptr;
    if (s.pressed && contains(top, s.pressed)) s.pressed = nullptr;
    if (caretGoes) s.caret = nullptr;
    for (Node* n : gone) s.nodes.erase(n->handle);
    if (!nextHandle) return;
    // The answer is not used: the old caret's item is gone, so there is nothing to stay on. That
    // is also why no old item is named.
    notifyTree(hwnd, TVN_SELCHANGINGW, TVC_UNKNOWN, nullptr, next);
    next = find(s, nextHandle);
    // While being asked, the parent may have deleted the heir or selected an item itself; its
    // choice then stands.
    if (!next || s.caret) return;
    s.caret = next;
    next->state |= TVIS_SELECTED;
    notifyTree(hwnd, TVN_SELCHANGEDW, TVC_UNKNOWN, nullptr, next);
}

BOOL deleteItem(HWND hwnd, TreeState& s, HTREEITEM handle) {
    // A null handle or TVI_ROOT empties the tree.
    if (!handle || handle == TVI_ROOT) {
        // A copy, because removeSubtree takes items out of the root's own list during the loop.
        std::vector<Node*> tops = s.root.children;
        for (Node* n : tops)
            if (find(s, n->handle)) removeSubtree(hwnd, s, n);
    } else {
        Node* n = find(s, handle);
        if (!n) return FALSE;
        removeSubtree(hwnd, s, n);
    }
    // removeSubtree leaves the scroll bar and repainting to its callers, so emptying a large tree
    // does this once.
    changed(hwnd, s);
    return TRUE;
}

BOOL getItem(TreeState& s, TVITEMW* item) {
    if (!item) return FALSE;
    Node* n = find(s, item->hItem);
    if (!n) return FALSE;
    if ((item->mask & TVIF_TEXT) && item->pszText && item->cchTextMax > 0) {
        // Leaves room for the terminator: with cchTextMax 5, "Folder" is returned as "Fold".
        size_t length = std::min(n->text.size(), static_cast<size_t>(item->cchTextMax - 1));
        std::memcpy(item->pszText, n->text.data(), length * sizeof(WCHAR));
        item->pszText[length] = 0;
    }
    if (item->mask & TVIF_IMAGE) item->iImage = n->image;
    if (item->mask & TVIF_SELECTEDIMAGE) item->iSelectedImage = n->selectedImage;
    if (item->mask & TVIF_PARAM) item->lParam = n->param;
    if (item->mask & TVIF_STATE) item->state = n->state & item->stateMask;
    // A nonzero count given by the program wins over the real children; otherwise the answer is 1
    // or 0, not their number.
    if (item->mask & TVIF_CHILDREN) item->cChildren = n->cChildren ? n->cChildren : (n->children.empty() ? 0 : 1);
    return TRUE;
}

BOOL setItem(HWND hwnd, TreeState& s, const TVITEMW* item) {
    if (!item) return FALSE;
    Node* n = find(s, item->hItem);
    if (!n) return FALSE;
    setFields(*n, *item);
    // A full update, not just a repaint, because TVIF_STATE can set or clear TVIS_EXPANDED and so
    // change the rows.
    changed(hwnd, s);
    return TRUE;
}

// Must not be given the hidden root, which has no parent. Nodes from find never are, as the root
// is not in the map.
Node* sibling(Node* n, int step) {
    auto& siblings = n->parent->children;
    auto it = std::find(siblings.begin(), siblings.end(), n);
    std::ptrdiff_t at = (it - siblings.begin()) + step;
    if (at < 0 || at >= static_cast<std::ptrdiff_t>(siblings.size())) return nullptr;
    return siblings[static_cast<size_t>(at)];
}

// Steps along the screen order, so it crosses levels: the row after an open item is its first
// child. A hidden item has no row and gives null.
Node* visibleStep(TreeState& s, Node* n, int step) {
    std::vector<Node*> all = rows(s);
    auto it = std::find(all.begin(), all.end(), n);
    if (it == all.end()) return nullptr;
    std::ptrdiff_t at = (it - all.begin()) + step;
    if (at < 0 || at >= static_cast<std::ptrdiff_t>(all.size())) return nullptr;
    return all[static_cast<size_t>(at)];
}

Node* nextItem(TreeState& s, UINT how, HTREEITEM handle) {
    std::vector<Node*> all;
    // These relations need no item, so they are answered before the handle is looked up and
    // whatever it holds is ignored.
    switch (how) {
    case TVGN_ROOT: return s.root.children.empty() ? nullptr : s.root.children.front();
    case TVGN_CARET: return s.caret;
    case TVGN_DROPHILITE: return s.drop;
    case TVGN_FIRSTVISIBLE:
        all = rows(s);
        return s.topRow < static_cast<int>(all.size()) ? all[static_cast<size_t>(s.topRow)] : nullptr;
    case TVGN_LASTVISIBLE:
        all = rows(s);
        // The last row of the whole open tree, which may lie below the window.
        return all.empty() ? nullptr : all.back();
    default: break;
    }
    // Asking for the child of nothing or of TVI_ROOT gives the first top-level item.
    Node* n = (how == TVGN_CHILD && (!handle || handle == TVI_ROOT)) ? &s.root : find(s, handle);
    if (!n) return nullptr;
    switch (how) {
    case TVGN_NEXT: return sibling(n, 1);
    case TVGN_PREVIOUS: return sibling(n, -1);
    // The hidden root has no handle to give out, so a top-level item has no parent here.
    case TVGN_PARENT: return n->parent == &s.root ? nullptr : n->parent;
    case TVGN_CHILD: return n->children.empty() ? nullptr : n->children.front();
    case TVGN_NEXTVISIBLE: return visibleStep(s, n, 1);
    case TVGN_PREVIOUSVISIBLE: return visibleStep(s, n, -1);
    default: return nullptr;
    }
}

BOOL selectItem(HWND hwnd, TreeState& s, UINT how, HTREEITEM handle) {
    // A null handle means "no item" and clears the caret or the drop highlight; a stale one fails.
    Node* n = handle ? find(s, handle) : nullptr;
    if (handle && !n) return FALSE;
    switch (how) {
    case TVGN_CARET: return select(hwnd, s, n, TVC_UNKNOWN) ? TRUE : FALSE;
    case TVGN_DROPHILITE:
        // The old mark is removed before the new one is set, so naming the same item again keeps
        // it marked.
        if (s.drop) s.drop->state &= ~TVIS_DROPHILITED;
        s.drop = n;
        if (n) n->state |= TVIS_DROPHILITED;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case TVGN_FIRSTVISIBLE:
        if (!n) return FALSE;
        ensureVisible(hwnd, s, n);
        // The item goes to the top as far as the end allows: with 30 rows and a page of 10, row 25
        // gives topRow 20.
        scrollTo(hwnd, s, rowOf(s, n));
        return TRUE;
    default: return FALSE;
    }
}

BOOL itemRect(HWND hwnd, TreeState& s, BOOL textOnly, RECT* r) {
    if (!r) return FALSE;
    HTREEITEM handle;
    // TVM_GETITEMRECT passes the item's handle in the first bytes of the rectangle it wants
    // filled. It must be read before the result overwrites it.
    std::memcpy(&handle, r, sizeof handle);
    Node* n = find(s, handle);
    int row = n ? rowOf(s, n) : -1;
    if (row < 0) return FALSE;
    ItemLayout l = layoutOf(hwnd, s, *n, row);
    *r = textOnly ? l.text : l.row;
    return TRUE;
}

Node* hitTest(HWND hwnd, TreeState& s, POINT pt, UINT& flags) {
    RECT client;
    GetClientRect(hwnd, &client);
    flags = 0;
    if (pt.x < 0) flags |= TVHT_TOLEFT;
    if (pt.x >= client.right) flags |= TVHT_TORIGHT;
    if (pt.y < 0) flags |= TVHT_ABOVE;
    if (pt.y >= client.bottom) flags |= TVHT_BELOW;
    // A point outside the window names no item, though it may carry two flags, such as above and
    // left.
    if (flags) return nullptr;
    // With topRow 4 and rows 18 high, y = 45 is 4 + 2 = row 6.
    int row = s.topRow + pt.y / rowHeight(hwnd, s);
    std::vector<Node*> all = rows(s);
    if (row >= static_cast<int>(all.size())) {
        flags = TVHT_NOWHERE;
        return nullptr;
    }
    Node* n = all[static_cast<size_t>(row)];
    ItemLayout l = layoutOf(hwnd, s, *n, row);
    int half = 5;
    // The button answers within 5 pixels of its column's centre, and not on an item without
    // children.
    bool button = l.button >= 0 && (styleOf(hwnd) & TVS_HASBUTTONS) && hasChildren(*n) && pt.x >= l.button - half && pt.x <= l.button + half;
    // Tested before the indent, as the button's column would otherwise count as part of it.
    // Without an image list the image rectangle is empty and never matches.
    if (button) flags = TVHT_ONITEMBUTTON;
    else if (pt.x >= l.image.left && pt.x < l.image.right) flags = TVHT_ONITEMICON;
    else if (pt.x >= l.text.left && pt.x < l.text.right) flags = TVHT_ONITEMLABEL;
    else if (pt.x < l.image.left || pt.x < l.text.left) flags = TVHT_ONITEMINDENT;
    else flags = TVHT_ONITEMRIGHT;
    return n;
}

// --- The user ---

void keyDown(HWND hwnd, TreeState& s, WPARAM vk) {
    std::vector<Node*> all = rows(s);
    if (all.empty()) return;
    Node* at = s.caret ? s.caret : all.front();
    // A page is one row less than fits, so one row stays in sight as a guide. A hidden caret has
    // row -1 and counts as the first row.
    int row = std::max(0, rowOf(s, at)), last = static_cast<int>(all.size()) - 1, page = std::max(1, visibleRows(hwnd, s) - 1);
    auto go = [&](int r) { select(hwnd, s, all[static_cast<size_t>(std::clamp(r, 0, last))], TVC_BYKEYBOARD); };
    switch (vk) {
    // Without a caret, up and down both select the first item instead of stepping from it.
    case VK_UP: go(s.caret ? row - 1 : 0); break;
    case VK_DOWN: go(s.caret ? row + 1 : 0); break;
    case VK_HOME: go(0); break;
    case VK_END: go(last); break;
    case VK_PRIOR: go(row - page); break;
    case VK_NEXT: go(row + page); break;
    case VK_LEFT:
        // Left closes an open item, and on a closed or childless one goes to the parent; a
        // top-level item stays.
        if (expanded(*at) && hasChildren(*at)) expand(hwnd, s, *at, TVE_COLLAPSE, true);
        else if (at->parent != &s.root) select(hwnd, s, at->parent, TVC_BYKEYBOARD);
        break;
    case VK_RIGHT:
        if (!hasChildren(*at)) break;
        // Right first opens the item and, when pressed again, enters it. An item that merely
        // claims children has none to enter.
        if (!expanded(*at)) expand(hwnd, s, *at, TVE_EXPAND, true);
        else if (!at->children.empty()) select(hwnd, s, at->children.front(), TVC_BYKEYBOARD);
        break;
    case kAdd: expand(hwnd, s, *at, TVE_EXPAND, true); break;
    case kSubtract: expand(hwnd, s, *at, TVE_COLLAPSE, true); break;
    case VK_RETURN: notifySimple(hwnd, NM_RETURN); break;
    default: break;
    }
}

// A typed character selects the next shown item whose text begins with it.
void typed(HWND hwnd, TreeState& s, WCHAR c) {
    std::vector<Node*> all = rows(s);
    // Characters below the space are control codes, such as the one Enter or Tab produces.
    if (all.empty() || c < 0x20) return;
    int from = s.caret ? rowOf(s, s.caret) : -1;
    WCHAR key[2]{c, 0};
    CharUpperW(key);
    for (size_t step = 1; step <= all.size(); ++step) {
        // Begins behind the caret and wraps, reaching the caret's own item last. With 5 rows and
        // the caret on row 3 the order is 4, 0, 1, 2, 3; without a caret it starts at row 0.
        Node* n = all[(static_cast<size_t>(from + 1) + step - 1) % all.size()];
        if (n->text.empty()) continue;
        WCHAR first[2]{n->text[0], 0};
        // Both sides are raised to upper case, so the match ignores case.
        CharUpperW(first);
        if (first[0] == key[0]) {
            select(hwnd, s, n, TVC_BYKEYBOARD);
            return;
        }
    }
}

void buttonDown(HWND hwnd, TreeState& s, POINT pt, bool twice) {
    if (GetFocus() != hwnd) SetFocus(hwnd);
    UINT flags = 0;
    Node* n = hitTest(hwnd, s, pt, flags);
    s.pressed = nullptr;
    if (!n) return;
    // The button acts on the press itself and leaves pressed null, so the release that follows
    // selects nothing.
    if (flags & TVHT_ONITEMBUTTON) {
        expand(hwnd, s, *n, TVE_TOGGLE, true);
        return;
    }
    if (twice && (flags & TVHT_ONITEM)) {
        HTREEITEM handle = n->handle;
        // A nonzero answer to NM_DBLCLK keeps the item as it is. The item is found again because
        // the parent may have deleted it.
        if (!notifySimple(hwnd, NM_DBLCLK) && (n = find(s, handle))) expand(hwnd, s, *n, TVE_TOGGLE, true);
        return;
    }
    if (flags & TVHT_ONITEM) {
        // Selection waits for the release; the capture makes sure that it arrives here.
        s.pressed = n;
        SetCapture(hwnd);
    }
}

void buttonUp(HWND hwnd, TreeState& s, POINT pt) {
    // Kept in a local and cleared first, because ReleaseCapture sends WM_CAPTURECHANGED, whose
    // handler clears the member as well.
    Node* pressed = s.pressed;
    s.pressed = nullptr;
    if (GetCapture() == hwnd) ReleaseCapture();
    if (!pressed) return;
    UINT flags = 0;
    Node* n = hitTest(hwnd, s, pt, flags);
    // The release must fall on the same item as the press; dragging off it cancels the click.
    if (n != pressed || !(flags & TVHT_ONITEM)) return;
    HTREEITEM handle = pressed->handle;
    if (notifySimple(hwnd, NM_CLICK)) return;
    if ((n = find(s, handle))) select(hwnd, s, n, TVC_BYMOUSE);
}

void setImageList(HWND hwnd, TreeState& s, WPARAM which, HIMAGELIST list, LRESULT& before) {
    HIMAGELIST& slot = which == TVSIL_STATE ? s.stateImages : s.images;
    before = reinterpret_cast<LRESULT>(slot);
    slot = list;
    changed(hwnd, s);
}

LRESULT treeMessage(HWND hwnd, TreeState& s, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case TVM_INSERTITEMW: return reinterpret_cast<LRESULT>(insert(hwnd, s, reinterpret_cast<const TVINSERTSTRUCTW*>(lParam)));
    case TVM_DELETEITEM: return deleteItem(hwnd, s, reinterpret_cast<HTREEITEM>(lParam));
    case TVM_GETITEMW: return getItem(s, reinterpret_cast<TVITEMW*>(lParam));
    case TVM_SETITEMW: return setItem(hwnd, s, reinterpret_cast<const TVITEMW*>(lParam));
    case TVM_GETNEXTITEM: {
        Node* n = nextItem(s, static_cast<UINT>(wParam), reinterpret_cast<HTREEITEM>(lParam));
        return reinterpret_cast<LRESULT>(n ? n->handle : nullptr);
    }
    case TVM_SELECTITEM: return selectItem(hwnd, s, static_cast<UINT>(wParam), reinterpret_cast<HTREEITEM>(lParam));
    case TVM_EXPAND: {
        Node* n = find(s, reinterpret_cast<HTREEITEM>(lParam));
        // A program's own request neither asks nor tells the parent about the expansion.
        return n && expand(hwnd, s, *n, static_cast<UINT>(wParam), false) ? TRUE : FALSE;
    }
    case TVM_GETITEMRECT: return itemRect(hwnd, s, static_cast<BOOL>(wParam), reinterpret_cast<RECT*>(lParam));
    case TVM_HITTEST: {
        auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
        if (!info) return 0;
        Node* n = hitTest(hwnd, s, info->pt, info->flags);
        info->hItem = n ? n->handle : nullptr;
        return reinterpret_cast<LRESULT>(info->hItem);
    }
    case TVM_GETCOUNT: return static_cast<LRESULT>(s.nodes.size());
    case TVM_GETINDENT: return s.indent;
    case TVM_SETINDENT:
        s.indent = std::max(static_cast<int>(wParam), 5);
        changed(hwnd, s);
        return 0;
    case TVM_GETIMAGELIST: return reinterpret_cast<LRESULT>(wParam == TVSIL_STATE ? s.stateImages : s.images);
    case TVM_SETIMAGELIST: {
        // Other kinds of list are refused, as setImageList would take any of them for the normal
        // one.
        if (wParam != TVSIL_NORMAL && wParam != TVSIL_STATE) return 0;
        LRESULT before = 0;
        setImageList(hwnd, s, wParam, reinterpret_cast<HIMAGELIST>(lParam), before);
        return before;
    }
    case TVM_GETVISIBLECOUNT: return visibleRows(hwnd, s);
    case TVM_ENSUREVISIBLE: {
        Node* n = find(s, reinterpret_cast<HTREEITEM>(lParam));
        return n ? ensureVisible(hwnd, s, n) : FALSE;
    }
    case TVM_GETITEMHEIGHT: return rowHeight(hwnd, s);
    case TVM_SETITEMHEIGHT: {
        int before = rowHeight(hwnd, s);
        // -1 returns to the height worked out from font and images. Anything else is at least 1,
        // since hitTest divides by the row height.
        s.itemHeight = static_cast<SHORT>(wParam) == -1 ? 0 : std::max(1, static_cast<int>(static_cast<SHORT>(wParam)));
        changed(hwnd, s);
        return before;
    }
    case TVM_SETBKCOLOR:
    case TVM_SETTEXTCOLOR: {
        COLORREF& colour = message == TVM_SETBKCOLOR ? s.background : s.textColour;
        COLORREF before = colour;
        colour = static_cast<COLORREF>(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        // Widened through a signed type, so CLR_NONE comes back as -1 in 64 bits too.
        return static_cast<LRESULT>(static_cast<LONG>(before));
    }
    case TVM_GETBKCOLOR: return static_cast<LRESULT>(static_cast<LONG>(s.background));
    case TVM_GETTEXTCOLOR: return static_cast<LRESULT>(static_cast<LONG>(s.textColour));
    case TVM_GETITEMSTATE: {
        Node* n = find(s, reinterpret_cast<HTREEITEM>(wParam));
        return n ? static_cast<LRESULT>(n->state & static_cast<UINT>(lParam)) : 0;
    }
    default: return 0;
    }
}

LRESULT CALLBACK treeViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = controlState<TreeState>(hwnd);
    if (!s || message == WM_NCCREATE || message == WM_NCDESTROY) return controlLifetime<TreeState>(hwnd, message, wParam, lParam);
    // Takes the whole block of tree view messages; one that treeMessage does not handle answers 0.
    if (message >= TV_FIRST && message < TV_FIRST + 0x100) return treeMessage(hwnd, *s, message, wParam, lParam);
    POINT pt{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
    switch (message) {
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN: keyDown(hwnd, *s, wParam); return 0;
    case WM_CHAR: typed(hwnd, *s, static_cast<WCHAR>(wParam)); return 0;
    case WM_LBUTTONDOWN: buttonDown(hwnd, *s, pt, false); return 0;
    case WM_LBUTTONDBLCLK: buttonDown(hwnd, *s, pt, true); return 0;
    case WM_LBUTTONUP: buttonUp(hwnd, *s, pt); return 0;
    case WM_RBUTTONUP: notifySimple(hwnd, NM_RCLICK); return 0;
    case WM_CAPTURECHANGED:
        // Losing the capture to another window cancels the click, and nothing is selected.
        if (reinterpret_cast<HWND>(lParam) != hwnd) s->pressed = nullptr;
        return 0;
    case WM_VSCROLL: vscroll(hwnd, *s, LOWORD(wParam)); return 0;
    // One notch is 120 and moves three rows: a turn away from the user by one notch lowers topRow
    // by 3.
    case WM_MOUSEWHEEL: scrollTo(hwnd, *s, s->topRow - static_cast<SHORT>(HIWORD(wParam)) / 120 * 3); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        s->focused = message == WM_SETFOCUS;
        InvalidateRect(hwnd, nullptr, TRUE);
        notifySimple(hwnd, s->focused ? NM_SETFOCUS : NM_KILLFOCUS);
        return 0;
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        // A new font can change the row height and with it the number of rows that fit, even if no
        // repaint is asked for.
        updateBar(hwnd, *s);
        if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_SIZE:
    // A new size or style changes how many rows fit and whether a bar is wanted. DefWindowProcW
    // still gets the message.
    case WM_STYLECHANGED: changed(hwnd, *s); break;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: paint(hwnd, *s); return 0;
    case WM_DESTROY: {
        // Each item is still reported with TVN_DELETEITEMW, so the program can release what it
        // keeps in the item's parameter. It happens here, while the tree's state still exists; a
        // copy is walked because the list shrinks.
        std::vector<Node*> tops = s->root.children;
        for (Node* n : tops)
            if (find(*s, n->handle)) removeSubtree(hwnd, *s, n);
        break;
    }
    default: break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace
}  // namespace dx::user::tree

namespace dx::user {
// No redraw styles are needed, because WM_SIZE invalidates the window through changed.
void registerTreeViewClass() { registerControlClass(WC_TREEVIEWW, tree::treeViewProc, CS_DBLCLKS, 32512); }
}  // namespace dx::user
