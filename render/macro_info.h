// Where a printer's form-overlay store keeps its macro file name: the
// "MacroInfo" key of the printer under HKLM.
#pragma once

#include <win/types.h>

// 0, 14 when out of memory, or 24 when `size` characters cannot hold the path
// (the printer name's length + 59 are needed). Backslashes of the printer
// name become commas.
extern "C" DWORD piMacroInfoKeyPath(LPCWSTR printerName, LPWSTR destination, DWORD size) noexcept;
// The printer's "MacroCreateName" value in a zeroed GlobalAlloc block the
// caller frees, or null.
extern "C" LPWSTR piGetMacroCreateName(LPCWSTR printerName) noexcept;
