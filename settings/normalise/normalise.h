// The model settings normalisation, run once after every DEVMODE mapping and
// merge in whichever half converts the DEVMODE: document-level choices copied
// into the printer block, mirror and rotation derived, pass-through and
// booklet settings made consistent, and what the units cannot do cleared.
#pragma once

#include "settings/host_object.h"

namespace ds {

void piNormalizeModelSettings(const HostObject& host, const SettingsView& buffer) noexcept;

// The conflicts the interlock checks name, settled as the pages settle them
// at OK: one job kind of N-up, fit to page and the booklet; the sides, the
// media and the finishing the paper takes.
void settleInterlocks(const SettingsView& buffer) noexcept;

}  // namespace ds

// The same over a buffer of the HostObject's layout; the third word is not read.
extern "C" void piNormalizeModelSettings(const ds::HostObject* host, BYTE* buffer, LONG unused) noexcept;
