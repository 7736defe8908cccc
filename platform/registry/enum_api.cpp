// Enumerating subkeys and values, in name order (case-insensitive), and key information.
#include "answers.h"
#include "dx/registry.h"
#include "keys.h"
#include "store.h"
#include "win/errors.h"

using namespace dx::registry;

namespace {

// Splits the 64-bit tick count into the two halves of a FILETIME: 0x100000002 gives low 2 and high
// 1. A null time means the caller did not ask.
void answerTime(ULONGLONG ticks, PFILETIME time) {
    if (!time) return;
    time->dwLowDateTime = static_cast<DWORD>(ticks);
    time->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
}

// The shared frame of the calls below. The handle is turned into a KeyRef first; then the key is
// resolved with the needed access and the body run inside one inRead, so the id the body gets and
// the rows it reads come from the same snapshot.
template <class Body>
LONG onKey(HKEY hKey, REGSAM needed, Body&& body) noexcept {
    KeyRef ref;
    LONG error = keyRefOf(hKey, ref);
    if (error != ERROR_SUCCESS) return error;
    return inRead([&]() -> LONG {
        KeyId key;
        LONG error = resolveKey(ref, needed, {}, key);
        return error == ERROR_SUCCESS ? body(key) : error;
    });
}

}  // namespace

DX_API LSTATUS RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                             LPWSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) noexcept {
    if (!lpName || !lpcchName || lpReserved || (lpClass && !lpcchClass)) return ERROR_INVALID_PARAMETER;
    return onKey(hKey, KEY_ENUMERATE_SUB_KEYS, [&](KeyId key) -> LONG {
        SubkeyEntry entry;
        LONG error = subkeyAt(key, dwIndex, entry);
        if (error != ERROR_SUCCESS) return error;
        // A name that does not fit ends the call before the class or the time is written, and the
        // count does not tell the size needed.
        error = answerName(entry.name, lpName, lpcchName);
        if (error != ERROR_SUCCESS) return error;
        if (lpClass) {
            // Unlike the name, a class that does not fit answers its length, without the
            // terminator: "abc" with a capacity of 3 answers 3 and needs 4. The name has already
            // been copied by then.
            if (*lpcchClass <= entry.className.size()) {
                *lpcchClass = static_cast<DWORD>(entry.className.size());
                return ERROR_MORE_DATA;
            }
            // The result can be ignored, as the check above has made sure that class and
            // terminator fit.
            answerName(entry.className, lpClass, lpcchClass);
        } else if (lpcchClass) {
            *lpcchClass = static_cast<DWORD>(entry.className.size());
        }
        answerTime(entry.written, lpftLastWriteTime);
        return ERROR_SUCCESS;
    });
}

DX_API LSTATUS RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                             LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) noexcept {
    if (!lpValueName || !lpcchValueName || lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
    return onKey(hKey, KEY_QUERY_VALUE, [&](KeyId key) -> LONG {
        std::u16string name;
        StoredValue value;
        LONG error = valueAt(key, dwIndex, name, value);
        if (error != ERROR_SUCCESS) return error;
        // The name goes first, counted in characters, then the data, counted in bytes. When only
        // the data is too large, the caller gets ERROR_MORE_DATA with the name, the type and the
        // data size needed already filled in.
        error = answerName(name, lpValueName, lpcchValueName);
        if (error != ERROR_SUCCESS) return error;
        return answerData(value.type, value.data, lpType, lpData, lpcbData);
    });
}

DX_API LSTATUS RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                                LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                                LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                                PFILETIME lpftLastWriteTime) noexcept {
    if (lpReserved || (lpClass && !lpcchClass)) return ERROR_INVALID_PARAMETER;
    return onKey(hKey, KEY_QUERY_VALUE, [&](KeyId key) -> LONG {
        KeyInfo info;
        LONG error = keyInfo(key, info);
        if (error != ERROR_SUCCESS) return error;
        // Each count is optional. They are filled in before the class is checked, so a class
        // buffer that is too small still leaves the caller with the counts and the time.
        if (lpcSubKeys) *lpcSubKeys = info.subkeys;
        if (lpcbMaxSubKeyLen) *lpcbMaxSubKeyLen = info.maxSubkeyName;
        if (lpcbMaxClassLen) *lpcbMaxClassLen = info.maxSubkeyClass;
        if (lpcValues) *lpcValues = info.values;
        if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = info.maxValueName;
        if (lpcbMaxValueLen) *lpcbMaxValueLen = info.maxValueData;
        // Keys carry no security descriptors of their own here.
        if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;
        answerTime(info.written, lpftLastWriteTime);
        if (lpClass) {
            if (*lpcchClass <= info.className.size()) {
                *lpcchClass = static_cast<DWORD>(info.className.size());
                return ERROR_MORE_DATA;
            }
            // Sets the count to the length without the terminator, the same number a caller who
            // passes only lpcchClass gets below.
            answerName(info.className, lpClass, lpcchClass);
        } else if (lpcchClass) {
            *lpcchClass = static_cast<DWORD>(info.className.size());
        }
        return ERROR_SUCCESS;
    });
}

LSTATUS dx::readRegistryValues(HKEY hKey, std::vector<RegistryValue>& values) noexcept {
    try {
        values.clear();
        std::vector<std::pair<std::u16string, StoredValue>> stored;
        // Gathers all values in a single read, so the list cannot mix two states of the key as
        // separate calls by index could. The caller's vector is filled only after the read has
        // ended.
        LONG error = onKey(hKey, KEY_QUERY_VALUE, [&](KeyId key) { return allValues(key, stored); });
        if (error != ERROR_SUCCESS) return error;
        for (auto& [name, value] : stored) {
            const auto* bytes = reinterpret_cast<const BYTE*>(value.data.data());
            // The name can be moved because stored is dropped afterwards; the data is copied, as
            // it changes from a string to a byte vector.
            values.push_back({std::move(name), value.type, std::vector<BYTE>(bytes, bytes + value.data.size())});
        }
        return ERROR_SUCCESS;
    } catch (...) {
        // An allocation can fail halfway through the loop; clearing keeps a partial list from
        // reaching the caller.
        values.clear();
        return ERROR_OUTOFMEMORY;
    }
}
