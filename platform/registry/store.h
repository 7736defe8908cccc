// The key tree and its values over the database. Every function runs inside
// inRead/inWrite and answers a Windows error.
#pragma once

#include "database.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dx::registry {

struct StoredValue {
    DWORD type = 0;
    std::string data;
};

struct SubkeyEntry {
    std::u16string name;
    std::u16string className;
    ULONGLONG written = 0;  // FILETIME ticks
};

struct KeyInfo {
    std::u16string className;
    DWORD subkeys = 0;
    DWORD maxSubkeyName = 0;   // characters, without terminator
    DWORD maxSubkeyClass = 0;  // characters, without terminator
    DWORD values = 0;
    DWORD maxValueName = 0;  // characters, without terminator
    DWORD maxValueData = 0;  // bytes
    ULONGLONG written = 0;
};

// ERROR_SUCCESS while the key exists, ERROR_KEY_DELETED once it is gone.
LONG keyExists(KeyId key);

// Walks names down from base: ERROR_FILE_NOT_FOUND when one is missing.
LONG findPath(KeyId base, const std::vector<std::u16string_view>& names, KeyId& key);

// Walks names down from base, creating what is missing; the last key created
// gets className. created tells whether the last key is new.
LONG createPath(KeyId base, const std::vector<std::u16string_view>& names, const std::u16string* className, KeyId& key,
                bool& created);

LONG readValue(KeyId key, std::u16string_view name, StoredValue& value);
LONG writeValue(KeyId key, std::u16string_view name, DWORD type, std::string_view data);
LONG removeValue(KeyId key, std::u16string_view name);

// The index-th value or subkey in name order; ERROR_NO_MORE_ITEMS past the end.
LONG valueAt(KeyId key, DWORD index, std::u16string& name, StoredValue& value);
// Every value of a key, in the order of valueAt, by one statement.
LONG allValues(KeyId key, std::vector<std::pair<std::u16string, StoredValue>>& values);
LONG subkeyAt(KeyId key, DWORD index, SubkeyEntry& entry);

LONG keyInfo(KeyId key, KeyInfo& info);

// Deletes a key with its values; ERROR_ACCESS_DENIED when it has subkeys or is a root.
LONG removeKey(KeyId key);

// Deletes the key's subkeys and values, and the key itself when withKey.
LONG removeTree(KeyId key, bool withKey);

}  // namespace dx::registry
