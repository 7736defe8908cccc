// Bit arrays: the count word, then the bits, lowest index in bit 0 of byte 0.
#include "fonts/font_bits.h"

#include <cstring>

#include <finishing/private_heap.h>

namespace pscore {
namespace {

constexpr DWORD kCountBytes = 4;

DWORD countOf(const BYTE* bits) {
    DWORD count;
    std::memcpy(&count, bits, kCountBytes);
    return count;
}

SIZE_T bytesFor(DWORD count) { return kCountBytes + (static_cast<SIZE_T>(count) + 7) / 8; }

}  // namespace

BYTE* pdlBitsCreate(DWORD count) noexcept {
    SIZE_T size = bytesFor(count);
    auto* bits = static_cast<BYTE*>(jfHeapAlloc(size));
    if (!bits) return nullptr;
    std::memset(bits, 0, size);
    std::memcpy(bits, &count, kCountBytes);
    return bits;
}

BYTE* pdlBitsClone(const BYTE* bits) noexcept {
    if (!bits) return nullptr;
    SIZE_T size = bytesFor(countOf(bits));
    auto* copy = static_cast<BYTE*>(jfHeapAlloc(size));
    if (copy) std::memcpy(copy, bits, size);
    return copy;
}

void pdlBitsFree(BYTE* bits) noexcept {
    if (bits) jfHeapFree(bits);
}

void pdlBitsClear(BYTE* bits) noexcept {
    if (bits) std::memset(bits + kCountBytes, 0, bytesFor(countOf(bits)) - kCountBytes);
}

void pdlBitsSet(BYTE* bits, DWORD index) noexcept {
    if (bits && index < countOf(bits)) bits[kCountBytes + index / 8] |= static_cast<BYTE>(1u << (index % 8));
}

BOOL pdlBitsTest(const BYTE* bits, DWORD index) noexcept {
    if (!bits || index >= countOf(bits)) return FALSE;
    return (bits[kCountBytes + index / 8] >> (index % 8)) & 1u;
}

DWORD pdlBitsCount(const BYTE* bits) noexcept { return bits ? countOf(bits) : 0; }

}  // namespace pscore
