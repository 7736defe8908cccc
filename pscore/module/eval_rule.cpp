// Slot 29: the rendering half's rule interpreter over a host object's
// settings layout.
#include "eval/expression_evaluator.h"
#include "module/pdl_func_table.h"

#include <algorithm>
#include <vector>

namespace {

// The interpreter runs to the end word; a program is handed to it with two
// end words behind its own count, so that no word, not even the operand of
// a trailing literal or byte opcode, is read past the program.
constexpr UINT kPadding = 2;
constexpr UINT kInlineWords = 256;

pscore::RuleLayout layoutOf(const ds::HostObject* host) {
    if (!host) return {};
    return pscore::RuleLayout{host->iPrinterBlockOffset, host->iSystemBlockOffset, host->iSettingsSize,
                              host->pDefaults, host->pDefaults ? host->iSettingsSize : 0};
}

LONG runBounded(const pscore::RuleLayout& layout, const ds::RuleProgram& program, BYTE* first, BYTE* second,
                LONG callerValue) {
    LONG inlineWords[kInlineWords + kPadding];
    std::vector<LONG> heapWords;
    LONG* words = inlineWords;
    if (program.count > kInlineWords) {
        heapWords.resize(static_cast<size_t>(program.count) + kPadding);
        words = heapWords.data();
    }
    std::copy_n(program.words, program.count, words);
    std::fill_n(words + program.count, kPadding, ds::kRuleEnd);
    return pscore::evalRule(layout, words, first, second, callerValue);
}

}  // namespace

extern "C" LONG pdlEvalRule(const ds::HostObject* host, const ds::RuleProgram* program, BYTE* first, BYTE* second,
                            LONG callerValue) noexcept {
    if (!program) return 1;
    if (!program->words && program->count) return 0;
    try {
        return runBounded(layoutOf(host), *program, first, second, callerValue);
    } catch (...) {
        return 0;  // no stack for the run
    }
}
