// The profile of the system (win.ini in the Windows directory), through the
// private-profile functions so both see one file with one set of rules.
#include "win/ini.h"

namespace {

constexpr const WCHAR* kWinIni = u"win.ini";

}  // namespace

DX_API DWORD GetProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault, LPWSTR lpReturnedString, DWORD nSize) noexcept {
    return GetPrivateProfileStringW(lpAppName, lpKeyName, lpDefault, lpReturnedString, nSize, kWinIni);
}

DX_API UINT GetProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault) noexcept {
    return GetPrivateProfileIntW(lpAppName, lpKeyName, nDefault, kWinIni);
}

DX_API BOOL WriteProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString) noexcept {
    return WritePrivateProfileStringW(lpAppName, lpKeyName, lpString, kWinIni);
}
