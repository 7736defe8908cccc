// The A forms: names and string data pass through the ANSI code page.
#include "dx/text.h"
#include "answers.h"
#include "names.h"
#include "values.h"
#include "win/errors.h"

#include <cstring>

using namespace dx::registry;

namespace {

// Decides which data goes through the code page. Both value calls below ask it, so data of other
// types is stored and answered byte for byte.
bool isStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// A null name becomes the empty name, which is how a key's default value is named.
std::u16string ansiName(LPCSTR name) { return name ? dx::ansiToWide(name) : std::u16string(); }

}  // namespace

DX_API LSTATUS RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult) noexcept {
    try {
        std::u16string subkey = ansiName(lpSubKey);
        // Null is passed on as null, not as the empty string, so the W form still sees which one
        // the caller gave.
        return RegOpenKeyExW(hKey, lpSubKey ? subkey.c_str() : nullptr, ulOptions, samDesired, phkResult);
    } catch (...) {
        // The conversion can throw before the W form has run, so the handle is cleared here.
        if (phkResult) *phkResult = nullptr;
        return ERROR_OUTOFMEMORY;
    }
}

DX_API LSTATUS RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                                LPDWORD lpcbData) noexcept {
    if (lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
    try {
        StoredValue value;
        LONG error = queryValue(hKey, ansiName(lpValueName), value);
        if (error != ERROR_SUCCESS) return error;
        if (!isStringType(value.type)) return answerData(value.type, value.data, lpType, lpData, lpcbData);
        // The stored units, as stored (terminated or not), in the code page; an odd last byte is no unit.
        std::u16string units = spellingFromBytes(value.data.data(), value.data.size());
        // Sizes are checked and answered in converted bytes: a stored "AB" with its terminator is
        // 6 bytes and answers 3.
        return answerData(value.type, dx::wideToAnsi(units), lpType, lpData, lpcbData);
    } catch (...) {
        return ERROR_OUTOFMEMORY;
    }
}

DX_API LSTATUS RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                              DWORD cbData) noexcept {
    // A code page byte can widen to a two-byte unit, so half the limit keeps the converted data
    // within kMaxValueBytes.
    if (cbData > kMaxValueBytes / 2) return ERROR_INVALID_PARAMETER;
    if (!lpData && cbData) return ERROR_NOACCESS;
    try {
        std::string_view data(reinterpret_cast<const char*>(lpData), lpData ? cbData : 0);
        if (!isStringType(dwType)) return setValue(hKey, ansiName(lpValueName), dwType, data);
        return setValue(hKey, ansiName(lpValueName), dwType, spellingBytes(dx::ansiToWide(data)));
    } catch (...) {
        return ERROR_OUTOFMEMORY;
    }
}
