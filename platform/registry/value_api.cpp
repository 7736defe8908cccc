// Setting, querying and deleting values.
#include "answers.h"
#include "dx/text.h"
#include "keys.h"
#include "names.h"
#include "values.h"
#include "win/errors.h"

namespace dx::registry {

// The handle is turned into a KeyRef first, so a handle that fails there answers its error without
// entering inRead. Resolving the key with KEY_QUERY_VALUE and reading the value share one inRead,
// which the store functions require.
LONG queryValue(HKEY hKey, std::u16string_view name, StoredValue& value) {
    KeyRef ref;
    LONG error = keyRefOf(hKey, ref);
    if (error != ERROR_SUCCESS) return error;
    return inRead([&] {
        KeyId key;
        LONG error = resolveKey(ref, KEY_QUERY_VALUE, {}, key);
        return error == ERROR_SUCCESS ? readValue(key, name, value) : error;
    });
}

LONG setValue(HKEY hKey, std::u16string_view name, DWORD type, std::string_view data) {
    // The length is checked before the handle, so an overlong name answers ERROR_INVALID_PARAMETER
    // whatever hKey is. A name of exactly kMaxValueNameChars passes.
    if (name.size() > kMaxValueNameChars) return ERROR_INVALID_PARAMETER;
    KeyRef ref;
    LONG error = keyRefOf(hKey, ref);
    if (error != ERROR_SUCCESS) return error;
    return inWrite([&] {
        KeyId key;
        LONG error = resolveKey(ref, KEY_SET_VALUE, {}, key);
        return error == ERROR_SUCCESS ? writeValue(key, name, type, data) : error;
    });
}

}  // namespace dx::registry

using namespace dx::registry;

DX_API LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                                LPDWORD lpcbData) noexcept {
    // A buffer without lpcbData has no known capacity, so it is refused. lpcbData without a buffer
    // is let through to answerData.
    if (lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
    try {
        StoredValue value;
        LONG error = queryValue(hKey, dx::wideView(lpValueName), value);
        if (error != ERROR_SUCCESS) return error;
        // String data is answered as stored, terminated or not.
        return answerData(value.type, value.data, lpType, lpData, lpcbData);
    } catch (...) {
        // The function is noexcept, so an escaping exception would end the process; whatever is
        // thrown becomes this one error.
        return ERROR_OUTOFMEMORY;
    }
}

DX_API LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                              DWORD cbData) noexcept {
    if (cbData > kMaxValueBytes) return ERROR_INVALID_PARAMETER;
    // Null data is accepted only with a count of zero, which stores an empty value.
    if (!lpData && cbData) return ERROR_NOACCESS;
    try {
        std::string_view data(reinterpret_cast<const char*>(lpData), lpData ? cbData : 0);
        return setValue(hKey, dx::wideView(lpValueName), dwType, data);
    } catch (...) {
        return ERROR_OUTOFMEMORY;
    }
}

// Removing a value needs KEY_SET_VALUE, the same right as writing one, and runs in inWrite because
// it changes the key.
DX_API LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) noexcept {
    KeyRef ref;
    LONG error = keyRefOf(hKey, ref);
    if (error != ERROR_SUCCESS) return error;
    return inWrite([&] {
        KeyId key;
        LONG error = resolveKey(ref, KEY_SET_VALUE, {}, key);
        return error == ERROR_SUCCESS ? removeValue(key, dx::wideView(lpValueName)) : error;
    });
}
