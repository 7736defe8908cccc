/*
 * Runs the entry points of a driver's configuration DLL for the spooler: DEVMODE defaults and
 * conversion, printer and driver events, and upgrades. Each such function loads the DLL through
 * its own InterfaceDll, looks up the one entry it needs, and unloads the DLL on return, so nothing
 * the DLL hands back by pointer may be kept. A missing entry is no error: events and upgrades
 * answer TRUE, defaults come back empty, and a DEVMODE to convert comes back as given.
 */
#include "interface_dll.h"

#include "dx/spooler.h"
#include "printer_store.h"

#include <algorithm>
#include <cstring>

namespace dx::spooler {

InterfaceDll::InterfaceDll(const DriverRecord& driver) {
    if (driver.configFile.empty()) return;
    DWORD saved = GetLastError();
    module_ = LoadLibraryW(driverFilePath(driver.configFile).c_str());
    // A DLL that is missing is not the caller's failure.
    SetLastError(saved);
}

InterfaceDll::~InterfaceDll() {
    if (module_) FreeLibrary(module_);
}

std::optional<DriverRecord> driverOfPrinter(std::u16string_view printerName) {
    auto printer = readPrinter(printerName);
    return printer ? readDriver(printer->driverName) : std::nullopt;
}

namespace {
// Set while this thread asks a driver for its defaults: the driver may read
// its printer (GetPrinterW level 2) meanwhile, which must not ask it again.
thread_local bool askingForDefaults = false;
}  // namespace

std::vector<BYTE> driverDefaultDevmode(const DriverRecord& driver, std::u16string_view printerName) {
    if (askingForDefaults) return {};
    askingForDefaults = true;
    // Clears the flag on every way out. It is declared before `dll`, so it is destroyed after it
    // and the flag still holds while the DLL unloads.
    struct Done {
        ~Done() { askingForDefaults = false; }
    } done;
    InterfaceDll dll(driver);
    auto convert = dll.entry<PFN_DrvConvertDevMode>("DrvConvertDevMode");
    if (!convert) return {};
    std::u16string name(printerName);
    LONG size = 0;
    // The first call only asks for the size. Its result is ignored, because a size left at 0
    // already fails the check below.
    convert(name.data(), nullptr, nullptr, &size, CDM_DRIVER_DEFAULT);
    // A DEVMODE has at least its public part; anything beyond 64 KB is not one.
    if (size < static_cast<LONG>(offsetof(DEVMODEW, dmLogPixels)) || size > 0xffff) return {};
    std::vector<BYTE> devmode(static_cast<size_t>(size));
    LONG given = size;
    if (!convert(name.data(), nullptr, reinterpret_cast<DEVMODEW*>(devmode.data()), &given, CDM_DRIVER_DEFAULT)) return {};
    WORD dmSize = 0, dmDriverExtra = 0;
    std::memcpy(&dmSize, devmode.data() + offsetof(DEVMODEW, dmSize), sizeof(WORD));
    std::memcpy(&dmDriverExtra, devmode.data() + offsetof(DEVMODEW, dmDriverExtra), sizeof(WORD));
    // The header decides the final length: with 400 bytes allotted, a dmSize of 220 and 100 extra
    // bytes, the result is cut to 320. A header claiming more than was allotted is refused.
    size_t total = static_cast<size_t>(dmSize) + dmDriverExtra;
    if (dmSize == 0 || total > devmode.size()) return {};
    devmode.resize(total);
    return devmode;
}

namespace {

// The size a DEVMODE's header states, when the bytes hold it whole.
std::size_t statedSize(const std::vector<BYTE>& devmode) {
    if (devmode.size() < offsetof(DEVMODEW, dmLogPixels)) return 0;
    WORD dmSize = 0, dmDriverExtra = 0;
    std::memcpy(&dmSize, devmode.data() + offsetof(DEVMODEW, dmSize), sizeof(WORD));
    std::memcpy(&dmDriverExtra, devmode.data() + offsetof(DEVMODEW, dmDriverExtra), sizeof(WORD));
    const std::size_t total = static_cast<std::size_t>(dmSize) + dmDriverExtra;
    return dmSize >= offsetof(DEVMODEW, dmLogPixels) && total <= devmode.size() ? total : 0;
}

}  // namespace

// Any failure hands back the given bytes unchanged, so a DEVMODE is never lost for want of a
// working driver. The caller's last error is kept across the driver's calls.
std::vector<BYTE> driverStoredDevmode(const DriverRecord& driver, std::u16string_view printerName,
                                      const std::vector<BYTE>& given) {
    if (given.empty()) return given;
    InterfaceDll dll(driver);
    auto convert = dll.entry<PFN_DrvConvertDevMode>("DrvConvertDevMode");
    if (!convert) return given;
    std::u16string name(printerName);
    const DWORD saved = GetLastError();
    // Room for the driver's own form, which may be larger than the one given.
    LONG needed = 0;
    convert(name.data(), nullptr, nullptr, &needed, CDM_DRIVER_DEFAULT);
    // A driver size outside 1 to 65535 is ignored. Given 220 bytes, an answer of 300 makes room
    // for 300, while 70000 leaves it at 220.
    const std::size_t room = std::max<std::size_t>(given.size(), needed > 0 && needed <= 0xffff ? needed : 0);
    std::vector<BYTE> input(given), output(room);
    LONG size = static_cast<LONG>(room);
    const BOOL converted = convert(name.data(), reinterpret_cast<DEVMODEW*>(input.data()),
                                   reinterpret_cast<DEVMODEW*>(output.data()), &size, CDM_CONVERT);
    SetLastError(saved);
    if (!converted) return given;
    // The output starts zeroed, so a driver that reports success without writing anything states a
    // size of 0 and the given bytes are kept.
    const std::size_t total = statedSize(output);
    if (total == 0) return given;
    output.resize(total);
    return output;
}

BOOL callPrinterEvent(const DriverRecord& driver, std::u16string_view printerName, INT event, DWORD flags) {
    InterfaceDll dll(driver);
    auto printerEvent = dll.entry<PFN_DrvPrinterEvent>("DrvPrinterEvent");
    if (!printerEvent) return TRUE;
    // A string_view need not end in a null and the entry takes a writable pointer, hence the local
    // copy.
    std::u16string name(printerName);
    return printerEvent(name.data(), event, flags, 0);
}

namespace {

// The level-3 record of a driver with full paths, its strings kept alive beside it.
struct DriverInfo3 {
    explicit DriverInfo3(const DriverRecord& driver)
        : name(driver.name), environment(kPrintEnvironment), driverPath(driverFilePath(driver.driverPath)),
          dataFile(driverFilePath(driver.dataFile)), configFile(driverFilePath(driver.configFile)),
          helpFile(driverFilePath(driver.helpFile)), monitor(driver.monitorName), datatype(driver.defaultDatatype) {
        // Builds one block such as "a\0b\0\0". It must be complete before `info` takes its
        // address, since appending can move the text.
        for (const auto& file : driver.dependentFiles) dependentFiles.append(driverFilePath(file)).push_back(u'\0');
        dependentFiles.push_back(u'\0');
        info = {driver.version,       name.data(),     environment.data(),    driverPath.data(), dataFile.data(),
                configFile.data(),    helpFile.data(), dependentFiles.data(), monitor.data(),    datatype.data()};
    }
    std::u16string name, environment, driverPath, dataFile, configFile, helpFile, monitor, datatype, dependentFiles;
    DRIVER_INFO_3W info{};
};

}  // namespace

BOOL callDriverEvent(const DriverRecord& driver, DWORD event) {
    InterfaceDll dll(driver);
    auto driverEvent = dll.entry<PFN_DrvDriverEvent>("DrvDriverEvent");
    if (!driverEvent) return TRUE;
    DriverInfo3 info(driver);
    return driverEvent(event, 3, reinterpret_cast<LPBYTE>(&info.info), 0);
}

BOOL callUpgradePrinter(const DriverRecord& driver, std::u16string_view printerName) {
    InterfaceDll dll(driver);
    auto upgrade = dll.entry<PFN_DrvUpgradePrinter>("DrvUpgradePrinter");
    if (!upgrade) return TRUE;
    // The current driver directory is passed as the old one, and both strings live until the
    // driver returns.
    std::u16string name(printerName), oldDirectory = driverDirectory();
    DRIVER_UPGRADE_INFO_1W info{name.data(), oldDirectory.data()};
    return upgrade(1, reinterpret_cast<LPBYTE>(&info));
}

}  // namespace dx::spooler
