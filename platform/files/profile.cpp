// The private-profile functions over IniFile.
#include "ini_file.h"

#include "dx/text.h"
#include "win/errors.h"
#include "win/ini.h"

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace dx::files;

namespace {

using Strings = std::vector<std::u16string>;

// A string into a caller's buffer, truncated to nSize - 1 characters.
template <class C>
DWORD copyString(std::basic_string_view<C> text, C* buffer, DWORD size) {
    // Size 0 has to leave here, because size - 1 would wrap around to the largest DWORD.
    if (!buffer || size == 0) return 0;
    // "arial.ttf" into 5 cells gives "aria" and the answer 4; the terminator is not counted.
    size_t n = std::min<size_t>(text.size(), size - 1);
    std::copy_n(text.begin(), n, buffer);
    buffer[n] = 0;
    return static_cast<DWORD>(n);
}

// A list into a caller's buffer: each item terminated, one more terminator at
// the end; when it does not fit, the last item is cut and the answer is nSize - 2.
template <class C>
DWORD copyList(const std::vector<std::basic_string<C>>& items, C* buffer, DWORD size) {
    if (!buffer || size == 0) return 0;
    // One cell holds only a terminator, and size - 2 further down would wrap around.
    if (size == 1) {
        buffer[0] = 0;
        return 0;
    }
    size_t at = 0;
    for (const auto& item : items) {
        // An item goes in whole only if it and its terminator leave one cell for the end of the
        // list. With 9 cells, Fonts needs 0 + 5 + 1 = 6 of the 8 and is copied; Models would need
        // 6 + 6 + 1 = 13 and is not.
        if (at + item.size() + 1 > size - 1) {
            size_t room = size - 2 - at;
            std::copy_n(item.begin(), std::min(room, item.size()), buffer + at);
            buffer[size - 2] = 0;
            buffer[size - 1] = 0;
            return size - 2;
        }
        std::copy(item.begin(), item.end(), buffer + at);
        at += item.size();
        buffer[at++] = 0;
    }
    // The answer counts each item's terminator but not this last one: Fonts and Models give 6 + 7
    // = 13.
    buffer[at] = 0;
    // An empty list still ends in two terminators, for callers that look for the double zero.
    if (at == 0 && size > 1) buffer[1] = 0;
    return static_cast<DWORD>(at);
}

// Only trailing blanks and tabs go. Leading ones and quotes stay, unlike in a value read from the
// file.
std::u16string defaultOf(const WCHAR* value) {
    std::u16string text(dx::wideView(value));
    while (!text.empty() && (text.back() == u' ' || text.back() == u'\t')) text.pop_back();
    return text;
}

// What a Get answers: either one string or a list.
struct Answer {
    // Kept apart from the list itself, since an empty list must still be written as a list and not
    // as an empty string.
    bool isList = false;
    std::u16string text;
    Strings list;
};

// For a single value the last error tells a found value from the fallback, which may be equal:
// ERROR_SUCCESS when found, ERROR_FILE_NOT_FOUND when not. An absent file loads as an empty
// document and so ends in the second case; a file that cannot be opened leaves the error
// IniFile::open set.
Answer lookUp(const WCHAR* section, const WCHAR* key, const WCHAR* fallback, const WCHAR* fileName) {
    Answer answer;
    auto file = IniFile::open(fileName, false);
    // Set before the file is checked, so a request for names is answered as a list, then an empty
    // one, even when the file cannot be opened.
    if (!section || !key) answer.isList = true;
    if (!file) {
        answer.text = defaultOf(fallback);
        return answer;
    }
    IniDocument& document = file->document();
    if (!section) {
        answer.list = document.sectionNames();
    } else if (!key) {
        answer.list = document.keyNames(dx::wideView(section)).value_or(Strings{});
    } else if (auto value = document.value(dx::wideView(section), dx::wideView(key))) {
        answer.text = *value;
        SetLastError(ERROR_SUCCESS);
    } else {
        answer.text = defaultOf(fallback);
        SetLastError(ERROR_FILE_NOT_FOUND);
    }
    return answer;
}

// -1 marks any other character: parseInt stops there, and the struct reader refuses the value.
int hexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

UINT parseInt(std::u16string_view text, INT fallback) {
    // Only empty text yields the fallback. Text without a leading number, such as "arial.ttf",
    // runs through the loop and gives 0.
    if (text.empty()) return static_cast<UINT>(fallback);
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    bool negative = false;
    // Either sign is stepped over, but only '-' sets negative.
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    unsigned base = 10;
    // "0x1F" is read in base 16 as 1 * 16 + 15 = 31.
    if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    UINT value = 0;
    for (; i < text.size(); ++i) {
        int digit = hexDigit(text[i]);
        // hexDigit also accepts letters, so the base decides: in base 10 the 'a' of "12ab" counts
        // as 10 and ends the number at 12.
        if (digit < 0 || static_cast<unsigned>(digit) >= base) break;
        value = value * base + digit;
    }
    // The sign is applied modulo 2^32: "-7" gives 4294967289, which is -7 again when the caller
    // reads it as an INT.
    return negative ? 0u - value : value;
}

// Runs one change under the file's lock, saving only when the text changed.
template <class Change>
BOOL change(const WCHAR* fileName, Change&& apply) {
    // file lives until the function returns, so one lock spans the load, the change and the save.
    auto file = IniFile::open(fileName, true);
    if (!file) return FALSE;
    // A change with no effect is a success: deleting an absent key answers TRUE and leaves the INI
    // file unwritten.
    if (!apply(file->document())) return TRUE;
    return file->save() ? TRUE : FALSE;
}

BOOL writeString(const WCHAR* section, const WCHAR* key, const WCHAR* value, const WCHAR* fileName) {
    if (!section) {
        // Nothing is cached, so the request to flush has nothing to do.
        if (!key && !value) return TRUE;
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::u16string_view s = dx::wideView(section);
    return change(fileName, [&](IniDocument& document) {
        // Null narrows what is named and so widens what is deleted: no key removes the section, no
        // value removes the key. An empty value is not null and is stored as "key=".
        if (!key) return document.deleteSection(s);
        if (!value) return document.deleteKey(s, dx::wideView(key));
        return document.setValue(s, dx::wideView(key), dx::wideView(value));
    });
}

// Null has to stay distinct from an empty string, because null asks for a list in a read and for a
// deletion in a write.
std::optional<std::u16string> wideOrNothing(const char* text) {
    if (!text) return std::nullopt;
    return dx::ansiToWide(text);
}

// The pointer leads into the optional's own string, so the optional must outlive every use of it.
const WCHAR* pointerOf(const std::optional<std::u16string>& text) { return text ? text->c_str() : nullptr; }

// The exported functions are noexcept, so an exception leaving one would end the process. Here it
// becomes the failure value, which also fixes the return type, and a last error.
template <class F, class R>
R guarded(R failure, F&& f) noexcept {
    try {
        return f();
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return failure;
    }
}

}  // namespace

DX_API DWORD GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault, LPWSTR lpReturnedString, DWORD nSize,
                                      LPCWSTR lpFileName) noexcept {
    return guarded<>(DWORD{0}, [&] {
        Answer answer = lookUp(lpAppName, lpKeyName, lpDefault, lpFileName);
        if (answer.isList) return copyList(answer.list, lpReturnedString, nSize);
        return copyString(std::u16string_view(answer.text), lpReturnedString, nSize);
    });
}

DX_API DWORD GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString, DWORD nSize,
                                      LPCSTR lpFileName) noexcept {
    return guarded<>(DWORD{0}, [&] {
        auto section = wideOrNothing(lpAppName), key = wideOrNothing(lpKeyName), fallback = wideOrNothing(lpDefault),
             file = wideOrNothing(lpFileName);
        Answer answer = lookUp(pointerOf(section), pointerOf(key), pointerOf(fallback), pointerOf(file));
        if (!answer.isList) {
            // Converted before copying, so that both the truncation and the returned count are in
            // ANSI bytes.
            std::string text = dx::wideToAnsi(answer.text);
            return copyString(std::string_view(text), lpReturnedString, nSize);
        }
        std::vector<std::string> list;
        for (const auto& item : answer.list) list.push_back(dx::wideToAnsi(item));
        return copyList(list, lpReturnedString, nSize);
    });
}

DX_API UINT GetPrivateProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault, LPCWSTR lpFileName) noexcept {
    return guarded<>(static_cast<UINT>(nDefault), [&] {
        if (!lpAppName || !lpKeyName) return static_cast<UINT>(nDefault);
        // The empty fallback makes an absent key look like an empty value, and parseInt turns both
        // into nDefault.
        Answer answer = lookUp(lpAppName, lpKeyName, u"", lpFileName);
        return parseInt(answer.text, nDefault);
    });
}

DX_API UINT GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName) noexcept {
    return guarded<>(static_cast<UINT>(nDefault), [&] {
        if (!lpAppName || !lpKeyName) return static_cast<UINT>(nDefault);
        auto section = wideOrNothing(lpAppName), key = wideOrNothing(lpKeyName), file = wideOrNothing(lpFileName);
        return GetPrivateProfileIntW(pointerOf(section), pointerOf(key), nDefault, pointerOf(file));
    });
}

DX_API DWORD GetPrivateProfileSectionW(LPCWSTR lpAppName, LPWSTR lpReturnedString, DWORD nSize, LPCWSTR lpFileName) noexcept {
    return guarded<>(DWORD{0}, [&] {
        // Stays empty when the section name is null, the file cannot be opened or the section is
        // absent; the caller's buffer then receives an empty list. Otherwise the lines come as
        // they stand in the file, quotes included.
        Strings lines;
        if (lpAppName)
            if (auto file = IniFile::open(lpFileName, false)) lines = file->document().entries(dx::wideView(lpAppName)).value_or(Strings{});
        return copyList(lines, lpReturnedString, nSize);
    });
}

DX_API DWORD GetPrivateProfileSectionNamesW(LPWSTR lpszReturnBuffer, DWORD nSize, LPCWSTR lpFileName) noexcept {
    return guarded<>(DWORD{0}, [&] {
        Strings names;
        if (auto file = IniFile::open(lpFileName, false)) names = file->document().sectionNames();
        return copyList(names, lpszReturnBuffer, nSize);
    });
}

DX_API BOOL WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString, LPCWSTR lpFileName) noexcept {
    return guarded<>(BOOL{FALSE}, [&] { return writeString(lpAppName, lpKeyName, lpString, lpFileName); });
}

DX_API BOOL WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName) noexcept {
    return guarded<>(BOOL{FALSE}, [&] {
        auto section = wideOrNothing(lpAppName), key = wideOrNothing(lpKeyName), value = wideOrNothing(lpString),
             file = wideOrNothing(lpFileName);
        return writeString(pointerOf(section), pointerOf(key), pointerOf(value), pointerOf(file));
    });
}

DX_API BOOL WritePrivateProfileSectionW(LPCWSTR lpAppName, LPCWSTR lpString, LPCWSTR lpFileName) noexcept {
    return guarded<>(BOOL{FALSE}, [&] {
        if (!lpAppName) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        std::u16string_view section = dx::wideView(lpAppName);
        // Each step passes one string and its terminator, and an empty string ends the list. A
        // null lpString gives no entries.
        Strings entries;
        // "key=value\0key=value\0\0"
        for (const WCHAR* p = lpString; p && *p; p += dx::wideLength(p) + 1) entries.emplace_back(dx::wideView(p));
        // Null and empty differ: a null lpString deletes the section, while an empty list keeps
        // its header and removes its entries.
        return change(lpFileName, [&](IniDocument& document) {
            return lpString ? document.replaceSection(section, entries) : document.deleteSection(section);
        });
    });
}

DX_API BOOL GetPrivateProfileStructW(LPCWSTR lpszSection, LPCWSTR lpszKey, LPVOID lpStruct, UINT uSizeStruct, LPCWSTR szFile) noexcept {
    return guarded<>(BOOL{FALSE}, [&] {
        if (!lpszSection || !lpszKey || (!lpStruct && uSizeStruct)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        Answer answer = lookUp(lpszSection, lpszKey, u"", szFile);
        const std::u16string& hex = answer.text;
        // Two digits for each byte and two for the checksum, so 3 bytes need 8 characters. An
        // absent key arrives as empty text and fails here too, since even size 0 needs 2.
        if (hex.size() != 2 * static_cast<size_t>(uSizeStruct) + 2) {
            SetLastError(ERROR_INVALID_DATA);
            return FALSE;
        }
        std::vector<BYTE> bytes;
        for (size_t i = 0; i < hex.size(); i += 2) {
            // The length is even by the check above, so i + 1 stays in range.
            int high = hexDigit(hex[i]), low = hexDigit(hex[i + 1]);
            if (high < 0 || low < 0) {
                SetLastError(ERROR_INVALID_DATA);
                return FALSE;
            }
            bytes.push_back(static_cast<BYTE>(high * 16 + low));
        }
        BYTE sum = 0;
        // The sum runs modulo 256 over all bytes but the last, which is the stored checksum.
        for (size_t i = 0; i + 1 < bytes.size(); ++i) sum = static_cast<BYTE>(sum + bytes[i]);
        if (sum != bytes.back()) {
            SetLastError(ERROR_INVALID_DATA);
            return FALSE;
        }
        // The caller's buffer is written only after every check has passed, so a failed read
        // leaves it untouched. The count leaves the checksum out.
        std::copy_n(bytes.begin(), uSizeStruct, static_cast<BYTE*>(lpStruct));
        return TRUE;
    });
}

DX_API BOOL WritePrivateProfileStructW(LPCWSTR lpszSection, LPCWSTR lpszKey, LPVOID lpStruct, UINT uSizeStruct, LPCWSTR szFile) noexcept {
    return guarded<>(BOOL{FALSE}, [&] {
        if (!lpszSection || !lpszKey) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // A null struct becomes a null value, which deletes the key.
        if (!lpStruct) return writeString(lpszSection, lpszKey, nullptr, szFile);
        std::u16string hex;
        BYTE sum = 0;
        auto put = [&](BYTE b) {
            // Two digits and the terminator snprintf adds.
            char digits[3];
            std::snprintf(digits, sizeof digits, "%02X", b);
            hex += static_cast<char16_t>(digits[0]);
            hex += static_cast<char16_t>(digits[1]);
        };
        for (UINT i = 0; i < uSizeStruct; ++i) {
            BYTE b = static_cast<const BYTE*>(lpStruct)[i];
            // Wraps at 256 exactly as the reader's sum does: 01 + FE + 10 is 0x10F, stored as 0F.
            sum = static_cast<BYTE>(sum + b);
            put(b);
        }
        put(sum);
        return writeString(lpszSection, lpszKey, hex.c_str(), szFile);
    });
}
