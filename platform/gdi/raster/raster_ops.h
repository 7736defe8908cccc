// Raster operations on pixel values: a ROP3 is the truth table of a result
// bit over the pattern (P), source (S) and destination (D) bits, bit
// 4P + 2S + D of the ROP3 byte; a ROP4 chooses between two ROP3s by a mask.
#pragma once

#include "win/types.h"

#include <cstddef>

namespace dx::gdi {

inline BYTE ropForeground(ULONG rop4) { return static_cast<BYTE>(rop4); }
inline BYTE ropBackground(ULONG rop4) { return static_cast<BYTE>(rop4 >> 8); }

// Whether the result depends on an operand.
inline bool ropNeedsPattern(BYTE rop3) { return ((rop3 >> 4) ^ rop3) & 0x0f; }
inline bool ropNeedsSource(BYTE rop3) { return ((rop3 >> 2) ^ rop3) & 0x33; }
inline bool ropNeedsDestination(BYTE rop3) { return ((rop3 >> 1) ^ rop3) & 0x55; }

// The result of a ROP3 on every bit of three values.
inline ULONG rop3Apply(BYTE rop3, ULONG p, ULONG s, ULONG d) {
    ULONG result = 0;
    for (int i = 0; i < 8; ++i) {
        if (rop3 & (1u << i)) result |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return result;
}

// d[i] = ROP3(p[i], s[i], d[i]) for a row; p and s may be null when the ROP3 does not read them.
void rop3Row(BYTE rop3, const ULONG* p, const ULONG* s, ULONG* d, size_t n);

}  // namespace dx::gdi
