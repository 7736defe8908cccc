/*
 * Runs a postfix interlock program over the three settings blocks. The evaluator pushes literals
 * and the values readReference fetches, folds them with the operators and answers when it meets
 * the end word. A failure at any step ends the run with 0, so a caller cannot tell it from a
 * computed 0. The C entry point wraps raw pointers into spans and calls the same evaluator.
 */
#include "normalise/interlock_rule.h"

#include "settings/bytes.h"
#include "settings/setting_codes.h"

#include <array>
#include <optional>

namespace ds {

InterlockBlocks InterlockBlocks::of(const SettingsView& buffer) {
    // Three empty blocks make every reference fail, while a program of literals alone still gets
    // its answer.
    if (!buffer.present() || !buffer.layout().wellFormed()) return {};
    const BufferLayout& l = buffer.layout();
    BYTE* d = buffer.data();
    return InterlockBlocks{std::span<BYTE>(d, l.printerBlockOffset),
                           std::span<BYTE>(d + l.printerBlockOffset, l.systemBlockOffset - l.printerBlockOffset),
                           std::span<BYTE>(d + l.systemBlockOffset, l.size - l.systemBlockOffset)};
}

namespace {

using namespace interlock;

std::optional<LONG> readReference(LONG word, const InterlockBlocks& blocks) {
    const DWORD code = rule::referenceCode(word);
    std::span<BYTE> block;
    switch (codeBlock(code)) {
    case SettingsBlock::Printer: block = blocks.printer; break;
    case SettingsBlock::Devmode: block = blocks.devmode; break;
    default: block = blocks.system; break;
    }
    const DWORD offset = codeOffset(code);
    // The size test must come first: the subtraction is unsigned and would wrap for a block under
    // 4 bytes. A block of 8 bytes accepts offset 4 and refuses 5.
    if (block.size() < 4 || offset > block.size() - 4) return std::nullopt;
    return loadAt<LONG>(block.data(), offset);
}

}  // namespace

LONG evalInterlockRule(std::span<const LONG> program, const InterlockBlocks& blocks) noexcept {
    std::array<LONG, kStackDepth> stack{};
    std::size_t depth = 0;
    for (LONG word : program) {
        // Answers the bottom word, not the top: {1, 2, kEnd} gives 1.
        if (word == kEnd) return depth == 0 ? 0 : stack[0];
        if (word == kNot) {
            if (depth < 1) return 0;
            stack[depth - 1] = rule::logicalNot(stack[depth - 1]);
        } else if (rule::isComparison(word)) {
            if (depth < 2) return 0;
            // The right operand was pushed last, so it comes off first: {5, 3, kGreater} tests 5 >
            // 3. The result replaces the left operand.
            const LONG right = stack[--depth];
            stack[depth - 1] = rule::binary(word, stack[depth - 1], right);
        } else if (word < 0) {
            return 0;  // -11 and below: no operator of this evaluator
        } else {
            LONG value = word;
            if (!rule::isLiteral(word)) {
                const std::optional<LONG> read = readReference(word, blocks);
                if (!read) return 0;
                value = *read;
            }
            if (depth == stack.size()) return 0;
            stack[depth++] = value;
        }
    }
    return 0;  // no end word
}

}  // namespace ds

extern "C" LONG piEvalInterlockRule(const LONG* program, UINT programLength, BYTE* devmode, DWORD devmodeSize,
                                    BYTE* printer, DWORD printerSize, BYTE* system, DWORD systemSize) noexcept {
    if (program == nullptr) return 0;
    // A null pointer gives an empty block whatever size comes with it.
    auto block = [](BYTE* data, DWORD size) { return data ? std::span<BYTE>(data, size) : std::span<BYTE>(); };
    return ds::evalInterlockRule(std::span<const LONG>(program, programLength),
                                 ds::InterlockBlocks{block(devmode, devmodeSize), block(printer, printerSize),
                                                     block(system, systemSize)});
}
