// Numeric fields: numbers, #define names, and | & + - * / ~ ( ) between them.
#pragma once

#include "lexer.h"

#include <cstdint>

namespace rescomp {

struct Number {
    std::uint32_t value = 0;
    bool isLong = false;  // some operand had an L suffix
};

bool startsExpression(const Token& t);
Number parseExpression(Lexer& lexer);

// A window style: terms joined by |, each set on `initial`, or cleared with NOT.
std::uint32_t parseStyle(Lexer& lexer, std::uint32_t initial);

}  // namespace rescomp
