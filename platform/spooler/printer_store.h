// Printers as the registry keeps them: one key per printer under the Print
// key's Printers key, holding the printer's settings and, in subkeys, its
// printer data.
#pragma once

#include "win/types.h"

#include <optional>
#include <string>
#include <vector>

namespace dx::spooler {

struct PrinterRecord {
    std::u16string name;
    std::u16string shareName;
    std::u16string portName;
    std::u16string driverName;
    std::u16string comment;
    std::u16string location;
    std::u16string sepFile;
    std::u16string printProcessor = u"WinPrint";
    std::u16string datatype = u"RAW";
    std::u16string parameters;
    DWORD attributes = 0;
    DWORD priority = 1;
    DWORD defaultPriority = 0;
    DWORD startTime = 0;
    DWORD untilTime = 0;
    DWORD status = 0;
    // The last directory-service action asked through level 7, and how many
    // were asked: there is no directory, the request is only recorded.
    DWORD dsAction = 0;
    DWORD dsActionCount = 0;
    std::vector<BYTE> defaultDevmode;  // empty: none stored
};

// A printer name the spooler accepts: not empty, at most 220 characters,
// without backslash or comma (they separate server and queue names).
bool validPrinterName(std::u16string_view name);

std::u16string printerKeyPath(std::u16string_view name);
std::optional<PrinterRecord> readPrinter(std::u16string_view name);
// Writes the settings (not the printer data) as one registry transaction.
LONG writePrinter(const PrinterRecord& record);
// Stores only the default DEVMODE of an existing printer.
LONG storeDefaultDevmode(std::u16string_view name, const std::vector<BYTE>& devmode);
LONG deletePrinterKey(std::u16string_view name);
// The calling user's own default DEVMODE of a printer (SetPrinter level 9),
// under HKEY_CURRENT_USER as Windows keeps it; empty: none. Storing an empty
// one removes it.
std::vector<BYTE> readUserDevmode(std::u16string_view name);
LONG storeUserDevmode(std::u16string_view name, const std::vector<BYTE>& devmode);
std::vector<std::u16string> printerNames();
// Whether the printers can be read at all: ERROR_SUCCESS, or the registry's
// error (a damaged or busy store) that every lookup would meet, so that a
// caller reports it instead of "no such printer" or an empty list.
LONG printersReadable();

}  // namespace dx::spooler
