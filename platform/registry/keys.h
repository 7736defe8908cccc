// Key handles: the opened keys behind HKEY values, the predefined keys, and
// the access each handle was granted.
#pragma once

#include "database.h"
#include "dx/handles.h"
#include "win/registry.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dx::registry {

class OpenedKey : public KernelObject {
public:
    OpenedKey(KeyId id, REGSAM access, std::uint64_t generation)
        : KernelObject(HandleKind::RegistryKey), id(id), access(access), generation(generation) {}
    const KeyId id;
    const REGSAM access;
    const std::uint64_t generation;  // the machine root it was opened under
};

// What an HKEY names: a key, or a path below one (HKEY_CLASSES_ROOT).
struct KeyRef {
    KeyId base = 0;
    std::u16string_view below;
    REGSAM access = 0;
    std::uint64_t generation = 0;
    bool predefined = false;
};

// ERROR_INVALID_HANDLE for a value that names no key.
LONG keyRefOf(HKEY key, KeyRef& ref);

// The granted rights a request stands for (generic rights mapped, MAXIMUM_ALLOWED as all).
REGSAM grantedAccess(REGSAM desired);

// Inside a transaction: the names from the handle's base down to subkey.
LONG pathBelow(const KeyRef& ref, std::u16string_view subkey, std::vector<std::u16string_view>& names);

// Inside a transaction: checks the handle is current and holds needed, and
// finds the key at subkey below it (the key itself for an empty subkey).
LONG resolveKey(const KeyRef& ref, REGSAM needed, std::u16string_view subkey, KeyId& key);

// Makes a handle for a key.
LONG newKeyHandle(KeyId key, REGSAM access, std::uint64_t generation, HKEY& handle);

}  // namespace dx::registry
