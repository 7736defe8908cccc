// Tokens of a resource script, after preprocessing.
#pragma once

#include "diagnostics.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rescomp {

enum class TokenKind { End, Number, String, Identifier, Punct };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;  // identifier, punctuation, number spelling, or a string's body as written
    bool wide = false;  // L"..."
    std::uint32_t value = 0;  // numbers
    bool isLong = false;  // number with an L suffix
    Location where;
    std::vector<std::string> expandedFrom;  // macros this token came out of (no recursion)

    bool isPunct(char c) const { return kind == TokenKind::Punct && text.size() == 1 && text[0] == c; }
    bool isWord(const char* keyword) const;  // identifier, compared ignoring ASCII case
};

}  // namespace rescomp
