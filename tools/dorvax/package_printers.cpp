/*
 * Turns the model table into printer drivers, ports and printers in the spooler, and repairs what
 * an earlier run left different. installPrinters creates the ports, reads what the spooler has
 * into maps keyed by name, and then adds or changes only what does not match the package. Each
 * model has a driver and a printer of the same name, and a port that is a file in the output
 * directory. The other functions list the printers and the files the package should hold.
 */
#include <dorvax/package_printers.h>

#include "error_text.h"

#include <dx/paths.h>
#include <dx/spooler.h>
#include <dx/text.h>
#include <settings/dependent_files.h>
#include <settings/model.h>
#include <win/files.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace dorvax {
namespace {

constexpr std::u16string_view kDriverFile = u"DORVAXK.DLL";
constexpr std::u16string_view kConfigFile = u"DORVAXU.DLL";
constexpr std::u16string_view kHelpFile = u"DORVAX.HLP";
// Where the printers' ports write.
constexpr std::u16string_view kOutputDirectory = u"C:\\OUTPUT";

std::string lastErrorText(const std::string& what) { return describeLastError(what); }

std::u16string inDriverDirectory(std::u16string_view file) { return std::u16string(dx::kDriverDirectory) + u"\\" + std::u16string(file); }

// Compared as a whole to decide whether a driver has to be added again. The order of
// dependentFiles counts too, so both sides have to list the files in the same order.
struct DriverFiles {
    std::u16string driverPath, configFile, helpFile;
    std::vector<std::u16string> dependentFiles;
    bool operator==(const DriverFiles&) const = default;
};

// Asks the driver directory, not a list: a file counts as shipped when its attributes can be read
// there.
bool shipped(std::u16string_view file) {
    return GetFileAttributesW(inDriverDirectory(file).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The dependent files of the table that the driver directory holds.
std::vector<std::u16string> shippedDependentFiles() {
    std::vector<std::u16string> files = packageDependentFiles();
    std::erase_if(files, [](const std::u16string& file) { return !shipped(file); });
    return files;
}

// The help file's name, empty while the package has none.
std::u16string shippedHelpFile() { return shipped(kHelpFile) ? std::u16string(kHelpFile) : std::u16string(); }

// An absent help file stays an empty string; prefixing it would give the bare directory, which
// would not match a driver registered without help.
std::u16string pathOrNone(const std::u16string& file) { return file.empty() ? file : inDriverDirectory(file); }

DriverFiles packageDriverFiles() {
    DriverFiles files{inDriverDirectory(kDriverFile), inDriverDirectory(kConfigFile), pathOrNone(shippedHelpFile()), {}};
    for (const auto& file : shippedDependentFiles()) files.dependentFiles.push_back(inDriverDirectory(file));
    return files;
}

std::u16string text(const WCHAR* value) { return std::u16string(dx::wideView(value)); }

// Reads a list of strings that each end in a zero, with an empty one as the end: "A\0B\0\0" gives
// A and B. A null list gives no values.
std::vector<std::u16string> listAt(const WCHAR* list) {
    std::vector<std::u16string> values;
    for (; list && *list; list += dx::wideLength(list) + 1) values.push_back(text(list));
    return values;
}

// The installed drivers' files, by driver name.
bool installedDrivers(std::map<std::u16string, DriverFiles>& drivers) {
    // The first call has no buffer and is there to learn the size, so failing with
    // ERROR_INSUFFICIENT_BUFFER is its normal result; any other failure is a real one.
    DWORD needed = 0, count = 0;
    if (!EnumPrinterDriversW(nullptr, nullptr, 3, nullptr, 0, &needed, &count) && GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return false;
    std::vector<BYTE> buffer(needed);
    if (!EnumPrinterDriversW(nullptr, nullptr, 3, buffer.data(), needed, &needed, &count)) return false;
    for (DWORD i = 0; i < count; ++i) {
        DRIVER_INFO_3W info;
        std::memcpy(&info, buffer.data() + i * sizeof(info), sizeof(info));
        // The record's pointers lead into buffer, which is gone after the return, so each string
        // is copied into the map.
        drivers[text(info.pName)] = {text(info.pDriverPath), text(info.pConfigFile), text(info.pHelpFile), listAt(info.pDependentFiles)};
    }
    return true;
}

struct InstalledPrinter {
    std::u16string driver, port;
    DWORD status = 0;
};

bool installedPrinters(std::map<std::u16string, InstalledPrinter>& printers) {
    DWORD needed = 0, count = 0;
    if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count) && GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return false;
    // Sized by the call above. The records stand at its start, and the strings they point to have
    // to be copied before it is freed.
    std::vector<BYTE> buffer(needed);
    if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &count)) return false;
    for (DWORD i = 0; i < count; ++i) {
        PRINTER_INFO_2W info;
        std::memcpy(&info, buffer.data() + i * sizeof(info), sizeof(info));
        printers[text(info.pPrinterName)] = {text(info.pDriverName), text(info.pPortName), info.Status};
    }
    return true;
}

bool addDriver(const std::u16string& name, std::string& error) {
    std::u16string driverName = name, environment(dx::kPrintEnvironment), driver(kDriverFile), config(kConfigFile),
                   help = shippedHelpFile(), data;
    // Builds the list that listAt reads: each name with its zero, then one more zero. Two files
    // give "A.DLL\0B.DLL\0\0".
    std::u16string dependents;
    for (const auto& file : shippedDependentFiles()) dependents.append(file).push_back(u'\0');
    dependents.push_back(u'\0');
    // The structure takes writable pointers, hence the local copies above, which have to live
    // until AddPrinterDriverW returns. The files go in as bare names, while packageDriverFiles
    // compares full paths in the driver directory.
    DRIVER_INFO_3W info{3,           driverName.data(), environment.data(), driver.data(), data.data(), config.data(),
                        help.data(), dependents.data(), nullptr,            nullptr};
    if (AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) return true;
    error = lastErrorText("cannot add the driver " + dx::utf16ToUtf8(name));
    return false;
}

bool addPrinter(const PrinterSetup& setup, std::string& error) {
    // The printer's name serves as its driver's name too, so the driver has to be installed before
    // this is called.
    std::u16string name = setup.name, driver = setup.name, port = setup.port, processor = u"WinPrint", datatype = u"RAW";
    PRINTER_INFO_2W info{};
    info.pPrinterName = name.data();
    info.pDriverName = driver.data();
    info.pPortName = port.data();
    info.pPrintProcessor = processor.data();
    info.pDatatype = datatype.data();
    HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    if (!printer) {
        error = lastErrorText("cannot add the printer " + dx::utf16ToUtf8(setup.name));
        return false;
    }
    ClosePrinter(printer);
    return true;
}

// Points an existing printer at its driver and port again.
bool repairPrinter(const PrinterSetup& setup, std::string& error) {
    std::u16string name = setup.name;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    bool done = false;
    if (OpenPrinterW(name.data(), &printer, &defaults)) {
        DWORD needed = 0;
        // Called for the size alone; its result is not looked at, because the second call reports
        // a failure.
        GetPrinterW(printer, 2, nullptr, 0, &needed);
        std::vector<BYTE> buffer(needed);
        if (GetPrinterW(printer, 2, buffer.data(), needed, &needed)) {
            PRINTER_INFO_2W info;
            std::memcpy(&info, buffer.data(), sizeof(info));
            // Just these two fields are replaced. The rest of the record goes back as it was read,
            // so the printer keeps its other settings, and buffer has to stay alive until
            // SetPrinterW returns, as the other pointers still lead into it.
            std::u16string driver = setup.name, port = setup.port;
            info.pDriverName = driver.data();
            info.pPortName = port.data();
            done = SetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(&info), 0);
        }
        ClosePrinter(printer);
    }
    if (!done) error = lastErrorText("cannot repair the printer " + dx::utf16ToUtf8(setup.name));
    return done;
}

// A printer whose adding was killed before its driver set up its printer
// data is added again, as a clean install adds it.
bool reinitialisePrinter(const PrinterSetup& setup, std::string& error) {
    std::u16string name = setup.name;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    bool deleted = false;
    if (OpenPrinterW(name.data(), &printer, &defaults)) {
        deleted = DeletePrinter(printer);
        ClosePrinter(printer);
    }
    // Stops here when the old printer could not be opened or deleted, because the name has to be
    // free before addPrinter uses it again.
    if (!deleted) {
        error = lastErrorText("cannot mend the printer " + dx::utf16ToUtf8(setup.name) + " left half added");
        return false;
    }
    return addPrinter(setup, error);
}

bool preparePorts(std::string& error) {
    auto host = dx::hostPath(kOutputDirectory);
    std::u16string directory(kOutputDirectory);
    // A directory left by an earlier run is fine, so installing again does not fail here.
    if (!host || (!CreateDirectoryW(directory.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)) {
        error = lastErrorText("cannot create the output directory");
        return false;
    }
    if (!dxAddLocalPortW(u"FILE:")) {
        error = lastErrorText("cannot add the port FILE:");
        return false;
    }
    for (const auto& printer : packagePrinters())
        if (!dxAddLocalPortW(printer.port.c_str())) {
            error = lastErrorText("cannot add the port " + dx::utf16ToUtf8(printer.port));
            return false;
        }
    return true;
}

}  // namespace

// One printer for each row of the model table, in the table's order; packageModelIndex depends on
// that order. A model called NAME gets the port C:\OUTPUT\NAME.prn.
std::vector<PrinterSetup> packagePrinters() {
    std::vector<PrinterSetup> printers;
    for (DWORD i = 0; i < ds::kModelTable.count; ++i) {
        std::u16string name(dx::wideView(ds::kModelTable.rows[i].name));
        printers.push_back({name, std::u16string(kOutputDirectory) + u"\\" + name + u".prn"});
    }
    return printers;
}

// The position in packagePrinters is also the row in the model table. The name has to match
// exactly, case included; an unknown one gives -1.
int packageModelIndex(const std::u16string& printer) {
    const std::vector<PrinterSetup> printers = packagePrinters();
    for (std::size_t i = 0; i < printers.size(); ++i)
        if (printers[i].name == printer) return static_cast<int>(i);
    return -1;
}

std::vector<std::u16string> packageDependentFiles() {
    std::vector<std::u16string> files;
    // Entries of the table that name no file are left out, and the others keep the table's order.
    for (const auto& entry : ds::kDependentFiles)
        if (ds::namesFile(entry)) files.emplace_back(dx::wideView(entry.fileName));
    return files;
}

std::vector<std::u16string> missingPackageFiles() {
    std::vector<std::u16string> missing;
    for (const auto& file : packageDependentFiles())
        if (!shipped(file)) missing.push_back(file);
    // The help file may also be among the dependent files, so it is added only if the loop has not
    // already listed it.
    if (!shipped(kHelpFile) && std::find(missing.begin(), missing.end(), kHelpFile) == missing.end())
        missing.emplace_back(kHelpFile);
    return missing;
}

// Ports come first and each driver before its printer, since a printer refers to both by name.
// changed is set to true and never cleared, so the caller has to start it as false; after a
// failure it still tells whether an earlier step altered something. A run that finds everything in
// place leaves it as it was.
bool installPrinters(bool& changed, std::string& error) {
    std::map<std::u16string, DriverFiles> drivers;
    std::map<std::u16string, InstalledPrinter> printers;
    if (!preparePorts(error)) return false;
    if (!installedDrivers(drivers) || !installedPrinters(printers)) {
        error = lastErrorText("cannot read the installed printers");
        return false;
    }
    // Worked out once, as the models share the same set of files and differ only in the driver's
    // name.
    const DriverFiles files = packageDriverFiles();
    for (const auto& setup : packagePrinters()) {
        auto driver = drivers.find(setup.name);
        if (driver == drivers.end() || !(driver->second == files)) {
            if (!addDriver(setup.name, error)) return false;
            changed = true;
        }
        auto printer = printers.find(setup.name);
        if (printer == printers.end()) {
            if (!addPrinter(setup, error)) return false;
            // Tested before the driver and port: a printer whose setup never finished has to be
            // added afresh, even if both of those already match.
            changed = true;
        } else if (printer->second.status & PRINTER_STATUS_INITIALIZING) {
            if (!reinitialisePrinter(setup, error)) return false;
            changed = true;
        } else if (printer->second.driver != setup.name || printer->second.port != setup.port) {
            if (!repairPrinter(setup, error)) return false;
            changed = true;
        }
    }
    return true;
}

bool listPrinters(std::vector<std::string>& lines, std::string& error) {
    std::map<std::u16string, InstalledPrinter> printers;
    if (!installedPrinters(printers)) {
        error = lastErrorText("cannot read the printers");
        return false;
    }
    // The map keeps its names sorted, so the lines come out in name order whatever order the
    // spooler gave. They are appended to what lines already holds.
    for (const auto& [name, printer] : printers)
        lines.push_back(dx::utf16ToUtf8(name) + "  driver: " + dx::utf16ToUtf8(printer.driver) + "  port: " + dx::utf16ToUtf8(printer.port));
    return true;
}

}  // namespace dorvax
