// The rendering half's interpreter of rule programs. It runs the settings
// core's word format and core opcodes, with opcodes of its own for raw byte
// access (-24 to -40) and without the string-length (-13) and store (-22)
// setting opcodes, which are read here as setting references.
#pragma once

#include <win/types.h>

namespace pscore {

// Where setting references land: the block offsets of the settings buffer
// and its size, and the model's default settings buffer for -38 to -40.
struct RuleLayout {
    DWORD printerBlockOffset = 0;
    DWORD systemBlockOffset = 0;
    DWORD bufferSize = 0;            // bytes of each settings buffer handed in
    const BYTE* defaults = nullptr;  // the model's default settings buffer
    DWORD defaultsSize = 0;
};

// Runs a program to its end word -10. A null program answers 1. Every read
// outside the buffers it is given reads 0 and every store outside them does
// nothing; a zero divisor or INT_MIN / -1 gives 0.
LONG evalRule(const RuleLayout& layout, const LONG* program, BYTE* first, BYTE* second, LONG callerValue);

}  // namespace pscore
