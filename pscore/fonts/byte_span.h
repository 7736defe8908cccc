// Bounded reads over bytes that came from outside, little-endian (the
// driver's own records) and big-endian (font files): every read is checked
// against the span, with no wrap-around in the offset arithmetic.
#pragma once

#include <cstring>

#include <win/types.h>

namespace pscore {

struct ByteSpan {
    const BYTE* data = nullptr;
    DWORD size = 0;

    // offset + length lies inside the span.
    bool fits(DWORD offset, DWORD length) const {
        return offset <= size && length <= size - offset;
    }
    bool fits64(ULONGLONG offset, ULONGLONG length) const {
        return offset <= size && length <= size - offset;
    }
    bool u32(DWORD offset, DWORD& out) const {
        if (!fits(offset, 4)) return false;
        std::memcpy(&out, data + offset, 4);
        return true;
    }
    bool u16(DWORD offset, WORD& out) const {
        if (!fits(offset, 2)) return false;
        std::memcpy(&out, data + offset, 2);
        return true;
    }
    bool be16(DWORD offset, WORD& out) const {
        if (!fits(offset, 2)) return false;
        out = static_cast<WORD>(data[offset] << 8 | data[offset + 1]);
        return true;
    }
    bool be16s(DWORD offset, SHORT& out) const {
        WORD v;
        if (!be16(offset, v)) return false;
        out = static_cast<SHORT>(v);
        return true;
    }
    bool be32(DWORD offset, DWORD& out) const {
        if (!fits(offset, 4)) return false;
        out = static_cast<DWORD>(data[offset]) << 24 | static_cast<DWORD>(data[offset + 1]) << 16 |
              static_cast<DWORD>(data[offset + 2]) << 8 | data[offset + 3];
        return true;
    }
    ByteSpan sub(DWORD offset, DWORD length) const {
        return fits(offset, length) ? ByteSpan{data + offset, length} : ByteSpan{};
    }
    // An 8-bit string starting at offset ends inside the span.
    bool terminated8(DWORD offset) const {
        return offset < size && std::memchr(data + offset, 0, size - offset) != nullptr;
    }
    // A UTF-16 string starting at an even offset ends inside the span.
    bool terminated16(DWORD offset) const {
        if (offset % 2 != 0) return false;
        for (DWORD at = offset; fits(at, 2); at += 2) {
            WORD unit;
            u16(at, unit);
            if (unit == 0) return true;
        }
        return false;
    }
};

}  // namespace pscore
