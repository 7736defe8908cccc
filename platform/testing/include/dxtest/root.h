// A fresh machine root for a test, removed again when the test ends.
#pragma once

#include <win/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace dxtest {

// A driver's files as AddPrinterDriverW takes them: names in the driver
// directory, the dependent files as names each ended by a NUL (the
// string's own terminator ends the list).
struct DriverFiles {
    std::u16string driver, config, data;
    std::u16string help = {}, dependents = {};
};

class MachineRoot {
public:
    MachineRoot();
    ~MachineRoot();
    MachineRoot(const MachineRoot&) = delete;
    MachineRoot& operator=(const MachineRoot&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Copies the built package files into the driver directory and the
    // platform libraries into the system directory, as the installer does.
    void installPackageFiles() const;

    // Adds the package's driver under `driverName` (a model name) and a
    // printer of it on the port (added too); the printer's handle, or null
    // with the spooler's error as the last error.
    HANDLE addPackagePrinter(std::u16string_view driverName, std::u16string_view printerName,
                             std::u16string_view port = u"FILE:") const;

    // The same for any driver's files and port.
    HANDLE addPrinter(std::u16string_view driverName, const DriverFiles& files, std::u16string_view printerName,
                      std::u16string_view port = u"FILE:") const;

    // Stores bytes as a printer's default DEVMODE as they are, past the
    // spooler's SetPrinter, which has the driver convert what it stores: a
    // damaged or foreign DEVMODE as a hand edit or another driver leaves it.
    bool storeRawDefaultDevmode(std::u16string_view printerName, const std::vector<unsigned char>& devmode) const;

    // The host path of the driver directory (created).
    std::filesystem::path driverDirectory() const;

private:
    std::filesystem::path path_;
};

// Where the build put the package deliverables, the platform libraries and the programs.
std::filesystem::path packageBuildDirectory();
std::filesystem::path libraryBuildDirectory();
std::filesystem::path binaryBuildDirectory();

}  // namespace dxtest
