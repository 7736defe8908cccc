/*
 * Decides whether two DEVMODE blocks describe the same device, and copies one over the other only
 * when they do. The header fields must agree first; then either the public names match without
 * case or the private names match exactly. The copy first checks that the source's claimed size is
 * the size given, because the comparison takes no lengths and trusts the headers.
 */
#include "settings/devmode_identity.h"

#include <dx/text.h>
#include "settings/bytes.h"
#include "settings/field_layout.h"

#include <cstring>
#include <string_view>

namespace ds {
namespace {

constexpr DWORD kDeviceNameUnits = 32;  // dmDeviceName
constexpr DWORD kSpecVersion = 64, kDriverVersion = 66, kSize = 68, kDriverExtra = 70;
constexpr PlacedField kPrivateName = devmodeField("szDeviceName");
constexpr DWORD kPrivateNameAt = kPrivateName.offset - kPublicDevmodeSize;  // from the private part's start

// A fixed field of UTF-16 units, up to its first 0.
std::u16string_view unitsUpToNul(const BYTE* at, DWORD units, std::u16string& scratch) {
    // The copy avoids reading char16_t from a possibly unaligned address. The returned view points
    // into scratch, so two names compared together need two scratch strings.
    scratch.resize(units);
    std::memcpy(scratch.data(), at, units * sizeof(char16_t));
    const std::size_t end = scratch.find(u'\0');
    return std::u16string_view(scratch).substr(0, end == std::u16string::npos ? units : end);
}

// Without this check a block with a short private part would be read past its end.
bool carriesPrivateName(const BYTE* devmode) {
    return loadAt<WORD>(devmode, kDriverExtra) >= kPrivateNameAt + kPrivateName.size;
}

}  // namespace
}  // namespace ds

extern "C" BOOL dsIsSameDevmode(const BYTE* a, const BYTE* b) noexcept {
    using namespace ds;
    if (a == nullptr || b == nullptr) return FALSE;
    for (DWORD at : {kSpecVersion, kDriverVersion, kSize, kDriverExtra})
        if (loadAt<WORD>(a, at) != loadAt<WORD>(b, at)) return FALSE;
    try {
        std::u16string sa, sb;
        if (dx::equalsNoCase(unitsUpToNul(a, kDeviceNameUnits, sa), unitsUpToNul(b, kDeviceNameUnits, sb))) return TRUE;
        if (!carriesPrivateName(a)) return FALSE;  // b has the same dmDriverExtra
        // The private part starts at the block's own dmSize, not at a fixed offset. One value
        // serves both blocks, as their dmSize was found equal above.
        const DWORD at = loadAt<WORD>(a, kSize) + kPrivateNameAt;
        constexpr DWORD units = kPrivateName.size / sizeof(char16_t);
        return unitsUpToNul(a + at, units, sa) == unitsUpToNul(b + at, units, sb) ? TRUE : FALSE;
    } catch (...) {
        return FALSE;
    }
}

extern "C" BOOL dsCopySettingsIfValid(const void*, const void*, BYTE* destination, DWORD destinationSize,
                                      const BYTE* source, DWORD sourceSize) noexcept {
    using namespace ds;
    if (destination == nullptr || source == nullptr || destinationSize != sourceSize) return FALSE;
    // A DEVMODE claims its own size: it must be the bytes given.
    if (sourceSize < kPublicDevmodeSize ||
        static_cast<DWORD>(loadAt<WORD>(source, kSize)) + loadAt<WORD>(source, kDriverExtra) != sourceSize)
        return FALSE;
    // The destination must already hold a DEVMODE, since its header and names are read here before
    // being overwritten. Equal size fields also mean its claimed size fits destinationSize.
    if (!dsIsSameDevmode(destination, source)) return FALSE;
    std::memmove(destination, source, sourceSize);
    return TRUE;
}
