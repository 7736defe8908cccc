// The tables kept in printer data, each beside a DWORD value that holds its
// size in bytes. Rendering and the sheets name a table by its row here.
#pragma once

#include <win/types.h>

namespace ds {

struct PrinterTableNames {
    const WCHAR* value;
    const WCHAR* size;
};

enum PrinterTableRow : DWORD { kFontSubTableRow = 0, kTrayFormTableRow = 1, kPrinterDataRow = 2 };

inline constexpr PrinterTableNames kPrinterTables[] = {
    {u"TTFontSubTable", u"TTFontSubTableSize"},
    {u"TrayFormTable", u"TrayFormSize"},
    {u"PrinterData", u"PrinterDataSize"},
};

// The largest table either side reads or writes.
inline constexpr DWORD kPrinterTableMaxBytes = 1u << 20;

}  // namespace ds
