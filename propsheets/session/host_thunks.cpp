// The HostObject thunks of the property sheets: each forwards to the
// HostObject's own slot, so that the sheets reach the settings core only
// through the HostObject they were given.
#include "propsheets/property_sheets.h"

#include <settings/printer_settings.h>
#include <settings/settings_callbacks.h>

#include <cstring>

// Gives the property sheets C entry points that take the HostObject first and work on its data
// through its stored function pointers. The merge and both conversions call the slot with the same
// host and answer 0 when host or slot is missing. The default copy answers the bytes written, so
// the destination must hold iSettingsSize bytes. Model list and driver version share modelField,
// which yields null without a host or lookup function.
extern "C" DWORD piCopyDefaultSettings(const ds::HostObject* host, BYTE* destination) noexcept {
    if (host == nullptr || host->pDefaults == nullptr || destination == nullptr) return 0;
    std::memcpy(destination, host->pDefaults, host->iSettingsSize);
    return host->iSettingsSize;
}

extern "C" LONG piMergeDevmode(const ds::HostObject* host, BYTE* settings, const BYTE* devmode) noexcept {
    return host && host->pfnMergeDevmode ? ds::mergeSlot(host->pfnMergeDevmode)(host, settings, devmode) : 0;
}

extern "C" LONG piPublicToPrivate(const ds::HostObject* host, BYTE* settings) noexcept {
    return host && host->pfnPublicToPrivate ? ds::mapSlot(host->pfnPublicToPrivate)(host, settings) : 0;
}

extern "C" LONG piPrivateToPublic(const ds::HostObject* host, BYTE* settings) noexcept {
    return host && host->pfnPrivateToPublic ? ds::mapSlot(host->pfnPrivateToPublic)(host, settings) : 0;
}

namespace {

const void* modelField(const ds::HostObject* host, INT field) {
    if (host == nullptr || host->pfnGetModelField == nullptr) return nullptr;
    return host->pfnGetModelField(host->pModelRecord, field);
}

}  // namespace

extern "C" const void* piGetModelList(const ds::HostObject* host, INT field) noexcept {
    // These fields hold a pointer; any other number is turned away before the lookup, so its bytes
    // are not taken for an address.
    switch (field) {
    case 17: case 18: case 19: case 20: case 22: case 79: break;
    default: return nullptr;
    }
    const void* at = modelField(host, field);
    if (at == nullptr) return nullptr;
    const void* list;
    // The field stores the list's address, so one pointer is copied out, whatever its alignment.
    std::memcpy(&list, at, sizeof list);
    return list;
}

extern "C" LONG piGetDriverVersion(const ds::HostObject* host) noexcept {
    const void* at = modelField(host, 1);
    // Stays 0 when the field is not found.
    LONG version = 0;
    if (at != nullptr) std::memcpy(&version, at, sizeof version);
    return version;
}

extern "C" BOOL piReadPrinterSettings(const ds::HostObject* host, HANDLE printer, BYTE* settings) noexcept {
    dsLoadPrinterSettings(host, printer, settings);
    return TRUE;
}
