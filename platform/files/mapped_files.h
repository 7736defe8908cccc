// Which files have mappings, and how far: a file may not be cut below a
// mapping of it (a view past the end of its file would fault on access).
#pragma once

#include "share_table.h"

#include "win/files.h"
#include "win/types.h"

namespace dx::files {

void addMappedFile(const FileKey& key, ULONGLONG size);
void removeMappedFile(const FileKey& key, ULONGLONG size);
// True when a mapping of the file reaches past newSize.
bool isMappedBeyond(const FileKey& key, ULONGLONG newSize);

}  // namespace dx::files
