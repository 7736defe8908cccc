// Little-endian DWORDs written into byte buffers whatever their alignment;
// reading goes through dx::ByteReader.
#pragma once

#include <win/types.h>

#include <cstring>

namespace outhooks {

inline void writeU32(BYTE* p, DWORD v) { std::memcpy(p, &v, sizeof v); }

}  // namespace outhooks
