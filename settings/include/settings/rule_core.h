// What every evaluator of rule programs shares: the postfix word format, the
// opcodes that mean the same to all of them, and the stack that the settings
// core's interpreter and the generator's evaluator both keep.
//
// A word with bits 14-15 clear is a literal; any other word is an opcode or a
// setting reference (a SettingCode, decoded through setting_codes.h). Each
// evaluator adds what is its own: which opcodes beyond these it knows, how a
// reference reaches its buffers, what a bad stack answers and which end of the
// stack is the answer at the end word.
//
// Plain code without state: usable from both halves of the driver.
#pragma once

#include "settings/setting_codes.h"
#include <win/types.h>

#include <climits>
#include <cstddef>

namespace ds::rule {

inline constexpr LONG kEqual = -1;
inline constexpr LONG kNotEqual = -2;
inline constexpr LONG kAnd = -3;
inline constexpr LONG kOr = -4;
inline constexpr LONG kNot = -5;
inline constexpr LONG kGreater = -6;
inline constexpr LONG kLess = -7;
inline constexpr LONG kGreaterEqual = -8;
inline constexpr LONG kLessEqual = -9;
inline constexpr LONG kEnd = -10;
inline constexpr LONG kSelectSecond = -11;
inline constexpr LONG kSelectFirst = -12;
inline constexpr LONG kBitAnd = -14;
inline constexpr LONG kBitOr = -15;
inline constexpr LONG kBitXor = -16;
inline constexpr LONG kAdd = -17;
inline constexpr LONG kSubtract = -18;
inline constexpr LONG kMultiply = -19;
inline constexpr LONG kDivide = -20;
inline constexpr LONG kRemainder = -21;
inline constexpr LONG kCallerValue = -31;
inline constexpr LONG kLiteral = -41;        // operand: any word, pushed unchanged
inline constexpr LONG kFeatureSwitch = -42;  // its value is each evaluator's own

// What follows an opcode in a program: nothing, a SettingCode it reads or
// stores (-13 the string length, -22 the store), a literal (-41), or a word
// of the generator's evaluator (-43 to -46). A scan of the settings a
// program touches reads the operands from here, as the interpreter does.
enum class Operand { none, setting, literal, foreign };
inline constexpr LONG kStringLength = -13;
inline constexpr LONG kStore = -22;
constexpr Operand operandOf(LONG op) {
    if (op == kStringLength || op == kStore) return Operand::setting;
    if (op == kLiteral) return Operand::literal;
    if (op <= -43 && op >= -46) return Operand::foreign;
    return Operand::none;
}
// The opcode range: no word of it is a setting reference to a scan.
constexpr bool isOpcodeWord(LONG word) { return word >= kFeatureSwitch && word < 0; }

constexpr bool isLiteral(LONG word) { return (static_cast<DWORD>(word) & kCodeTagMask) == 0; }

// The SettingCode a reference word names. Only its low 16 bits count, and
// codeBlock and codeOffset look at nothing else.
constexpr DWORD referenceCode(LONG word) { return static_cast<DWORD>(word); }

// -1 to -4 and -6 to -9: the two-operand opcodes that every evaluator knows.
constexpr bool isComparison(LONG op) { return op <= kEqual && op >= kLessEqual && op != kNot; }

// The comparisons and -14 to -21, the bitwise and arithmetic opcodes.
constexpr bool isBinary(LONG op) { return isComparison(op) || (op <= kBitAnd && op >= kRemainder); }

constexpr LONG logicalNot(LONG value) { return value == 0; }

// A zero divisor and INT_MIN / -1, which has no 32-bit quotient, give 0 for
// both the quotient and the remainder; otherwise C++'s truncating division.
constexpr bool divisible(LONG left, LONG right) { return right != 0 && !(left == INT_MIN && right == -1); }
constexpr LONG quotient(LONG left, LONG right) { return divisible(left, right) ? left / right : 0; }
constexpr LONG remainder(LONG left, LONG right) { return divisible(left, right) ? left % right : 0; }

// 32-bit wrapping arithmetic, done unsigned so that overflow is defined.
constexpr LONG wrapped(DWORD value) { return static_cast<LONG>(value); }

// The result of a two-operand opcode; right was pushed last. 0 for any word
// that isBinary does not name.
constexpr LONG binary(LONG op, LONG left, LONG right) {
    const DWORD l = static_cast<DWORD>(left), r = static_cast<DWORD>(right);
    switch (op) {
    case kEqual: return left == right;
    case kNotEqual: return left != right;
    case kAnd: return left != 0 && right != 0;
    case kOr: return left != 0 || right != 0;
    case kGreater: return left > right;
    case kLess: return left < right;
    case kGreaterEqual: return left >= right;
    case kLessEqual: return left <= right;
    case kBitAnd: return wrapped(l & r);
    case kBitOr: return wrapped(l | r);
    case kBitXor: return wrapped(l ^ r);
    case kAdd: return wrapped(l + r);
    case kSubtract: return wrapped(l - r);
    case kMultiply: return wrapped(l * r);
    case kDivide: return quotient(left, right);
    case kRemainder: return remainder(left, right);
    default: return 0;
    }
}

inline constexpr std::size_t kStackDepth = 50;

// The forgiving stack of the settings core's interpreter and the generator's
// evaluator: a push on a full stack drops the value, a pop on an empty one
// yields 0 and leaves it empty.
class Stack {
public:
    constexpr void push(LONG v) {
        if (count_ < kStackDepth) values_[count_++] = v;
    }
    constexpr LONG pop() { return count_ != 0 ? values_[--count_] : 0; }

private:
    LONG values_[kStackDepth]{};
    std::size_t count_ = 0;
};

// Runs the words that mean the same over a Stack: a literal is pushed, -5 and
// the two-operand opcodes act on the stack. False for any other word: it is
// the evaluator's own.
constexpr bool runShared(Stack& stack, LONG word) {
    if (isLiteral(word)) {
        stack.push(word);
    } else if (word == kNot) {
        stack.push(logicalNot(stack.pop()));
    } else if (isBinary(word)) {
        const LONG right = stack.pop();
        const LONG left = stack.pop();
        stack.push(binary(word, left, right));
    } else {
        return false;
    }
    return true;
}

}  // namespace ds::rule
