// The attributes Linux has no bit for (hidden, system, archive, temporary,
// ...), kept per directory in a file whose name no Windows path can reach.
// Read-only is the file's write permission instead.
#pragma once

#include "win/types.h"

#include <optional>
#include <string>
#include <sys/stat.h>

namespace dx::files {

// The attributes kept in the store.
inline constexpr DWORD kStoredAttributes = 0x00000002u | 0x00000004u | 0x00000020u | 0x00000100u | 0x00001000u | 0x00002000u;

// What the store holds for a host path; nothing when it holds no entry.
std::optional<DWORD> storedAttributes(const std::string& host);
// Keeps (or with nothing, forgets) the entry of a host path.
bool storeAttributes(const std::string& host, std::optional<DWORD> attributes);
// Moves an entry along with a renamed file.
void moveStoredAttributes(const std::string& from, const std::string& to);

// The attributes Windows answers for a host file with this status.
DWORD attributesOf(const std::string& host, const struct stat& st);

// Sets the attributes of an existing host file (read-only by its mode).
bool applyAttributes(const std::string& host, const struct stat& st, DWORD attributes);

// The store's file name inside a directory, for code that empties a directory.
inline constexpr const char* kAttributeStoreName = "dx:attributes";

}  // namespace dx::files
