// AddPrinterDriverW/ExW, DeletePrinterDriverW, EnumPrinterDriversW,
// GetPrinterDriverW and GetPrinterDriverDirectoryW.
#include "driver_store.h"
#include "dx/paths.h"
#include "dx/spooler.h"
#include "dx/text.h"
#include "info_buffer.h"
#include "interface_dll.h"
#include "printer_changes.h"
#include "printer_handle.h"
#include "printer_store.h"
#include "win/files.h"

#include <cstring>

using namespace dx::spooler;

namespace {

// Sets the error and answers FALSE, so that a check can leave its function in one statement.
BOOL fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// A null or empty environment stands for the one supported here.
bool ourEnvironment(const WCHAR* environment) {
    return !environment || !*environment || dx::equalsNoCase(dx::wideView(environment), dx::kPrintEnvironment);
}

// Any name at all counts as a remote server, even this machine's own.
bool localServer(const WCHAR* name) { return !name || !*name; }

// A file name that stays in the driver directory.
bool plainFileName(std::u16string_view name) {
    // Separators, colons and the dot names could lead a joined path out of the directory.
    return !name.empty() && name != u"." && name != u".." && name.find_first_of(u"\\/:") == std::u16string_view::npos;
}

// The name a driver file is kept under. A bare name is a file of the driver
// directory; a path elsewhere is copied in. Nothing, with the last error set,
// when the name is unusable or the copy fails.
std::optional<std::u16string> placeDriverFile(std::u16string_view given) {
    // Either slash ends the folder part: for C:\TEMP\ps.dll the last one is at 7 and the name is
    // ps.dll. A path ending in a slash leaves an empty name, which is refused below.
    size_t slash = given.find_last_of(u"\\/");
    std::u16string name(slash == std::u16string_view::npos ? given : given.substr(slash + 1));
    if (!plainFileName(name)) return SetLastError(ERROR_INVALID_PARAMETER), std::nullopt;
    // A bare name is taken as it is, without looking whether the file is there.
    if (slash == std::u16string_view::npos) return name;
    std::u16string target = driverFilePath(name);
    auto source = dx::canonicalWindowsPath(given);
    if (!source) return SetLastError(ERROR_PATH_NOT_FOUND), std::nullopt;
    // The file is already in its place, and copying it onto itself would fail.
    if (dx::equalsNoCase(*source, target)) return name;
    // FALSE lets the copy replace a file of the same name, as an updated driver needs. On failure
    // the error left by the copy is the answer.
    if (!CopyFileW(source->c_str(), target.c_str(), FALSE)) return std::nullopt;
    return name;
}

// An empty string means the field was left out, while no value means the file could not be placed.
// Callers must keep the two apart.
std::optional<std::u16string> placeOptional(const WCHAR* given) {
    if (!given || !*given) return std::u16string();
    return placeDriverFile(dx::wideView(given));
}

// The list ends at an empty string. For "a", "bc" and the closing null the pointer moves on by 2,
// then by 3, and stops there. A null list gives no values.
std::vector<std::u16string> multiStringAt(const WCHAR* list) {
    std::vector<std::u16string> values;
    while (list && *list) {
        std::u16string_view value = dx::wideView(list);
        values.emplace_back(value);
        list += value.size() + 1;
    }
    return values;
}

// Builds the record to be stored from the caller's structure. Version, name, environment and
// required files are checked first, because placing a file may already copy it into the driver
// directory.
std::optional<DriverRecord> recordOf(DWORD level, LPBYTE data) {
    DRIVER_INFO_3W info{};
    // Level 2 is the leading part of level 3, so one structure serves both. The fields a level 2
    // caller does not supply stay null from the initialization and count as left out.
    std::memcpy(&info, data, level == 2 ? sizeof(DRIVER_INFO_2W) : sizeof(DRIVER_INFO_3W));
    DriverRecord record;
    record.name = std::u16string(dx::wideView(info.pName));
    if (info.cVersion != dx::kDriverVersion || !validPrinterName(record.name)) return SetLastError(ERROR_INVALID_PARAMETER), std::nullopt;
    if (!ourEnvironment(info.pEnvironment)) return SetLastError(ERROR_INVALID_ENVIRONMENT), std::nullopt;
    // placeOptional would accept these two as empty, so they are required here. The data and help
    // files may be missing.
    if (!info.pDriverPath || !*info.pDriverPath || !info.pConfigFile || !*info.pConfigFile)
        return SetLastError(ERROR_INVALID_PARAMETER), std::nullopt;
    auto driverPath = placeOptional(info.pDriverPath), configFile = placeOptional(info.pConfigFile);
    auto dataFile = placeOptional(info.pDataFile), helpFile = placeOptional(info.pHelpFile);
    if (!driverPath || !configFile || !dataFile || !helpFile) return std::nullopt;
    record.driverPath = *driverPath;
    record.configFile = *configFile;
    record.dataFile = *dataFile;
    record.helpFile = *helpFile;
    for (const auto& file : multiStringAt(info.pDependentFiles)) {
        auto placed = placeDriverFile(file);
        if (!placed) return std::nullopt;
        record.dependentFiles.push_back(*placed);
    }
    record.monitorName = std::u16string(dx::wideView(info.pMonitorName));
    record.defaultDatatype = std::u16string(dx::wideView(info.pDefaultDataType));
    return record;
}

// The order matters: files are placed, the record is stored, the driver is called, its printers
// are upgraded, and the waiters are told last, when the new state can be read.
BOOL addDriver(LPWSTR pName, DWORD Level, LPBYTE pDriverInfo) {
    if (!localServer(pName)) return fail(ERROR_INVALID_NAME);
    if (Level != 2 && Level != 3) return fail(ERROR_INVALID_LEVEL);
    if (!pDriverInfo) return fail(ERROR_INVALID_PARAMETER);
    auto record = recordOf(Level, pDriverInfo);
    if (!record) return FALSE;
    // This must be asked before the write, after which a record of that name would be found in any
    // case.
    bool replacing = readDriver(record->name).has_value();
    if (LONG status = writeDriver(*record)) return fail(static_cast<DWORD>(status));
    callDriverEvent(*record, DRIVER_EVENT_INITIALIZE);
    // Printers refer to their driver by name, so those already using it are found by comparing
    // names without regard to case, and each gets its own upgrade call.
    if (replacing)
        for (const auto& printer : printerNames())
            if (auto stored = readPrinter(printer); stored && dx::equalsNoCase(stored->driverName, record->name))
                callUpgradePrinter(*record, stored->name);
    // The empty printer name makes this a change of the server, which waiters on every printer
    // hear.
    noteChange({}, replacing ? PRINTER_CHANGE_SET_PRINTER_DRIVER : PRINTER_CHANGE_ADD_PRINTER_DRIVER);
    return TRUE;
}

// The 0 for an unknown level is also how the callers check the level.
DWORD driverInfoSize(DWORD level) {
    switch (level) {
        case 1: return sizeof(DRIVER_INFO_1W);
        case 2: return sizeof(DRIVER_INFO_2W);
        case 3: return sizeof(DRIVER_INFO_3W);
        default: return 0;
    }
}

// The flag is false for empty text, which marks the field as absent.
LPWSTR optionalString(InfoBuffer& info, const std::u16string& text) { return info.string(text, !text.empty()); }

// Fills the largest record and then stores the shape the level asks for. Strings are packed only
// from the level that has a field for them, so lower levels need no room for them.
void packDriver(InfoBuffer& info, DWORD index, DWORD level, const DriverRecord& d) {
    DRIVER_INFO_3W record{};
    record.cVersion = d.version;
    record.pName = info.string(d.name);
    if (level >= 2) {
        record.pEnvironment = info.string(dx::kPrintEnvironment);
        record.pDriverPath = info.string(driverFilePath(d.driverPath));
        record.pDataFile = info.string(driverFilePath(d.dataFile));
        record.pConfigFile = info.string(driverFilePath(d.configFile));
    }
    if (level >= 3) {
        // An empty help file stays empty through driverFilePath and is therefore still seen as
        // absent.
        record.pHelpFile = optionalString(info, driverFilePath(d.helpFile));
        std::vector<std::u16string> paths;
        for (const auto& file : d.dependentFiles) paths.push_back(driverFilePath(file));
        record.pDependentFiles = info.multiString(paths);
        record.pMonitorName = optionalString(info, d.monitorName);
        record.pDefaultDataType = optionalString(info, d.defaultDatatype);
    }
    if (level == 1) info.storeRecord(index, DRIVER_INFO_1W{record.pName});
    if (level == 2) {
        // The values go by position: in this structure the data file comes before the
        // configuration file.
        DRIVER_INFO_2W two{record.cVersion, record.pName, record.pEnvironment, record.pDriverPath, record.pDataFile, record.pConfigFile};
        info.storeRecord(index, two);
    }
    if (level == 3) info.storeRecord(index, record);
}

}  // namespace

DX_API BOOL AddPrinterDriverW(LPWSTR pName, DWORD Level, LPBYTE pDriverInfo) noexcept {
    try {
        return addDriver(pName, Level, pDriverInfo);
    } catch (...) {
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

// The flags are not used; placeDriverFile decides by the path given whether a file is copied.
DX_API BOOL AddPrinterDriverExW(LPWSTR pName, DWORD Level, LPBYTE pDriverInfo, DWORD) noexcept {
    return AddPrinterDriverW(pName, Level, pDriverInfo);
}

DX_API BOOL DeletePrinterDriverW(LPWSTR pName, LPWSTR pEnvironment, LPWSTR pDriverName) noexcept {
    try {
        if (!localServer(pName)) return fail(ERROR_INVALID_NAME);
        if (!ourEnvironment(pEnvironment)) return fail(ERROR_INVALID_ENVIRONMENT);
        // From here on the stored record's name is used, not the caller's spelling.
        auto record = readDriver(dx::wideView(pDriverName));
        if (!record) return fail(ERROR_UNKNOWN_PRINTER_DRIVER);
        for (const auto& printer : printerNames())
            if (auto stored = readPrinter(printer); stored && dx::equalsNoCase(stored->driverName, record->name))
                return fail(ERROR_PRINTER_DRIVER_IN_USE);
        // The driver is told while its record still exists. The deletion then removes the registry
        // key and leaves the files in the directory.
        callDriverEvent(*record, DRIVER_EVENT_DELETE);
        if (LONG status = deleteDriver(record->name)) return fail(static_cast<DWORD>(status));
        noteChange({}, PRINTER_CHANGE_DELETE_PRINTER_DRIVER);
        return TRUE;
    } catch (...) {
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

DX_API BOOL EnumPrinterDriversW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                                LPDWORD pcbNeeded, LPDWORD pcReturned) noexcept {
    try {
        if (!pcbNeeded || !pcReturned) return fail(ERROR_INVALID_PARAMETER);
        *pcReturned = 0;
        if (!localServer(pName)) return fail(ERROR_INVALID_NAME);
        // With a single environment, "all" gives the same list as naming it.
        bool all = pEnvironment && dx::equalsNoCase(dx::wideView(pEnvironment), u"all");
        if (!all && !ourEnvironment(pEnvironment)) return fail(ERROR_INVALID_ENVIRONMENT);
        DWORD size = driverInfoSize(Level);
        if (!size) return fail(ERROR_INVALID_LEVEL);
        std::vector<DriverRecord> drivers;
        // A driver deleted since the names were listed is passed over, so the count is taken from
        // the records read and not from the names.
        for (const auto& name : driverNames())
            if (auto record = readDriver(name)) drivers.push_back(std::move(*record));
        DWORD count = static_cast<DWORD>(drivers.size());
        InfoBuffer info(pDriverInfo, cbBuf, size, count);
        // Packing goes on even when the buffer is too small, since the size needed is known only
        // after all strings have been counted.
        for (DWORD i = 0; i < count; ++i) packDriver(info, i, Level, drivers[i]);
        // When the records do not fit, the count stays at the 0 set above.
        if (info.fits()) *pcReturned = count;
        return finishInfo(info, pcbNeeded);
    } catch (...) {
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

DX_API BOOL GetPrinterDriverW(HANDLE hPrinter, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                              LPDWORD pcbNeeded) noexcept {
    try {
        auto printer = printerForCall(hPrinter, PRINTER_ACCESS_USE);
        // The last error was left by printerForCall, so none is set here.
        if (!printer) return FALSE;
        if (!ourEnvironment(pEnvironment)) return fail(ERROR_INVALID_ENVIRONMENT);
        DWORD size = driverInfoSize(Level);
        if (!size) return fail(ERROR_INVALID_LEVEL);
        if (!pcbNeeded) return fail(ERROR_INVALID_PARAMETER);
        auto driver = driverOfPrinter(printer->name);
        if (!driver) return fail(ERROR_UNKNOWN_PRINTER_DRIVER);
        InfoBuffer info(pDriverInfo, cbBuf, size, 1);
        packDriver(info, 0, Level, *driver);
        return finishInfo(info, pcbNeeded);
    } catch (...) {
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

DX_API BOOL GetPrinterDriverDirectoryW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverDirectory,
                                       DWORD cbBuf, LPDWORD pcbNeeded) noexcept {
    try {
        if (!localServer(pName)) return fail(ERROR_INVALID_NAME);
        if (!ourEnvironment(pEnvironment)) return fail(ERROR_INVALID_ENVIRONMENT);
        if (Level != 1) return fail(ERROR_INVALID_LEVEL);
        if (!pcbNeeded) return fail(ERROR_INVALID_PARAMETER);
        // The environment's directory; each driver version has its own folder in it.
        std::u16string directory = driverDirectory();
        // Cuts the last folder off, so that A\B\3 becomes A\B. The directory must contain a
        // backslash, or the resize would throw.
        directory.resize(directory.find_last_of(u'\\'));
        // The size is in bytes and includes the closing null: 10 characters need 22.
        DWORD needed = static_cast<DWORD>((directory.size() + 1) * sizeof(WCHAR));
        *pcbNeeded = needed;
        // The size was stored just before, so a call with a null buffer serves as a size query.
        if (!pDriverDirectory || cbBuf < needed) return fail(ERROR_INSUFFICIENT_BUFFER);
        std::memcpy(pDriverDirectory, directory.c_str(), needed);
        return TRUE;
    } catch (...) {
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}
