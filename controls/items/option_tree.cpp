// Type 35: settings as the nodes of a tree view. Each record is one node
// whose text shows its setting's value between "<" and ">"; nodes come and
// go with their conditions; the item's setting is the selected node's id,
// and a node may name a child item set shown while it is selected.
#include "items/builtin_types.h"
#include "items/option_tree_parts.h"

#include "controls/child_sets.h"
#include "controls/item_engine.h"
#include "controls/pool.h"
#include "controls/sheet_services.h"
#include "controls/sheet_window.h"

#include <win/modules.h>
#include <win/resources.h>
#include <win/strings.h>
#include <win/user.h>
#include <win/user_windows.h>

#include <cstring>

namespace uic {
namespace {

// Turns an item's records into tree nodes and keeps the tree, the stored setting and the child
// sets in step. The state hangs on the tree window as a property, and its node table mirrors the
// nodes in the tree. synchronise does the main work: it gets or builds that state, walks the
// records to add or update nodes, removes the ones whose conditions failed, selects a node and
// marks the child sets. Moves made in the tree come back through selectionChange, which stores the
// new id and leaves the tree to be put right by a later synchronise. releaseState ends the state
// when the item is destroyed.
constexpr LONG kRemovalsPerPass = 256;
// Icon number 5 is resource 32005 in the sheet's own modules and 64005 in the common library.
constexpr UINT kSheetIconBase = 32000, kCommonIconBase = 64000;

// The numbers of a record's first text, in this order. A kind other than 0 gives the node an
// expand button, and kind 2 with parent 0 may stand at the top level.
struct Descriptor {
    LONG id = 0, kind = 0, parent = 0;
};

// Nodes to take out are gathered during the walk and removed after it, so a later record can still
// find a parent that is on its way out.
struct Removal {
    HTREEITEM parentItem;
    LONG id;
};

const SubListRecord* records(const ItemDescription* item) { return static_cast<const SubListRecord*>(item->entries); }
// A null entry array counts as empty, so loops over the records need no check of their own.
DWORD recordCount(const ItemDescription* item) { return item->entries ? item->entryCount : 0; }

OptionTreeData* stateOf(HWND tree) {
    return static_cast<OptionTreeData*>(GetPropW(tree, reinterpret_cast<LPCWSTR>(kOptionTreeProperty)));
}

// Free entries hold -1: no id below 0 names a node.
OptionNode* findNode(OptionTreeData& s, LONG id) {
    if (id < 0) return nullptr;
    // nodeCount is the highest number of entries used so far, not the number of live nodes, so
    // freed entries are passed over here.
    for (LONG i = 0; i < s.nodeCount; ++i)
        if (s.nodes[i].nodeId == id) return &s.nodes[i];
    return nullptr;
}

// iconImages holds the image index plus one, with 0 for no image. An icon stored as image 3 is
// kept as 4 and gives 3 here; one that was not loaded gives 0 - 1 = -1.
INT imageOf(const OptionTreeData& s, LONG icon) {
    return icon >= 0 && icon < kIconNumbers ? s.iconImages[icon] - 1 : -1;
}

Descriptor readDescriptor(HWND tree, PageData* d, const SubListRecord& r) {
    Descriptor n;
    LPCWSTR text = loadSheetText(d, d->moduleInstance, static_cast<UINT>(r.pairs[0].value), 0);
    n.id = static_cast<LONG>(parseNumber(&text, u','));
    n.kind = static_cast<LONG>(parseNumber(&text, u','));
    n.parent = static_cast<LONG>(parseNumber(&text, u';'));
    // A node without a parent that is not of kind 2 is hung below the first root. If that root has
    // id 5, a record with id 7, kind 0 and parent 0 gets parent 5. With no root yet the parent
    // becomes -1, which keepNode refuses until a later pass.
    if (n.id != 0 && n.parent == 0 && n.kind < 2) {
        // Under the tree's first top-level node, when there is one.
        auto first = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
        TVITEMW it{};
        it.mask = TVIF_PARAM;
        it.hItem = first;
        n.parent = first && SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it)) ? parameterNode(it.lParam)
                                                                                              : -1;
    }
    return n;
}

// The fourth number of the label pair: the child set it names (from 1).
LONG setOfRecord(PageData* d, const SubListRecord& r, WCHAR last) {
    LPCWSTR text = loadSheetText(d, d->moduleInstance, static_cast<UINT>(r.pairs[1].value), 0);
    for (int i = 0; i < 3; ++i) parseNumber(&text, u',');
    // With the numbers 4, 5, 120 and 2 the result is 2, which the callers pass on as set 1. A
    // result of 0 means the record names no set.
    return static_cast<LONG>(parseNumber(&text, last));
}

// The first module that has the icon wins: the resource module, then the sheet's module, then the
// common library.
HICON loadIcon(PageData* d, HMODULE common, LONG number) {
    const auto id = static_cast<UINT>(number);
    if (HICON i = LoadIconW(d->resourceInstance, MAKEINTRESOURCEW(kSheetIconBase + id))) return i;
    if (HICON i = LoadIconW(d->moduleInstance, MAKEINTRESOURCEW(kSheetIconBase + id))) return i;
    return common ? LoadIconW(common, MAKEINTRESOURCEW(kCommonIconBase + id)) : nullptr;
}

void gatherIcon(OptionTreeData& s, PageData* d, HMODULE common, LONG number) {
    // Numbers outside the table get no image.
    if (number < 0 || number >= kIconNumbers || s.iconImages[number] != 0) return;
    HICON icon = loadIcon(d, common, number);
    if (icon == nullptr) return;
    // A failed append returns -1 and so is stored as 0, the same mark as an icon that was not
    // loaded.
    s.iconImages[number] = ImageList_ReplaceIcon(s.imageList, -1, icon) + 1;
}

// Loads the icons of every record, whatever its condition, because makeState calls this only once.
// Nodes that appear later then find their images ready. Pair 0 is skipped, as it holds the
// descriptor and no icons.
void gatherIcons(OptionTreeData& s, const ItemDescription* item, PageData* d) {
    HMODULE common = LoadLibraryW(u"COMPSTUI.DLL");
    if (reinterpret_cast<ULONG_PTR>(common) < 32) common = nullptr;
    for (DWORD r = 0; r < recordCount(item); ++r) {
        const SubListRecord& rec = records(item)[r];
        for (DWORD p = 1; rec.pairs && rec.pairCount >= 2 && p < rec.pairCount; ++p) {
            NodeIcons icons;
            readIconPair(lookupSheetText(d, d->moduleInstance, d->resourceInstance, static_cast<UINT>(rec.pairs[p].value), 0),
                         icons);
            gatherIcon(s, d, common, icons.normal);
            gatherIcon(s, d, common, icons.selected);
        }
    }
    // The image list keeps its own copy of each image, so the library is no longer needed.
    if (common) FreeLibrary(common);
}

// Returns the existing state when there is one, so each synchronise can call it. On the first call
// it also sets up the tree's styles, images and background. Null means that memory ran out and
// nothing was attached to the window.
OptionTreeData* makeState(HWND tree, const ItemDescription* item, PageData* d) {
    if (OptionTreeData* s = stateOf(tree)) return s;
    auto* s = static_cast<OptionTreeData*>(PoolAlloc(sizeof(OptionTreeData)));
    auto* nodes = static_cast<OptionNode*>(PoolAlloc(sizeof(OptionNode) * kMaxNodes));
    if (s == nullptr || nodes == nullptr) {
        PoolFree(s);
        PoolFree(nodes);
        return nullptr;
    }
    // Zero is the right start for the fields: no nodes, no image for any icon number, and no saved
    // window procedure.
    std::memset(s, 0, sizeof *s);
    s->nodes = nodes;
    SetPropW(tree, reinterpret_cast<LPCWSTR>(kOptionTreeProperty), s);
    SetWindowLongW(tree, GWL_STYLE, GetWindowLongW(tree, GWL_STYLE) | static_cast<LONG>(TVS_HASBUTTONS | TVS_HASLINES));
    // Read by the painting code, which uses muted colours when this is 0.
    s->normalLook = (d->flags & kRestrictedSheet) ? 0 : 1;
    s->imageList = ImageList_Create(16, 16, ILC_MASK, 10, 5);
    // Needs the image list made just above, since gatherIcon appends to it.
    gatherIcons(*s, item, d);
    SendMessageW(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(s->imageList));
    SendMessageW(tree, TVM_SETBKCOLOR, 0, static_cast<LPARAM>(CLR_NONE));
    return s;
}

// What a record wants its node to show. keepNode fills it in, and setNode or insertNode carries it
// into the tree.
struct NodeText {
    std::u16string text;
    NodeIcons icons;
    bool changed;
    LONG kind;
};

// Reads what the tree holds now and sends only the parts that differ. When nothing differs the
// mask stays 0 and no TVM_SETITEMW is sent.
void setNode(HWND tree, OptionTreeData& s, const OptionNode& node, const NodeText& n, LONG id) {
    WCHAR old[kNodeTextLength] = {};
    TVITEMW it{};
    it.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE | TVIF_CHILDREN;
    it.hItem = node.treeItem;
    it.pszText = old;
    it.cchTextMax = kNodeTextLength;
    if (!SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it))) return;
    TVITEMW set{};
    set.hItem = node.treeItem;
    const int children = n.kind != 0 ? 1 : 0;
    if ((it.cChildren != 0) != (children != 0)) {
        set.mask |= TVIF_CHILDREN;
        set.cChildren = children;
    }
    if (it.iImage != imageOf(s, n.icons.normal)) {
        set.mask |= TVIF_IMAGE;
        set.iImage = imageOf(s, n.icons.normal);
    }
    if (it.iSelectedImage != imageOf(s, n.icons.selected)) {
        set.mask |= TVIF_SELECTEDIMAGE;
        set.iSelectedImage = imageOf(s, n.icons.selected);
    }
    const bool textDiffers = lstrcmpW(old, n.text.c_str()) != 0;
    // The old positions stay valid as long as the text is the same; they are worked out again only
    // when it changes.
    LONG start = parameterValueStart(it.lParam), end = parameterValueEnd(it.lParam);
    if (textDiffers) {
        set.mask |= TVIF_TEXT;
        set.pszText = const_cast<LPWSTR>(n.text.c_str());
        valuePositions(n.text, start, end);
    }
    // The parameter packs the changed flag, the value's positions and the id. It can differ while
    // the text does not, for example when only the changed flag flips.
    const LPARAM parameter = nodeParameter(n.changed, start, end, id);
    if (parameter != it.lParam) {
        set.mask |= TVIF_PARAM;
        set.lParam = parameter;
    }
    if (set.mask != 0) SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&set));
}

// After the sibling with the greatest id below this one; a new top-level
// node first.
HTREEITEM insertAfter(const OptionTreeData& s, HTREEITEM parentItem, LONG id) {
    if (parentItem == TVI_ROOT) return TVI_FIRST;
    HTREEITEM after = TVI_FIRST;
    LONG best = -1;
    for (LONG i = 0; i < s.nodeCount; ++i) {
        const OptionNode& n = s.nodes[i];
        // With siblings 3, 5 and 9 in the table and a new id 7, best ends at 5 and the node goes
        // after that one. The order of the table does not matter, which it must not, as freed
        // entries are used again. With no smaller sibling the node goes first.
        if (n.nodeId >= 0 && n.parentItem == parentItem && n.nodeId < id && n.nodeId > best) {
            best = n.nodeId;
            after = n.treeItem;
        }
    }
    return after;
}

void insertNode(HWND tree, OptionTreeData& s, HTREEITEM parentItem, const NodeText& n, LONG id) {
    OptionNode* slot = nullptr;
    // Entries freed by removeNode are used again before the table grows.
    for (LONG i = 0; i < s.nodeCount && slot == nullptr; ++i)
        if (s.nodes[i].nodeId == -1) slot = &s.nodes[i];
    if (slot == nullptr && s.nodeCount < kMaxNodes) slot = &s.nodes[s.nodeCount++];
    // A full table inserts nothing: a node it cannot record could never be
    // found, updated or removed again.
    if (slot == nullptr) return;
    LONG start = 0, end = 0;
    valuePositions(n.text, start, end);
    TVINSERTSTRUCTW ins{};
    ins.hParent = parentItem;
    ins.hInsertAfter = insertAfter(s, parentItem, id);
    ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_PARAM | TVIF_STATE | TVIF_SELECTEDIMAGE;
    ins.item.pszText = const_cast<LPWSTR>(n.text.c_str());
    ins.item.iImage = imageOf(s, n.icons.normal);
    ins.item.iSelectedImage = imageOf(s, n.icons.selected);
    ins.item.lParam = nodeParameter(n.changed, start, end, id);
    if (n.kind != 0) {
        ins.item.mask |= TVIF_CHILDREN;
        ins.item.cChildren = 1;
        // A node that can have children goes in already expanded, before any child exists.
        ins.item.state = ins.item.stateMask = TVIS_EXPANDED;
    }
    auto made = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
    if (made == nullptr) {
        // The entry goes back to being free. nodeCount may have grown, but the entry is found
        // again by the next insertion.
        slot->nodeId = -1;
        return;
    }
    *slot = OptionNode{parentItem, id, made};
}

void removeNode(HWND tree, OptionTreeData& s, LONG id) {
    OptionNode* node = findNode(s, id);
    if (node == nullptr) return;
    // Kept in a local because the entry is cleared before the tree item is deleted.
    const HTREEITEM item = node->treeItem;
    // Free the node and every node below it, outward from the node.
    bool freed = true;
    node->nodeId = -1;
    HTREEITEM gone[kMaxNodes];
    LONG goneCount = 0;
    gone[goneCount++] = item;
    // Sweeps until a pass frees nothing, because a child may sit before its parent in the table.
    // If a grandchild is in entry 0 and its parent in entry 5, the first sweep frees entry 5 and
    // the second frees entry 0.
    while (freed) {
        freed = false;
        for (LONG i = 0; i < s.nodeCount; ++i) {
            OptionNode& n = s.nodes[i];
            if (n.nodeId < 0) continue;
            for (LONG g = 0; g < goneCount; ++g) {
                if (n.parentItem != gone[g]) continue;
                if (goneCount < kMaxNodes) gone[goneCount++] = n.treeItem;
                n = OptionNode{nullptr, -1, nullptr};
                freed = true;
                break;
            }
        }
    }
    *node = OptionNode{nullptr, -1, nullptr};
    // The tree view deletes all items below this one too, so their entries had to be freed as
    // well; otherwise the table would keep handles to deleted items.
    SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item));
}

// Tells each child set named by a record whether it is wanted, which holds for a record whose id
// is the selected one. The caller passes -1 when no node is selected. SyncChildSets runs once,
// after all the marks are set.
void markSets(HWND page, const ItemDescription* item, PageData* d, LONG selected) {
    for (DWORD r = 0; r < recordCount(item); ++r) {
        const SubListRecord& rec = records(item)[r];
        if (rec.pairs == nullptr || rec.pairCount < 2) continue;
        LPCWSTR text = loadSheetText(d, d->moduleInstance, static_cast<UINT>(rec.pairs[0].value), 0);
        const auto id = static_cast<LONG>(parseNumber(&text, u','));
        const LONG set = setOfRecord(d, rec, u',');
        if (set != 0) SetChildSetWanted(page, d, set - 1, id == selected);
    }
    SyncChildSets(page, d);
}

// The label follows the icon pair in one of three forms. "0,Duplex" gives the text after the
// comma, "120,2" gives sheet text 120, and text without a leading number and comma is used as it
// stands. A text that cannot be found gives an empty label.
std::u16string labelOf(PageData* d, const SubListRecord& r, NodeIcons& icons) {
    LPCWSTR text = lookupSheetText(d, d->moduleInstance, d->resourceInstance, static_cast<UINT>(r.pairs[1].value), 0);
    if (text == nullptr) return {};
    LPCWSTR rest = readIconPair(text, icons);
    while (*rest == u' ' || *rest == u'\t') ++rest;
    LPCWSTR after = rest;
    const DWORD id = parseNumber(&after, 0);
    if (after != rest && *after == u',') {
        if (id == 0) return after + 1;
        LPCWSTR named = lookupSheetText(d, d->moduleInstance, d->resourceInstance, id, 0);
        return named ? named : u"";
    }
    return rest;
}

// One record's node when its condition holds; false while its parent is
// not in the tree (a later pass finds it).
bool keepNode(HWND tree, OptionTreeData& s, const ItemDescription* item, PageData* d, const SubListRecord& r,
              const Descriptor& n) {
    const OptionNode* parent = n.parent >= 0 ? findNode(s, n.parent) : nullptr;
    // Parent 0 means node 0 if the tree has one. Without it only kind 2 may go on, and it becomes
    // a top-level node.
    if (parent == nullptr && !(n.parent == 0 && n.kind == 2)) return false;
    // Ids the parameter cannot hold are refused.
    if (n.id < 0 || n.id > kMaxNodeId) return false;
    if (r.pairCount < 2) return true;  // a node without a label is selectable but has no tree item
    NodeText node;
    const std::u16string label = labelOf(d, r, node.icons);
    // The first two pairs are the descriptor and the label, so a record with 5 pairs has 3 values.
    const LONG valueCount = static_cast<LONG>(r.pairCount) - 2;
    const LONG hostCount = queryFeatureOption(d, r.settingCode, valueCount);
    const LONG c = getCurrentValue(d, r.settingCode);
    node.text = composeNodeText(tree, item, d, r, label, c, hostCount, node.icons);
    node.changed = c != getWorkingValue(d, r.settingCode);
    node.kind = n.kind;
    // A node already in the tree is updated in place, so its tree item stays the same from pass to
    // pass.
    if (const OptionNode* existing = findNode(s, n.id)) {
        setNode(tree, s, *existing, node, n.id);
    } else {
        insertNode(tree, s, parent ? parent->treeItem : TVI_ROOT, node, n.id);
    }
    return true;
}

// One pass over the records in order. It updates the tree at once for records that hold, queues
// the others in removals, and leaves in sel the id to select: v if its node stays, otherwise a
// fallback.
void walkRecords(HWND tree, OptionTreeData& s, const ItemDescription* item, PageData* d, LONG v, LONG& sel,
                 Removal* removals, LONG& removalCount) {
    LONG first = -1;
    for (DWORD i = 0; i < recordCount(item); ++i) {
        const SubListRecord& r = records(item)[i];
        if (r.pairs == nullptr || r.pairCount == 0) continue;
        const Descriptor n = readDescriptor(tree, d, r);
        if (evalItemCondition(r.condition, d)) {
            // A refused record, such as one still waiting for its parent, can be neither the
            // selection nor the fallback.
            if (!keepNode(tree, s, item, d, r, n)) continue;
            if (n.id == v) sel = n.id;
            if (first == -1) first = n.id;
            continue;
        }
        const OptionNode* parent = findNode(s, n.parent);
        if (parent == nullptr || removalCount >= kRemovalsPerPass) continue;
        // The id may have no node in the tree; removeNode then does nothing.
        removals[removalCount++] = Removal{parent->treeItem, n.id};
        // An id queued for removal must not stay chosen, even when an earlier record with the same
        // id was kept.
        if (n.id == v) sel = -1;
        if (n.id == first) first = -1;
    }
    // If v is 7 but only 3 and 5 were kept, sel becomes 3, the first one kept. With none kept it
    // becomes 0, and synchronise turns that into -1 if there is no node 0.
    if (sel == -1) sel = first == -1 ? 0 : first;
}

void installPaint(HWND tree, OptionTreeData& s) {
    s.previousProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(tree, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&optionTreePaintProc)));
    InvalidateRect(tree, nullptr, FALSE);
}

// Brings the tree, the stored setting and the child sets into agreement. The result is 0 only when
// memory runs out; a page without the control counts as done.
INT synchronise(HWND page, const ItemDescription* item, PageData* d) {
    HWND tree = GetDlgItem(page, item->controlId);
    if (tree == nullptr) return 1;
    auto* removals = static_cast<Removal*>(PoolAlloc(sizeof(Removal) * kRemovalsPerPass));
    if (removals == nullptr) return 0;
    OptionTreeData* s = makeState(tree, item, d);
    if (s == nullptr) {
        PoolFree(removals);
        return 0;
    }
    // The tree's own procedure is put back while the nodes change. previousProc is null whenever
    // the painting procedure is not installed.
    if (s->previousProc) {
        SetWindowLongPtrW(tree, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(s->previousProc));
        s->previousProc = nullptr;
    }
    const LONG v = getCurrentValue(d, item->settingCode);
    LONG sel = -1, removalCount = 0;
    walkRecords(tree, *s, item, d, v, sel, removals, removalCount);
    // Goes backwards, so children listed after their parent are removed before it.
    for (LONG i = removalCount - 1; i >= 0; --i) removeNode(tree, *s, removals[i].id);
    // Looked up only after the removals, because a node that was kept may have gone together with
    // a parent that was removed.
    if (const OptionNode* node = findNode(*s, sel)) {
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(node->treeItem));
    } else {
        sel = -1;
    }
    markSets(page, item, d, sel);
    // The setting is read again instead of being compared with v, because selecting the node makes
    // the tree send TVN_SELCHANGINGW, and selectionChange may have stored the new id by now.
    if (sel != getCurrentValue(d, item->settingCode)) {
        setCurrentValue(d, item->settingCode, sel);
        d->flags |= kChangedThisPass;
    }
    // Asks for another pass, in which a child listed before its parent can get its node.
    d->flags |= kRepeatRefresh;
    // Installing twice would save the painting procedure as its own predecessor, and it would then
    // call itself without end.
    if (s->previousProc == nullptr) installPaint(tree, *s);
    PoolFree(removals);
    return 1;
}

void releaseState(HWND tree) {
    OptionTreeData* s = tree ? stateOf(tree) : nullptr;
    if (s == nullptr) return;
    // Put back only while the painting procedure is still the outermost one; otherwise a procedure
    // installed after it would be cut out.
    if (s->previousProc &&
        GetWindowLongPtrW(tree, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&optionTreePaintProc))
        SetWindowLongPtrW(tree, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(s->previousProc));
    // A tree view does not destroy the image list it was given, so that is done here.
    if (s->imageList) ImageList_Destroy(s->imageList);
    PoolFree(s->nodes);
    PoolFree(s);
    RemovePropW(tree, reinterpret_cast<LPCWSTR>(kOptionTreeProperty));
}

// Shared by optionTreeNotify and optionTreeStoreValue. Notifications other than TVN_SELCHANGINGW,
// and moves to the id already stored, give back the caller's result.
LONG_PTR selectionChange(HWND tree, const ItemDescription* item, PageData* d, LONG code, const void* header,
                         LONG_PTR result) {
    if (code != static_cast<LONG>(TVN_SELCHANGINGW) || header == nullptr) return result;
    cancelSheetTooltip(d);
    const auto* change = static_cast<const NMTREEVIEWW*>(header);
    const LONG id = parameterNode(change->itemNew.lParam);
    markSets(GetParent(tree), item, d, id);
    if (id == getCurrentValue(d, item->settingCode)) return result;
    setCurrentValue(d, item->settingCode, id);
    d->flags |= kChangedThisPass;
    // Nonzero refuses the move. With 3 stored and a click on 5, this stores 5 and the caret stays
    // on 3. The next synchronise selects 5, and that second notification finds 5 already stored
    // and lets the move through.
    return 1;
}

// Without a window, a state or a caret there is nothing to compare, and the answer is false.
bool caretDiffers(const ItemDescription* item, PageData* d) {
    HWND tree = d->currentWindow ? GetDlgItem(d->currentWindow, item->controlId) : nullptr;
    if (tree == nullptr || stateOf(tree) == nullptr) return false;
    const auto caret = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    TVITEMW it{};
    it.mask = TVIF_PARAM;
    it.hItem = caret;
    if (caret == nullptr || !SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it))) return false;
    return parameterNode(it.lParam) != getCurrentValue(d, item->settingCode);
}

// The list ends at -1, and the limit of 1024 stops the loop when there is no end mark. A null list
// never differs.
bool listDiffers(const LONG* codes, PageData* d) {
    for (int i = 0; codes && codes[i] != -1 && i < 1024; ++i)
        if (getReferenceValue(d, codes[i]) != getCurrentValue(d, codes[i])) return true;
    return false;
}

}  // namespace

// The first call builds no nodes: it raises IE_CREATED and allows every child set the records
// name. Later calls synchronise the tree, unless hostLoadsValue answers true; optionTreeLoadValue
// is the other way to synchronise.
INT optionTreeUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept {
    if (item == nullptr || d == nullptr) return 1;
    HWND tree = GetDlgItem(page, item->controlId);
    if (first) {
        if (item->eventId > 0) raiseItemEvent(tree, d, item->controlId, 0, item->eventId, IE_CREATED, item, nullptr);
        for (DWORD r = 0; r < recordCount(item); ++r) {
            const SubListRecord& rec = records(item)[r];
            if (rec.pairs == nullptr || rec.pairCount < 2) continue;
            if (const LONG set = setOfRecord(d, rec, u';'); set != 0) SetChildSetAllowed(page, d, set - 1, 1);
        }
        return 1;
    }
    RefreshItemState(page, item, d);
    if (!hostLoadsValue(tree, d, item)) synchronise(page, item, d);
    return 1;
}

INT optionTreeRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept {
    optionTreeUpdate(page, item, d, 0);
    return 1;
}

INT optionTreeNotify(HWND page, const ItemDescription* item, PageData* d, const NMHDR* header) noexcept {
    if (item == nullptr || d == nullptr || header == nullptr) return 0;
    HWND tree = GetDlgItem(page, item->controlId);
    const auto code = static_cast<LONG>(header->code);
    // An item with an event id hands every notification to the event, whose answer goes back
    // unchanged. selectionChange is called directly only for items without one.
    if (item->eventId > 0) {
        const LONG_PTR answer = raiseItemEvent(tree, d, item->controlId, code, item->eventId, IE_VALUECHANGED, item,
                                               const_cast<NMHDR*>(header));
        if (answer != 0) d->flags |= kChangedThisPass;
        return static_cast<INT>(answer);
    }
    return static_cast<INT>(selectionChange(tree, item, d, code, header, 0));
}

BOOL optionTreeNeedsRefresh(const ItemDescription* item, PageData* d) noexcept {
    if (item == nullptr || d == nullptr) return FALSE;
    if (watchListDiffers(item, d)) return TRUE;
    // A selection the item stored refuses the tree's own move (the page
    // answers TVN_SELCHANGINGW with the change), so the tree is put on the
    // stored node by the next synchronisation.
    if (caretDiffers(item, d)) return TRUE;
    for (DWORD r = 0; r < recordCount(item); ++r) {
        const SubListRecord& rec = records(item)[r];
        // Each record has two lists of setting codes, the second stored as a pointer in typeWords.
        // One difference in either is enough.
        if (listDiffers(rec.watchList, d) || listDiffers(reinterpret_cast<const LONG*>(rec.typeWords[2]), d)) return TRUE;
    }
    return FALSE;
}

INT optionTreeApply(HWND page, const ItemDescription* item, PageData* d) noexcept {
    if (item && d && item->eventId > 0)
        raiseItemEvent(GetDlgItem(page, item->controlId), d, item->controlId, 0, item->eventId, IE_APPLY, item, nullptr);
    return 1;
}

// Phase 0 gives 0 and does nothing. Otherwise the event's answer is the result, or 1 for an item
// without an event.
INT optionTreeSetDefault(HWND page, const ItemDescription* item, PageData* d, INT phase, const void* source) noexcept {
    (void)source;
    if (phase == 0) return 0;
    if (item == nullptr || d == nullptr || item->eventId <= 0) return 1;
    return static_cast<INT>(
        raiseItemEvent(GetDlgItem(page, item->controlId), d, item->controlId, 0, item->eventId, IE_DEFAULT, item, nullptr));
}

void optionTreeDestroy(HWND page, const ItemDescription* item, PageData* d) noexcept {
    if (item == nullptr) return;
    HWND tree = GetDlgItem(page, item->controlId);
    // The state goes before IE_DESTROY is raised, and it goes even when d is null.
    releaseState(tree);
    if (d && item->eventId > 0) raiseItemEvent(tree, d, item->controlId, 0, item->eventId, IE_DESTROY, item, nullptr);
}

LONG_PTR optionTreeLoadValue(HWND control, const ItemDescription* item, PageData* d, LONG_PTR result) noexcept {
    (void)result;
    if (control == nullptr || item == nullptr || d == nullptr) return 0;
    return synchronise(GetParent(control), item, d);
}

// For this item, value is the notification code and eventData its header.
LONG_PTR optionTreeStoreValue(HWND control, const ItemDescription* item, PageData* d, LONG_PTR value, void* eventData,
                              LONG_PTR result) noexcept {
    if (item == nullptr || d == nullptr) return result;
    return selectionChange(control, item, d, static_cast<LONG>(value), eventData, result);
}

}  // namespace uic
