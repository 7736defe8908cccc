/*
 * Converts text between UTF-8 and UTF-16 and does simple case folding and caseless comparison on
 * UTF-16 units. The two string wrappers run the buffer converters in lenient mode, where
 * ill-formed input turns into U+FFFD; strict callers get false instead. Case work goes through two
 * fixed folding functions that map one unit to one unit, so lengths never change and no locale is
 * consulted. Nothing here keeps state between calls.
 */
#include "dx/text.h"

#include <optional>

namespace dx {

namespace {
// What a lead byte tells about its sequence: the payload bits it carries, how many bytes must
// follow, and the smallest code point that needs that length.
struct Lead {
    char32_t bits;
    size_t continuations;
    char32_t minimum;  // below it the sequence is overlong
};

// Classifies a lead byte, or gives nothing for a byte that cannot start a sequence. That covers
// stray continuation bytes 0x80 to 0xbf, 0xc0 and 0xc1, which could only encode values below 0x80,
// and 0xf5 upwards, which would pass U+10FFFF.
std::optional<Lead> leadOf(BYTE c) {
    if (c < 0x80) return Lead{c, 0, 0};
    if (c >= 0xc2 && c <= 0xdf) return Lead{static_cast<char32_t>(c & 0x1f), 1, 0x80};
    if (c >= 0xe0 && c <= 0xef) return Lead{static_cast<char32_t>(c & 0x0f), 2, 0x800};
    if (c >= 0xf0 && c <= 0xf4) return Lead{static_cast<char32_t>(c & 0x07), 3, 0x10000};
    return std::nullopt;
}

}  // namespace

// Decodes UTF-8; an ill-formed sequence (the lead byte and the continuation
// bytes read with it) becomes one U+FFFD, or fails the whole call when strict.
bool decodeUtf8(const BYTE* s, size_t n, bool strict, std::u16string& out) {
    // Output is appended to out, so a strict failure leaves there whatever was decoded before the
    // bad sequence.
    size_t i = 0;
    while (i < n) {
        std::optional<Lead> lead = leadOf(s[i]);
        size_t used = 1;
        char32_t cp = lead ? lead->bits : 0;
        bool good = lead.has_value();
        // Each good continuation byte adds six bits: e2 82 ac starts with 2, becomes 0x82, then
        // 0x20ac. The break skips ++used, so a byte that does not fit is not consumed and is
        // decoded afresh: e2 41 gives U+FFFD and then "A".
        for (size_t k = 1; good && k <= lead->continuations; ++k, ++used) {
            if (i + k >= n || (s[i + k] & 0xc0) != 0x80) good = false;
            else cp = (cp << 6) | (s[i + k] & 0x3f);
            if (!good) break;
        }
        // Checks what the byte patterns cannot show. e0 80 80 decodes to 0, below the minimum
        // 0x800; ed a0 80 is the surrogate 0xd800; f4 90 80 80 is 0x110000. In these cases all the
        // bytes read become one U+FFFD.
        if (good && (cp < lead->minimum || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))) good = false;
        i += used;
        if (!good) {
            if (strict) return false;
            out.push_back(0xfffd);
        } else if (cp >= 0x10000) {
            // Splits the 20 bits left after the subtraction into a surrogate pair: U+1F600 leaves
            // 0xf600, giving 0xd83d and 0xde00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xd800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xdc00 + (cp & 0x3ff)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return true;
}

// Appends the UTF-8 form of n units to out. As in decodeUtf8, a strict failure returns false and
// leaves the earlier output in place.
bool encodeUtf8(const char16_t* s, size_t n, bool strict, std::string& out) {
    for (size_t i = 0; i < n; ++i) {
        char32_t cp = s[i];
        // The i + 1 < n test keeps a high surrogate at the end from reading past the buffer; it
        // then falls to the next branch as unpaired.
        if (cp >= 0xd800 && cp <= 0xdbff && i + 1 < n && s[i + 1] >= 0xdc00 && s[i + 1] <= 0xdfff) {
            cp = 0x10000 + ((cp - 0xd800) << 10) + (s[i + 1] - 0xdc00);
            // The low half is used up here; otherwise the loop would meet it again as a lone
            // surrogate.
            ++i;
        } else if (cp >= 0xd800 && cp <= 0xdfff) {
            if (strict) return false;
            cp = 0xfffd;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xc0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xe0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
        } else {
            out.push_back(static_cast<char>(0xf0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
        }
    }
    return true;
}

std::u16string utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // Enough for any input: one to three bytes give one unit, four bytes give two, and a bad
    // sequence of at least one byte gives one.
    out.reserve(text.size());
    decodeUtf8(reinterpret_cast<const BYTE*>(text.data()), text.size(), false, out);
    return out;
}

std::string utf16ToUtf8(std::u16string_view text) {
    std::string out;
    // A lower bound only, since a unit can take up to three bytes; the string grows for text
    // beyond ASCII.
    out.reserve(text.size());
    encodeUtf8(text.data(), text.size(), false, out);
    return out;
}

WCHAR foldUpper(WCHAR c) {
    if (c >= u'a' && c <= u'z') return static_cast<WCHAR>(c - 32);
    if (c < 0x80) return c;
    // 0xf7 is the division sign, which sits among the letters but has no case.
    if ((c >= 0xe0 && c <= 0xfe && c != 0xf7)) return static_cast<WCHAR>(c - 32);
    if (c == 0xff) return 0x178;
    if (c >= 0x100 && c <= 0x17f) {
        // In these two stretches capitals have odd numbers, so 0x142 goes to 0x141. In the rest of
        // the block capitals are even, which the last line of the branch handles.
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17e)) return (c & 1) ? c : static_cast<WCHAR>(c - 1);
        // These have no capital as their even neighbour, so the parity rule must not touch them.
        if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17f) return c;
        return (c & 1) ? static_cast<WCHAR>(c - 1) : c;
    }
    // 0x3c2, the final sigma, is left alone: 32 below it lies 0x3a2, which is no letter.
    if (c >= 0x3b1 && c <= 0x3c9 && c != 0x3c2) return static_cast<WCHAR>(c - 32);
    if (c >= 0x430 && c <= 0x44f) return static_cast<WCHAR>(c - 32);
    if (c >= 0x450 && c <= 0x45f) return static_cast<WCHAR>(c - 80);
    return c;
}

WCHAR foldLower(WCHAR c) {
    if (c >= u'A' && c <= u'Z') return static_cast<WCHAR>(c + 32);
    if (c < 0x80) return c;
    if (c >= 0xc0 && c <= 0xde && c != 0xd7) return static_cast<WCHAR>(c + 32);
    if (c == 0x178) return 0xff;
    if (c >= 0x100 && c <= 0x17f) {
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17e)) return (c & 1) ? static_cast<WCHAR>(c + 1) : c;
        // 0x130 is listed here but not in foldUpper: adding 1 would turn it into the dotless i,
        // 0x131, a different letter.
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17f) return c;
        return (c & 1) ? c : static_cast<WCHAR>(c + 1);
    }
    if (c >= 0x391 && c <= 0x3a9 && c != 0x3a2) return static_cast<WCHAR>(c + 32);
    if (c >= 0x410 && c <= 0x42f) return static_cast<WCHAR>(c + 32);
    if (c >= 0x400 && c <= 0x40f) return static_cast<WCHAR>(c + 80);
    return c;
}

std::u16string toLower(std::u16string_view text) {
    std::u16string out(text);
    for (auto& c : out) c = foldLower(c);
    return out;
}

std::u16string toUpper(std::u16string_view text) {
    std::u16string out(text);
    for (auto& c : out) c = foldUpper(c);
    return out;
}

// Orders by the numeric value of the lowered units, not by any language's rules. Lowering matters
// for the characters between "Z" and "a": "_" (0x5f) sorts before "A", which counts as 0x61. When
// one text is a prefix of the other, the shorter comes first.
int compareNoCase(std::u16string_view a, std::u16string_view b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        WCHAR x = foldLower(a[i]), y = foldLower(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

// Counts units up to the terminating zero, which the text must have; null counts as empty.
size_t wideLength(const WCHAR* text) {
    if (!text) return 0;
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

}  // namespace dx
