// AddPrinterW, DeletePrinter, EnumPrintersW, GetPrinterW and SetPrinterW.
#include "dx/text.h"
#include "interface_dll.h"
#include "job_queue.h"
#include "printer_changes.h"
#include "port_store.h"
#include "printer_handle.h"
#include "printer_info.h"

#include <cstring>

using namespace dx::spooler;

namespace {

BOOL fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

std::u16string textOf(const WCHAR* text) { return std::u16string(dx::wideView(text)); }

// The checks AddPrinterW and SetPrinterW share; 0 when the record may be stored.
DWORD checkPrinter(const PrinterRecord& record) {
    // The first failing check decides the error the caller sees. The driver must be readable and
    // the port known when the record is stored, not just when the printer was first added.
    if (!validPrinterName(record.name)) return ERROR_INVALID_PRINTER_NAME;
    if (!readDriver(record.driverName)) return ERROR_UNKNOWN_PRINTER_DRIVER;
    if (!portKnown(record.portName)) return ERROR_UNKNOWN_PORT;
    if (!dx::equalsNoCase(record.datatype, u"RAW")) return ERROR_INVALID_DATATYPE;
    return ERROR_SUCCESS;
}

// Copies what both adding and setting take from level 2. The name, the DEVMODE and the status are
// left out: the callers handle the first two, and the status changes through commands.
void takeLevel2(PrinterRecord& record, const PRINTER_INFO_2W& info) {
    record.shareName = textOf(info.pShareName);
    record.portName = textOf(info.pPortName);
    record.driverName = textOf(info.pDriverName);
    record.comment = textOf(info.pComment);
    record.location = textOf(info.pLocation);
    record.sepFile = textOf(info.pSepFile);
    // Null or empty keeps what the record has: WinPrint and RAW for a new printer, the stored
    // values for an existing one. The other strings are replaced even by empty ones.
    if (info.pPrintProcessor && *info.pPrintProcessor) record.printProcessor = textOf(info.pPrintProcessor);
    if (info.pDatatype && *info.pDatatype) record.datatype = textOf(info.pDatatype);
    record.parameters = textOf(info.pParameters);
    // The local bit is set whatever the caller passes, so no call can clear it.
    record.attributes = info.Attributes | PRINTER_ATTRIBUTE_LOCAL;
    record.priority = info.Priority ? info.Priority : 1;
    record.defaultPriority = info.DefaultPriority;
    record.startTime = info.StartTime;
    record.untilTime = info.UntilTime;
}

// Adds a printer in two writes with the driver's setup between them. All checks come before
// removeQueue, so a refused call leaves an existing printer's jobs alone.
HANDLE addPrinter(const PRINTER_INFO_2W& info) {
    PrinterRecord record;
    record.name = textOf(info.pPrinterName);
    takeLevel2(record, info);
    if (DWORD error = checkPrinter(record)) return SetLastError(error), nullptr;
    if (readPrinter(record.name)) return SetLastError(ERROR_PRINTER_ALREADY_EXISTS), nullptr;
    removeQueue(record.name);  // jobs of an earlier printer of that name are gone with it
    // "Initializing" until the driver has set up its printer data: a printer
    // whose adding was killed halfway says so to whoever finds it next.
    record.status |= PRINTER_STATUS_INITIALIZING;
    // The key has to exist before the driver runs, because the printer data it sets up is kept in
    // subkeys of it.
    if (LONG status = writePrinter(record)) return SetLastError(static_cast<DWORD>(status)), nullptr;
    noteChange({}, PRINTER_CHANGE_ADD_PRINTER);
    // The driver sets up its printer data first; its default DEVMODE may depend on it.
    auto driver = readDriver(record.driverName);
    callPrinterEvent(*driver, record.name, PRINTER_EVENT_INITIALIZE, PRINTER_EVENT_FLAG_NO_UI);
    record.defaultDevmode = driverDefaultDevmode(*driver, record.name);
    record.status &= ~PRINTER_STATUS_INITIALIZING;
    // The second write adds the DEVMODE and clears the initializing bit together, so a reader does
    // not find one without the other.
    if (LONG status = writePrinter(record)) return SetLastError(static_cast<DWORD>(status)), nullptr;
    return openPrinterHandle(record.name, PRINTER_ALL_ACCESS);
}

// Null or empty means this machine; a call naming any other server is refused.
bool localServer(const WCHAR* name) { return !name || !*name; }

// Changes only the record in memory. SetPrinterW stores it afterwards, so a refused command leaves
// the registry as it was.
BOOL setPrinterCommand(PrinterRecord& record, DWORD command, LPBYTE data) {
    switch (command) {
        case PRINTER_CONTROL_PAUSE: record.status |= PRINTER_STATUS_PAUSED; return TRUE;
        case PRINTER_CONTROL_RESUME: record.status &= ~PRINTER_STATUS_PAUSED; return TRUE;
        case PRINTER_CONTROL_PURGE: return TRUE;  // jobs are written as they come: none wait
        case PRINTER_CONTROL_SET_STATUS:
            if (!data) return fail(ERROR_INVALID_PARAMETER);
            // The data is the status itself, not a pointer to a structure, and is copied because a
            // byte pointer promises no alignment. It replaces all bits: a paused printer given 0
            // is no longer paused.
            std::memcpy(&record.status, data, sizeof(DWORD));
            return TRUE;
        default: return fail(ERROR_INVALID_PRINTER_COMMAND);
    }
}

// A DEVMODE taken as the printer's default, in the form its driver stores.
std::vector<BYTE> storedDevmode(const PrinterRecord& record, const DEVMODEW* given) {
    // Bytes that are no DEVMODE come out empty, and the driver is still asked with them. Without a
    // readable driver the caller's bytes are kept as they are.
    std::vector<BYTE> bytes = devmodeBytes(given);
    auto driver = readDriver(record.driverName);
    return driver ? driverStoredDevmode(*driver, record.name, bytes) : bytes;
}

// Level 9: the calling user's own default, beside the printer's record;
// none given removes it.
BOOL setUserDevmode(const PrinterRecord& record, LPBYTE data) {
    if (!data) return fail(ERROR_INVALID_PARAMETER);
    PRINTER_INFO_9W info;
    std::memcpy(&info, data, sizeof(info));
    std::vector<BYTE> devmode;
    if (info.pDevMode) {
        devmode = storedDevmode(record, info.pDevMode);
        // storeUserDevmode takes an empty DEVMODE as a removal, so an unusable one must stop here
        // or it would silently delete the user's default.
        if (devmode.empty()) return fail(ERROR_INVALID_PARAMETER);
    }
    if (LONG status = storeUserDevmode(record.name, devmode)) return fail(static_cast<DWORD>(status));
    noteChange(record.name, PRINTER_CHANGE_SET_PRINTER);
    return TRUE;
}

// Applies one level to the record in memory; the caller writes it. Each accepted level goes on to
// checkPrinter, so even a change of attributes fails with ERROR_UNKNOWN_PRINTER_DRIVER when the
// printer's driver can no longer be read.
BOOL setPrinterLevel(PrinterRecord& record, DWORD level, LPBYTE data) {
    if (!data) return fail(ERROR_INVALID_PARAMETER);
    if (level == 2) {
        PRINTER_INFO_2W info;
        std::memcpy(&info, data, sizeof(info));
        // A null name, or the same name in another case, is accepted, and the record keeps its own
        // spelling.
        if (info.pPrinterName && !dx::equalsNoCase(dx::wideView(info.pPrinterName), record.name))
            return fail(ERROR_NOT_SUPPORTED);  // renaming a printer is not offered
        takeLevel2(record, info);
        // A null DEVMODE keeps the stored default, unlike level 8, which has nothing else to set
        // and refuses it.
        if (info.pDevMode) record.defaultDevmode = storedDevmode(record, info.pDevMode);
    } else if (level == 8) {
        PRINTER_INFO_8W info;
        std::memcpy(&info, data, sizeof(info));
        if (!info.pDevMode) return fail(ERROR_INVALID_PARAMETER);
        record.defaultDevmode = storedDevmode(record, info.pDevMode);
        if (record.defaultDevmode.empty()) return fail(ERROR_INVALID_PARAMETER);
    } else if (level == 4) {
        PRINTER_INFO_4W info;
        std::memcpy(&info, data, sizeof(info));
        record.attributes = info.Attributes | PRINTER_ATTRIBUTE_LOCAL;
    } else if (level == 5) {
        PRINTER_INFO_5W info;
        std::memcpy(&info, data, sizeof(info));
        // A null port keeps the current one. The level's two timeouts are not stored: reading
        // level 5 answers fixed values.
        if (info.pPortName) record.portName = textOf(info.pPortName);
        record.attributes = info.Attributes | PRINTER_ATTRIBUTE_LOCAL;
    } else if (level == 7) {
        PRINTER_INFO_7W info;
        std::memcpy(&info, data, sizeof(info));
        constexpr DWORD actions = DSPRINT_PUBLISH | DSPRINT_UPDATE | DSPRINT_UNPUBLISH | DSPRINT_REPUBLISH;
        // At least one known action and no other bit: DSPRINT_PUBLISH with DSPRINT_UPDATE (1 | 2 =
        // 3) passes, 0 and 0x10 are refused.
        if (info.dwAction == 0 || (info.dwAction & ~actions) != 0) return fail(ERROR_INVALID_PARAMETER);
        record.dsAction = info.dwAction;
        ++record.dsActionCount;
    } else {
        return fail(ERROR_INVALID_LEVEL);
    }
    if (DWORD error = checkPrinter(record)) return fail(error);
    return TRUE;
}

}  // namespace

DX_API HANDLE AddPrinterW(LPWSTR pName, DWORD Level, LPBYTE pPrinter) noexcept {
    try {
        if (!localServer(pName)) return SetLastError(ERROR_INVALID_NAME), nullptr;
        if (Level != 2) return SetLastError(ERROR_INVALID_LEVEL), nullptr;
        if (!pPrinter) return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
        PRINTER_INFO_2W info;
        // Copied out because the caller's buffer is a byte pointer of unknown alignment. The
        // strings it points to stay the caller's until textOf copies them.
        std::memcpy(&info, pPrinter, sizeof(info));
        return addPrinter(info);
    } catch (...) {
        // The function is noexcept, so an exception that got past this point would end the
        // process. Whatever is thrown is reported as lack of memory, here and in the calls below.
        return SetLastError(ERROR_NOT_ENOUGH_MEMORY), nullptr;
    }
}

DX_API BOOL DeletePrinter(HANDLE hPrinter) noexcept {
    try {
        auto printer = printerForCall(hPrinter, DELETE);
        if (!printer) return FALSE;
        auto record = readPrinter(printer->name);
        // A handle keeps the printer's name, not its record, so it can outlive the printer; a key
        // that has gone shows up here.
        if (!record) return fail(ERROR_PRINTER_DELETED);
        // The driver hears of the deletion while the key still exists, so it can still reach its
        // printer data. A missing driver does not prevent the deletion.
        if (auto driver = readDriver(record->driverName))
            callPrinterEvent(*driver, record->name, PRINTER_EVENT_DELETE, PRINTER_EVENT_FLAG_NO_UI);
        // The key goes before the queue: if it cannot be deleted, the printer stays and so do its
        // jobs.
        if (LONG status = deletePrinterKey(record->name)) return fail(static_cast<DWORD>(status));
        removeQueue(record->name);
        wakeChangeWaiters();  // waits on the printer end
        return TRUE;
    } catch (...) {
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

DX_API BOOL EnumPrintersW(DWORD Flags, LPWSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf, LPDWORD pcbNeeded,
                          LPDWORD pcReturned) noexcept {
    try {
        // Both counters are required, since even a call with too small a buffer answers through
        // them.
        if (!pcbNeeded || !pcReturned) return fail(ERROR_INVALID_PARAMETER);
        *pcReturned = 0;
        DWORD size = printerInfoSize(Level);
        if (!size) return fail(ERROR_INVALID_LEVEL);
        if (!localServer(Name)) return fail(ERROR_INVALID_NAME);
        if (LONG readable = printersReadable()) return fail(static_cast<DWORD>(readable));
        // The records are collected before anything is packed, because InfoBuffer needs the final
        // count. A printer that disappears between the listing of names and its own read is simply
        // left out.
        std::vector<PrinterRecord> printers;
        // Only local printers exist here: connections and the network list none.
        if (Flags & (PRINTER_ENUM_LOCAL | PRINTER_ENUM_NAME | PRINTER_ENUM_DEFAULT))
            for (const auto& name : printerNames())
                if (auto record = (Level == 2 || Level == 8) ? readPrinterWithDefaults(name) : readPrinter(name))
                    printers.push_back(std::move(*record));
        if ((Flags & PRINTER_ENUM_DEFAULT) && printers.size() > 1) printers.resize(1);
        DWORD count = static_cast<DWORD>(printers.size());
        InfoBuffer info(pPrinterEnum, cbBuf, size, count);
        for (DWORD i = 0; i < count; ++i) packPrinterInfo(info, i, Level, printers[i]);
        // The count stays 0 unless all records and their data fit, so a caller does not walk a
        // partly filled buffer.
        if (info.fits()) *pcReturned = count;
        return finishInfo(info, pcbNeeded);
    } catch (...) {
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

DX_API BOOL GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded) noexcept {
    try {
        auto printer = printerForCall(hPrinter, PRINTER_ACCESS_USE);
        if (!printer) return FALSE;
        DWORD size = printerInfoSize(Level);
        if (!size) return fail(ERROR_INVALID_LEVEL);
        if (!pcbNeeded) return fail(ERROR_INVALID_PARAMETER);
        // Only levels 2 and 8 show the printer's default DEVMODE, so only they may ask the driver
        // for a missing one; the other levels read the registry alone.
        auto record = (Level == 2 || Level == 8) ? readPrinterWithDefaults(printer->name) : readPrinter(printer->name);
        if (!record) return fail(ERROR_PRINTER_DELETED);
        InfoBuffer info(pPrinter, cbBuf, size, 1);
        packPrinterInfo(info, 0, Level, *record);
        return finishInfo(info, pcbNeeded);
    } catch (...) {
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

DX_API BOOL SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command) noexcept {
    try {
        // A user's own default needs no more than the right to print.
        auto printer = printerForCall(hPrinter, Level == 9 ? PRINTER_ACCESS_USE : PRINTER_ACCESS_ADMINISTER);
        if (!printer) return FALSE;
        auto record = readPrinter(printer->name);
        if (!record) return fail(ERROR_PRINTER_DELETED);
        // Level 9 ends here: it writes under the user's own key, and the printer's record is not
        // written, which the handle may have no right to change. Commands cannot go with it.
        if (Level == 9) return Command != 0 ? fail(ERROR_INVALID_PARAMETER) : setUserDevmode(*record, pPrinter);
        // At level 0 the call is a command and pPrinter is that command's data; at other levels
        // pPrinter is the level's structure.
        if (Level == 0 ? !setPrinterCommand(*record, Command, pPrinter) : !setPrinterLevel(*record, Level, pPrinter))
            return FALSE;
        // This command reads its status from pPrinter, which at these levels already points to a
        // printer structure, so the first bytes of that would be taken for the status.
        if (Level != 0 && Command == PRINTER_CONTROL_SET_STATUS) return fail(ERROR_INVALID_PARAMETER);
        // A level and a command can go together: level 2 with PRINTER_CONTROL_PAUSE changes
        // settings and status in the one write below, or neither if either is refused.
        if (Level != 0 && Command != 0 && !setPrinterCommand(*record, Command, pPrinter)) return FALSE;
        if (LONG status = writePrinter(*record)) return fail(static_cast<DWORD>(status));
        // Noted after the write, so whoever is woken by the change reads the new settings.
        noteChange(record->name, PRINTER_CHANGE_SET_PRINTER);
        return TRUE;
    } catch (...) {
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}
