/*
 * Holds one registry key under HKEY_LOCAL_MACHINE and turns its values from raw bytes into
 * strings, numbers and lists and back. A successful open or create replaces the key held before,
 * and the destructor closes it. The typed reads go through raw(), on the live key or on the
 * snapshot that values() takes, so both decode alike; the typed writes meet in writeBinaryTyped.
 * Reads, writes and listings use the key as it stands, so open or create must have succeeded
 * first.
 */
#include "registry_key.h"

#include "dx/text.h"
#include "win/errors.h"

#include <cstring>

namespace dx::spooler {

RegistryKey::~RegistryKey() {
    if (key_) RegCloseKey(key_);
}

RegistryKey& RegistryKey::operator=(RegistryKey&& other) noexcept {
    // Without this test, assigning a key to itself would close its handle and then forget it.
    // Clearing the other side keeps its destructor from closing the handle now owned here.
    if (this != &other) {
        reset(other.key_);
        other.key_ = nullptr;
    }
    return *this;
}

void RegistryKey::reset(HKEY key) {
    if (key_) RegCloseKey(key_);
    key_ = key;
}

LSTATUS RegistryKey::open(std::u16string_view path, REGSAM access) {
    // A string_view need not end in a null, which the registry call requires, hence the copy.
    std::u16string text(path);
    HKEY key = nullptr;
    LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, text.c_str(), 0, access, &key);
    // The new handle is taken over only on success, so a failed open leaves the earlier key in
    // place.
    if (status == ERROR_SUCCESS) reset(key);
    return status;
}

LSTATUS RegistryKey::create(std::u16string_view path) {
    std::u16string text(path);
    HKEY key = nullptr;
    // A created key can be written to, whereas open gives read access unless the caller asks for
    // more.
    LSTATUS status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, text.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (status == ERROR_SUCCESS) reset(key);
    return status;
}

std::optional<RawValue> RegistryKey::raw(std::u16string_view name) const {
    std::u16string text(name);
    RawValue value;
    DWORD size = 0;
    if (RegQueryValueExW(key_, text.c_str(), nullptr, &value.type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
    value.bytes.resize(size);
    // The value may change between the two calls. If it grew, this call fails and the value counts
    // as missing; if it shrank, the resize below cuts the unused bytes.
    if (RegQueryValueExW(key_, text.c_str(), nullptr, &value.type, value.bytes.data(), &size) != ERROR_SUCCESS) return std::nullopt;
    value.bytes.resize(size);
    return value;
}

std::optional<KeyValues> RegistryKey::values() const {
    std::vector<RegistryValue> all;
    if (readRegistryValues(key_, all) != ERROR_SUCCESS) return std::nullopt;
    return KeyValues(std::move(all));
}

std::optional<RawValue> KeyValues::raw(std::u16string_view name) const {
    // Registry names ignore case, so the snapshot has to as well to answer like the live key.
    for (const RegistryValue& v : values_)
        if (dx::equalsNoCase(v.name, name)) return RawValue{v.type, v.data};
    return std::nullopt;
}

std::u16string charactersOf(const std::vector<BYTE>& bytes) {
    // An odd last byte is dropped: 5 bytes give 2 characters.
    std::u16string text(bytes.size() / sizeof(WCHAR), u'\0');
    if (!text.empty()) std::memcpy(text.data(), bytes.data(), text.size() * sizeof(WCHAR));
    return text;
}

std::u16string stringOfBytes(const std::vector<BYTE>& bytes) {
    std::u16string text = charactersOf(bytes);
    while (!text.empty() && text.back() == u'\0') text.pop_back();
    return text;
}

LSTATUS RegistryKey::writeString(std::u16string_view name, std::u16string_view value) const {
    std::u16string text(value);
    // The stored size counts the terminating null: "RAW" takes (3 + 1) * 2 = 8 bytes.
    return writeBinaryTyped(name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
}

LSTATUS RegistryKey::writeDword(std::u16string_view name, DWORD value) const {
    return writeBinaryTyped(name, REG_DWORD, &value, sizeof(value));
}

LSTATUS RegistryKey::writeBinary(std::u16string_view name, const void* data, DWORD size) const {
    return writeBinaryTyped(name, REG_BINARY, data, size);
}

LSTATUS RegistryKey::writeMultiString(std::u16string_view name, const std::vector<std::u16string>& values) const {
    std::u16string text = toMultiString(values);
    return writeBinaryTyped(name, REG_MULTI_SZ, text.data(), static_cast<DWORD>(text.size() * sizeof(WCHAR)));
}

LSTATUS RegistryKey::writeBinaryTyped(std::u16string_view name, DWORD type, const void* data, DWORD size) const {
    std::u16string text(name);
    return RegSetValueExW(key_, text.c_str(), 0, type, static_cast<const BYTE*>(data), size);
}

std::vector<std::u16string> RegistryKey::subkeys() const {
    std::vector<std::u16string> names;
    for (DWORD index = 0;; ++index) {
        WCHAR name[256];
        // Key names have at most 255 characters, plus the null. The call overwrites length with
        // the name's own, so it must be set anew on each turn.
        DWORD length = 256;
        if (RegEnumKeyExW(key_, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name, length);
    }
    return names;
}

std::vector<std::u16string> RegistryKey::valueNames() const {
    std::vector<std::u16string> names;
    for (DWORD index = 0;; ++index) {
        // Value names may have up to 16383 characters, plus the null.
        WCHAR name[16384];
        DWORD length = 16384;
        if (RegEnumValueW(key_, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name, length);
    }
    return names;
}

std::u16string joinKey(std::u16string_view parent, std::u16string_view child) {
    std::u16string path(parent);
    // An empty child gives the parent without a trailing backslash, and an empty parent adds no
    // leading one.
    if (!child.empty()) {
        if (!path.empty()) path += u'\\';
        path += child;
    }
    return path;
}

// The list {a, b} becomes a, null, b, null, null; an empty list is a single null. An empty string
// among the values would read back as the end of the list.
std::u16string toMultiString(const std::vector<std::u16string>& values) {
    std::u16string text;
    for (const auto& value : values) {
        text += value;
        text += u'\0';
    }
    text += u'\0';
    return text;
}

std::vector<std::u16string> fromMultiString(std::u16string_view characters) {
    std::vector<std::u16string> values;
    size_t start = 0;
    while (start < characters.size()) {
        size_t end = characters.find(u'\0', start);
        // Text that lacks its last null still yields its last string; start then passes the end
        // and the loop stops.
        if (end == std::u16string_view::npos) end = characters.size();
        if (end == start) break;
        values.emplace_back(characters.substr(start, end - start));
        start = end + 1;
    }
    return values;
}

}  // namespace dx::spooler
