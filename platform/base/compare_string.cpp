// Locale comparison in the manner of the Windows word sort: strings compare
// first by base characters (symbols, then digits, then letters by their base
// letter), then by accents, then by case (lower before upper). A later level
// counts only where every earlier level is equal.
#include "win/strings.h"

#include "dx/text.h"
#include "win/errors.h"

#include <string>
#include <vector>

namespace {

// The base letter of U+00C0-U+017F, lower case; '\0' where a letter has none.
constexpr char kBaseLetter[193] =
    "aaaaaaaceeeeiiiidnooooo\0ouuuuy\0s"   // U+00C0
    "aaaaaaaceeeeiiiidnooooo\0ouuuuy\0y"   // U+00E0
    "aaaaaaccccccccddddeeeeeeeeeegggg"     // U+0100
    "gggghhhhiiiiiiiiiiiijjkkklllllll"     // U+0120
    "lllnnnnnnnnnoooooooorrrrrrssssss"     // U+0140
    "ssttttttuuuuuuuuuuuuwwyyyzzzzzzs";    // U+0160
static_assert(sizeof(kBaseLetter) == 193);

struct Weight {
    DWORD primary;
    DWORD accent;
    DWORD upper;
};

enum Class : DWORD { Symbol = 1, Digit = 2, Letter = 3 };

bool isLetter(WCHAR c) { return IsCharAlphaW(c) != FALSE; }

Weight weightOf(WCHAR c) {
    if (c >= u'0' && c <= u'9') return {(Digit << 16) | c, 0, 0};
    if (!isLetter(c)) return {(Symbol << 16) | c, 0, 0};
    WCHAR lower = dx::foldLower(c);
    DWORD upper = lower != c ? 1 : 0;
    if (lower >= 0xc0 && lower < 0x180 && kBaseLetter[lower - 0xc0]) {
        WCHAR base = static_cast<WCHAR>(kBaseLetter[lower - 0xc0]);
        return {(Letter << 16) | base, static_cast<DWORD>(lower), upper};
    }
    return {(Letter << 16) | lower, 0, upper};
}

// The word sort sets the hyphen and the apostrophe aside, so that "coop" and
// "co-op" sort together; they count only where all else is equal.
bool wordSortSpecial(WCHAR c) { return c == u'-' || c == u'\''; }

struct Weights {
    std::vector<Weight> letters;
    std::vector<Weight> specials;  // position in primary, the character in accent
};

Weights weights(std::u16string_view s, DWORD flags) {
    Weights out;
    out.letters.reserve(s.size());
    bool wordSort = !(flags & SORT_STRINGSORT);
    for (WCHAR c : s) {
        Weight w = weightOf(c);
        if ((w.primary >> 16) == Symbol && (flags & NORM_IGNORESYMBOLS)) continue;
        if (wordSort && wordSortSpecial(c)) out.specials.push_back({static_cast<DWORD>(out.letters.size()), c, 0});
        else out.letters.push_back(w);
    }
    return out;
}

template <class F>
int compareLevel(const std::vector<Weight>& a, const std::vector<Weight>& b, F level) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        DWORD x = level(a[i]), y = level(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

int compare(std::u16string_view a, std::u16string_view b, DWORD flags) {
    Weights x = weights(a, flags), y = weights(b, flags);
    int r = compareLevel(x.letters, y.letters, [](const Weight& w) { return w.primary; });
    if (r == 0 && !(flags & NORM_IGNORENONSPACE)) r = compareLevel(x.letters, y.letters, [](const Weight& w) { return w.accent; });
    if (r == 0 && !(flags & NORM_IGNORECASE)) r = compareLevel(x.letters, y.letters, [](const Weight& w) { return w.upper; });
    if (r == 0) r = compareLevel(x.specials, y.specials, [](const Weight& w) { return w.primary; });
    if (r == 0) r = compareLevel(x.specials, y.specials, [](const Weight& w) { return w.accent; });
    return r;
}

constexpr DWORD kKnownFlags =
    NORM_IGNORECASE | NORM_IGNORENONSPACE | NORM_IGNORESYMBOLS | NORM_IGNOREKANATYPE | NORM_IGNOREWIDTH | SORT_STRINGSORT;

int fail(DWORD error) {
    SetLastError(error);
    return 0;
}

std::u16string_view viewOf(LPCWSTR s, int count) {
    return count < 0 ? dx::wideView(s) : std::u16string_view(s, static_cast<size_t>(count));
}

// ANSI text as UTF-16, by the code page.
std::u16string widen(LPCSTR s, int count) {
    return dx::ansiToWide(count < 0 ? std::string_view(s) : std::string_view(s, static_cast<size_t>(count)));
}

int answer(int r) { return r < 0 ? CSTR_LESS_THAN : r > 0 ? CSTR_GREATER_THAN : CSTR_EQUAL; }

// lstrcmp treats a null string as the smallest.
int compareNullable(bool nullA, bool nullB) { return nullA && nullB ? 0 : nullA ? -1 : 1; }

}  // namespace

DX_API int CompareStringW(LCID Locale, DWORD dwCmpFlags, LPCWSTR lpString1, int cchCount1, LPCWSTR lpString2,
                          int cchCount2) noexcept {
    if (!lpString1 || !lpString2 || cchCount1 < -1 || cchCount2 < -1) return fail(ERROR_INVALID_PARAMETER);
    if (dwCmpFlags & ~kKnownFlags) return fail(ERROR_INVALID_FLAGS);
    try {
        return answer(compare(viewOf(lpString1, cchCount1), viewOf(lpString2, cchCount2), dwCmpFlags));
    } catch (...) {
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

DX_API int CompareStringA(LCID Locale, DWORD dwCmpFlags, LPCSTR lpString1, int cchCount1, LPCSTR lpString2,
                          int cchCount2) noexcept {
    if (!lpString1 || !lpString2 || cchCount1 < -1 || cchCount2 < -1) return fail(ERROR_INVALID_PARAMETER);
    if (dwCmpFlags & ~kKnownFlags) return fail(ERROR_INVALID_FLAGS);
    try {
        return answer(compare(widen(lpString1, cchCount1), widen(lpString2, cchCount2), dwCmpFlags));
    } catch (...) {
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

DX_API int lstrcmpW(LPCWSTR lpString1, LPCWSTR lpString2) noexcept {
    if (!lpString1 || !lpString2) return compareNullable(!lpString1, !lpString2);
    return CompareStringW(LOCALE_USER_DEFAULT, 0, lpString1, -1, lpString2, -1) - CSTR_EQUAL;
}

DX_API int lstrcmpiW(LPCWSTR lpString1, LPCWSTR lpString2) noexcept {
    if (!lpString1 || !lpString2) return compareNullable(!lpString1, !lpString2);
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, lpString1, -1, lpString2, -1) - CSTR_EQUAL;
}

DX_API int lstrcmpA(LPCSTR lpString1, LPCSTR lpString2) noexcept {
    if (!lpString1 || !lpString2) return compareNullable(!lpString1, !lpString2);
    return CompareStringA(LOCALE_USER_DEFAULT, 0, lpString1, -1, lpString2, -1) - CSTR_EQUAL;
}

DX_API int lstrcmpiA(LPCSTR lpString1, LPCSTR lpString2) noexcept {
    if (!lpString1 || !lpString2) return compareNullable(!lpString1, !lpString2);
    return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, lpString1, -1, lpString2, -1) - CSTR_EQUAL;
}
