// A module's resources (compiled from its resource script, see dx/module.h).
#pragma once

#include "win/types.h"

#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_FONTDIR MAKEINTRESOURCEW(7)
#define RT_FONT MAKEINTRESOURCEW(8)
#define RT_ACCELERATOR MAKEINTRESOURCEW(9)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_MESSAGETABLE MAKEINTRESOURCEW(11)
#define RT_GROUP_CURSOR MAKEINTRESOURCEW(12)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)
#define RT_VERSION MAKEINTRESOURCEW(16)
#define RT_HTML MAKEINTRESOURCEW(23)
#define RT_MANIFEST MAKEINTRESOURCEW(24)

#define LANG_NEUTRAL 0x00
#define LANG_ENGLISH 0x09
#define SUBLANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define SUBLANG_ENGLISH_US 0x01
#define MAKELANGID(p, s) (static_cast<WORD>((static_cast<WORD>(s) << 10) | static_cast<WORD>(p)))
#define PRIMARYLANGID(lgid) (static_cast<WORD>(lgid) & 0x3ff)
#define SUBLANGID(lgid) (static_cast<WORD>(lgid) >> 10)

// Finds a resource by type and name (numbers through MAKEINTRESOURCE; a
// string name may be "#123"); the language is chosen as the thread's would be:
// neutral, then US English, then any. Null with ERROR_RESOURCE_TYPE_NOT_FOUND
// or ERROR_RESOURCE_NAME_NOT_FOUND.
DX_API HRSRC FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType) noexcept;
DX_API HRSRC FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType) noexcept;
// Language match: exact, then the same primary language, then neutral, then
// 1033, then any. Null with ERROR_RESOURCE_LANG_NOT_FOUND when none is there.
DX_API HRSRC FindResourceExW(HMODULE hModule, LPCWSTR lpType, LPCWSTR lpName, WORD wLanguage) noexcept;
DX_API HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo) noexcept;
// The resource's bytes, read-only, valid while the module stays loaded.
DX_API LPVOID LockResource(HGLOBAL hResData) noexcept;
DX_API DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo) noexcept;
// Resources need no freeing; answers FALSE as Windows does.
DX_API BOOL FreeResource(HGLOBAL hResData) noexcept;

// Copies string uID (RT_STRING block uID/16 + 1) and answers its length; a
// buffer too small receives what fits and a terminator. cchBufferMax 0 (W
// only): *lpBuffer receives a read-only pointer to the stored, unterminated
// string. A missing string answers 0.
DX_API INT LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, INT cchBufferMax) noexcept;
// The same converted to the ANSI code page.
DX_API INT LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, INT cchBufferMax) noexcept;

#define ERROR_RESOURCE_ENUM_USER_STOP 15106L

// Calls lpEnumFunc once per name of the type; FALSE with
// ERROR_RESOURCE_ENUM_USER_STOP when it stops the enumeration.
using ENUMRESNAMEPROCW = BOOL (*)(HMODULE hModule, LPCWSTR lpType, LPWSTR lpName, LONG_PTR lParam);
DX_API BOOL EnumResourceNamesW(HMODULE hModule, LPCWSTR lpType, ENUMRESNAMEPROCW lpEnumFunc, LONG_PTR lParam) noexcept;
