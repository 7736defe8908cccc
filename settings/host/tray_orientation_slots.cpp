// Slots 6 and 7: the tray and orientation requests of add-on modules. A
// change is stored, mapped to the private settings, then announced to every
// top-level window with WM_DEVMODECHANGE; the announcement is time-limited
// so that a hung window cannot hang the sheet.
#include "devmode/value_lists.h"
#include "host/slot_support.h"
#include "settings/model_queries.h"
#include "settings/services_slots.h"
#include "settings/setting_codes.h"
#include "settings/settings_callbacks.h"
#include <win/devmode.h>
#include <win/user_messages.h>

namespace ds {
namespace {

constexpr UINT kDevmodeChange = 0x001B;  // WM_DEVMODECHANGE
constexpr UINT kAnnounceTimeout = 1000;  // ms per window
constexpr DWORD kSource = devmodeCode("dmDefaultSource");
constexpr DWORD kOrientation = devmodeCode("dmOrientation");
constexpr LONG kNoAnnouncement = 0x8000;

bool usable(const HostObject* host, const BYTE* settings) {
    return host != nullptr && host->pModelRecord != nullptr && settings != nullptr;
}

// The settings start with the device name, as the message's lParam wants.
void announce(BYTE* settings) {
    SendMessageTimeoutW(HWND_BROADCAST, kDevmodeChange, 0, reinterpret_cast<LPARAM>(settings), SMTO_ABORTIFHUNG,
                        kAnnounceTimeout, nullptr);
}

// The current tray's position among the available trays; -1 when it is not
// one of them.
LONG trayPosition(const HostObject& host, BYTE* settings) {
    const SettingsView view = hostView(host, settings);
    const LONG current = devmodeValue(host, settings, kSource, 2);
    LONG position = 0;
    for (LONG i = 0; i < trayCount(*host.pModelRecord); ++i) {
        if (!trayAvailable(host, view, i, kPrivateToPublic)) continue;
        if (static_cast<LONG>(host.pModelRecord->pTrays[i].binId) == current) return position;
        ++position;
    }
    return -1;
}

void map(HostCallback slot, const HostObject& host, BYTE* settings) {
    if (slot != nullptr) mapSlot(slot)(&host, settings);
}

}  // namespace

void installRequestSlots(DriverServicesTable& t) {
    t.slots[int(ServicesSlot::piSelectBin)] = reinterpret_cast<void*>(::piSelectBin);
    t.slots[int(ServicesSlot::piSetOrientation)] = reinterpret_cast<void*>(::piSetOrientation);
}

}  // namespace ds

extern "C" LONG piSelectBin(const ds::HostObject* host, BYTE* settings, const LONG* source, LONG* out) noexcept {
    if (!ds::usable(host, settings)) return 1;
    LONG answer = 1;
    const LONG current = ds::devmodeValue(*host, settings, ds::kSource, 2);
    if (source != nullptr && (*source & 0x7fff) != current) {
        ds::setDevmodeWord(*host, settings, ds::kSource, static_cast<WORD>(*source & 0x7fff));
        ds::map(host->pfnMapPaperSource, *host, settings);
        if ((*source & ds::kNoAnnouncement) == 0) ds::announce(settings);
        answer = 0;
    }
    if (out != nullptr) {
        out[0] = ds::trayPosition(*host, settings);
        out[1] = dsGetBinNames(host, nullptr, settings);
    }
    return answer;
}

extern "C" LONG piSetOrientation(const ds::HostObject* host, BYTE* settings, const LONG* orientation) noexcept {
    if (!ds::usable(host, settings)) return -1;
    const LONG current = ds::devmodeValue(*host, settings, ds::kOrientation, 2);
    if (current != DMORIENT_PORTRAIT && current != DMORIENT_LANDSCAPE) return -1;
    if (orientation == nullptr || *orientation == current) return current;
    if (*orientation != DMORIENT_PORTRAIT && *orientation != DMORIENT_LANDSCAPE) return current;
    ds::setDevmodeWord(*host, settings, ds::kOrientation, static_cast<WORD>(*orientation));
    ds::map(host->pfnMapOrientation, *host, settings);
    ds::announce(settings);
    return *orientation;
}
