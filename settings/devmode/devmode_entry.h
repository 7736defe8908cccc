// The DEVMODE entry points of the interface module: conversion of a DEVMODE
// into this driver's current one, and the job acceptance query.
#pragma once

#include "settings/host_object.h"
#include <win/devmode.h>

namespace ds {

// What the entry points take from the host object cache and the printer
// settings storage, behind one interface so that they run (and are tested)
// without a spooler.
struct DevmodeServices {
    // The HostObject of a printer by name, or of a handle (or, with no
    // handle, of a DEVMODE's model); null when the printer cannot be opened
    // or its driver is none of the models.
    const HostObject* (*hostForPrinter)(LPCWSTR printerName) noexcept;
    const HostObject* (*hostForHandle)(HANDLE printer, const DEVMODEW* devmode) noexcept;
    void (*releaseHost)(const HostObject* host) noexcept;
    // The DEVMODE size (with add-on blocks) answered to a size query.
    DWORD (*devmodeSize)(LPCWSTR printerName) noexcept;
    // The printer's settings into a buffer of the HostObject's layout.
    BOOL (*loadPrinterSettings)(const HostObject* host, LPCWSTR printerName, BYTE* settings) noexcept;
    // The printer's stored defaults over a buffer; may leave it as it is.
    BOOL (*loadStoredDefaults)(const HostObject* host, LPCWSTR printerName, BYTE* settings) noexcept;
};

// None until the module binds them: the entry points then answer 0. A table
// with an entry missing stops the process here.
void setDevmodeServices(const DevmodeServices* services) noexcept;

// The job query's record: {cbSize, Level, hPrinter, pDevMode, pszErrorStr,
// cchErrorStr, cchNeeded}.
struct DEVQUERYPRINT_INFO {
    WORD cbSize;
    WORD Level;
    HANDLE hPrinter;
    DEVMODEW* pDevMode;
    LPWSTR pszErrorStr;
    DWORD cchErrorStr;
    DWORD cchNeeded;
};
static_assert(sizeof(DEVQUERYPRINT_INFO) == 40);

}  // namespace ds

// Converts `input` (may be null) into this driver's DEVMODE in `output`.
// An output too small for the private part gets the public part only, with
// dmDriverExtra 0; *size then answers the bytes written.
extern "C" BOOL DrvConvertDevMode(LPWSTR printerName, DEVMODEW* input, DEVMODEW* output, LONG* size,
                                  DWORD mode) noexcept;

// 1 for every job of a known printer with a DEVMODE; no error text.
extern "C" BOOL DevQueryPrintEx(ds::DEVQUERYPRINT_INFO* info) noexcept;
