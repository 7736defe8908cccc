// System information: version, locale, computer and user names, debug
// output, system message texts and the environment.
#pragma once

#include "win/types.h"

#include <cstdarg>
#include <string>

// Version.
#define VER_PLATFORM_WIN32s 0u
#define VER_PLATFORM_WIN32_WINDOWS 1u
#define VER_PLATFORM_WIN32_NT 2u
#define VER_NT_WORKSTATION 1u

struct OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
};
using LPOSVERSIONINFOW = OSVERSIONINFOW*;
static_assert(sizeof(OSVERSIONINFOW) == 276);

struct OSVERSIONINFOEXW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};
using LPOSVERSIONINFOEXW = OSVERSIONINFOEXW*;
static_assert(sizeof(OSVERSIONINFOEXW) == 284);

struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
};
using LPOSVERSIONINFOA = OSVERSIONINFOA*;
static_assert(sizeof(OSVERSIONINFOA) == 148);

struct OSVERSIONINFOEXA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};
static_assert(sizeof(OSVERSIONINFOEXA) == 156);

// Major version in the low byte, minor in the next, build in the high word.
DX_API DWORD GetVersion() noexcept;
// dwOSVersionInfoSize must be the size of the plain or the EX structure.
DX_API BOOL GetVersionExW(LPOSVERSIONINFOW lpVersionInformation) noexcept;
DX_API BOOL GetVersionExA(LPOSVERSIONINFOA lpVersionInformation) noexcept;

// Locale.
using LCTYPE = DWORD;
#define LOCALE_ILANGUAGE 0x00000001u
#define LOCALE_SABBREVLANGNAME 0x00000003u
#define LOCALE_ICOUNTRY 0x00000005u
#define LOCALE_IMEASURE 0x0000000Du
#define LOCALE_SDECIMAL 0x0000000Eu
#define LOCALE_STHOUSAND 0x0000000Fu
#define LOCALE_SISO639LANGNAME 0x00000059u
#define LOCALE_SISO3166CTRYNAME 0x0000005Au
#define LOCALE_SENGLANGUAGE 0x00001001u
#define LOCALE_IDEFAULTANSICODEPAGE 0x00001004u
#define LOCALE_NOUSEROVERRIDE 0x80000000u
#define LOCALE_USE_CP_ACP 0x40000000u
#define LOCALE_RETURN_NUMBER 0x20000000u

#ifndef LOCALE_USER_DEFAULT
#define LOCALE_SYSTEM_DEFAULT 0x0800u
#define LOCALE_USER_DEFAULT 0x0400u
#define LOCALE_INVARIANT 0x007fu
#endif

#define LANGIDFROMLCID(lcid) (static_cast<WORD>(lcid))
#define MAKELANGID(p, s) (static_cast<WORD>((static_cast<WORD>(s) << 10) | static_cast<WORD>(p)))
#define PRIMARYLANGID(lgid) (static_cast<WORD>(lgid) & 0x3ff)
#define SUBLANGID(lgid) (static_cast<WORD>(lgid) >> 10)
#define LANG_NEUTRAL 0x00
#define LANG_ENGLISH 0x09
#define SUBLANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define SUBLANG_SYS_DEFAULT 0x02

// Answers the characters written with the terminator (cchData 0: the size
// needed). With LOCALE_RETURN_NUMBER a numeric item is written as a DWORD
// and the answer is 2.
DX_API int GetLocaleInfoW(LCID Locale, LCTYPE LCType, LPWSTR lpLCData, int cchData) noexcept;
DX_API LCID GetUserDefaultLCID() noexcept;
DX_API LCID GetSystemDefaultLCID() noexcept;
DX_API LANGID GetUserDefaultLangID() noexcept;
DX_API LANGID GetSystemDefaultLangID() noexcept;
DX_API LANGID GetUserDefaultUILanguage() noexcept;
DX_API LANGID GetSystemDefaultUILanguage() noexcept;

// Computer and user names.
#define MAX_COMPUTERNAME_LENGTH 15
#define UNLEN 256
DX_API BOOL GetComputerNameW(LPWSTR lpBuffer, LPDWORD nSize) noexcept;
DX_API BOOL GetComputerNameA(LPSTR lpBuffer, LPDWORD nSize) noexcept;
DX_API BOOL GetUserNameW(LPWSTR lpBuffer, LPDWORD pcbBuffer) noexcept;
DX_API BOOL GetUserNameA(LPSTR lpBuffer, LPDWORD pcbBuffer) noexcept;

// Debug text goes to standard error when DORVAX_DEBUG is set, else nowhere.
DX_API void OutputDebugStringW(LPCWSTR lpOutputString) noexcept;
DX_API void OutputDebugStringA(LPCSTR lpOutputString) noexcept;

// Messages.
#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100u
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200u
#define FORMAT_MESSAGE_FROM_STRING 0x00000400u
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800u
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000u
#define FORMAT_MESSAGE_ARGUMENT_ARRAY 0x00002000u
#define FORMAT_MESSAGE_MAX_WIDTH_MASK 0x000000FFu

// The system's English texts for the error numbers of win/errors.h. Modules
// carry no message tables, so FROM_HMODULE finds nothing and falls back to
// the system when FROM_SYSTEM is given too. With ALLOCATE_BUFFER, lpBuffer
// points to a pointer that receives a LocalAlloc block (free it with LocalFree).
DX_API DWORD FormatMessageW(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId, LPWSTR lpBuffer,
                            DWORD nSize, va_list* Arguments) noexcept;
DX_API DWORD FormatMessageA(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId, LPSTR lpBuffer,
                            DWORD nSize, va_list* Arguments) noexcept;

// Environment of the process; names compare without regard to case.
DX_API DWORD GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize) noexcept;
DX_API DWORD GetEnvironmentVariableA(LPCSTR lpName, LPSTR lpBuffer, DWORD nSize) noexcept;
DX_API BOOL SetEnvironmentVariableW(LPCWSTR lpName, LPCWSTR lpValue) noexcept;
DX_API DWORD ExpandEnvironmentStringsW(LPCWSTR lpSrc, LPWSTR lpDst, DWORD nSize) noexcept;

namespace dx {

// Settings of the machine this process stands for; tests change them.
// The version defaults to 5.1 build 2600 (Service Pack 3), or what DORVAX_WINVER
// says: "5.0" is build 2195 (Service Pack 4), "5.2" build 3790, any other "M.m" build 0.
// A platform id other than VER_PLATFORM_WIN32_NT stands for the 95 line.
void setWindowsVersion(DWORD major, DWORD minor, DWORD build, std::u16string_view servicePack,
                       DWORD platformId = VER_PLATFORM_WIN32_NT);
// GetVersionExW (and A) fail with ERROR_CALL_NOT_IMPLEMENTED while set, as on
// a system without the query; GetVersion still answers.
void setVersionQueryFails(bool fails);
// Back to the default (or DORVAX_WINVER), the query answering.
void resetWindowsVersion();
// The locale defaults to 1033, or DORVAX_LCID (decimal or 0x hexadecimal).
void setLocale(LCID lcid);
void resetLocale();
// The interface language (GetUserDefaultUILanguage, the language of the
// platform's own texts): the locale's when DORVAX_LCID or setLocale chose
// one, else Spanish (0x0C0A) when LC_ALL, LC_MESSAGES or LANG, the first
// set, names "es", English (0x0409) otherwise. Set, it is that language.
void setInterfaceLanguage(LANGID language);
void resetInterfaceLanguage();
// The user's regional settings that win.ini's [Intl] section answers when it
// sets none itself, as Windows keeps that section in step with them:
// "sDecimal", "sThousand" and "iMeasure" of the machine's locale when
// DORVAX_LCID or setLocale chose one, else of the interface language's
// locale (a Spanish user writes 98,4); empty for any other key.
std::u16string regionalSetting(std::u16string_view key);
// Defaults: "DORVAX-PC" and the Linux user's login name.
void setComputerName(std::u16string_view name);
void setUserName(std::u16string_view name);
void resetNames();

}  // namespace dx
