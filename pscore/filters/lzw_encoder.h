// The LZW encoder of the LZWDecode format (early change 1), the generator's own.
#pragma once

#include <win/types.h>

namespace pscore {

struct LzwEntry {
    WORD prefix;
    BYTE byte;
};

struct LzwState {
    static constexpr DWORD kHashSlots = 8191;
    static constexpr DWORD kCodes = 4096;
    static constexpr DWORD kBufferSize = 4096;

    DWORD accumulator;  // most significant bit first
    WORD bitsHeld;
    WORD codeWidth;     // 9-12
    SHORT prefix;       // -1: none
    SHORT nextCode;
    WORD threshold;     // the next code value at which the width grows
    WORD earlyChange;
    DWORD frozen;
    WORD hash[kHashSlots];
    LzwEntry table[kCodes];

    BYTE input[kBufferSize];
    DWORD inputCount;
    BYTE output[kBufferSize];
    DWORD outputCount;
};

inline constexpr WORD kLzwClear = 256;
inline constexpr WORD kLzwEnd = 257;

void pdlLzwReset(LzwState& s) noexcept;
// Encodes buffered input while more than 16 output bytes are free; the
// unconsumed input moves to the front of the input buffer.
void pdlLzwEncode(LzwState& s) noexcept;
// Writes the pending prefix and the end code, padded to a whole byte.
void pdlLzwFinish(LzwState& s) noexcept;
void pdlLzwPutCode(DWORD code, DWORD width, LzwState& s) noexcept;
DWORD pdlLzwFindSlot(const LzwState& s, BYTE byte) noexcept;

}  // namespace pscore
