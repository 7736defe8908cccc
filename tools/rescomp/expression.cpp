/*
 * Evaluates numeric expressions straight from the token stream by recursive descent, building no
 * tree. parseOr calls parseAnd, then come parseSum, parseProduct and parseUnary, each binding
 * tighter than the one before, and parentheses lead back to parseOr. After a complete operand, a
 * token that is no operator stays in the lexer for the caller. Arithmetic is unsigned 32-bit and
 * wraps.
 */
#include "expression.h"

namespace rescomp {
namespace {

Number parseOr(Lexer& lexer);

Number parseUnary(Lexer& lexer) {
    Token t = lexer.next();
    if (t.isPunct('-')) {
        Number n = parseUnary(lexer);
        // Wraps modulo 2^32, so -1 becomes 0xFFFFFFFF.
        n.value = 0u - n.value;
        return n;
    }
    if (t.isPunct('~') || t.isWord("NOT")) {
        Number n = parseUnary(lexer);
        n.value = ~n.value;
        return n;
    }
    if (t.isPunct('(')) {
        Number n = parseOr(lexer);
        Token close = lexer.next();
        if (!close.isPunct(')')) throw ScriptError(close.where, "expected ')'");
        return n;
    }
    if (t.kind == TokenKind::Number) return {t.value, t.isLong};
    if (t.kind == TokenKind::Identifier) throw ScriptError(t.where, "'" + t.text + "' is not a #defined number");
    throw ScriptError(t.where, "expected a number");
}

// Folds one precedence level from the left: 7 - 2 - 1 gives 5, then 4. The result is long as soon
// as one operand is.
template <class Next, class Apply>
Number parseLevel(Lexer& lexer, const char* operators, Next next, Apply apply) {
    Number left = next(lexer);
    for (;;) {
        const Token& t = lexer.peek();
        if (t.kind != TokenKind::Punct || std::string(operators).find(t.text[0]) == std::string::npos) return left;
        // Copied now, because next() takes the token that t refers to out of the queue.
        Location where = t.where;
        char op = lexer.next().text[0];
        Number right = next(lexer);
        if (op == '/' && right.value == 0) throw ScriptError(where, "division by zero");
        left.value = apply(op, left.value, right.value);
        left.isLong = left.isLong || right.isLong;
    }
}

Number parseProduct(Lexer& lexer) {
    return parseLevel(lexer, "*/", parseUnary, [](char op, std::uint32_t a, std::uint32_t b) { return op == '*' ? a * b : a / b; });
}
Number parseSum(Lexer& lexer) {
    return parseLevel(lexer, "+-", parseProduct, [](char op, std::uint32_t a, std::uint32_t b) { return op == '+' ? a + b : a - b; });
}
Number parseAnd(Lexer& lexer) {
    return parseLevel(lexer, "&", parseSum, [](char, std::uint32_t a, std::uint32_t b) { return a & b; });
}
Number parseOr(Lexer& lexer) {
    return parseLevel(lexer, "|", parseAnd, [](char, std::uint32_t a, std::uint32_t b) { return a | b; });
}

}  // namespace

bool startsExpression(const Token& t) {
    return t.kind == TokenKind::Number || t.isPunct('(') || t.isPunct('-') || t.isPunct('~') || t.isWord("NOT");
}

Number parseExpression(Lexer& lexer) { return parseOr(lexer); }

std::uint32_t parseStyle(Lexer& lexer, std::uint32_t initial) {
    std::uint32_t value = initial;
    for (;;) {
        if (lexer.peek().isWord("NOT")) {
            lexer.next();
            // parseAnd stops before |, so NOT clears just its own term. From 0x50000000, NOT
            // 0x10000000 | 0x800000 gives 0x40000000, then 0x40800000.
            value &= ~parseAnd(lexer).value;
        } else {
            value |= parseAnd(lexer).value;
        }
        if (!lexer.peek().isPunct('|')) return value;
        lexer.next();
    }
}

}  // namespace rescomp
