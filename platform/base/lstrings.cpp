// The lstr* family and the character helpers. A null string is treated as
// Windows treats it: lengths are 0, copies answer null and write nothing.
#include "win/strings.h"

#include "dx/text.h"

#include <cstring>

namespace {

// The count is in code units, so a surrogate pair counts as two. The cap keeps the size_t counter
// within int for the cast.
template <class C>
int length(const C* s) {
    if (!s) return 0;
    size_t n = 0;
    while (s[n] && n < 0x7fffffff) ++n;
    return static_cast<int>(n);
}

// The terminator is copied too, so the target needs room for length(from) + 1 units. Nothing here
// checks that; it is the caller's duty.
template <class C>
C* copy(C* to, const C* from) {
    if (!to || !from) return nullptr;
    size_t i = 0;
    for (; from[i]; ++i) to[i] = from[i];
    to[i] = 0;
    return to;
}

// max counts the terminator: copying "hello" with max 4 stores "hel" and a null. A shorter source
// stops early, and the rest of the buffer is left untouched.
template <class C>
C* copyBounded(C* to, const C* from, int max) {
    if (!to || !from) return nullptr;
    // With no room even for a terminator nothing is written, so the target may hold no valid
    // string although the answer is not null.
    if (max <= 0) return to;
    int i = 0;
    for (; i < max - 1 && from[i]; ++i) to[i] = from[i];
    to[i] = 0;
    return to;
}

// The target must already be terminated, because its length decides where the copy starts. A null
// source leaves it unchanged.
template <class C>
C* append(C* to, const C* from) {
    if (!to || !from) return nullptr;
    copy(to + length(to), from);
    return to;
}

// Letters outside the folded ranges that the class tests still count.
bool isUncasedLetter(WCHAR c) {
    return c == 0xaa || c == 0xba || c == 0xdf || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17f ||
           (c >= 0x180 && c <= 0x24f) || (c >= 0x5d0 && c <= 0x5ea) || (c >= 0x621 && c <= 0x64a) ||
           (c >= 0x3041 && c <= 0x30ff) || (c >= 0x4e00 && c <= 0x9fff) || (c >= 0xac00 && c <= 0xd7a3);
}

// Case is derived from folding: a character is upper case exactly when folding it to lower changes
// it.
bool isUpper(WCHAR c) { return dx::foldLower(c) != c; }
// 0xdf is named outright, so it counts as lower case whatever foldUpper answers for it.
bool isLower(WCHAR c) { return dx::foldUpper(c) != c || c == 0xdf; }
bool isAlpha(WCHAR c) { return isUpper(c) || isLower(c) || isUncasedLetter(c); }
bool isDigit(WCHAR c) { return c >= u'0' && c <= u'9'; }

bool isTrail(WCHAR c) { return c >= 0xdc00 && c <= 0xdfff; }

}  // namespace

DX_API int lstrlenW(LPCWSTR lpString) noexcept { return length(lpString); }
DX_API int lstrlenA(LPCSTR lpString) noexcept { return length(lpString); }
DX_API LPWSTR lstrcpyW(LPWSTR lpString1, LPCWSTR lpString2) noexcept { return copy(lpString1, lpString2); }
DX_API LPSTR lstrcpyA(LPSTR lpString1, LPCSTR lpString2) noexcept { return copy(lpString1, lpString2); }
DX_API LPWSTR lstrcpynW(LPWSTR lpString1, LPCWSTR lpString2, int iMaxLength) noexcept {
    return copyBounded(lpString1, lpString2, iMaxLength);
}
DX_API LPSTR lstrcpynA(LPSTR lpString1, LPCSTR lpString2, int iMaxLength) noexcept {
    return copyBounded(lpString1, lpString2, iMaxLength);
}
DX_API LPWSTR lstrcatW(LPWSTR lpString1, LPCWSTR lpString2) noexcept { return append(lpString1, lpString2); }
DX_API LPSTR lstrcatA(LPSTR lpString1, LPCSTR lpString2) noexcept { return append(lpString1, lpString2); }

// The argument is either a string or a single character passed in the pointer value itself. Null
// falls in the second group, so the loop never dereferences it.
DX_API LPWSTR CharUpperW(LPWSTR lpsz) noexcept {
    if (IS_INTRESOURCE(lpsz)) return MAKEINTRESOURCEW(dx::foldUpper(static_cast<WCHAR>(reinterpret_cast<UINT_PTR>(lpsz))));
    for (WCHAR* p = lpsz; *p; ++p) *p = dx::foldUpper(*p);
    return lpsz;
}

DX_API LPWSTR CharLowerW(LPWSTR lpsz) noexcept {
    if (IS_INTRESOURCE(lpsz)) return MAKEINTRESOURCEW(dx::foldLower(static_cast<WCHAR>(reinterpret_cast<UINT_PTR>(lpsz))));
    for (WCHAR* p = lpsz; *p; ++p) *p = dx::foldLower(*p);
    return lpsz;
}

// Exactly cchLength units are folded. A null among them does not end the work, unlike in
// CharUpperW.
DX_API DWORD CharUpperBuffW(LPWSTR lpsz, DWORD cchLength) noexcept {
    if (!lpsz) return 0;
    for (DWORD i = 0; i < cchLength; ++i) lpsz[i] = dx::foldUpper(lpsz[i]);
    return cchLength;
}

DX_API DWORD CharLowerBuffW(LPWSTR lpsz, DWORD cchLength) noexcept {
    if (!lpsz) return 0;
    for (DWORD i = 0; i < cchLength; ++i) lpsz[i] = dx::foldLower(lpsz[i]);
    return cchLength;
}

// A surrogate pair is one character; the terminator is never passed.
DX_API LPWSTR CharNextW(LPCWSTR lpsz) noexcept {
    if (!lpsz) return nullptr;
    LPCWSTR p = lpsz;
    if (*p) {
        ++p;
        // Both halves are tested, so an unpaired surrogate is stepped over as one character.
        if (isTrail(*p) && p[-1] >= 0xd800 && p[-1] <= 0xdbff) ++p;
    }
    return const_cast<LPWSTR>(p);
}

DX_API LPWSTR CharPrevW(LPCWSTR lpszStart, LPCWSTR lpszCurrent) noexcept {
    if (!lpszStart || !lpszCurrent || lpszCurrent <= lpszStart) return const_cast<LPWSTR>(lpszStart);
    LPCWSTR p = lpszCurrent - 1;
    // The p > lpszStart test must come first: it keeps p[-1] from reading before the string.
    if (p > lpszStart && isTrail(*p) && p[-1] >= 0xd800 && p[-1] <= 0xdbff) --p;
    return const_cast<LPWSTR>(p);
}

DX_API BOOL IsCharAlphaW(WCHAR ch) noexcept { return isAlpha(ch); }
DX_API BOOL IsCharAlphaNumericW(WCHAR ch) noexcept { return isAlpha(ch) || isDigit(ch); }
DX_API BOOL IsCharUpperW(WCHAR ch) noexcept { return isUpper(ch); }
DX_API BOOL IsCharLowerW(WCHAR ch) noexcept { return isLower(ch); }
