// The interlock rule evaluator of the model layer: a postfix program of
// signed 32-bit words ended by -10, over the three settings blocks. It is
// not the settings core's rule interpreter: of the shared opcodes
// (rule_core.h) it knows only the comparisons, -5 and the end word, a
// reference reads inside its own block, a bad stack stops the program, and it
// answers the bottom word of the stack, as the model's interlock programs are
// written for.
//
// Bounds: the program is read only up to its length; a reference whose four
// bytes do not lie inside its block, a stack overflow or underflow, an
// unknown word (anything below -10) or a program without its end word all
// answer 0 (the option counts as unavailable).
#pragma once

#include "settings/rule_core.h"
#include "settings/setting_access.h"
#include <win/types.h>

#include <span>

namespace ds {

// The three blocks of one SettingsBuffer: DEVMODE part (with its add-on
// blocks), printer-settings block, system-settings block.
struct InterlockBlocks {
    std::span<BYTE> devmode;
    std::span<BYTE> printer;
    std::span<BYTE> system;

    // The blocks of a buffer of the given layout; empty for a missing buffer.
    static InterlockBlocks of(const SettingsView& buffer);
};

// The interlock programs use the comparisons of the shared core and its end
// word; the stack is their own.
namespace interlock {
using rule::kEqual;
using rule::kNotEqual;
using rule::kAnd;
using rule::kOr;
using rule::kNot;
using rule::kGreater;
using rule::kLess;
using rule::kGreaterEqual;
using rule::kLessEqual;
using rule::kEnd;
inline constexpr std::size_t kStackDepth = 100;
}  // namespace interlock

LONG evalInterlockRule(std::span<const LONG> program, const InterlockBlocks& blocks) noexcept;

}  // namespace ds

// The program's answer over the three blocks. The block sizes bound every
// reference; a null block reads as empty.
extern "C" LONG piEvalInterlockRule(const LONG* program, UINT programLength, BYTE* devmode, DWORD devmodeSize,
                                    BYTE* printer, DWORD printerSize, BYTE* system, DWORD systemSize) noexcept;
