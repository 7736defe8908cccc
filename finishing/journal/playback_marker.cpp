// The PlaybackMarker's three fields, set, tested and restored in one place.
#include <journal/playback_marker.h>

#include <win/devmode.h>

#include <cstddef>
#include <cstring>

namespace journal {
namespace {

constexpr DWORD kPlaybackFields = 0x00600000;
constexpr BYTE kMarkerFlags[4] = {'Z', 'E', 'L', ' '};
constexpr BYTE kMarkerFrequency[4] = {'D', 'S', 'P', 'L'};
constexpr std::size_t kPublicDevmodeBytes = 220;

constexpr std::size_t kFieldsAt = offsetof(DEVMODEW, dmFields);
constexpr std::size_t kFlagsAt = offsetof(DEVMODEW, dmDisplayFlags);
constexpr std::size_t kFrequencyAt = offsetof(DEVMODEW, dmDisplayFrequency);

DWORD loadDword(std::span<const BYTE> b, std::size_t at) {
    DWORD v;
    std::memcpy(&v, b.data() + at, sizeof v);
    return v;
}
void storeDword(std::span<BYTE> b, std::size_t at, DWORD v) { std::memcpy(b.data() + at, &v, sizeof v); }

WORD loadWord(std::span<const BYTE> b, std::size_t at) {
    WORD v;
    std::memcpy(&v, b.data() + at, sizeof v);
    return v;
}

}  // namespace

bool setPlaybackMarker(std::span<BYTE> devmode, MarkedFields* before) {
    if (devmode.size() < kPublicDevmodeBytes) return false;
    if (before) *before = {loadDword(devmode, kFieldsAt), loadDword(devmode, kFlagsAt), loadDword(devmode, kFrequencyAt)};
    storeDword(devmode, kFieldsAt, loadDword(devmode, kFieldsAt) | kPlaybackFields);
    std::memcpy(devmode.data() + kFlagsAt, kMarkerFlags, 4);
    std::memcpy(devmode.data() + kFrequencyAt, kMarkerFrequency, 4);
    return true;
}

void restoreMarkedFields(std::span<BYTE> devmode, const MarkedFields& before) {
    if (devmode.size() < kPublicDevmodeBytes) return;
    storeDword(devmode, kFieldsAt, before.fields);
    storeDword(devmode, kFlagsAt, before.displayFlags);
    storeDword(devmode, kFrequencyAt, before.displayFrequency);
}

bool carriesPlaybackMarker(std::span<const BYTE> devmode) {
    if (devmode.size() < kPublicDevmodeBytes) return false;
    const std::size_t own = std::size_t{loadWord(devmode, offsetof(DEVMODEW, dmSize))} +
                            loadWord(devmode, offsetof(DEVMODEW, dmDriverExtra));
    if (own < kPublicDevmodeBytes) return false;
    if ((loadDword(devmode, kFieldsAt) & kPlaybackFields) == 0) return false;
    return std::memcmp(devmode.data() + kFlagsAt, kMarkerFlags, 4) == 0 &&
           std::memcmp(devmode.data() + kFrequencyAt, kMarkerFrequency, 4) == 0;
}

}  // namespace journal
