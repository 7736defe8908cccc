// The defaults' services bound to the platform: strings through LoadStringW,
// the country through GetLocaleInfoW.
#include "settings/defaults.h"

#include <win/resources.h>
#include <win/sysinfo.h>

namespace ds {
namespace {

INT platformLoadString(HMODULE module, UINT id, LPWSTR buffer, INT max) noexcept {
    if (module == nullptr) return 0;
    return LoadStringW(module, id, buffer, max);
}

INT platformCountryCode(LPWSTR buffer, INT max) noexcept {
    constexpr LCID kUserDefaultLocale = 0x400;
    constexpr DWORD kCountryCode = 0x5;  // LOCALE_ICOUNTRY
    return GetLocaleInfoW(kUserDefaultLocale, kCountryCode, buffer, max);
}

constexpr DefaultsServices kPlatformServices = {platformLoadString, platformCountryCode};

}  // namespace

const DefaultsServices& platformDefaultsServices() noexcept { return kPlatformServices; }

}  // namespace ds
