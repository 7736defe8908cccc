#include "jobctl/document_title.h"

#include <cstring>

#include <win/strings.h>

namespace pscore {
namespace {

bool replacedByStar(BYTE b, const char* replaced) {
    if (b < 0x20 || b > 0x7E) return true;
    return replaced && b != 0 && std::strchr(replaced, b) != nullptr;
}

bool escaped(BYTE b) { return b == '(' || b == ')' || b == '\\'; }

// The name is taken up to 158 bytes, and the copy stops once it has written
// 158; an escaped pair begun before that still ends whole, in the field's
// last byte.
constexpr DWORD kNameBytes = kPdlTitleChars - 1;

}  // namespace

DWORD pdlBuildTitle(const WCHAR* name, const char* replaced, CHAR (&title)[kPdlTitleChars + 1]) noexcept {
    title[0] = 0;
    if (!name) return 0;
    // The ANSI code page has one byte a character.
    int length = 0;
    while (length < static_cast<int>(kNameBytes) && name[length]) ++length;
    CHAR ansi[kNameBytes + 1] = {};
    int bytes = length ? WideCharToMultiByte(CP_ACP, 0, name, length, ansi, kNameBytes, nullptr, nullptr) : 0;
    if (bytes < 0) bytes = 0;
    DWORD n = 0;
    for (int i = 0; i < bytes; ++i) {
        BYTE b = static_cast<BYTE>(ansi[i]);
        if (b == 0) break;
        // Control bytes are always replaced: a line end would end the title's comment line.
        if (replacedByStar(b, replaced)) b = '*';
        if (n >= kNameBytes) break;
        if (escaped(b)) title[n++] = '\\';
        title[n++] = static_cast<CHAR>(b);
    }
    title[n] = 0;
    return n;
}

}  // namespace pscore
