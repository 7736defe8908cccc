// The HostObject slots through which other modules reach the settings
// core: the model field, SettingCode, DEVMODE mapping and printer-data
// slots. Both halves fill their HostObjects with this one function; the
// interface half then adds the slots of its property sheets.
#pragma once

#include "settings/host_object.h"

// Fills pfnGetModelField, pfnGetSettingCode, pfnMergeDevmode,
// pfnPublicToPrivate, pfnPrivateToPublic, pfnMapOrientation,
// pfnMapPaperSize, pfnMapPaperSource, pfnMapCopies, pfnMapDuplex,
// pfnWritePrinterSettings, pfnReadPrinterSettings and pfnDriverQuery.
// Other slots stay as
// they are. Nothing for a null HostObject.
extern "C" void dsInstallSettingsCallbacks(ds::HostObject* host) noexcept;

namespace ds {

// What the DEVMODE slots hold.
using MergeDevmodeSlot = LONG (*)(const HostObject* host, BYTE* settings, const BYTE* devmode) noexcept;
using MapSettingsSlot = LONG (*)(const HostObject* host, BYTE* settings) noexcept;

// The slot as the function its owner filled it with.
inline MapSettingsSlot mapSlot(HostCallback slot) { return reinterpret_cast<MapSettingsSlot>(slot); }
inline MergeDevmodeSlot mergeSlot(HostCallback slot) { return reinterpret_cast<MergeDevmodeSlot>(slot); }

}  // namespace ds
