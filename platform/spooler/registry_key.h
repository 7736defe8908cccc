// A registry key held for one scope, and the value reads and writes the
// spooler's records are made of.
#pragma once

#include "win/registry.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dx::spooler {

class RegistryKey {
public:
    RegistryKey() = default;
    ~RegistryKey();
    RegistryKey(RegistryKey&& other) noexcept : key_(other.key_) { other.key_ = nullptr; }
    RegistryKey& operator=(RegistryKey&& other) noexcept;
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // Opens an existing key of HKEY_LOCAL_MACHINE; answers the registry's error.
    LSTATUS open(std::u16string_view path, REGSAM access = KEY_READ);
    // Opens or creates it.
    LSTATUS create(std::u16string_view path);

    HKEY get() const { return key_; }
    explicit operator bool() const { return key_ != nullptr; }

    std::optional<std::u16string> readString(std::u16string_view name) const;
    std::u16string stringOr(std::u16string_view name, std::u16string_view fallback = {}) const;
    std::optional<DWORD> readDword(std::u16string_view name) const;
    std::optional<std::vector<BYTE>> readBinary(std::u16string_view name) const;
    std::vector<std::u16string> readMultiString(std::u16string_view name) const;

    LSTATUS writeString(std::u16string_view name, std::u16string_view value) const;
    LSTATUS writeDword(std::u16string_view name, DWORD value) const;
    LSTATUS writeBinary(std::u16string_view name, const void* data, DWORD size) const;
    LSTATUS writeMultiString(std::u16string_view name, const std::vector<std::u16string>& values) const;

    // Names of the subkeys, in the registry's order.
    std::vector<std::u16string> subkeys() const;
    // Names of the values, in the registry's order.
    std::vector<std::u16string> valueNames() const;

private:
    void reset(HKEY key);
    LSTATUS writeBinaryTyped(std::u16string_view name, DWORD type, const void* data, DWORD size) const;

    HKEY key_ = nullptr;
};

// Joins key path components with a backslash.
std::u16string joinKey(std::u16string_view parent, std::u16string_view child);

// A list of strings as REG_MULTI_SZ characters (each ended by a null, the list by another), and back.
std::u16string toMultiString(const std::vector<std::u16string>& values);
std::vector<std::u16string> fromMultiString(std::u16string_view characters);

}  // namespace dx::spooler
