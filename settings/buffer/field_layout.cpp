/*
 * Finds the field that holds a byte by binary search, which needs the block's fields in ascending
 * offset order.
 */
#include "settings/field_layout.h"

#include <algorithm>

namespace ds {

const PlacedField* fieldAt(SettingsBlock block, DWORD offset) {
    std::span<const PlacedField> fields = blockLayout(block);
    auto after = std::upper_bound(fields.begin(), fields.end(), offset,
                                  [](DWORD at, const PlacedField& f) { return at < f.offset; });
    if (after == fields.begin()) return nullptr;
    const PlacedField& f = *(after - 1);
    // Padding and offsets past the last field give null.
    return offset < f.offset + f.size ? &f : nullptr;
}

}  // namespace ds
