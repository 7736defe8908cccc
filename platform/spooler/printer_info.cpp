/*
 * Turns printer records into the PRINTER_INFO structures of the Windows printing calls. A caller
 * asks printerInfoSize for the record size of a level, builds an InfoBuffer from it and then has
 * packPrinterInfo fill one record per index. Each packer builds its record locally, passes strings
 * and DEVMODE bytes to the buffer for the pointers it needs, and stores the record last.
 * readPrinterWithDefaults supplies records for the levels that show the default DEVMODE.
 */
#include "printer_info.h"

#include "interface_dll.h"
#include "job_queue.h"
#include "win/spooler.h"

namespace dx::spooler {

// The sizes cover the fixed record only; strings and DEVMODE bytes reach the InfoBuffer
// separately. A level added here needs its case in packPrinterInfo too, or its records would never
// be stored.
DWORD printerInfoSize(DWORD level) {
    switch (level) {
        case 1: return sizeof(PRINTER_INFO_1W);
        case 2: return sizeof(PRINTER_INFO_2W);
        case 4: return sizeof(PRINTER_INFO_4W);
        case 5: return sizeof(PRINTER_INFO_5W);
        case 7: return sizeof(PRINTER_INFO_7W);
        case 8: return sizeof(PRINTER_INFO_8W);
        case 9: return sizeof(PRINTER_INFO_9W);
        default: return 0;
    }
}

namespace {

// Windows' timeouts of a local port, in milliseconds.
constexpr DWORD kDeviceNotSelectedTimeout = 15000;
constexpr DWORD kTransmissionRetryTimeout = 45000;

void packLevel1(InfoBuffer& info, DWORD index, const PrinterRecord& p) {
    PRINTER_INFO_1W record{};
    record.Flags = PRINTER_ENUM_ICON8;
    // The three parts keep their places when one is empty: name "Office", driver "Generic" and no
    // location give "Office,Generic,".
    record.pDescription = info.string(p.name + u"," + p.driverName + u"," + p.location);
    record.pName = info.string(p.name);
    record.pComment = info.string(p.comment);
    info.storeRecord(index, record);
}

void packLevel2(InfoBuffer& info, DWORD index, const PrinterRecord& p) {
    // Zeroed first, so members not set below, such as pServerName and pSecurityDescriptor, are
    // null or 0 for the caller.
    PRINTER_INFO_2W record{};
    record.pPrinterName = info.string(p.name);
    record.pShareName = info.string(p.shareName);
    record.pPortName = info.string(p.portName);
    record.pDriverName = info.string(p.driverName);
    record.pComment = info.string(p.comment);
    record.pLocation = info.string(p.location);
    if (!p.defaultDevmode.empty())
        record.pDevMode = reinterpret_cast<DEVMODEW*>(info.bytes(p.defaultDevmode.data(), p.defaultDevmode.size()));
    record.pSepFile = info.string(p.sepFile);
    record.pPrintProcessor = info.string(p.printProcessor);
    record.pDatatype = info.string(p.datatype);
    record.pParameters = info.string(p.parameters);
    record.Attributes = p.attributes;
    record.Priority = p.priority;
    record.DefaultPriority = p.defaultPriority;
    record.StartTime = p.startTime;
    record.UntilTime = p.untilTime;
    record.Status = p.status;
    // Counted from the queue at each call, since the printer's record keeps no job count.
    record.cJobs = static_cast<DWORD>(readQueue(p.name).size());
    info.storeRecord(index, record);
}

void packLevel4(InfoBuffer& info, DWORD index, const PrinterRecord& p) {
    PRINTER_INFO_4W record{};
    record.pPrinterName = info.string(p.name);
    record.Attributes = p.attributes;
    info.storeRecord(index, record);
}

void packLevel5(InfoBuffer& info, DWORD index, const PrinterRecord& p) {
    PRINTER_INFO_5W record{};
    record.pPrinterName = info.string(p.name);
    record.pPortName = info.string(p.portName);
    record.Attributes = p.attributes;
    record.DeviceNotSelectedTimeout = kDeviceNotSelectedTimeout;
    record.TransmissionRetryTimeout = kTransmissionRetryTimeout;
    info.storeRecord(index, record);
}

// No directory service: no object GUID, the action last asked.
void packLevel7(InfoBuffer& info, DWORD index, const PrinterRecord& p) {
    PRINTER_INFO_7W record{};
    record.dwAction = p.dsAction;
    info.storeRecord(index, record);
}

// Level 8: the global default; level 9: the calling user's own, or none.
void packDevmodeLevel(InfoBuffer& info, DWORD index, const std::vector<BYTE>& devmode) {
    // One structure serves both levels: PRINTER_INFO_8W and PRINTER_INFO_9W each hold a single
    // DEVMODE pointer. It stays null when there is no DEVMODE to show.
    PRINTER_INFO_8W record{};
    if (!devmode.empty()) record.pDevMode = reinterpret_cast<DEVMODEW*>(info.bytes(devmode.data(), devmode.size()));
    info.storeRecord(index, record);
}

}  // namespace

void packPrinterInfo(InfoBuffer& info, DWORD index, DWORD level, const PrinterRecord& printer) {
    switch (level) {
        case 1: packLevel1(info, index, printer); break;
        case 2: packLevel2(info, index, printer); break;
        case 4: packLevel4(info, index, printer); break;
        case 5: packLevel5(info, index, printer); break;
        case 7: packLevel7(info, index, printer); break;
        case 8: packDevmodeLevel(info, index, printer.defaultDevmode); break;
        // Read from the calling user's registry, not from the record, so two users can get
        // different answers for one printer.
        case 9: packDevmodeLevel(info, index, readUserDevmode(printer.name)); break;
        default: break;
    }
}

std::optional<PrinterRecord> readPrinterWithDefaults(std::u16string_view name) {
    auto printer = readPrinter(name);
    // Returns early both for a missing printer (null) and for one whose DEVMODE is already stored,
    // so the driver is asked only when needed.
    if (!printer || !printer->defaultDevmode.empty()) return printer;
    auto driver = readDriver(printer->driverName);
    if (!driver) return printer;
    printer->defaultDevmode = driverDefaultDevmode(*driver, printer->name);
    // Only this one value is written, leaving the other settings alone. The status is not passed
    // on: the caller still gets the DEVMODE, and if the store failed the next read asks the driver
    // again.
    if (!printer->defaultDevmode.empty()) storeDefaultDevmode(printer->name, printer->defaultDevmode);
    return printer;
}

}  // namespace dx::spooler
