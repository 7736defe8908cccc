// The host type registry's tree, for the lookup and for the tests that walk
// it: a height-balanced search tree keyed by type id, one private-heap node
// per registered type holding its own copy of the host's record.
#pragma once

#include "controls/item_types.h"

namespace uic {

struct RegistryNode {
    RegistryNode* left;
    RegistryNode* right;
    DWORD recordSize;
    char tag;  // 'L' left subtree higher, 'B' balanced, 'R' right subtree higher
    ItemTypeRecord record;
};

// The registry tree's key.
INT treeKey(const RegistryNode& n);

// The node of a registered id, or null; the caller holds the registry lock.
const ItemTypeRecord* findRegisteredType(INT typeId) noexcept;
// The tree's root, for walks under the lock.
const RegistryNode* registryRoot() noexcept;
void lockRegistry() noexcept;
void unlockRegistry() noexcept;

}  // namespace uic
