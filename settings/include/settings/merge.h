// An application's or another driver's DEVMODE merged into a SettingsBuffer,
// and the public fields of a taken-over private part made acceptable.
//
// A private part is taken over only from a DEVMODE of this driver, version
// and model. When the two halves' layouts differ (the interface half carries
// add-on blocks the rendering half lacks), the base private part is taken
// over and this buffer's own add-on blocks stay. The taken-over header never
// brings its own layout: its block offsets, sizes and add-on count are set
// from the HostObject afterwards.
#pragma once

#include "settings/host_object.h"

namespace ds {

LONG mergeDevmode(const HostObject& host, const SettingsView& destination, const BYTE* input);
LONG validatePublicFields(const HostObject& host, const SettingsView& buffer);
// The private header's block offsets, sizes and add-on count set from the
// HostObject, whatever a taken-over DEVMODE brought.
void setLayoutFields(const HostObject& host, const SettingsView& buffer);

}  // namespace ds

// input is a DEVMODE whose dmSize + dmDriverExtra bytes are readable.
extern "C" LONG dsMergeDevmode(const ds::HostObject* host, BYTE* destination, const BYTE* input) noexcept;
extern "C" LONG dsValidatePublicFields(const ds::HostObject* host, BYTE* buffer) noexcept;
