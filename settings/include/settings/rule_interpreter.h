// The rule interpreter: runs a RuleProgram, a postfix program of 32-bit words
// ended by -10, over one or two SettingsBuffers.
//
// It never reaches outside what it is given: the program is read only up to
// its length (the end of the array acts as the end word), every setting read
// and write goes through the checked accessor (outside a block, or into a
// missing buffer, a read gives 0 and a write does nothing), a string length
// stops at the end of its field, the words that are no opcode of this
// interpreter push 0, and a zero divisor or INT_MIN / -1 pushes 0. There is no
// error result: such an operation yields 0 and the program goes on. The
// answer is the word popped at the end (the top of the stack); the feature
// switch -42 pushes 1.
#pragma once

#include "settings/model.h"
#include "settings/rule_core.h"
#include "settings/setting_access.h"

namespace ds {

// The opcodes of this interpreter beyond the shared ones of rule_core.h; the
// generator's evaluator reads these words as setting references.
enum RuleOpcode : RuleWord {
    kOpStringLength = rule::kStringLength,  // operand: SettingCode of a UTF-16 string
    kOpStore = rule::kStore,                // operand: SettingCode; pops the value stored
};

// The value of `program` over the two buffers (either may be missing); a
// null program answers 1 (always available).
LONG evalRule(const RuleProgram* program, const SettingsView& first, const SettingsView& second,
              LONG callerValue) noexcept;

}  // namespace ds
