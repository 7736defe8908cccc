// Bit arrays of the font code: a u32 bit count followed by (count + 7) / 8
// bytes, zeroed at creation, from the private heap. A missing array tests as
// 0 and ignores sets; an index at or past the count does the same.
#pragma once

#include <win/types.h>

namespace pscore {

BYTE* pdlBitsCreate(DWORD count) noexcept;
BYTE* pdlBitsClone(const BYTE* bits) noexcept;
void pdlBitsFree(BYTE* bits) noexcept;
void pdlBitsClear(BYTE* bits) noexcept;
void pdlBitsSet(BYTE* bits, DWORD index) noexcept;
BOOL pdlBitsTest(const BYTE* bits, DWORD index) noexcept;
DWORD pdlBitsCount(const BYTE* bits) noexcept;

}  // namespace pscore
