// Device capabilities: every answer computed from the model description
// evaluated against the printer's settings, so that an option a rule hides
// (a tray that is not installed) is not offered. A null output asks only for
// the count, under the same conditions as the list.
#pragma once

#include "settings/host_object.h"
#include <win/devmode.h>

namespace ds {

// The answer of capability `index` over a SettingsBuffer, user-defined papers
// included: a count, a value, or -1 when it cannot be answered.
LONG deviceCapabilities(const HostObject& host, const SettingsView& buffer, WORD index, BYTE* output);

// Bytes of one output entry of a capability (0: a value, no list).
DWORD capabilityEntrySize(WORD index);

struct CapabilityServices {
    // The HostObject of a device name, DEVMODE and printer handle; null: none.
    const HostObject* (*hostFor)(HANDLE printer, LPCWSTR deviceName, const DEVMODEW* devmode) noexcept;
    void (*releaseHost)(const HostObject* host) noexcept;
    // The printer's settings with the DEVMODE merged and mapped.
    BOOL (*fetchSettings)(const HostObject* host, HANDLE printer, BYTE* settings, LPCWSTR deviceName,
                          const DEVMODEW* devmode) noexcept;
};
// None until the module binds them: the entry point then answers -1. A
// table with an entry missing stops the process here.
void setCapabilityServices(const CapabilityServices* services) noexcept;

}  // namespace ds

extern "C" DWORD DrvDeviceCapabilities(HANDLE printer, LPWSTR deviceName, WORD index, void* output,
                                       DEVMODEW* devmode) noexcept;
