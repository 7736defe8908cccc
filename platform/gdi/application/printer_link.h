// What a printer DC needs of the spooler: the printer's handle, its driver
// files and its jobs. The spooler answers it unless a process (a test)
// installs an opener of its own.
#pragma once

#include "win/gdi.h"

#include <functional>
#include <memory>
#include <string>

namespace dx::gdi {

struct PrinterDriverFiles {
    std::u16string driverPath;     // the graphics driver, a full Windows path
    std::u16string interfacePath;  // the printer interface DLL; empty when none
    std::u16string portName;       // the printer's port, the driver's log address
};

class PrinterLink {
public:
    virtual ~PrinterLink() = default;
    // The printer handle the driver and the interface DLL are given.
    virtual HANDLE handle() = 0;
    // False with the last error when the printer has no usable driver.
    virtual bool driverFiles(PrinterDriverFiles& files) = 0;
    // A new job: its id, or 0 with the last error.
    virtual DWORD startDoc(const DOCINFOW& info) = 0;
    virtual bool startPage() = 0;
    virtual bool endPage() = 0;
    virtual bool endDoc() = 0;
    virtual bool abortDoc() = 0;
};

// Opens a printer by name: a link, or null with the last error.
using PrinterOpener = std::function<std::unique_ptr<PrinterLink>(const std::u16string& printerName)>;

// Replaces the opener printer DCs use (null: the spooler's); answers the one before.
PrinterOpener setPrinterOpener(PrinterOpener opener);
std::unique_ptr<PrinterLink> openPrinter(const std::u16string& printerName);
std::unique_ptr<PrinterLink> openSpoolerPrinter(const std::u16string& printerName);

}  // namespace dx::gdi
