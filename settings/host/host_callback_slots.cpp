/*
 * Supplies four entries of the services table: one hands out a model's tables, two store duplex
 * and copies in a settings block, and one lists the trays whose rules hold. Availability comes
 * from the model record's rules, evaluated against the current settings. The two setters write the
 * DEVMODE value first and then run the host's mapping slot on the same block. A host without a
 * model record is refused before anything is read.
 */
#include "host/slot_support.h"
#include "settings/bytes.h"
#include "settings/model_services.h"
#include "settings/services_slots.h"
#include "settings/setting_codes.h"
#include "settings/settings_callbacks.h"
#include <win/devmode.h>

#include <algorithm>
#include <cstring>

namespace ds {
namespace {

constexpr DWORD kFields = devmodeCode("dmFields");
constexpr DWORD kCopies = devmodeCode("dmCopies");
constexpr DWORD kDuplex = devmodeCode("dmDuplex");
constexpr DWORD kTrayNameUnits = 24;

bool duplexAvailable(const HostObject& host, BYTE* settings) {
    if ((devmodeValue(host, settings, kFields, 4) & DM_DUPLEX) == 0) return false;
    const Availability& duplex = host.pModelRecord->duplex;
    return duplex.available && holds(host, duplex.rule, settings) != 0;
}

// The limit of the first copies row whose rule holds; 1 without one.
LONG maxCopies(const HostObject& host, BYTE* settings) {
    const RuleRow* row = host.pModelRecord->pCopiesList;
    // Rows are tried in list order, so a stricter row must stand before a general one. A null list
    // skips the loop.
    for (; row != nullptr && row->value != kListEnd; ++row)
        if (holds(host, row->rule, settings)) return row->value;
    return 1;
}

void map(HostCallback slot, const HostObject& host, BYTE* settings) {
    if (slot != nullptr) mapSlot(slot)(&host, settings);
}

// Must pass before the helpers above are called, since they follow pModelRecord without a test of
// their own.
bool usable(const HostObject* host) { return host != nullptr && host->pModelRecord != nullptr; }

}  // namespace

void installHostCallbackSlots(DriverServicesTable& t) {
    t.slots[int(ServicesSlot::piGetModelTable)] = reinterpret_cast<void*>(::piGetModelTable);
    t.slots[int(ServicesSlot::piSetDuplex)] = reinterpret_cast<void*>(::piSetDuplex);
    t.slots[int(ServicesSlot::piSetCopies)] = reinterpret_cast<void*>(::piSetCopies);
    t.slots[int(ServicesSlot::piGetBinList)] = reinterpret_cast<void*>(::piGetBinList);
}

}  // namespace ds

extern "C" const void* piGetModelTable(const ds::HostObject* host, LONG kind) noexcept {
    if (!ds::usable(host)) return nullptr;
    const ds::ModelRecord& r = *host->pModelRecord;
    switch (kind) {
    case 0: return r.pTemplateEvent0;
    case 1: return r.pTemplateEvent1;
    case 2: return r.pTemplateEvent2;
    case 3: return r.pTemplateEvent3;
    case 4: return r.pTemplateEvent4;
    default: return nullptr;
    }
}

extern "C" LONG piSetDuplex(const ds::HostObject* host, BYTE* settings, const LONG* kind) noexcept {
    if (!ds::usable(host) || kind == nullptr || !ds::duplexAvailable(*host, settings)) return 0;
    // Any other number, 0 or 3 for example, selects simplex and still counts as success.
    const WORD value = *kind == 1 ? DMDUP_VERTICAL : *kind == 2 ? DMDUP_HORIZONTAL : DMDUP_SIMPLEX;
    ds::setDevmodeWord(*host, settings, ds::kDuplex, value);
    ds::map(host->pfnMapDuplex, *host, settings);
    return 1;
}

extern "C" LONG piSetCopies(const ds::HostObject* host, BYTE* settings, const LONG* copies, LONG* out) noexcept {
    if (!ds::usable(host)) return 0;
    const LONG wanted = copies ? *copies : ds::devmodeValue(*host, settings, ds::kCopies, 2);
    // With a limit of 99, 120 becomes 99 and 0 becomes 1. The inner max keeps the upper bound from
    // dropping below 1, where std::clamp would be undefined. Null copies puts the stored value
    // through the same limits.
    const LONG value = std::clamp(wanted, LONG{1}, std::max(LONG{1}, ds::maxCopies(*host, settings)));
    ds::setDevmodeWord(*host, settings, ds::kCopies, static_cast<WORD>(value));
    ds::map(host->pfnMapCopies, *host, settings);
    if (out != nullptr) *out = value;
    return 1;
}

extern "C" LONG piGetBinList(const ds::HostObject* host, BYTE* settings, LONG* count, BYTE* output) noexcept {
    if (!ds::usable(host) || count == nullptr || output == nullptr || *count <= 0) return 0;
    const DWORD n = static_cast<DWORD>(*count);
    // The ids fill the first 4 * n bytes and the names follow in 48-byte fields, so the caller's
    // buffer needs 52 * n bytes. The names start by capacity, not by trays found: with n = 3 they
    // begin at byte 12 even if one tray is written.
    BYTE* names = output + std::size_t{4} * n;
    DWORD written = 0;
    try {
        for (const ds::TrayRow& tray : ds::trayRows(*host->pModelRecord)) {
            if (written == n) break;
            if (!ds::holds(*host, tray.availability, settings)) continue;
            ds::storeAt<DWORD>(output, 4 * written, tray.binId);
            std::u16string name = ds::loadModelString(*host, tray.nameStringId, ds::kTrayNameUnits);
            BYTE* field = names + std::size_t{2} * ds::kTrayNameUnits * written;
            std::memset(field, 0, 2 * ds::kTrayNameUnits);
            // At most 23 units are copied, so the zeroed field keeps its NUL.
            std::memcpy(field, name.data(), 2 * std::min<std::size_t>(name.size(), ds::kTrayNameUnits - 1));
            ++written;
        }
    } catch (...) {
        // a name that cannot be had ends the list where it stands
    }
    *count = static_cast<LONG>(written);
    return 1;
}
