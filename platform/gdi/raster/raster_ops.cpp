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
    // Any other: the truth table's minterms, each taken or not by a mask
    // chosen once, so the loop has no branch; P or S reads as zero where
    // the operation does not read it.
    ULONG m[8];
    for (int k = 0; k < 8; ++k) m[k] = (rop3 >> k) & 1 ? 0xffffffffu : 0;
    for (size_t i = 0; i < n; ++i) {
        ULONG pv = p ? p[i] : 0, sv = s ? s[i] : 0, dv = d[i];
        ULONG np = ~pv, ns = ~sv, nd = ~dv;
        d[i] = (m[0] & np & ns & nd) | (m[1] & np & ns & dv) | (m[2] & np & sv & nd) | (m[3] & np & sv & dv) |
               (m[4] & pv & ns & nd) | (m[5] & pv & ns & dv) | (m[6] & pv & sv & nd) | (m[7] & pv & sv & dv);
    }
}

}  // namespace dx::gdi
