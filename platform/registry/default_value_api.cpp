// RegQueryValueW: the older call that reads a key's default value as a
// string, the sub key opened for the caller.
#include "answers.h"
#include "dx/text.h"
#include "values.h"
#include "win/errors.h"
#include "win/registry.h"

#include <string>

namespace {

// The stored string with exactly one terminator, whether it was stored with
// one or not, so the caller always gets a terminated string.
std::string terminated(std::string data) {
    if (data.size() % 2) data.pop_back();
    if (data.size() < 2 || data[data.size() - 1] != 0 || data[data.size() - 2] != 0) data.append(2, '\0');
    return data;
}

LONG readDefault(HKEY key, std::string& out) {
    dx::registry::StoredValue value;
    LONG error = dx::registry::queryValue(key, u"", value);
    // A key without a default value reads as the empty string, as it did
    // when every key had one.
    if (error == ERROR_FILE_NOT_FOUND) value = {REG_SZ, std::string()};
    else if (error != ERROR_SUCCESS) return error;
    if (value.type != REG_SZ && value.type != REG_EXPAND_SZ) return ERROR_INVALID_DATA;
    out = terminated(std::move(value.data));
    return ERROR_SUCCESS;
}

}  // namespace

DX_API LSTATUS RegQueryValueW(HKEY hKey, LPCWSTR lpSubKey, LPWSTR lpData, PLONG lpcbData) noexcept {
    if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
    if (lpcbData && *lpcbData < 0) return ERROR_INVALID_PARAMETER;
    try {
        HKEY key = hKey;
        bool opened = lpSubKey && *lpSubKey;
        if (opened) {
            LONG error = RegOpenKeyExW(hKey, lpSubKey, 0, KEY_QUERY_VALUE, &key);
            if (error != ERROR_SUCCESS) return error;
        }
        std::string data;
        LONG error = readDefault(key, data);
        if (opened) RegCloseKey(key);
        if (error != ERROR_SUCCESS) return error;
        DWORD size = lpcbData ? static_cast<DWORD>(*lpcbData) : 0;
        error = dx::registry::answerData(REG_SZ, data, nullptr, reinterpret_cast<LPBYTE>(lpData), lpcbData ? &size : nullptr);
        if (lpcbData) *lpcbData = static_cast<LONG>(size);
        return error;
    } catch (...) {
        return ERROR_OUTOFMEMORY;
    }
}
