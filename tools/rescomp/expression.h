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

}  // namespace rescomp
