// Temporary files and folders marked with the processes that own them, so
// that what a killed process left is told from what a living one still
// uses. A mark names its owner by id and start time; an item with a living
// owner among its marks is kept. A file handed to another process gets the
// new owner's mark before the old owner drops its own: it is never unowned.
#pragma once

#include "win/types.h"

#include <string_view>

namespace dx {

// Marks the existing file or folder at windowsPath as owned by process pid.
// False with the last error when it cannot (the item does not exist, the
// owner is gone, the folder cannot be written).
bool markTemporaryOwner(std::u16string_view windowsPath, DWORD pid) noexcept;
// Drops pid's mark of the item, or every mark when pid is 0 (the item has
// been removed or is no temporary any more).
void dropTemporaryOwner(std::u16string_view windowsPath, DWORD pid) noexcept;
// Removes every marked file or folder directly in windowsFolder whose marks
// all name ended processes, with its marks; unmarked items are not touched.
// Answers how many items were removed.
int removeAbandonedTemporaries(std::u16string_view windowsFolder) noexcept;

}  // namespace dx
