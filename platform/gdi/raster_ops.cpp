// ROP3 over rows: the common operations as plain loops, the rest through
// the truth table.
#include "raster_ops.h"

namespace dx::gdi {

void rop3Row(BYTE rop3, const ULONG* p, const ULONG* s, ULONG* d, size_t n) {
    switch (rop3) {
        case 0x00: for (size_t i = 0; i < n; ++i) d[i] = 0; return;
        case 0xff: for (size_t i = 0; i < n; ++i) d[i] = 0xffffffffu; return;
        case 0xaa: return;
        case 0x55: for (size_t i = 0; i < n; ++i) d[i] = ~d[i]; return;
        case 0xcc: for (size_t i = 0; i < n; ++i) d[i] = s[i]; return;
        case 0x33: for (size_t i = 0; i < n; ++i) d[i] = ~s[i]; return;
        case 0x88: for (size_t i = 0; i < n; ++i) d[i] &= s[i]; return;
        case 0xee: for (size_t i = 0; i < n; ++i) d[i] |= s[i]; return;
        case 0x66: for (size_t i = 0; i < n; ++i) d[i] ^= s[i]; return;
        case 0xf0: for (size_t i = 0; i < n; ++i) d[i] = p[i]; return;
        case 0x0f: for (size_t i = 0; i < n; ++i) d[i] = ~p[i]; return;
        case 0x5a: for (size_t i = 0; i < n; ++i) d[i] ^= p[i]; return;
        case 0xc0: for (size_t i = 0; i < n; ++i) d[i] = p[i] & s[i]; return;
        case 0xb8: for (size_t i = 0; i < n; ++i) d[i] = ((d[i] ^ p[i]) & s[i]) ^ p[i]; return;
        case 0xe2: for (size_t i = 0; i < n; ++i) d[i] = ((p[i] ^ d[i]) & s[i]) ^ d[i]; return;
        default: break;
    }
    // Any other: P, S or D as zero where the operation does not read it.
    for (size_t i = 0; i < n; ++i) d[i] = rop3Apply(rop3, p ? p[i] : 0, s ? s[i] : 0, d[i]);
}

}  // namespace dx::gdi
