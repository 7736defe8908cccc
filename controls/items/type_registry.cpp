// The host type registry. Deleting a node with two children moves its
// in-order successor's node into its place by relinking: no record is ever
// copied between nodes, so a sheet that cached the record of another type
// still holds a live record for as long as that type stays registered.
#include "type_registry.h"

#include "controls/pool.h"

#include <win/sync.h>

#include <cstring>

namespace uic {
namespace {

CRITICAL_SECTION registryLock;
RegistryNode* root = nullptr;

int balance(const RegistryNode* n) { return n->tag == 'L' ? -1 : n->tag == 'R' ? 1 : 0; }
void setBalance(RegistryNode* n, int b) { n->tag = b < 0 ? 'L' : b > 0 ? 'R' : 'B'; }

int compare(INT a, INT b) { return a < b ? -1 : a > b ? 1 : 0; }

// The subtree at n is two higher on the left. Answers whether its height
// dropped by the rotation (always after an insertion; after a deletion not
// when the left child was balanced).
bool rotateFromLeft(RegistryNode*& n) {
    RegistryNode* l = n->left;
    if (balance(l) <= 0) {
        const bool lowered = balance(l) < 0;
        n->left = l->right;
        l->right = n;
        setBalance(n, lowered ? 0 : -1);
        setBalance(l, lowered ? 0 : 1);
        n = l;
        return lowered;
    }
    RegistryNode* m = l->right;
    l->right = m->left;
    n->left = m->right;
    m->left = l;
    m->right = n;
    setBalance(n, balance(m) < 0 ? 1 : 0);
    setBalance(l, balance(m) > 0 ? -1 : 0);
    setBalance(m, 0);
    n = m;
    return true;
}

bool rotateFromRight(RegistryNode*& n) {
    RegistryNode* r = n->right;
    if (balance(r) >= 0) {
        const bool lowered = balance(r) > 0;
        n->right = r->left;
        r->left = n;
        setBalance(n, lowered ? 0 : 1);
        setBalance(r, lowered ? 0 : -1);
        n = r;
        return lowered;
    }
    RegistryNode* m = r->left;
    r->left = m->right;
    n->right = m->left;
    m->right = r;
    m->left = n;
    setBalance(n, balance(m) > 0 ? -1 : 0);
    setBalance(r, balance(m) < 0 ? 1 : 0);
    setBalance(m, 0);
    n = m;
    return true;
}

// One side of n grew (side -1 left, +1 right); answers whether n grew.
bool sideGrew(RegistryNode*& n, int side) {
    const int b = balance(n) + side;
    if (b == 0) {
        setBalance(n, 0);
        return false;
    }
    if (b == side) {
        setBalance(n, b);
        return true;
    }
    side < 0 ? rotateFromLeft(n) : rotateFromRight(n);
    return false;
}

// One side of n shrank; answers whether n shrank.
bool sideShrank(RegistryNode*& n, int side) {
    const int b = balance(n) - side;
    if (b == 0) {
        setBalance(n, 0);
        return true;
    }
    if (b == -side) {
        setBalance(n, b);
        return false;
    }
    return side < 0 ? rotateFromRight(n) : rotateFromLeft(n);
}

// False for a duplicate id; grew tells whether the subtree grew.
bool insert(RegistryNode*& n, RegistryNode* fresh, bool& grew) {
    if (n == nullptr) {
        n = fresh;
        grew = true;
        return true;
    }
    const int c = compare(fresh->record.typeId, n->record.typeId);
    if (c == 0) return false;
    RegistryNode*& child = c < 0 ? n->left : n->right;
    if (!insert(child, fresh, grew)) return false;
    if (grew) grew = sideGrew(n, c);
    return true;
}

RegistryNode* detachSmallest(RegistryNode*& n, bool& shrank) {
    if (n->left == nullptr) {
        RegistryNode* smallest = n;
        n = n->right;
        shrank = true;
        return smallest;
    }
    RegistryNode* smallest = detachSmallest(n->left, shrank);
    if (shrank) shrank = sideShrank(n, -1);
    return smallest;
}

// Unlinks the node holding id and answers it (null when there is none).
RegistryNode* remove(RegistryNode*& n, INT id, bool& shrank) {
    if (n == nullptr) return nullptr;
    const int c = compare(id, n->record.typeId);
    if (c != 0) {
        RegistryNode* found = remove(c < 0 ? n->left : n->right, id, shrank);
        if (shrank) shrank = sideShrank(n, c);
        return found;
    }
    RegistryNode* found = n;
    if (n->left == nullptr || n->right == nullptr) {
        n = n->left ? n->left : n->right;
        shrank = true;
        return found;
    }
    RegistryNode* successor = detachSmallest(found->right, shrank);
    successor->left = found->left;
    successor->right = found->right;
    successor->tag = found->tag;
    n = successor;
    if (shrank) shrank = sideShrank(n, 1);
    return found;
}

RegistryNode* newNode(const ItemTypeRecord& record) {
    auto* node = static_cast<RegistryNode*>(PoolAlloc(sizeof(RegistryNode)));
    if (node == nullptr) return nullptr;
    node->left = node->right = nullptr;
    node->recordSize = sizeof(ItemTypeRecord);
    node->tag = 'B';
    std::memcpy(&node->record, &record, sizeof record);
    return node;
}

enum class Insertion { added, duplicate, noMemory };

Insertion insertRecord(const ItemTypeRecord& record) {
    lockRegistry();
    RegistryNode* node = newNode(record);
    bool grew = false;
    const Insertion outcome = node == nullptr ? Insertion::noMemory
                              : insert(root, node, grew) ? Insertion::added
                                                         : Insertion::duplicate;
    if (outcome == Insertion::duplicate) PoolFree(node);
    unlockRegistry();
    return outcome;
}

}  // namespace

void InitItemTypeRegistry() noexcept {
    InitializeCriticalSection(&registryLock);
    root = nullptr;
}
// The nodes go with the private heap.
void ReleaseItemTypeRegistry() noexcept {
    root = nullptr;
    DeleteCriticalSection(&registryLock);
}

void lockRegistry() noexcept { EnterCriticalSection(&registryLock); }
void unlockRegistry() noexcept { LeaveCriticalSection(&registryLock); }
const RegistryNode* registryRoot() noexcept { return root; }

const ItemTypeRecord* findRegisteredType(INT typeId) noexcept {
    for (RegistryNode* n = root; n != nullptr;) {
        const int c = compare(typeId, n->record.typeId);
        if (c == 0) return &n->record;
        n = c < 0 ? n->left : n->right;
    }
    return nullptr;
}

}  // namespace uic

// A node that cannot be had registers nothing, so it calls nothing either:
// a class registered for a type the core does not know would outlive it.
extern "C" INT uiRegisterItemType(const uic::ItemTypeRecord* record, HINSTANCE module, LPCWSTR classPrefix) noexcept {
    if (record == nullptr) return 0;
    if (uic::insertRecord(*record) != uic::Insertion::added) return 0;
    return record->registerClass ? record->registerClass(module, classPrefix) : 1;
}

extern "C" INT uiUnregisterItemType(const uic::ItemTypeRecord* record, HINSTANCE module, LPCWSTR classPrefix) noexcept {
    if (record == nullptr) return 0;
    if (record->unregisterClass) record->unregisterClass(module, classPrefix);
    uic::lockRegistry();
    bool shrank = false;
    uic::RegistryNode* node = uic::remove(uic::root, record->typeId, shrank);
    uic::unlockRegistry();
    uic::PoolFree(node);
    return node ? 1 : 0;
}
