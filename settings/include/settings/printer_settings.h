// A printer's settings as printer data: the printer-settings area (the
// PrinterSettingsBlock and the add-on modules' printer blocks) under
// "PrinterData", and the stored defaults under "DefaultDSData" (a DEVMODE
// part) and "DefaultPSData" (a printer-settings area), each in chunks.
#pragma once

#include "settings/host_object.h"
#include <win/types.h>

namespace ds {

// What the host object's slots hold once their owners fill them.
using WritePrinterSettingsFn = BOOL (*)(HANDLE printer, const BYTE* data, DWORD size) noexcept;
using ReadPrinterSettingsFn = BOOL (*)(HANDLE printer, DWORD* size, BYTE* data, DWORD capacity) noexcept;
using MergeDevmodeFn = LONG (*)(const HostObject* host, BYTE* settings, const BYTE* devmode) noexcept;
using MapSettingsFn = LONG (*)(const HostObject* host, BYTE* settings) noexcept;

// Bytes of the stored printer-settings area of a HostObject's layout.
inline DWORD printerAreaSize(const HostObject& host) { return host.iSystemBlockOffset - host.iPrinterBlockOffset; }

}  // namespace ds

// Stores the area as one group: size and chunks land together or not at all.
// 1 on success.
extern "C" BOOL dsWritePrinterSettings(HANDLE printer, const BYTE* data, DWORD size) noexcept;

// The stored size goes to *size (0 when none). Without data: 1 when a size is
// stored. With data: 1 only when the whole area, no larger than capacity,
// was read; on 0 the buffer's content is unspecified.
extern "C" BOOL dsReadPrinterSettings(HANDLE printer, DWORD* size, BYTE* data, DWORD capacity) noexcept;

// The same for the stored defaults: which 1 "DefaultDSData", else
// "DefaultPSData".
extern "C" BOOL dsReadDefaultData(HANDLE printer, DWORD* size, BYTE* data, DWORD capacity, INT which) noexcept;

// Fills settings (iSettingsSize bytes) with the printer's settings: the
// defaults, the stored printer area when it has the current layout's size,
// the printer's own DEVMODE when it is this model's, and the printer handle.
extern "C" BOOL dsLoadPrinterSettings(const ds::HostObject* host, HANDLE printer, BYTE* settings) noexcept;

namespace ds {

// What a load left at the model's defaults although the printer has it: a
// stored printer-settings area of another size or that could not be read
// whole, or a default DEVMODE that is not this printer's.
struct RefusedSettings {
    bool printerArea = false;
    bool devmode = false;
    bool any() const { return printerArea || devmode; }
};

// dsLoadPrinterSettings, telling what it refused: for the property sheets,
// which say so when they open on the defaults.
BOOL loadPrinterSettings(const HostObject* host, HANDLE printer, BYTE* settings, RefusedSettings& refused) noexcept;

}  // namespace ds

// dsLoadPrinterSettings for the printer (opened by name when no handle is
// given), then the DEVMODE merged in and the public fields mapped to the
// private ones. A printer opened here is closed again and its handle is not
// left in the buffer.
extern "C" BOOL dsFetchSettings(const ds::HostObject* host, HANDLE printer, BYTE* settings, LPCWSTR printerName,
                                const BYTE* devmode) noexcept;

// Overlays settings with the printer's stored defaults: 1 when both the
// DEVMODE part and the printer area were copied.
extern "C" BOOL dsLoadStoredDefaults(const ds::HostObject* host, LPCWSTR printerName, BYTE* settings) noexcept;
