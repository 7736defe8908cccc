// A printer's interface DLL (the driver's configuration file), loaded for
// one call and freed again. Its entry points are called only where it
// exports them, as Windows' spooler does.
#pragma once

#include "driver_store.h"
#include "win/modules.h"
#include "win/spooler.h"

#include <optional>
#include <string_view>

namespace dx::spooler {

class InterfaceDll {
public:
    explicit InterfaceDll(const DriverRecord& driver);
    ~InterfaceDll();
    InterfaceDll(const InterfaceDll&) = delete;
    InterfaceDll& operator=(const InterfaceDll&) = delete;

    bool loaded() const { return module_ != nullptr; }

    // The entry point of that name, or null when the DLL is not loaded or does not export it.
    template <class Function>
    Function entry(const char* name) const {
        return module_ ? reinterpret_cast<Function>(GetProcAddress(module_, name)) : nullptr;
    }

private:
    HMODULE module_ = nullptr;
};

// The interface DLL of the driver a printer uses.
std::optional<DriverRecord> driverOfPrinter(std::u16string_view printerName);

// The DEVMODE the DLL's DrvConvertDevMode answers for CDM_DRIVER_DEFAULT;
// empty when it is not exported or fails.
std::vector<BYTE> driverDefaultDevmode(const DriverRecord& driver, std::u16string_view printerName);

// A DEVMODE taken as a printer's default (SetPrinter levels 2, 8 and 9) in
// the form its driver stores: what the DLL's DrvConvertDevMode answers for
// CDM_CONVERT, so that the driver drops what no stored copy may keep (a
// job's PIN). `given` itself when the DLL converts nothing.
std::vector<BYTE> driverStoredDevmode(const DriverRecord& driver, std::u16string_view printerName,
                                      const std::vector<BYTE>& given);

// DrvPrinterEvent, when exported; answers TRUE when there is none to call.
BOOL callPrinterEvent(const DriverRecord& driver, std::u16string_view printerName, INT event, DWORD flags);

// DrvDriverEvent with the driver's level-3 record, when exported.
BOOL callDriverEvent(const DriverRecord& driver, DWORD event);

// DrvUpgradePrinter at level 1 for one printer, when exported.
BOOL callUpgradePrinter(const DriverRecord& driver, std::u16string_view printerName);

}  // namespace dx::spooler
