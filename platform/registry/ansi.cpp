/*
 * Converts between code page 1252 and UTF-16 one character at a time. Both directions share one
 * table for 0x80 to 0x9F; the other byte values equal their code points.
 */
#include "ansi.h"

namespace dx::registry {
namespace {

// 0x80..0x9F of code page 1252; the five unassigned bytes map to the same control codes.
constexpr WCHAR kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

WCHAR toWide(unsigned char c) { return c >= 0x80 && c < 0xA0 ? kHighControls[c - 0x80] : c; }

// Searches the table backwards: 0x20AC is entry 0 and gives 0x80. U+0080 itself is not in the
// table and becomes '?'.
char toAnsi(WCHAR c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] == c) return static_cast<char>(0x80 + i);
    return '?';
}

}  // namespace

std::u16string ansiToWide(std::string_view text) {
    std::u16string out(text.size(), u'\0');
    for (size_t i = 0; i < text.size(); ++i) out[i] = toWide(static_cast<unsigned char>(text[i]));
    return out;
}

std::string wideToAnsi(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    // A lone surrogate also gives one '?'; for a pair, the index moves to the second half.
    for (size_t i = 0; i < text.size(); ++i) {
        // A surrogate pair is one character, and one '?'.
        if (text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) ++i;
        out.push_back(toAnsi(text[i]));
    }
    return out;
}

}  // namespace dx::registry
