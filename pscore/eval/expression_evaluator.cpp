/*
 * Interprets rule programs as a stack machine over the caller's two settings buffers and a
 * read-only block of defaults. evalRule builds an Evaluation for one call, and run walks the
 * words, offering each to the shared opcodes, then to step, then to raw, and reading what none of
 * them takes as a setting. Values pass between words only through the stack, and the one on top at
 * the end word is the answer. Both buffers and the defaults are reached through Buffer, which
 * checks bounds on each access.
 */
#include "eval/expression_evaluator.h"

#include <settings/rule_core.h>
#include <settings/setting_codes.h>

#include <cstring>

namespace pscore {
namespace {

namespace rule = ds::rule;

// The generator's own opcodes: raw byte access, each with a byte offset k as
// its operand.
enum RawOpcode : LONG {
    kSecondByte = -24,
    kSecondWord = -25,
    kSecondLong = -26,
    kFirstByte = -28,
    kFirstWord = -29,
    kFirstLong = -30,
    kFirstStringLength = -32,
    kSecondStringLength = -33,
    kStoreByte = -34,
    kStoreWord = -35,
    kStoreLong = -36,
    kDefaultByte = -38,
    kDefaultWord = -39,
    kDefaultLong = -40,
};

// A bounded view of one buffer.
struct Buffer {
    BYTE* data;
    DWORD size;

    // Subtracting once offset <= size is known keeps a huge offset from wrapping. With size 0x100,
    // offset 0xFD leaves 3 bytes and refuses a width of 4; offset 0xFFFFFFFF fails the first
    // comparison.
    bool fits(DWORD offset, DWORD width) const { return data && offset <= size && width <= size - offset; }

    LONG readUnsigned(DWORD offset, DWORD width) const {
        if (!fits(offset, width)) return 0;
        if (width == 1) return data[offset];
        WORD w;
        std::memcpy(&w, data + offset, 2);
        return w;
    }
    LONG readLong(DWORD offset) const {
        if (!fits(offset, 4)) return 0;
        LONG v;
        std::memcpy(&v, data + offset, 4);
        return v;
    }
    void write(DWORD offset, DWORD width, LONG value) const {
        if (!fits(offset, width)) return;
        if (width == 1) data[offset] = static_cast<BYTE>(value);
        else if (width == 2) {
            WORD w = static_cast<WORD>(value);
            std::memcpy(data + offset, &w, 2);
        } else {
            std::memcpy(data + offset, &value, 4);
        }
    }
    // An unterminated string ends at the buffer's end, so offset 0xFE in a buffer of 0x100 gives
    // at most 2.
    DWORD stringLength(DWORD offset) const {
        if (!fits(offset, 0)) return 0;
        DWORD n = 0;
        while (offset + n < size && data[offset + n] != 0) ++n;
        return n;
    }
};

// The byte offset of a setting reference in a buffer of the given layout.
DWORD settingOffset(const RuleLayout& layout, LONG word) {
    const DWORD code = rule::referenceCode(word);
    switch (ds::codeBlock(code)) {
    case ds::SettingsBlock::Printer: return layout.printerBlockOffset + ds::codeOffset(code);
    case ds::SettingsBlock::System: return layout.systemBlockOffset + ds::codeOffset(code);
    // Codes outside the two named blocks keep their plain offset. Nothing is bounded here, as
    // readLong checks the result.
    default: return ds::codeOffset(code);
    }
}

class Evaluation {
public:
    Evaluation(const RuleLayout& layout, const LONG* program, BYTE* first, BYTE* second, LONG callerValue)
        : layout_(layout), pc_(program), first_{first, layout.bufferSize}, second_{second, layout.bufferSize},
          defaults_{const_cast<BYTE*>(layout.defaults), layout.defaults ? layout.defaultsSize : 0},
          callerValue_(callerValue) {}

    // The program has no length: it runs to its end word.
    LONG run() {
        for (;; ++pc_) {
            const LONG w = *pc_;
            if (w == rule::kEnd) return stack_.pop();
            if (rule::runShared(stack_, w) || step(w) || raw(w)) continue;
            // Any other word with bit 14 or 15 set is a setting reference.
            stack_.push(selected_->readLong(settingOffset(layout_, w)));
        }
    }

private:
    // Leaves pc_ on the operand, and run's own ++pc_ then moves past it: in -30, 8, -10 the 8 is
    // never taken for a word to run. Call it exactly once for each opcode that has an operand.
    DWORD operand() { return static_cast<DWORD>(*++pc_); }

    // The shared opcodes that reach the evaluator's state.
    bool step(LONG w) {
        switch (w) {
        case rule::kSelectSecond: selected_ = &second_; return true;
        case rule::kSelectFirst: selected_ = &first_; return true;
        case rule::kCallerValue: stack_.push(callerValue_); return true;
        case rule::kFeatureSwitch: stack_.push(0); return true;  // nothing sets it here
        // The operand is pushed unexamined, which lets a program carry a number such as -7 that
        // would otherwise run as an opcode.
        case rule::kLiteral: stack_.push(static_cast<LONG>(operand())); return true;
        default: return false;
        }
    }

    // Offsets k are raw byte offsets into the buffer, not SettingCodes.
    bool raw(LONG w) {
        switch (w) {
        case kSecondByte: stack_.push(second_.readUnsigned(operand(), 1)); return true;
        case kSecondWord: stack_.push(second_.readUnsigned(operand(), 2)); return true;
        case kSecondLong: stack_.push(second_.readLong(operand())); return true;
        case kFirstByte: stack_.push(first_.readUnsigned(operand(), 1)); return true;
        case kFirstWord: stack_.push(first_.readUnsigned(operand(), 2)); return true;
        case kFirstLong: stack_.push(first_.readLong(operand())); return true;
        case kFirstStringLength: stack_.push(static_cast<LONG>(first_.stringLength(operand()))); return true;
        case kSecondStringLength: stack_.push(static_cast<LONG>(second_.stringLength(operand()))); return true;
        case kStoreByte: return store(1);
        case kStoreWord: return store(2);
        case kStoreLong: return store(4);
        case kDefaultByte: stack_.push(defaults_.readUnsigned(operand(), 1)); return true;
        case kDefaultWord: stack_.push(defaults_.readUnsigned(operand(), 2)); return true;
        case kDefaultLong: stack_.push(defaults_.readLong(operand())); return true;
        default: return false;
        }
    }

    // Stores go to first_ even while selected_ is second_. The operand and the value are consumed
    // whether or not the write fits, so a refused store leaves program and stack in step.
    bool store(DWORD width) {
        const DWORD k = operand();
        first_.write(k, width, stack_.pop());
        return true;
    }

    const RuleLayout& layout_;
    const LONG* pc_;
    const Buffer first_;
    const Buffer second_;
    const Buffer defaults_;
    // Points into this object, so a copied Evaluation would go on reading the original's buffers.
    const Buffer* selected_ = &first_;
    LONG callerValue_;
    rule::Stack stack_;
};

}  // namespace

LONG evalRule(const RuleLayout& layout, const LONG* program, BYTE* first, BYTE* second, LONG callerValue) {
    // Must come before run, which reads the first word at once.
    if (!program) return 1;
    return Evaluation(layout, program, first, second, callerValue).run();
}

}  // namespace pscore
