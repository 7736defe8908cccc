// A registry key held for one scope, and the value reads and writes the
// spooler's records are made of.
#pragma once

#include "dx/registry.h"
#include "win/registry.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dx::spooler {

// A value's bytes and type as read.
struct RawValue {
    DWORD type = 0;
    std::vector<BYTE> bytes;
};

// The typed reads over raw(name), shared by a key and a snapshot of its values.
template <class Source>
class TypedReads {
public:
    std::optional<std::u16string> readString(std::u16string_view name) const;
    std::u16string stringOr(std::u16string_view name, std::u16string_view fallback = {}) const {
        auto text = readString(name);
        return text ? *text : std::u16string(fallback);
    }
    std::optional<DWORD> readDword(std::u16string_view name) const;
    std::optional<std::vector<BYTE>> readBinary(std::u16string_view name) const {
        auto raw = source().raw(name);
        return raw ? std::optional(std::move(raw->bytes)) : std::nullopt;
    }
    std::vector<std::u16string> readMultiString(std::u16string_view name) const;

private:
    const Source& source() const { return static_cast<const Source&>(*this); }
};

// Every value of a key as one read found them.
class KeyValues : public TypedReads<KeyValues> {
public:
    explicit KeyValues(std::vector<RegistryValue> values) : values_(std::move(values)) {}
    std::optional<RawValue> raw(std::u16string_view name) const;

private:
    std::vector<RegistryValue> values_;
};

class RegistryKey : public TypedReads<RegistryKey> {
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

    // The value's bytes and type; nothing when it is missing.
    std::optional<RawValue> raw(std::u16string_view name) const;
    // Every value at once: one read of the registry for a record of many.
    std::optional<KeyValues> values() const;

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

// The characters of a value's bytes; stringOfBytes drops a string's terminating nulls.
std::u16string charactersOf(const std::vector<BYTE>& bytes);
std::u16string stringOfBytes(const std::vector<BYTE>& bytes);

template <class Source>
std::optional<std::u16string> TypedReads<Source>::readString(std::u16string_view name) const {
    auto raw = source().raw(name);
    if (!raw || (raw->type != REG_SZ && raw->type != REG_EXPAND_SZ)) return std::nullopt;
    return stringOfBytes(raw->bytes);
}

template <class Source>
std::optional<DWORD> TypedReads<Source>::readDword(std::u16string_view name) const {
    auto raw = source().raw(name);
    if (!raw || raw->type != REG_DWORD || raw->bytes.size() != sizeof(DWORD)) return std::nullopt;
    DWORD value = 0;
    for (size_t i = 0; i < sizeof value; ++i) value |= DWORD{raw->bytes[i]} << (8 * i);
    return value;
}

template <class Source>
std::vector<std::u16string> TypedReads<Source>::readMultiString(std::u16string_view name) const {
    auto raw = source().raw(name);
    if (!raw || raw->type != REG_MULTI_SZ) return {};
    return fromMultiString(charactersOf(raw->bytes));
}

}  // namespace dx::spooler
