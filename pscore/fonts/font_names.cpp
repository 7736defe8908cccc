// The safe form of PostScript font names and the normal form used to compare them.
#include "fonts/font_names.h"

#include <cstring>
#include <string_view>

namespace pscore {
namespace {

char safeByte(unsigned char byte) {
    if (byte < 0x20 || byte >= 0x7F) return static_cast<char>('a' + byte % 26);
    constexpr std::string_view kUnderscored = " ,./\\%[]{}<>";
    if (kUnderscored.find(static_cast<char>(byte)) != std::string_view::npos) return '_';
    if (byte == '(' || byte == ')') return '*';
    return static_cast<char>(byte);
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Removes a final suffix of two letters, any case, from a name longer than two.
void dropSuffix(char* name, size_t& length, const char (&suffix)[3]) {
    if (length <= 2) return;
    if (lower(name[length - 2]) == lower(suffix[0]) && lower(name[length - 1]) == lower(suffix[1])) {
        length -= 2;
        name[length] = 0;
    }
}

}  // namespace

void pdlSanitizeFontName(char* name) noexcept {
    if (!name) return;
    size_t i = 0;
    for (; name[i] != 0 && i < kMaxPsFontName; ++i) name[i] = safeByte(static_cast<unsigned char>(name[i]));
    name[i] = 0;
}

void pdlNormalizeFontName(char* name) noexcept {
    if (!name) return;
    size_t length = std::strlen(name);
    dropSuffix(name, length, "MT");
    dropSuffix(name, length, "PS");
    dropSuffix(name, length, "MT");
    while (length > 1 && name[length - 1] == ' ') name[--length] = 0;
}

}  // namespace pscore
