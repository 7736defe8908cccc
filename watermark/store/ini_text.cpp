/*
 * Judges a file's bytes by the encoding their first bytes announce, then looks for characters that
 * text does not hold. A byte-order mark is binding: bytes that fail after it are not tried again
 * as single-byte text. An empty file, or one with nothing but its mark, counts as text.
 */
#include "store/ini_text.h"

#include <win/strings.h>

#include <climits>
#include <string>

namespace wm {
namespace {

bool textCharacter(char16_t c) { return c >= 0x20 || c == u'\t' || c == u'\r' || c == u'\n'; }

bool allText(const std::u16string& text) {
    for (char16_t c : text)
        if (!textCharacter(c)) return false;
    return true;
}

bool utf16Text(const BYTE* bytes, std::size_t size) {
    if (size % 2 != 0) return false;  // a cut character
    std::u16string text;
    text.reserve(size / 2);
    // Starts behind the mark and takes the low byte first: 41 00 is 0x0041.
    for (std::size_t i = 2; i + 1 < size; i += 2)
        text.push_back(static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8));
    // A high surrogate last is the first half of a character cut off.
    if (!text.empty() && text.back() >= 0xd800 && text.back() <= 0xdbff) return false;
    return allText(text);
}

bool utf8Text(const BYTE* bytes, std::size_t size) {
    // MultiByteToWideChar fails on a length of 0, which would make a lone mark look damaged.
    if (size == 3) return true;
    if (size - 3 > static_cast<std::size_t>(INT_MAX)) return false;
    const auto* utf8 = reinterpret_cast<const char*>(bytes + 3);
    const int length = static_cast<int>(size - 3);
    // The flag makes a malformed sequence fail instead of being replaced; this first call only
    // asks for the length.
    const int wide = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, length, nullptr, 0);
    if (wide <= 0) return false;
    std::u16string text(static_cast<std::size_t>(wide), u'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, length, text.data(), wide) != wide) return false;
    return allText(text);
}

}  // namespace

bool isIniText(const BYTE* bytes, std::size_t size) {
    if (size >= 2 && bytes[0] == 0xff && bytes[1] == 0xfe) return utf16Text(bytes, size);
    if (size >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf) return utf8Text(bytes, size);
    // Bytes from 0x80 up pass in any code page. UTF-16 without its mark fails at the zero byte of
    // its first plain Latin letter.
    for (std::size_t i = 0; i < size; ++i)
        if (!textCharacter(bytes[i])) return false;
    return true;
}

}  // namespace wm
