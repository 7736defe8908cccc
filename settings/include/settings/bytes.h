// Little-endian reads and writes at explicit byte offsets of the driver's
// own layouts (a settings buffer, a DEVMODE whose size its layout has
// checked), through memcpy, never through a cast at an arbitrary offset.
// Bytes from outside whose length is not yet known to hold the field are
// read through dx::ByteReader (<dx/byte_reader.h>), which checks each read.
#pragma once

#include <win/types.h>

#include <cstring>
#include <type_traits>

namespace ds {

template <class T>
T loadAt(const BYTE* bytes, DWORD offset) {
    static_assert(std::is_trivially_copyable_v<T>);
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

template <class T>
void storeAt(BYTE* bytes, DWORD offset, T value) {
    static_assert(std::is_trivially_copyable_v<T>);
    std::memcpy(bytes + offset, &value, sizeof value);
}

}  // namespace ds
