/*
 * Rewrites the caps the generator reported to what a recording supports and picks the surface
 * format, touching only fields that lie wholly inside the caller's sizes.
 */
#include "job/device_caps.h"

#include <cstddef>
#include <cstring>

namespace jf {
namespace {

template <class T>
bool fits(ULONG size, std::size_t offset) {
    return offset + sizeof(T) <= size;
}

// Bits in keep survive from the old value and bits in set are forced on: text caps of 0xFFFF
// become 0x198 | 0x1C67, which is 0x1DFF.
template <class T>
void adjust(BYTE* bytes, ULONG size, std::size_t offset, T keep, T set) {
    if (bytes == nullptr || !fits<T>(size, offset)) return;
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    value = (value & keep) | set;
    std::memcpy(bytes + offset, &value, sizeof value);
}

}  // namespace

void adjustDeviceCaps(ULONG gdiInfoSize, ULONG* gdiInfo, ULONG devInfoSize, DEVINFO* devInfo) noexcept {
    adjust<ULONG>(reinterpret_cast<BYTE*>(gdiInfo), gdiInfoSize, offsetof(GDIINFO, flTextCaps), kKeptTextCaps,
                  kRecordedTextCaps);
    auto* info = reinterpret_cast<BYTE*>(devInfo);
    adjust<FLONG>(info, devInfoSize, offsetof(DEVINFO, flGraphicsCaps), kKeptGraphicsCaps, kRecordedGraphicsCaps);
    // Keeping and setting nothing clears the field.
    adjust<FLONG>(info, devInfoSize, offsetof(DEVINFO, flGraphicsCaps2), 0, 0);
}

ULONG recordedSurfaceFormat(ULONG devInfoSize, const DEVINFO* devInfo) noexcept {
    constexpr std::size_t at = offsetof(DEVINFO, iDitherFormat);
    // A missing or short DEVINFO leaves 0, which ends as BMF_24BPP.
    ULONG format = 0;
    if (devInfo != nullptr && fits<ULONG>(devInfoSize, at))
        std::memcpy(&format, reinterpret_cast<const BYTE*>(devInfo) + at, sizeof format);
    return format == BMF_1BPP ? BMF_1BPP : BMF_24BPP;
}

}  // namespace jf
