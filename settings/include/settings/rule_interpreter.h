// The rule interpreter: runs a RuleProgram, a postfix program of 32-bit words
// ended by -10, over one or two SettingsBuffers.
//
// It never reaches outside what it is given: the program is read only up to
// its length (the end of the array acts as the end word), every setting read
// and write goes through the checked accessor (outside a block, or into a
// missing buffer, a read gives 0 and a write does nothing), a string length
// stops at the end of its field, the words that are no opcode of this
// interpreter push 0, and a zero divisor or INT_MIN / -1 pushes 0. There is no
// error result: such an operation yields 0 and the program goes on.
#pragma once

#include "settings/model.h"
#include "settings/setting_access.h"

namespace ds {

enum RuleOpcode : RuleWord {
    kOpEqual = -1,
    kOpNotEqual = -2,
    kOpAnd = -3,
    kOpOr = -4,
    kOpNot = -5,
    kOpGreater = -6,
    kOpLess = -7,
    kOpGreaterEqual = -8,
    kOpLessEqual = -9,
    kOpEnd = -10,
    kOpSelectSecond = -11,
    kOpSelectFirst = -12,
    kOpStringLength = -13,  // operand: SettingCode
    kOpBitAnd = -14,
    kOpBitOr = -15,
    kOpBitXor = -16,
    kOpAdd = -17,
    kOpSubtract = -18,
    kOpMultiply = -19,
    kOpDivide = -20,
    kOpRemainder = -21,
    kOpStore = -22,  // operand: SettingCode
    kOpCallerValue = -31,
    kOpLiteral = -41,  // operand: any word
    kOpFeatureSwitch = -42,
};

inline constexpr std::size_t kRuleStackDepth = 50;

// The value of `program` over the two buffers (either may be missing); a
// null program answers 1 (always available).
LONG evalRule(const RuleProgram* program, const SettingsView& first, const SettingsView& second,
              LONG callerValue) noexcept;

}  // namespace ds
