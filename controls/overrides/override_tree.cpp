// The sheet's override table: a height-balanced tree ordered by kind, then
// id, one private-heap node per entry (the registry's tree).
#include "controls/pool.h"
#include "controls/sheet_overrides.h"
#include "core/balanced_tree.h"

#include <utility>

namespace uic {

using OverrideKey = std::pair<LONG, LONG>;  // kind, id

struct OverrideNode {
    OverrideNode* left;
    OverrideNode* right;
    char tag;
    OverrideEntry entry;
};

// Pairs compare kind first, so kind 1 with id 900 sorts before kind 2 with id 1, and the same id
// can be used once under each kind.
OverrideKey treeKey(const OverrideNode& n) { return {n.entry.kind, n.entry.id}; }

namespace {

// Gives the root as a reference, because inserting or removing may put another node at the top of
// the tree.
OverrideNode*& rootOf(PageData* d) { return reinterpret_cast<OverrideNode*&>(d->overrideRoot); }

// Children go before their parent, whose links are needed to reach them. The data pointers are
// left alone.
void freeNodes(OverrideNode* n) {
    if (n == nullptr) return;
    freeNodes(n->left);
    freeNodes(n->right);
    PoolFree(n);
}

}  // namespace

OverrideEntry* findOverride(PageData* d, LONG kind, LONG id) noexcept {
    if (d == nullptr) return nullptr;
    OverrideNode* n = tree::find(rootOf(d), OverrideKey{kind, id});
    return n ? &n->entry : nullptr;
}

// The first entry for a key stays and a second one is refused. Data is stored as a bare pointer,
// so after a return of 0 the caller still has to free it; size means whatever the kind's users put
// there, such as an item count.
LONG addOverride(PageData* d, LONG kind, LONG id, void* data, DWORD size) noexcept {
    if (d == nullptr || findOverride(d, kind, id)) return 0;
    auto* node = static_cast<OverrideNode*>(PoolAlloc(sizeof(OverrideNode)));
    if (node == nullptr) return 0;
    node->left = node->right = nullptr;
    node->tag = 'B';
    node->entry = OverrideEntry{id, kind, size, data};
    bool grew = false;
    tree::insert(rootOf(d), node, grew);
    return 1;
}

// Frees the node only; the block its data points to is not released here.
LONG removeOverride(PageData* d, LONG kind, LONG id) noexcept {
    if (d == nullptr) return 0;
    bool shrank = false;
    OverrideNode* node = tree::remove(rootOf(d), OverrideKey{kind, id}, shrank);
    PoolFree(node);
    return node ? 1 : 0;
}

void freeOverrides(PageData* d) noexcept {
    if (d == nullptr) return;
    freeNodes(rootOf(d));
    // Clearing the root makes a second call harmless, as ringFreeAll does for the ring.
    d->overrideRoot = nullptr;
    ringFreeAll(d);
}

}  // namespace uic
