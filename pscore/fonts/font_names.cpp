// The safe form of PostScript font names and the normal form used to compare them.
#include "fonts/font_names.h"

#include <cstring>
#include <string_view>

#include <win/strings.h>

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

void pdlCopyFontName(char (&out)[kMaxPsFontName + 1], const char* name) noexcept {
    const size_t length = name ? strnlen(name, kMaxPsFontName) : 0;
    if (length) std::memcpy(out, name, length);
    out[length] = 0;
}

void pdlIfiWideName(const IFIMETRICS* ifi, PTRDIFF offset, WCHAR (&out)[kMaxPsFontName + 1]) noexcept {
    out[0] = 0;
    if (!ifi || offset <= 0 || static_cast<ULONG>(offset) >= ifi->cjThis) return;
    const auto* text = reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(ifi) + offset);
    const ULONG units = (ifi->cjThis - static_cast<ULONG>(offset)) / sizeof(WCHAR);
    DWORD length = 0;
    while (length < units && length < kMaxPsFontName && text[length]) {
        out[length] = text[length];
        ++length;
    }
    out[length] = 0;
}

void pdlIfiAnsiName(const IFIMETRICS* ifi, PTRDIFF offset, char (&out)[kMaxPsFontName + 1]) noexcept {
    WCHAR wide[kMaxPsFontName + 1];
    pdlIfiWideName(ifi, offset, wide);
    int length = 0;
    while (wide[length]) ++length;
    const int written = length ? WideCharToMultiByte(CP_ACP, 0, wide, length, out, static_cast<int>(kMaxPsFontName), nullptr, nullptr) : 0;
    out[written > 0 ? written : 0] = 0;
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
