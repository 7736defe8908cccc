// Building interlock programs from named parts at compile time: a condition
// is the postfix words that leave its truth on the stack; `all` and `any`
// join conditions, `program` adds the end word. Programs composed this way
// read as the conditions they test (portrait sheet, short-edge binding).
#pragma once

#include "normalise/interlock_rule.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace ds::interlock::words {

template <std::size_t N>
using Words = std::array<LONG, N>;

template <std::size_t... N>
consteval auto cat(const Words<N>&... parts) {
    Words<(N + ... + 0)> out{};
    std::size_t at = 0;
    ((std::copy(parts.begin(), parts.end(), out.begin() + static_cast<std::ptrdiff_t>(at)), at += N), ...);
    return out;
}

consteval Words<1> op(LONG word) { return {word}; }

consteval Words<3> eq(LONG ref, LONG value) { return {ref, value, kEqual}; }
consteval Words<3> ne(LONG ref, LONG value) { return {ref, value, kNotEqual}; }

template <std::size_t N0, std::size_t... N>
consteval auto all(const Words<N0>& first, const Words<N>&... rest) {
    return cat(first, cat(rest, op(kAnd))...);
}
template <std::size_t N0, std::size_t... N>
consteval auto any(const Words<N0>& first, const Words<N>&... rest) {
    return cat(first, cat(rest, op(kOr))...);
}
template <std::size_t N>
consteval auto negate(const Words<N>& condition) {
    return cat(condition, op(kNot));
}

// The setting at ref holds one of the values.
template <LONG... Values>
consteval auto oneOf(LONG ref) {
    return any(eq(ref, Values)...);
}

template <std::size_t N>
consteval auto program(const Words<N>& condition) {
    return cat(condition, op(kEnd));
}

// A composed program leaves exactly one word on the stack at its end and
// never needs more than the evaluator's stack holds.
template <std::size_t N>
consteval bool fitsTheStack(const Words<N>& p) {
    std::size_t depth = 0, deepest = 0;
    for (LONG word : p) {
        if (word == kEnd) return depth == 1 && deepest <= kStackDepth;
        if (word == kNot) {
            if (depth < 1) return false;
        } else if (word < 0) {
            if (depth < 2) return false;
            --depth;
        } else {
            deepest = std::max(deepest, ++depth);
        }
    }
    return false;
}

}  // namespace ds::interlock::words
