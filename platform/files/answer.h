// Copying a string answer into a caller's buffer the way the path functions
// answer: the length copied without the terminator when it fits, otherwise
// the size needed with the terminator and the buffer untouched.
#pragma once

#include "dx/text.h"

#include "win/types.h"

#include <algorithm>
#include <string_view>

namespace dx::files {

inline DWORD answerString(std::u16string_view text, WCHAR* buffer, DWORD size) {
    if (!buffer || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
    return static_cast<DWORD>(text.size());
}

inline DWORD answerString(std::u16string_view text, char* buffer, DWORD size) {
    std::string ansi = dx::wideToAnsi(text);
    if (!buffer || size <= ansi.size()) return static_cast<DWORD>(ansi.size() + 1);
    std::copy(ansi.begin(), ansi.end(), buffer);
    buffer[ansi.size()] = 0;
    return static_cast<DWORD>(ansi.size());
}

}  // namespace dx::files
