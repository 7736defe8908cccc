// Font-space vectors mapped to device space, as the font queries and text
// output measure them: in 28.4 device units, through the FONTOBJ's transform.
#pragma once

#include <win/winddi.h>

namespace pscore {

// The smallest r >= max(|dx|, |dy|) with r^2 - max^2 >= min^2: the length
// rounded up (the absolute value of the other when one is 0). At most the largest LONG.
LONG pdlVectorLength(LONG dx, LONG dy) noexcept;

// (x, y) in font units mapped to device space in 28.4; false without a transform.
bool pdlMapToDevice(XFORMOBJ* transform, LONG x, LONG y, POINTL& out) noexcept;
// The length of (x, y) mapped, in 28.4; 0 without a transform.
LONG pdlMappedLength(XFORMOBJ* transform, LONG x, LONG y) noexcept;

// A 28.4 value brought to whole pixels: (v + 8) & ~0xF.
inline LONG pdlWholePixels(LONG v) { return static_cast<LONG>((static_cast<ULONG>(v) + 8u) & ~0xFu); }

// The advance of a glyph w font units wide, in 28.4 whole pixels, for a
// font whose (4096, 0) maps to a vector of length c: ((c x w) >> 12) + 8 & ~0xF.
inline LONG pdlScaledAdvance(LONG c, LONG w) {
    return static_cast<LONG>(((static_cast<LONGLONG>(c) * w) >> 12) + 8) & ~0xF;
}

}  // namespace pscore
