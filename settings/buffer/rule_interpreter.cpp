/*
 * Runs a rule, a stack program of words, over one or two settings buffers and answers with the
 * value left on top of the stack. Evaluation takes the words in order until the terminator or the
 * array's end. rule::runShared gets each word first; what it declines goes to step, which reads,
 * stores or measures settings in the buffer currently selected. Bounds within a buffer are left to
 * SettingsView.
 */
#include "settings/rule_interpreter.h"

#include "settings/rule_core.h"

namespace ds {
namespace {

static_assert(kRuleEnd == rule::kEnd);

class Evaluation {
public:
    Evaluation(const RuleProgram& program, const SettingsView& first, const SettingsView& second, LONG callerValue)
        : words_(program.words), count_(program.words ? program.count : 0), first_(first), second_(second),
          callerValue_(callerValue) {}

    LONG run() {
        while (at_ < count_) {
            const RuleWord w = words_[at_++];
            if (w == rule::kEnd) break;
            if (!rule::runShared(stack_, w)) step(w);
        }
        return stack_.pop();
    }

private:
    const SettingsView& selected() const { return useSecond_ ? second_ : first_; }

    // The word behind an opcode; a missing operand reads as 0.
    RuleWord operand() { return at_ < count_ ? words_[at_++] : 0; }

    // An opcode of this interpreter or a setting reference.
    void step(RuleWord w) {
        switch (w) {
        case rule::kSelectSecond: useSecond_ = true; return;
        case rule::kSelectFirst: useSecond_ = false; return;
        case kOpStringLength:
            return stack_.push(static_cast<LONG>(selected().wideLength(rule::referenceCode(operand()))));
        case kOpStore: {
            const DWORD code = rule::referenceCode(operand());
            // The target code comes from the program, the value from the stack; nothing is pushed
            // back.
            selected().write32(code, stack_.pop());
            return;
        }
        case rule::kCallerValue: return stack_.push(callerValue_);
        // Needed for values that would otherwise be taken as an opcode or a reference, such as -6
        // or 0xc000.
        case rule::kLiteral: return stack_.push(operand());
        case rule::kFeatureSwitch: return stack_.push(1);
        default: break;
        }
        // The words of the opcode range that are no opcode (-40 .. -32,
        // -30 .. -23) would address far past the buffer: they push 0.
        if (w >= rule::kFeatureSwitch && w < 0) return stack_.push(0);
        stack_.push(selected().read32(rule::referenceCode(w)));
    }

    const RuleWord* words_;
    UINT count_;
    UINT at_ = 0;
    // Held by reference, so both views must outlive the evaluation.
    const SettingsView& first_;
    const SettingsView& second_;
    LONG callerValue_;
    bool useSecond_ = false;
    rule::Stack stack_;
};

}  // namespace

LONG evalRule(const RuleProgram* program, const SettingsView& first, const SettingsView& second,
              LONG callerValue) noexcept {
    // A missing rule sets no condition, hence yes.
    if (program == nullptr) return 1;
    return Evaluation(*program, first, second, callerValue).run();
}

}  // namespace ds
