#include "jobctl/document_title.h"

#include <cstring>

#include "win/strings.h"

namespace pscore {
namespace {

bool replacedByStar(BYTE b, const char* replaced) {
    if (b < 0x20 || b > 0x7E) return true;
    return replaced && b != 0 && std::strchr(replaced, b) != nullptr;
}

bool escaped(BYTE b) { return b == '(' || b == ')' || b == '\\'; }

}  // namespace

DWORD pdlBuildTitle(const WCHAR* name, const char* replaced, CHAR (&title)[kPdlTitleChars + 1]) noexcept {
    title[0] = 0;
    if (!name) return 0;
    // At most as many characters as the field holds: the ANSI code page has one byte a character.
    int length = 0;
    while (length < static_cast<int>(kPdlTitleChars) && name[length]) ++length;
    CHAR ansi[kPdlTitleChars + 1] = {};
    int bytes = length ? WideCharToMultiByte(CP_ACP, 0, name, length, ansi, kPdlTitleChars, nullptr, nullptr) : 0;
    if (bytes < 0) bytes = 0;
    DWORD n = 0;
    for (int i = 0; i < bytes; ++i) {
        BYTE b = static_cast<BYTE>(ansi[i]);
        if (b == 0) break;
        // Control bytes are always replaced: a line end would end the title's comment line.
        if (replacedByStar(b, replaced)) b = '*';
        DWORD need = escaped(b) ? 2 : 1;
        if (n + need > kPdlTitleChars) break;
        if (need == 2) title[n++] = '\\';
        title[n++] = static_cast<CHAR>(b);
    }
    title[n] = 0;
    return n;
}

}  // namespace pscore
