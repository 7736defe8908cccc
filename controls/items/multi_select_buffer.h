// The buffer a sheet's multiple-selection list items share: the entries the
// host gave, and the current selection in the order the user made it. The
// host makes and frees it (UIFuncTable entries 45 and 46); the PageData keeps
// it locked while it lives.
#pragma once

#include "controls/item_records.h"

#include <win/types.h>

namespace uic {

inline constexpr int kMultiSelectEntries = 256;
inline constexpr int kMultiSelectNameLength = 42;  // the terminator included

struct MultiSelectEntry {
    WCHAR name[kMultiSelectNameLength];
    LONG value;
    LONG listIndex;
};

struct MultiSelectBuffer {
    LONG state;           // 2 new; then the host's answer to the load query, or 1 once filled
    LONG entryCount;
    LONG selectionCount;  // at most kMultiSelectEntries
    LONG topIndex;        // lowest list index the last load selected, 0 none
    LONG lastIndex;       // list index the last load selected last
    MultiSelectEntry entries[kMultiSelectEntries];
    LONG selectedValues[kMultiSelectEntries];   // oldest first
    LONG selectedIndexes[kMultiSelectEntries];  // list indexes beside the values
    // The item whose list the entries fill: another item's load refills them,
    // for every item of the sheet shares the one buffer.
    const ItemDescription* filledBy;
};

}  // namespace uic
