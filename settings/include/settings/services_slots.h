// The entry points behind the DriverServicesTable's slots, by group, and the
// functions that put each group into the table.
#pragma once

#include "settings/host_object.h"
#include "settings/services_table.h"
#include <win/types.h>

namespace ds {

void installHostCallbackSlots(DriverServicesTable& table);
void installQuerySlots(DriverServicesTable& table);
void installPassThroughSlots(DriverServicesTable& table);
void installRequestSlots(DriverServicesTable& table);

// The reload hook's type (HostObject slot pfnReloadFromPrinter).
using ReloadFromPrinterFn = void (*)(const HostObject* host, BYTE* settings, const LONG* codes) noexcept;

}  // namespace ds

// Host callbacks (slots 2-5).
// Model sub-tables by kind 0-4 (fields 11, 12, 14, 15, 13); null otherwise.
extern "C" const void* piGetModelTable(const ds::HostObject* host, LONG kind) noexcept;
// Kind 0, 1, 2: simplex, long edge, short edge; 0 when duplex is unavailable.
extern "C" LONG piSetDuplex(const ds::HostObject* host, BYTE* settings, const LONG* kind) noexcept;
// Copies cut to the model's limit (and at least 1), mapped, written to out.
extern "C" LONG piSetCopies(const ds::HostObject* host, BYTE* settings, const LONG* copies, LONG* out) noexcept;
// The available trays' ids into *count 32-bit slots, then their names into
// as many 24-unit fields; *count becomes the number written.
extern "C" LONG piGetBinList(const ds::HostObject* host, BYTE* settings, LONG* count, BYTE* output) noexcept;

// The tray and orientation requests (slots 6, 7). Slot 6: a source word's
// low 15 bits become dmDefaultSource (announced unless bit 0x8000 is set),
// out gets {the tray's position among the available trays or -1, their
// number}; 0 after a change, else 1. Slot 7: a valid orientation (1 or 2)
// is stored, mapped and announced; answers dmOrientation, -1 when the
// stored one is not valid.
extern "C" LONG piSelectBin(const ds::HostObject* host, BYTE* settings, const LONG* source, LONG* out) noexcept;
extern "C" LONG piSetOrientation(const ds::HostObject* host, BYTE* settings, const LONG* orientation) noexcept;

// HostObject queries (slots 9-47).
extern "C" LONG piQueryFeature(const ds::HostObject* host, BYTE* settings, LONG code, LONG* out) noexcept;
extern "C" LONG piQueryFeatureOption(const ds::HostObject* host, BYTE* settings, LONG code, LONG fallback) noexcept;
extern "C" void piReloadPrinterSettings(const ds::HostObject* host, BYTE* settings, const LONG* codes) noexcept;
extern "C" LONG piCanReloadPrinterSettings(const ds::HostObject* host) noexcept;
extern "C" LONG piGetModuleCount(const ds::HostObject* host) noexcept;
extern "C" LONG piGetModuleListIndex(const ds::HostObject* host, LONG position) noexcept;
extern "C" DWORD piGetModuleStringId(const ds::HostObject* host, LONG index) noexcept;
extern "C" LPCWSTR piGetModuleFileName(const ds::HostObject* host, LONG index) noexcept;
extern "C" LONG piIsListedModuleKind(const ds::HostObject* host, LONG index) noexcept;
extern "C" LONG piIsPortrait(const ds::HostObject* host, BYTE* settings) noexcept;
extern "C" LONG piGetMirror(const ds::HostObject* host, BYTE* settings) noexcept;
extern "C" LONG piGetNegative(const ds::HostObject* host, BYTE* settings) noexcept;
extern "C" LONG piGetEdgeToEdge(const ds::HostObject* host, BYTE* settings) noexcept;
extern "C" LONG piGetPaperUnitsWord(const ds::HostObject* host, BYTE* settings) noexcept;
extern "C" LONG piGetPaperUnits(const ds::HostObject* host, BYTE* settings) noexcept;
extern "C" LONG piIsPaperAvailable(const ds::HostObject* host, BYTE* settings, LONG paper) noexcept;
extern "C" LONG piIsOrientationAvailable(const ds::HostObject* host, BYTE* settings, LONG orientation) noexcept;
extern "C" LONG piGetNupBorders(const ds::HostObject* host, BYTE* settings) noexcept;
extern "C" LONG piGetMinPaperWidth(const ds::HostObject* host, BYTE* settings) noexcept;
extern "C" LONG piGetMinPaperHeight(const ds::HostObject* host, BYTE* settings) noexcept;
extern "C" LONG piGetMaxPaperWidth(const ds::HostObject* host, BYTE* settings) noexcept;
extern "C" LONG piGetMaxPaperHeight(const ds::HostObject* host, BYTE* settings) noexcept;
extern "C" LONG piGetScale(const ds::HostObject* host, BYTE* settings) noexcept;
extern "C" LONG piGetRotation(const ds::HostObject* host, BYTE* settings) noexcept;
extern "C" LONG piGetPaperResolution(const ds::HostObject* host, BYTE* settings) noexcept;
extern "C" LONG piGetNup(const ds::HostObject* host, BYTE* settings) noexcept;
extern "C" LONG piQueryFeature27(const ds::HostObject* host, BYTE* settings) noexcept;
extern "C" LONG piQueryFeature28(const ds::HostObject* host, BYTE* settings) noexcept;
extern "C" LONG piGetTopMargin(const ds::HostObject* host, BYTE* settings) noexcept;
extern "C" LONG piGetLeftMargin(const ds::HostObject* host, BYTE* settings) noexcept;
extern "C" LONG piGetBottomMargin(const ds::HostObject* host, BYTE* settings) noexcept;
extern "C" LONG piGetRightMargin(const ds::HostObject* host, BYTE* settings) noexcept;
extern "C" LONG piGetPaperWidth(const ds::HostObject* host, BYTE* settings) noexcept;
extern "C" LONG piGetPaperHeight(const ds::HostObject* host, BYTE* settings) noexcept;
extern "C" LONG piGetPaperUnitKind(const ds::HostObject* host, BYTE* settings) noexcept;
extern "C" LONG piGetPaperCount(const ds::HostObject* host, BYTE* settings) noexcept;
extern "C" LONG piGetOrientationCount(const ds::HostObject* host, BYTE* settings) noexcept;
extern "C" DWORD piGetPaperSizeCode(const ds::HostObject* host) noexcept;
extern "C" DWORD piGetOrientationCode(const ds::HostObject* host) noexcept;
// Printer-data integers of a printer by name (slots 48, 49), as decimal text.
extern "C" LONG piGetPrinterDataInt(LPCWSTR printerName, LPCWSTR valueName, LONG fallback) noexcept;
extern "C" LONG piSetPrinterDataInt(LPCWSTR printerName, LPCWSTR valueName, LONG value) noexcept;

// The SettingCodes the driver settings core stores and reads through.
extern "C" DWORD piGetPrinterHandleCode(const ds::HostObject* host) noexcept;
extern "C" DWORD piPaperSizeCode(BYTE* settings, const ds::HostObject* host) noexcept;

// HostObject hooks of the property sheets that need no window.
// Refreshes settings from the printer its hPrinter setting names: the
// printer's stored defaults when they can be read, else the model defaults.
extern "C" void piReloadFromPrinter(const ds::HostObject* host, BYTE* settings, const LONG* codes) noexcept;
extern "C" LONG piAddPagesHook(const ds::HostObject* host, void* session, BYTE* settings) noexcept;
extern "C" void piClosePagesHook(const ds::HostObject* host, void* session, BYTE* settings, LONG final) noexcept;
