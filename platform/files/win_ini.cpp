// The profile of the system (win.ini in the Windows directory), through the
// private-profile functions so both see one file with one set of rules. Its
// [Intl] section answers the user's regional settings where the file sets
// none, as Windows keeps that section in step with them.
#include "win/ini.h"
#include "win/sysinfo.h"

#include <string>

namespace {

constexpr const WCHAR* kWinIni = u"win.ini";

// The regional value of an [Intl] key, or empty.
std::u16string regionalDefault(LPCWSTR section, LPCWSTR key) {
    if (section == nullptr || key == nullptr) return {};
    const std::u16string_view s(section);
    if (s.size() != 4 || (s[0] | 0x20) != u'i' || (s[1] | 0x20) != u'n' || (s[2] | 0x20) != u't' ||
        (s[3] | 0x20) != u'l')
        return {};
    return dx::regionalSetting(key);
}

}  // namespace

DX_API DWORD GetProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault, LPWSTR lpReturnedString, DWORD nSize) noexcept {
    try {
        const std::u16string regional = regionalDefault(lpAppName, lpKeyName);
        if (!regional.empty()) lpDefault = regional.c_str();
        return GetPrivateProfileStringW(lpAppName, lpKeyName, lpDefault, lpReturnedString, nSize, kWinIni);
    } catch (...) {
        return GetPrivateProfileStringW(lpAppName, lpKeyName, lpDefault, lpReturnedString, nSize, kWinIni);
    }
}

DX_API UINT GetProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault) noexcept {
    try {
        const std::u16string regional = regionalDefault(lpAppName, lpKeyName);
        if (!regional.empty()) nDefault = regional[0] - u'0';
    } catch (...) {
    }
    return GetPrivateProfileIntW(lpAppName, lpKeyName, nDefault, kWinIni);
}

DX_API BOOL WriteProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString) noexcept {
    return WritePrivateProfileStringW(lpAppName, lpKeyName, lpString, kWinIni);
}
