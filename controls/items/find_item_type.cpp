// The type of an item. The sheet remembers the type found last, since an
// engine pass asks for the same item's type many times in a row.
#include "type_registry.h"

#include "controls/page_data.h"

namespace uic {
namespace {

constexpr INT kFirstHostType = 1001;

const ItemTypeRecord* builtInType(INT id) {
    int low = 0, high = kItemTypeCount - 1;
    while (low <= high) {
        const int mid = (low + high) / 2;
        if (kItemTypeTable[mid].typeId == id) return &kItemTypeTable[mid];
        if (kItemTypeTable[mid].typeId < id) low = mid + 1;
        else high = mid - 1;
    }
    return nullptr;
}

const ItemTypeRecord* hostType(INT id) {
    lockRegistry();
    const ItemTypeRecord* found = findRegisteredType(id);
    unlockRegistry();
    return found;
}

}  // namespace

const ItemTypeRecord* FindItemType(const ItemDescription* item, PageData* data) noexcept {
    if (item == nullptr) return nullptr;
    const INT id = item->typeId;
    if (data && data->lastType && data->lastType->typeId == id) return data->lastType;
    const ItemTypeRecord* found = id >= kFirstHostType ? hostType(id) : builtInType(id);
    if (found && data) data->lastType = found;
    return found;
}

}  // namespace uic
