// The DependentFileTable all seven records share, and the add-on arithmetic
// over any such table (tests give it tables of their own).
#pragma once

#include "settings/model.h"

namespace ds {

inline constexpr INT kDependentFileCount = 32;

extern const DependentFileEntry kDependentFiles[kDependentFileCount];

// 1 when the entry names a file (a null or empty name names none).
BOOL namesFile(const DependentFileEntry& entry) noexcept;

// (count - first add-on entry + 3 - (2 when entry 7 names no file)) / 2, rounded down, never below 0.
INT addOnModuleCount(const DependentFileEntry* table, INT count) noexcept;

}  // namespace ds
