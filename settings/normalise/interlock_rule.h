// The interlock rule evaluator of the model layer: a postfix program of
// signed 32-bit words ended by -10, over the three settings blocks. It is
// not the settings core's rule interpreter: its tag coding differs (a word
// with bits 14-15 set reads a setting) and it answers the bottom word of the
// stack, as the model's interlock programs are written for.
//
// Bounds: the program is read only up to its length; a reference whose four
// bytes do not lie inside its block, a stack overflow or underflow, an
// unknown word (anything below -10) or a program without its end word all
// answer 0 (the option counts as unavailable).
#pragma once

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

namespace interlock {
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
inline constexpr std::size_t kStackDepth = 100;
}  // namespace interlock

LONG evalInterlockRule(std::span<const LONG> program, const InterlockBlocks& blocks) noexcept;

}  // namespace ds

// The program's answer over the three blocks. The block sizes bound every
// reference; a null block reads as empty.
extern "C" LONG piEvalInterlockRule(const LONG* program, UINT programLength, BYTE* devmode, DWORD devmodeSize,
                                    BYTE* printer, DWORD printerSize, BYTE* system, DWORD systemSize) noexcept;
