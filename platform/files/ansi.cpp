/*
 * Converts between code page 1252 and UTF-16 one unit at a time; both directions use
 * kHighControls, and the result has as many units as the input.
 */
#include "ansi.h"

namespace dx::files {
namespace {

// 0x80-0x9f of code page 1252; the five unassigned bytes map to the C1 controls.
constexpr char16_t kHighControls[32] = {
    0x20ac, 0x0081, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008d, 0x017d, 0x008f,
    0x0090, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0x009d, 0x017e, 0x0178,
};

char16_t fromByte(unsigned char b) { return b >= 0x80 && b < 0xa0 ? kHighControls[b - 0x80] : static_cast<char16_t>(b); }

char toByte(char16_t c) {
    if (c < 0x80 || (c >= 0xa0 && c <= 0xff)) return static_cast<char>(c);
    // The index is the byte's offset from 0x80: 0x2122 sits at 25 and gives 0x99.
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] == c) return static_cast<char>(0x80 + i);
    // Both halves of a surrogate pair end here, so one such character becomes two question marks.
    return '?';
}

}  // namespace

std::u16string ansiToWide(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char c : text) out.push_back(fromByte(static_cast<unsigned char>(c)));
    return out;
}

std::string wideToAnsi(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text) out.push_back(toByte(c));
    return out;
}

}  // namespace dx::files
