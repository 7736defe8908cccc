#include "settings/rule_interpreter.h"

#include <climits>

namespace ds {
namespace {

class RuleStack {
public:
    // A push on a full stack drops the value.
    void push(LONG v) {
        if (count_ < kRuleStackDepth) values_[count_++] = v;
    }
    // A pop on an empty stack yields 0.
    LONG pop() { return count_ != 0 ? values_[--count_] : 0; }

private:
    LONG values_[kRuleStackDepth]{};
    std::size_t count_ = 0;
};

constexpr bool isSettingReference(RuleWord w) { return (static_cast<DWORD>(w) & kCodeTagMask) != 0; }
constexpr DWORD asCode(RuleWord w) { return static_cast<DWORD>(w) & 0xffff; }

LONG wrap(ULONGLONG v) { return static_cast<LONG>(static_cast<DWORD>(v)); }

constexpr bool isBinary(RuleWord w) {
    return (w <= kOpEqual && w >= kOpLessEqual && w != kOpNot) || (w <= kOpBitAnd && w >= kOpRemainder);
}

// The two-operand opcodes; right was pushed last.
LONG binary(RuleWord op, LONG left, LONG right) {
    const DWORD l = static_cast<DWORD>(left), r = static_cast<DWORD>(right);
    switch (op) {
    case kOpEqual: return left == right;
    case kOpNotEqual: return left != right;
    case kOpAnd: return left != 0 && right != 0;
    case kOpOr: return left != 0 || right != 0;
    case kOpGreater: return left > right;
    case kOpLess: return left < right;
    case kOpGreaterEqual: return left >= right;
    case kOpLessEqual: return left <= right;
    case kOpBitAnd: return static_cast<LONG>(l & r);
    case kOpBitOr: return static_cast<LONG>(l | r);
    case kOpBitXor: return static_cast<LONG>(l ^ r);
    case kOpAdd: return wrap(ULONGLONG{l} + r);
    case kOpSubtract: return wrap(ULONGLONG{l} - r);
    case kOpMultiply: return wrap(ULONGLONG{l} * r);
    case kOpDivide: return right == 0 || (left == INT_MIN && right == -1) ? 0 : left / right;
    case kOpRemainder: return right == 0 || (left == INT_MIN && right == -1) ? 0 : left % right;
    default: return 0;
    }
}

class Evaluation {
public:
    Evaluation(const RuleProgram& program, const SettingsView& first, const SettingsView& second, LONG callerValue)
        : words_(program.words), count_(program.words ? program.count : 0), first_(first), second_(second),
          callerValue_(callerValue) {}

    LONG run() {
        while (at_ < count_) {
            const RuleWord w = words_[at_++];
            if (w == kOpEnd) break;
            step(w);
        }
        return stack_.pop();
    }

private:
    const SettingsView& selected() const { return useSecond_ ? second_ : first_; }

    // The word behind an opcode; a missing operand reads as 0.
    RuleWord operand() { return at_ < count_ ? words_[at_++] : 0; }

    void step(RuleWord w) {
        if (!isSettingReference(w)) return stack_.push(w);
        switch (w) {
        case kOpNot: return stack_.push(stack_.pop() == 0);
        case kOpSelectSecond: useSecond_ = true; return;
        case kOpSelectFirst: useSecond_ = false; return;
        case kOpStringLength: return stack_.push(static_cast<LONG>(selected().wideLength(asCode(operand()))));
        case kOpStore: {
            const DWORD code = asCode(operand());
            selected().write32(code, stack_.pop());
            return;
        }
        case kOpCallerValue: return stack_.push(callerValue_);
        case kOpLiteral: return stack_.push(operand());
        case kOpFeatureSwitch: return stack_.push(1);
        default: break;
        }
        if (isBinary(w)) {
            const LONG right = stack_.pop();
            const LONG left = stack_.pop();
            return stack_.push(binary(w, left, right));
        }
        // The words of the opcode range that are no opcode (-40 .. -32,
        // -30 .. -23) would address far past the buffer: they push 0.
        if (w >= kOpFeatureSwitch && w < 0) return stack_.push(0);
        stack_.push(selected().read32(asCode(w)));
    }

    const RuleWord* words_;
    UINT count_;
    UINT at_ = 0;
    const SettingsView& first_;
    const SettingsView& second_;
    LONG callerValue_;
    bool useSecond_ = false;
    RuleStack stack_;
};

}  // namespace

LONG evalRule(const RuleProgram* program, const SettingsView& first, const SettingsView& second,
              LONG callerValue) noexcept {
    if (program == nullptr) return 1;
    return Evaluation(*program, first, second, callerValue).run();
}

}  // namespace ds
