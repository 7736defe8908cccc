// The defaults' services bound to the platform: strings through LoadStringW,
// the country through GetLocaleInfoW. Each is bound when the platform
// declares it.
#include "buffer/defaults.h"

#if __has_include("win/resources.h")
#include "win/resources.h"
#define DS_HAVE_LOAD_STRING 1
#endif
#if __has_include("win/sysinfo.h")
#include "win/sysinfo.h"
#define DS_HAVE_LOCALE_INFO 1
#endif

namespace ds {
namespace {

#ifdef DS_HAVE_LOAD_STRING
INT platformLoadString(HMODULE module, UINT id, LPWSTR buffer, INT max) noexcept {
    if (module == nullptr) return 0;
    return LoadStringW(module, id, buffer, max);
}
#endif

#ifdef DS_HAVE_LOCALE_INFO
INT platformCountryCode(LPWSTR buffer, INT max) noexcept {
    constexpr LCID kUserDefaultLocale = 0x400;
    constexpr DWORD kCountryCode = 0x5;  // LOCALE_ICOUNTRY
    return GetLocaleInfoW(kUserDefaultLocale, kCountryCode, buffer, max);
}
#endif

constexpr DefaultsServices kPlatformServices = {
#ifdef DS_HAVE_LOAD_STRING
    platformLoadString,
#else
    nullptr,
#endif
#ifdef DS_HAVE_LOCALE_INFO
    platformCountryCode,
#else
    nullptr,
#endif
};

}  // namespace

const DefaultsServices* platformDefaultsServices() noexcept { return &kPlatformServices; }

}  // namespace ds
