/*
 * Builds a throwaway machine root under the host's temporary directory and fills it for tests with
 * built files, ports, drivers and printers. The constructor hands the directory to
 * dx::setMachineRoot, so the spooler and registry calls made later work on that root. Printers are
 * added through the spooler, while a raw DEVMODE goes straight into the registry.
 */
#include "dxtest/root.h"

#include "dx/paths.h"
#include "dx/spooler.h"

#include <win/registry.h>
#include <win/spooler.h>

#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace fs = std::filesystem;

namespace dxtest {
namespace {

// A variable that is set but empty counts as unset, and the path compiled in is used.
fs::path fromEnvironment(const char* name, const char* built) {
    const char* value = std::getenv(name);
    return value && *value ? fs::path(value) : fs::path(built);
}

// Subdirectories are skipped. Names that differ only in case end up as one file, the one copied
// last.
void copyFiles(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(from))
        if (entry.is_regular_file()) {
            // Names inside the root are stored in lower case (see dx/paths.h).
            std::string name = entry.path().filename().string();
            // tolower is undefined for negative values, which a plain char above 127 can have.
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            fs::copy_file(entry.path(), to / name, fs::copy_options::overwrite_existing);
        }
}

}  // namespace

MachineRoot::MachineRoot() {
    std::string pattern = (fs::temp_directory_path() / "dorvax-root-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real directory name afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a machine root");
    path_ = pattern;
    for (const char* dir : {"c/windows/system32/spool/drivers/w32x86/3", "c/windows/temp"}) fs::create_directories(path_ / dir);
    dx::setMachineRoot(path_.string());
}

MachineRoot::~MachineRoot() {
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

HANDLE MachineRoot::addPackagePrinter(std::u16string_view driverName, std::u16string_view printerName,
                                      std::u16string_view port) const {
    return addPrinter(driverName, DriverFiles{u"DORVAXK.DLL", u"DORVAXU.DLL", u""}, printerName, port);
}

HANDLE MachineRoot::addPrinter(std::u16string_view driverName, const DriverFiles& files, std::u16string_view printerName,
                               std::u16string_view portName) const {
    DriverFiles f = files;  // the spooler takes the strings unconst
    // These copies end in a NUL, which a string_view need not, and must live until AddPrinterW
    // returns because the structures only point into them.
    std::u16string driver(driverName), printer(printerName), port(portName), processor = u"WinPrint", datatype = u"RAW";
    DRIVER_INFO_3W d{3, driver.data(), nullptr, f.driver.data(), f.data.data(), f.config.data(),
                     f.help.empty() ? nullptr : f.help.data(), f.dependents.empty() ? nullptr : f.dependents.data(),
                     nullptr, nullptr};
    // The printer names both its port and its driver, so those come first. A later failure leaves
    // the earlier additions in place.
    if (!dxAddLocalPortW(port.c_str())) return nullptr;
    if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&d))) return nullptr;
    PRINTER_INFO_2W p{};
    p.pPrinterName = printer.data();
    p.pDriverName = driver.data();
    p.pPortName = port.data();
    p.pPrintProcessor = processor.data();
    p.pDatatype = datatype.data();
    return AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&p));
}

bool MachineRoot::storeRawDefaultDevmode(std::u16string_view printerName,
                                         const std::vector<unsigned char>& devmode) const {
    const std::u16string key = std::u16string(dx::kPrintersKey) + u"\\" + std::u16string(printerName);
    HKEY printer = nullptr;
    // Opens the key without creating it, so the printer must have been added before.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_SET_VALUE, &printer) != ERROR_SUCCESS) return false;
    const LONG status = RegSetValueExW(printer, u"Default DevMode", 0, REG_BINARY, devmode.data(),
                                       static_cast<DWORD>(devmode.size()));
    // Closed before the status is looked at, so a failed write does not leak the key.
    RegCloseKey(printer);
    return status == ERROR_SUCCESS;
}

fs::path MachineRoot::driverDirectory() const {
    fs::path dir = path_ / "c/windows/system32/spool/drivers/w32x86/3";
    fs::create_directories(dir);
    return dir;
}

void MachineRoot::installPackageFiles() const {
    copyFiles(packageBuildDirectory(), driverDirectory());
    copyFiles(libraryBuildDirectory(), path_ / "c/windows/system32");
}

fs::path packageBuildDirectory() { return fromEnvironment("DORVAX_PACKAGE_DIR", DORVAX_BUILD_PACKAGE_DIR); }
fs::path libraryBuildDirectory() { return fromEnvironment("DORVAX_LIB_DIR", DORVAX_BUILD_LIB_DIR); }
fs::path binaryBuildDirectory() { return fromEnvironment("DORVAX_BIN_DIR", DORVAX_BUILD_BIN_DIR); }

}  // namespace dxtest
