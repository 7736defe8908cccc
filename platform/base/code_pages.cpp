// Code page conversion: the ANSI code page (1252, or 932 when a process or a
// test asks for it), the OEM code page 437, ISO 8859-1 and UTF-8. Shift-JIS
// goes through the C library's iconv, one character at a time, so a byte
// it cannot map becomes the code page's default character alone.
// Each conversion produces its whole result first, then copies it out, so a
// size query and a real call always agree.
#include "win/strings.h"
#include "dx/text.h"

#include "win/errors.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <optional>
#include <string>

namespace {

constexpr UINT kAnsiCodePage = 1252;
constexpr UINT kJapaneseCodePage = 932;
constexpr char16_t kJapaneseDefault = 0x30fb;  // what 932 gives a byte it cannot map

// Only the exact text "932" selects Shift-JIS; an unset variable or other text leaves 1252.
UINT codePageFromEnvironment() {
    const char* text = std::getenv("DORVAX_ACP");
    return text && std::strcmp(text, "932") == 0 ? kJapaneseCodePage : kAnsiCodePage;
}

// The environment is read once, on the first call; after that only setAnsiCodePage changes the
// value. The function-local static also makes it usable from other static initialisers, and the
// atomic lets threads read it while another stores.
std::atomic<UINT>& processCodePage() {
    static std::atomic<UINT> page{codePageFromEnvironment()};
    return page;
}

bool japanese() { return processCodePage().load() == kJapaneseCodePage; }

// Bytes 0xa1-0xdf fall between the two ranges: they are single-byte half-width katakana, not the
// start of a pair.
bool sjisLeadByte(BYTE b) { return (b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc); }

// One whole conversion through iconv; false when any part of it fails.
bool iconvWhole(const char* to, const char* from, const char* in, size_t n, std::string& out) {
    // A descriptor is opened for each call, so no shift state or error carries over from one
    // character to the next.
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    // Room for one character in either direction, which is what the callers pass. Longer output
    // makes iconv fail, and the function then returns false with out untouched.
    char buffer[16];
    char* source = const_cast<char*>(in);
    char* target = buffer;
    size_t left = n, room = sizeof buffer;
    const size_t done = iconv(cd, &source, &left, &target, &room);
    iconv_close(cd);
    if (done == static_cast<size_t>(-1) || left != 0) return false;
    out.assign(buffer, static_cast<size_t>(target - buffer));
    return true;
}

// Walks the bytes one character at a time. ASCII skips iconv; the rest is converted to UTF-16LE
// and reassembled into units. A sequence iconv refuses yields a single U+30FB, whether it was one
// byte or two.
std::u16string sjisToWide(const BYTE* bytes, size_t n) {
    std::u16string out;
    out.reserve(n);
    for (size_t i = 0; i < n;) {
        // A lead byte that ends the input has no trail byte, so it is tried alone instead of
        // reading past the end.
        const size_t width = sjisLeadByte(bytes[i]) && i + 1 < n ? 2 : 1;
        if (bytes[i] < 0x80) {
            out.push_back(bytes[i]);
        } else {
            std::string utf16;
            if (iconvWhole("UTF-16LE", "CP932", reinterpret_cast<const char*>(bytes + i), width, utf16) && utf16.size() >= 2) {
                // Joins low and high byte into each unit. The casts to BYTE matter, since a
                // negative char would sign-extend and spoil the upper bits.
                for (size_t k = 0; k + 1 < utf16.size(); k += 2)
                    out.push_back(static_cast<char16_t>(static_cast<BYTE>(utf16[k]) | (static_cast<BYTE>(utf16[k + 1]) << 8)));
            } else {
                out.push_back(kJapaneseDefault);
            }
        }
        // Advances by the full width even after a failure, so 81 20 becomes one U+30FB and the 20
        // does not reappear as a space.
        i += width;
    }
    return out;
}

// The 932 bytes of one character (one or two units), or none.
std::optional<std::string> wideToSjis(const char16_t* c, size_t units) {
    if (units == 1 && c[0] < 0x80) return std::string(1, static_cast<char>(c[0]));
    // Four bytes hold the two units of a surrogate pair, so units must be 1 or 2.
    char in[4];
    for (size_t k = 0; k < units; ++k) {
        // The low byte goes first to match the UTF-16LE name given to iconv, whatever the host's
        // byte order.
        in[2 * k] = static_cast<char>(c[k] & 0xff);
        in[2 * k + 1] = static_cast<char>(c[k] >> 8);
    }
    std::string out;
    if (!iconvWhole("CP932", "UTF-16LE", in, 2 * units, out) || out.empty()) return std::nullopt;
    return out;
}
constexpr UINT kLatin1CodePage = 28591;
constexpr UINT kOemCodePage = 437;

// 1252 bytes 0x80-0x9f; the five bytes 1252 leaves undefined map to the C1
// control of the same value, as Windows maps them, so every byte round-trips.
constexpr char16_t kAnsiHigh[32] = {
    0x20ac, 0x0081, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02c6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008d, 0x017d, 0x008f,  // 88-8f
    0x0090, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0x009d, 0x017e, 0x0178,  // 98-9f
};

// OEM code page 437, bytes 0x80-0xff.
constexpr char16_t kOemHigh[128] = {
    0x00c7, 0x00fc, 0x00e9, 0x00e2, 0x00e4, 0x00e0, 0x00e5, 0x00e7,  // 80-87
    0x00ea, 0x00eb, 0x00e8, 0x00ef, 0x00ee, 0x00ec, 0x00c4, 0x00c5,  // 88-8f
    0x00c9, 0x00e6, 0x00c6, 0x00f4, 0x00f6, 0x00f2, 0x00fb, 0x00f9,  // 90-97
    0x00ff, 0x00d6, 0x00dc, 0x00a2, 0x00a3, 0x00a5, 0x20a7, 0x0192,  // 98-9f
    0x00e1, 0x00ed, 0x00f3, 0x00fa, 0x00f1, 0x00d1, 0x00aa, 0x00ba,  // a0-a7
    0x00bf, 0x2310, 0x00ac, 0x00bd, 0x00bc, 0x00a1, 0x00ab, 0x00bb,  // a8-af
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // b0-b7
    0x2555, 0x2563, 0x2551, 0x2557, 0x255d, 0x255c, 0x255b, 0x2510,  // b8-bf
    0x2514, 0x2534, 0x252c, 0x251c, 0x2500, 0x253c, 0x255e, 0x255f,  // c0-c7
    0x255a, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256c, 0x2567,  // c8-cf
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256b,  // d0-d7
    0x256a, 0x2518, 0x250c, 0x2588, 0x2584, 0x258c, 0x2590, 0x2580,  // d8-df
    0x03b1, 0x00df, 0x0393, 0x03c0, 0x03a3, 0x03c3, 0x00b5, 0x03c4,  // e0-e7
    0x03a6, 0x0398, 0x03a9, 0x03b4, 0x221e, 0x03c6, 0x03b5, 0x2229,  // e8-ef
    0x2261, 0x00b1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00f7, 0x2248,  // f0-f7
    0x00b0, 0x2219, 0x00b7, 0x221a, 0x207f, 0x00b2, 0x25a0, 0x00a0,  // f8-ff
};

// Best-fit letters for Latin Extended-A (U+0100-U+017F) in 1252: the base
// letter; '\0' where 1252 has the character itself or no fit is made.
constexpr char kLatinExtendedABestFit[129] =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi\0\0JjKk\0LlLlLlL"  // U+0100-U+013F
    "lLlNnNnNn\0\0\0OoOoOo\0\0RrRrRrSsSsSs\0\0TtTtTtUuUuUuUuUuUuWwYy\0ZzZz\0\0\0";  // U+0140-U+017F
// 128 entries plus the literal's own NUL. A dropped or added letter would shift every later entry
// against its code point, and this stops the build if the length changes.
static_assert(sizeof(kLatinExtendedABestFit) == 129);

enum class Page { Ansi, Oem, Latin1, Utf8, ShiftJis };

// Maps a code page number to the conversion that serves it, or to none, which callers report as
// ERROR_INVALID_PARAMETER.
std::optional<Page> pageOf(UINT codePage) {
    switch (codePage) {
        case CP_ACP:
        // Only these two aliases follow the process's page. An explicit 1252 or 932 means that
        // page regardless of the setting.
        case CP_THREAD_ACP: return japanese() ? Page::ShiftJis : Page::Ansi;
        case kJapaneseCodePage: return Page::ShiftJis;
        case kAnsiCodePage: return Page::Ansi;
        case CP_OEMCP:
        case kOemCodePage: return Page::Oem;
        case kLatin1CodePage: return Page::Latin1;
        case CP_UTF8: return Page::Utf8;
        default: return std::nullopt;
    }
}

// Outside 0x80-0x9f, 1252 agrees with the first 256 Unicode characters, so the byte value is
// already the answer.
char16_t ansiByteToWide(BYTE b) { return (b >= 0x80 && b < 0xa0) ? kAnsiHigh[b - 0x80] : b; }
char16_t oemToWide(BYTE b) { return b >= 0x80 ? kOemHigh[b - 0x80] : b; }

// Searches the upper half of the table backwards: U+2500 sits at index 0x44, giving byte 0xc4.
// There is no best fit here, so a character missing from the table gives none.
std::optional<BYTE> wideToOem(char16_t c) {
    if (c < 0x80) return static_cast<BYTE>(c);
    for (int i = 0; i < 128; ++i)
        if (kOemHigh[i] == c) return static_cast<BYTE>(0x80 + i);
    return std::nullopt;
}

char16_t byteToWide(Page page, BYTE b) {
    switch (page) {
        case Page::Ansi: return ansiByteToWide(b);
        case Page::Oem: return oemToWide(b);
        // Latin-1 bytes equal their code points. UTF-8 and Shift-JIS never get here, because
        // toWide handles them before its per-byte loop.
        default: return b;
    }
}

// The 1252 byte of a character, exact or (when allowed) best fit.
std::optional<BYTE> wideToAnsiByte(char16_t c, bool bestFit) {
    // U+0080-U+009f are left out of this shortcut because 1252 uses most of those bytes for other
    // characters; the table search below finds the five that do map to themselves.
    if (c < 0x80 || (c >= 0xa0 && c <= 0xff)) return static_cast<BYTE>(c);
    for (int i = 0; i < 32; ++i)
        if (kAnsiHigh[i] == c) return static_cast<BYTE>(0x80 + i);
    if (!bestFit) return std::nullopt;
    // The exact match has already failed, so this only picks a substitute: U+0141 is index 0x41
    // and gives 'L'. A '\0' entry falls through to none.
    if (c >= 0x100 && c <= 0x17f && kLatinExtendedABestFit[c - 0x100]) return static_cast<BYTE>(kLatinExtendedABestFit[c - 0x100]);
    // The full-width forms run parallel to ASCII from '!': U+FF21 is 0x20 past the start, and 0x21
    // + 0x20 is 0x41, 'A'.
    if (c >= 0xff01 && c <= 0xff5e) return static_cast<BYTE>(c - 0xff01 + 0x21);  // full-width ASCII
    return std::nullopt;
}

// A high surrogate at i followed by a low one: one character of two units.
bool surrogatePairAt(const char16_t* text, size_t i, size_t n) {
    // The bound is tested before text[i + 1] is read, so a high surrogate at the end of the input
    // counts as unpaired.
    return text[i] >= 0xd800 && text[i] <= 0xdbff && i + 1 < n && text[i + 1] >= 0xdc00 && text[i + 1] <= 0xdfff;
}

// Sets the thread's last error and returns the 0 with which both conversion calls signal failure,
// so callers can return it directly.
int fail(DWORD error) {
    SetLastError(error);
    return 0;
}

// Copies a finished result out: a size query, a copy, or a buffer too small.
template <class C>
int deliver(const std::basic_string<C>& result, C* out, int capacity) {
    // The count is returned as an int, so a longer result could not be reported.
    if (result.size() > 0x7fffffff) return fail(ERROR_INSUFFICIENT_BUFFER);
    int needed = static_cast<int>(result.size());
    // A capacity of zero asks for the size, and out may then be null.
    if (capacity == 0) return needed;
    // The check comes before the copy, so a buffer that is too small is left unwritten rather than
    // partly filled.
    if (needed > capacity) return fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(out, result.data(), result.size() * sizeof(C));
    return needed;
}

template <class C>
size_t inputLength(const C* s, int count) {
    // An explicit count is taken as it stands: NULs inside it are converted, and no terminator is
    // added.
    if (count >= 0) return static_cast<size_t>(count);
    size_t n = 0;
    while (s[n]) ++n;
    return n + 1;  // the terminator is converted and counted
}

// Validates the page, then the arguments, then the flags, converts into a temporary string and
// lets deliver answer. That order decides which error is reported when several things are wrong.
int toWide(UINT codePage, DWORD flags, LPCSTR in, int inCount, LPWSTR out, int outCount) {
    std::optional<Page> page = pageOf(codePage);
    if (!page) return fail(ERROR_INVALID_PARAMETER);
    // -1 is the one negative count accepted and means NUL-terminated input; a zero count is an
    // error, not an empty result.
    if (!in || inCount == 0 || inCount < -1 || outCount < 0 || (outCount > 0 && !out)) return fail(ERROR_INVALID_PARAMETER);
    constexpr DWORD kKnown = MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS;
    // UTF-8 takes no flag but MB_ERR_INVALID_CHARS, and precomposed and composite exclude each
    // other.
    if ((flags & ~kKnown) || (*page == Page::Utf8 && (flags & ~MB_ERR_INVALID_CHARS)) ||
        ((flags & MB_PRECOMPOSED) && (flags & MB_COMPOSITE)))
        return fail(ERROR_INVALID_FLAGS);
    const BYTE* bytes = reinterpret_cast<const BYTE*>(in);
    size_t n = inputLength(in, inCount);
    std::u16string result;
    if (*page == Page::Utf8) {
        if (!dx::decodeUtf8(bytes, n, flags & MB_ERR_INVALID_CHARS, result)) return fail(ERROR_NO_UNICODE_TRANSLATION);
    } else if (*page == Page::ShiftJis) {
        result = sjisToWide(bytes, n);
    } else {
        // The table pages give exactly one unit per byte, so the size is known beforehand.
        result.resize(n);
        for (size_t i = 0; i < n; ++i) result[i] = byteToWide(*page, bytes[i]);
    }
    return deliver(result, out, outCount);
}

// The reverse of toWide, with the flags checked per page. The table pages and 932 replace what
// they cannot express with a fallback byte and remember having done so.
int toMultiByte(UINT codePage, DWORD flags, LPCWSTR in, int inCount, LPSTR out, int outCount, LPCSTR defaultChar,
                LPBOOL usedDefault) {
    std::optional<Page> page = pageOf(codePage);
    if (!page) return fail(ERROR_INVALID_PARAMETER);
    if (!in || inCount == 0 || inCount < -1 || outCount < 0 || (outCount > 0 && !out)) return fail(ERROR_INVALID_PARAMETER);
    size_t n = inputLength(in, inCount);
    std::string result;
    if (*page == Page::Utf8) {
        if (flags & ~WC_ERR_INVALID_CHARS) return fail(ERROR_INVALID_FLAGS);
        // UTF-8 can encode every character, so asking for a default character or for its use is an
        // error.
        if (defaultChar || usedDefault) return fail(ERROR_INVALID_PARAMETER);
        if (!dx::encodeUtf8(in, n, flags & WC_ERR_INVALID_CHARS, result)) return fail(ERROR_NO_UNICODE_TRANSLATION);
        return deliver(result, out, outCount);
    }
    constexpr DWORD kKnown = WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR | WC_COMPOSITECHECK | WC_NO_BEST_FIT_CHARS;
    if (flags & ~kKnown) return fail(ERROR_INVALID_FLAGS);
    // Just the first byte of the caller's default is used, even if it supplies a two-byte
    // character.
    char fallback = defaultChar ? defaultChar[0] : '?';
    // Best fit belongs to 1252 alone; 437, Latin-1 and 932 take an exact match or the fallback.
    bool bestFit = *page == Page::Ansi && !(flags & WC_NO_BEST_FIT_CHARS);
    bool used = false;
    result.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        if (*page == Page::ShiftJis) {
            const size_t units = surrogatePairAt(in, i, n) ? 2 : 1;
            const std::optional<std::string> bytes = wideToSjis(in + i, units);
            if (bytes) result += *bytes;
            else {
                used = true;
                result.push_back(fallback);
            }
            // The loop adds one itself, so this skips only the second half of a pair.
            i += units - 1;
            continue;
        }
        std::optional<BYTE> b;
        if (*page == Page::Ansi) b = wideToAnsiByte(in[i], bestFit);
        else if (*page == Page::Oem) b = wideToOem(in[i]);
        else if (in[i] <= 0xff) b = static_cast<BYTE>(in[i]);
        if (!b) {
            used = true;
            result.push_back(fallback);
            // Steps over the low surrogate so that a pair gives one fallback byte, not two.
            if (surrogatePairAt(in, i, n)) ++i;  // one character
        } else {
            result.push_back(static_cast<char>(*b));
        }
    }
    int answer = deliver(result, out, outCount);
    // The flag is written on success and on a size query; a buffer that is too small leaves the
    // caller's variable alone.
    if (usedDefault && (answer || outCount == 0)) *usedDefault = used ? TRUE : FALSE;
    return answer;
}

}  // namespace

namespace dx {

// Converts exactly the view's characters: no terminator is added, and embedded NULs are kept.
// Follows the process's page as CP_ACP does.
std::u16string ansiToWide(std::string_view text) {
    if (japanese()) return sjisToWide(reinterpret_cast<const BYTE*>(text.data()), text.size());
    std::u16string out(text.size(), u'\0');
    for (size_t i = 0; i < text.size(); ++i) out[i] = ansiByteToWide(static_cast<BYTE>(text[i]));
    return out;
}

// Differs from WideCharToMultiByte's default behaviour on 1252: best fit is off, so U+0100 becomes
// '?' rather than 'A'.
std::string wideToAnsi(std::u16string_view text) {
    if (japanese()) {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            const size_t units = surrogatePairAt(text.data(), i, text.size()) ? 2 : 1;
            const std::optional<std::string> bytes = wideToSjis(text.data() + i, units);
            out += bytes ? *bytes : std::string("?");
            i += units - 1;
        }
        return out;
    }
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        std::optional<BYTE> b = wideToAnsiByte(text[i], false);
        out.push_back(b ? static_cast<char>(*b) : '?');
        if (!b && surrogatePairAt(text.data(), i, text.size())) ++i;
    }
    return out;
}

bool setAnsiCodePage(UINT codePage) noexcept {
    // These are the two pages that japanese() can tell apart; another number is refused and the
    // current setting stays.
    if (codePage != kAnsiCodePage && codePage != kJapaneseCodePage) return false;
    processCodePage().store(codePage);
    return true;
}

}  // namespace dx

DX_API int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte, LPWSTR lpWideCharStr,
                               int cchWideChar) noexcept {
    // The strings built inside may throw when memory runs out, and an exception leaving a noexcept
    // function would end the process.
    try {
        return toWide(CodePage, dwFlags, lpMultiByteStr, cbMultiByte, lpWideCharStr, cchWideChar);
    } catch (...) {
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

DX_API int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar, LPSTR lpMultiByteStr,
                               int cbMultiByte, LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar) noexcept {
    try {
        return toMultiByte(CodePage, dwFlags, lpWideCharStr, cchWideChar, lpMultiByteStr, cbMultiByte, lpDefaultChar,
                           lpUsedDefaultChar);
    } catch (...) {
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

DX_API UINT GetACP() noexcept { return processCodePage().load(); }
DX_API UINT GetOEMCP() noexcept { return 437; }
// With 1252 in force the answer is FALSE for every byte, because that page has no double-byte
// characters.
DX_API BOOL IsDBCSLeadByte(BYTE TestChar) noexcept { return japanese() && sjisLeadByte(TestChar) ? TRUE : FALSE; }
