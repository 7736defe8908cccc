// The public DEVMODE fields and the private settings mapped into each other
// through the model's value lists, under its availability rules. Each
// mapping ends with the model settings normalisation and the model's
// after-mapping rule (none in this package).
#pragma once

#include "settings/host_object.h"

namespace ds {

LONG publicToPrivate(const HostObject& host, const SettingsView& buffer);
LONG privateToPublic(const HostObject& host, const SettingsView& buffer);

// One step of the public-to-private mapping each; the new private value.
LONG mapOrientation(const HostObject& host, const SettingsView& buffer);
LONG mapPaperSize(const HostObject& host, const SettingsView& buffer);
LONG mapPaperSource(const HostObject& host, const SettingsView& buffer);
LONG mapCopies(const HostObject& host, const SettingsView& buffer);
LONG mapDuplex(const HostObject& host, const SettingsView& buffer);

// Normalisation, then the after-mapping rule with the caller value.
LONG finishMapping(const HostObject& host, const SettingsView& buffer, LONG caller);

}  // namespace ds

extern "C" LONG dsPublicToPrivate(const ds::HostObject* host, BYTE* buffer) noexcept;
extern "C" LONG dsPrivateToPublic(const ds::HostObject* host, BYTE* buffer) noexcept;
extern "C" LONG dsMapOrientation(const ds::HostObject* host, BYTE* buffer) noexcept;
extern "C" LONG dsMapPaperSize(const ds::HostObject* host, BYTE* buffer) noexcept;
extern "C" LONG dsMapPaperSource(const ds::HostObject* host, BYTE* buffer) noexcept;
extern "C" LONG dsMapCopies(const ds::HostObject* host, BYTE* buffer) noexcept;
extern "C" LONG dsMapDuplex(const ds::HostObject* host, BYTE* buffer) noexcept;
