// Bytes that came from outside, addressed by offset: the driver's own
// records (little-endian) and font files (big-endian), whose directories
// point into them. Every read goes through the platform's bounded reader
// (dx::ByteReader): it is checked against the span, with no wrap-around in
// the offset arithmetic, and a read that does not fit answers false and
// leaves its output as it was.
#pragma once

#include <dx/byte_reader.h>
#include <win/types.h>

#include <cstring>

namespace pscore {

struct ByteSpan {
    const BYTE* data = nullptr;
    DWORD size = 0;

    dx::ByteReader reader() const { return dx::ByteReader({data, size}); }

    // offset + length lies inside the span.
    bool fits(DWORD offset, DWORD length) const { return reader().holds(offset, length); }
    bool fits64(ULONGLONG offset, ULONGLONG length) const { return reader().holds(offset, length); }
    bool u32(DWORD offset, DWORD& out) const { return readAt(offset, out, false); }
    bool u16(DWORD offset, WORD& out) const { return readAt(offset, out, false); }
    bool be16(DWORD offset, WORD& out) const { return readAt(offset, out, true); }
    bool be16s(DWORD offset, SHORT& out) const { return readAt(offset, out, true); }
    bool be32(DWORD offset, DWORD& out) const { return readAt(offset, out, true); }
    ByteSpan sub(DWORD offset, DWORD length) const {
        const dx::ByteReader window = reader().window(offset, length);
        return window.ok() ? ByteSpan{window.rest().data(), length} : ByteSpan{};
    }
    // An 8-bit string starting at offset ends inside the span.
    bool terminated8(DWORD offset) const {
        const std::span<const BYTE> rest = reader().at(offset).rest();
        return !rest.empty() && std::memchr(rest.data(), 0, rest.size()) != nullptr;
    }
    // A UTF-16 string starting at an even offset ends inside the span.
    bool terminated16(DWORD offset) const {
        if (offset % 2 != 0) return false;
        for (dx::ByteReader in = reader().at(offset);;) {
            const WORD unit = in.read<WORD>();
            if (!in.ok()) return false;
            if (unit == 0) return true;
        }
    }

private:
    template <class T>
    bool readAt(DWORD offset, T& out, bool bigEndian) const {
        dx::ByteReader in = reader().at(offset);
        const T value = bigEndian ? in.readBigEndian<T>() : in.read<T>();
        if (!in.ok()) return false;
        out = value;
        return true;
    }
};

}  // namespace pscore
