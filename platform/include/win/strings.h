// Strings: the lstr* family, character classes and case, comparison,
// wsprintf formatting, code page conversion and MulDiv.
#pragma once

#include "win/types.h"

#include <cstdarg>

DX_API int lstrlenW(LPCWSTR lpString) noexcept;
DX_API int lstrlenA(LPCSTR lpString) noexcept;
DX_API LPWSTR lstrcpyW(LPWSTR lpString1, LPCWSTR lpString2) noexcept;
DX_API LPSTR lstrcpyA(LPSTR lpString1, LPCSTR lpString2) noexcept;
// Copies at most iMaxLength - 1 characters and always terminates within iMaxLength.
DX_API LPWSTR lstrcpynW(LPWSTR lpString1, LPCWSTR lpString2, int iMaxLength) noexcept;
DX_API LPSTR lstrcpynA(LPSTR lpString1, LPCSTR lpString2, int iMaxLength) noexcept;
DX_API LPWSTR lstrcatW(LPWSTR lpString1, LPCWSTR lpString2) noexcept;
DX_API LPSTR lstrcatA(LPSTR lpString1, LPCSTR lpString2) noexcept;
// Word-sort order of the user locale: letters by their base letter, then accents, then case.
DX_API int lstrcmpW(LPCWSTR lpString1, LPCWSTR lpString2) noexcept;
DX_API int lstrcmpA(LPCSTR lpString1, LPCSTR lpString2) noexcept;
DX_API int lstrcmpiW(LPCWSTR lpString1, LPCWSTR lpString2) noexcept;
DX_API int lstrcmpiA(LPCSTR lpString1, LPCSTR lpString2) noexcept;

// Case conversion. Given a value below 0x10000 instead of a string (the
// MAKEINTRESOURCE form), CharUpperW/CharLowerW convert that one character
// and answer it the same way.
DX_API LPWSTR CharUpperW(LPWSTR lpsz) noexcept;
DX_API LPWSTR CharLowerW(LPWSTR lpsz) noexcept;
DX_API DWORD CharUpperBuffW(LPWSTR lpsz, DWORD cchLength) noexcept;
DX_API DWORD CharLowerBuffW(LPWSTR lpsz, DWORD cchLength) noexcept;
DX_API LPWSTR CharNextW(LPCWSTR lpsz) noexcept;
DX_API LPWSTR CharPrevW(LPCWSTR lpszStart, LPCWSTR lpszCurrent) noexcept;
DX_API BOOL IsCharAlphaW(WCHAR ch) noexcept;
DX_API BOOL IsCharAlphaNumericW(WCHAR ch) noexcept;
DX_API BOOL IsCharUpperW(WCHAR ch) noexcept;
DX_API BOOL IsCharLowerW(WCHAR ch) noexcept;

#define NORM_IGNORECASE 0x00000001u
#define NORM_IGNORENONSPACE 0x00000002u
#define NORM_IGNORESYMBOLS 0x00000004u
#define NORM_IGNOREKANATYPE 0x00010000u
#define NORM_IGNOREWIDTH 0x00020000u
#define SORT_STRINGSORT 0x00001000u

#define CSTR_LESS_THAN 1
#define CSTR_EQUAL 2
#define CSTR_GREATER_THAN 3

#define LOCALE_SYSTEM_DEFAULT 0x0800u
#define LOCALE_USER_DEFAULT 0x0400u
#define LOCALE_INVARIANT 0x007fu

// A count of -1 means the string is terminated. Answers 0 with
// ERROR_INVALID_PARAMETER or ERROR_INVALID_FLAGS on bad arguments.
DX_API int CompareStringW(LCID Locale, DWORD dwCmpFlags, LPCWSTR lpString1, int cchCount1, LPCWSTR lpString2,
                          int cchCount2) noexcept;
DX_API int CompareStringA(LCID Locale, DWORD dwCmpFlags, LPCSTR lpString1, int cchCount1, LPCSTR lpString2,
                          int cchCount2) noexcept;

// Windows formatting: %c %C %d %i %u %x %X %s %S %p with the flags '-', '0'
// and '#', a width, a precision and the sizes h, l, ll and I64; no floating
// point and no '*'. Output stops at 1023 characters plus the terminator.
// Answers the number of characters written, without the terminator.
#define DX_WSPRINTF_LIMIT 1024
DX_API int wsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, ...) noexcept;
DX_API int wsprintfA(LPSTR lpOut, LPCSTR lpFmt, ...) noexcept;
DX_API int wvsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, va_list arglist) noexcept;
DX_API int wvsprintfA(LPSTR lpOut, LPCSTR lpFmt, va_list arglist) noexcept;

#define CP_ACP 0u
#define CP_OEMCP 1u
#define CP_MACCP 2u
#define CP_THREAD_ACP 3u
#define CP_UTF8 65001u

#define MB_PRECOMPOSED 0x00000001u
#define MB_COMPOSITE 0x00000002u
#define MB_USEGLYPHCHARS 0x00000004u
#define MB_ERR_INVALID_CHARS 0x00000008u

#define WC_DISCARDNS 0x00000010u
#define WC_SEPCHARS 0x00000020u
#define WC_DEFAULTCHAR 0x00000040u
#define WC_ERR_INVALID_CHARS 0x00000080u
#define WC_COMPOSITECHECK 0x00000200u
#define WC_NO_BEST_FIT_CHARS 0x00000400u

// Code pages: CP_ACP (1252, or 932 when the process runs with it, dx/text.h),
// CP_OEMCP (437), 1252, 932, 437, 28591 and CP_UTF8. A count of -1 converts
// through the terminator, which is counted. An output size of 0 asks for the
// size needed; a smaller buffer fails with ERROR_INSUFFICIENT_BUFFER.
DX_API int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte, LPWSTR lpWideCharStr,
                               int cchWideChar) noexcept;
DX_API int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar, LPSTR lpMultiByteStr,
                               int cbMultiByte, LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar) noexcept;

DX_API UINT GetACP() noexcept;
DX_API UINT GetOEMCP() noexcept;
DX_API BOOL IsDBCSLeadByte(BYTE TestChar) noexcept;

// nNumber * nNumerator / nDenominator with a 64-bit intermediate, rounded
// half away from zero; -1 on overflow or a zero denominator.
DX_API int MulDiv(int nNumber, int nNumerator, int nDenominator) noexcept;
