// Little-endian DWORDs inside byte buffers, read and written whatever their
// alignment.
#pragma once

#include <win/types.h>

#include <cstring>

namespace outhooks {

inline DWORD readU32(const BYTE* p) {
    DWORD v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void writeU32(BYTE* p, DWORD v) { std::memcpy(p, &v, sizeof v); }

}  // namespace outhooks
