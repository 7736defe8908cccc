// The host type registry. Deleting a node with two children moves its
// in-order successor's node into its place by relinking: no record is ever
// copied between nodes, so a sheet that cached the record of another type
// still holds a live record for as long as that type stays registered.
#include "type_registry.h"

#include "controls/pool.h"
#include "core/balanced_tree.h"

#include <win/sync.h>

#include <cstring>

namespace uic {

INT treeKey(const RegistryNode& n) { return n.record.typeId; }

namespace {

using tree::insert;
using tree::remove;

CRITICAL_SECTION registryLock;
RegistryNode* root = nullptr;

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
    const RegistryNode* n = tree::find(root, typeId);
    return n ? &n->record : nullptr;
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
    uic::RegistryNode* node = uic::tree::remove(uic::root, INT{record->typeId}, shrank);
    uic::unlockRegistry();
    uic::PoolFree(node);
    return node ? 1 : 0;
}
