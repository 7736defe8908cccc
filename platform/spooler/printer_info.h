// The printer info levels 1, 2, 4 and 5 as GetPrinterW and EnumPrintersW answer them.
#pragma once

#include "info_buffer.h"
#include "printer_store.h"

namespace dx::spooler {

// The size of one record of a level; 0 for a level the spooler does not answer.
DWORD printerInfoSize(DWORD level);

void packPrinterInfo(InfoBuffer& info, DWORD index, DWORD level, const PrinterRecord& printer);

// A printer's record, its default DEVMODE asked of the driver again while none
// is stored (and stored once the driver answers one).
std::optional<PrinterRecord> readPrinterWithDefaults(std::u16string_view name);

}  // namespace dx::spooler
