// The shared core pinned where the evaluators' own tests do not reach: which
// words are two-operand opcodes, the wrapping of every arithmetic opcode and
// the divide rules with negative operands.
#include "settings/rule_core.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>

namespace ds::rule {
namespace {

// Both predicates are checked for each word from -60 to 0, so a word wrongly added to a class
// fails just like a missing one. Comparisons also count as binary; -5, the one-operand not, is the
// gap among them.
TEST(RuleCore, OpcodeClasses) {
    const std::set<LONG> comparisons = {-1, -2, -3, -4, -6, -7, -8, -9};
    std::set<LONG> binaries = comparisons;
    for (LONG op = -21; op <= -14; ++op) binaries.insert(op);
    for (LONG w = -60; w <= 0; ++w) {
        EXPECT_EQ(isComparison(w), comparisons.count(w) == 1) << w;
        EXPECT_EQ(isBinary(w), binaries.count(w) == 1) << w;
    }
}

// Only bits 14 and 15 decide. 0xffff0000 is negative yet a literal because both are clear, while
// kEnd (-10) has both set, as small negative numbers do.
TEST(RuleCore, LiteralsAreTheWordsWithoutTagBits) {
    EXPECT_TRUE(isLiteral(0));
    EXPECT_TRUE(isLiteral(0x3fff));
    EXPECT_TRUE(isLiteral(0x10000));
    EXPECT_TRUE(isLiteral(static_cast<LONG>(0xffff0000)));
    EXPECT_FALSE(isLiteral(0x4000));
    EXPECT_FALSE(isLiteral(0x8000));
    EXPECT_FALSE(isLiteral(kEnd));
}

// The logical operators answer 0 or 1 whatever the size of their operands. Where C++ leaves signed
// overflow or a division undefined, a fixed result is pinned: 0x10000 * 0x10000 is 2^32, whose low
// 32 bits are 0, and INT_MIN / -1 gives 0.
TEST(RuleCore, EachBinaryResult) {
    struct Case {
        const char* what;
        LONG op, left, right, result;
    } cases[] = {
        {"equal", kEqual, -3, -3, 1},
        {"not equal", kNotEqual, -3, 3, 1},
        {"and of negatives", kAnd, -1, -2, 1},
        {"or", kOr, 0, -1, 1},
        {"greater is signed", kGreater, 1, -1, 1},
        {"less is signed", kLess, INT_MIN, INT_MAX, 1},
        {"greater or equal", kGreaterEqual, -2, -1, 0},
        {"less or equal", kLessEqual, -1, -1, 1},
        {"bitwise and keeps the sign bit", kBitAnd, -1, INT_MIN, INT_MIN},
        {"bitwise or", kBitOr, INT_MIN, 1, INT_MIN + 1},
        {"bitwise xor", kBitXor, -1, 0x0f, -16},
        {"add wraps", kAdd, INT_MAX, 1, INT_MIN},
        {"subtract wraps", kSubtract, INT_MIN, 1, INT_MAX},
        {"multiply wraps", kMultiply, 0x10000, 0x10000, 0},
        {"multiply keeps the low 32 bits", kMultiply, INT_MIN, -1, INT_MIN},
        {"divide truncates towards zero", kDivide, 7, -2, -3},
        {"remainder takes the dividend's sign", kRemainder, 7, -2, 1},
        {"negative remainder", kRemainder, -7, -2, -1},
        {"INT_MIN / 1", kDivide, INT_MIN, 1, INT_MIN},
        {"divide by zero", kDivide, 5, 0, 0},
        {"remainder by zero", kRemainder, 5, 0, 0},
        {"INT_MIN / -1", kDivide, INT_MIN, -1, 0},
        {"INT_MIN % -1", kRemainder, INT_MIN, -1, 0},
        {"no two-operand opcode", kNot, 1, 1, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(binary(c.op, c.left, c.right), c.result) << c.what;
}

// When runShared answers false the stack must be as it was, because the caller then handles the
// word itself and may pop operands for it.
TEST(RuleCore, SharedWordsLeaveTheOthersToTheEvaluator) {
    Stack stack;
    EXPECT_TRUE(runShared(stack, 6));
    EXPECT_TRUE(runShared(stack, 4));
    EXPECT_TRUE(runShared(stack, kSubtract));
    EXPECT_TRUE(runShared(stack, kNot));
    for (LONG w : {kEnd, kSelectSecond, kSelectFirst, kCallerValue, kLiteral, kFeatureSwitch, -13, -22, -30}) {
        EXPECT_FALSE(runShared(stack, w)) << w;
    }
    EXPECT_FALSE(runShared(stack, 0x8230));  // a setting reference
    EXPECT_EQ(stack.pop(), 0);                // !(6 - 4), the words refused above touched nothing
    // Nothing is left by now, and popping an empty stack yields 0.
    EXPECT_EQ(stack.pop(), 0);
}

}  // namespace
}  // namespace ds::rule
