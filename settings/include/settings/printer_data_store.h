// The printer calls the settings storage needs, behind one small table so
// that storage can be used (and tested) over any printer-data store. The
// platform's table binds the spooler; grouped writes land all together or
// not at all.
#pragma once

#include <win/types.h>

#include <string>
#include <vector>

namespace ds {

struct PrinterDataStore {
    // As GetPrinterDataW: the value's type, its bytes (at most size), the
    // size it needs; ERROR_MORE_DATA when size is too small,
    // ERROR_FILE_NOT_FOUND for a missing value.
    DWORD (*getData)(HANDLE printer, LPCWSTR name, DWORD* type, BYTE* data, DWORD size, DWORD* needed) noexcept;
    // As SetPrinterDataW.
    DWORD (*setData)(HANDLE printer, LPCWSTR name, DWORD type, const BYTE* data, DWORD size) noexcept;
    // A group of writes: every setData between begin and commit lands at once
    // or not at all; abort drops them. Writes of other threads wait.
    DWORD (*beginGroup)() noexcept;
    DWORD (*commitGroup)() noexcept;
    DWORD (*abortGroup)() noexcept;
    // As OpenPrinterW with the desired access; null when it cannot be opened.
    HANDLE (*openPrinter)(LPCWSTR name, DWORD access) noexcept;
    void (*closePrinter)(HANDLE printer) noexcept;
    // The bytes of the printer's DEVMODE (PRINTER_INFO_2), dmSize +
    // dmDriverExtra of them, none when it claims more than it holds;
    // FALSE when it cannot be read or the printer has none.
    BOOL (*printerDevmode)(HANDLE printer, std::vector<BYTE>& devmode) noexcept;
    // The printer's driver name (PRINTER_INFO_2); FALSE when it cannot be read.
    BOOL (*driverName)(HANDLE printer, std::u16string& name) noexcept;
    // The printer's name (PRINTER_INFO_2); FALSE when it cannot be read.
    BOOL (*printerName)(HANDLE printer, std::u16string& name) noexcept;
};

// The store of the platform's spooler.
const PrinterDataStore* platformPrinterDataStore() noexcept;

// The store every storage call uses: the platform's unless one was set.
const PrinterDataStore* printerDataStore() noexcept;
// Sets the store (null: back to the platform's); for tests and hosts. A
// store with an entry missing stops the process here.
void setPrinterDataStore(const PrinterDataStore* store) noexcept;

inline constexpr DWORD kPrinterAccessUse = 0x00000008;      // PRINTER_ACCESS_USE
inline constexpr DWORD kReadControl = 0x00020000;           // READ_CONTROL
inline constexpr DWORD kPrinterAllAccess = 0x000F000C;      // PRINTER_ALL_ACCESS

}  // namespace ds
