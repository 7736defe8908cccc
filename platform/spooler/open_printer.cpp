// OpenPrinterW, ResetPrinterW and ClosePrinter.
#include "job_queue.h"
#include "printer_changes.h"
#include "printer_handle.h"
#include "printer_store.h"

#include "dx/text.h"
#include "win/registry.h"

#include <cstring>

namespace dx::spooler {

ACCESS_MASK grantedPrinterAccess(ACCESS_MASK desired) {
    if (desired == 0) return PRINTER_ACCESS_USE;
    // One user owns this machine: whatever is asked is allowed.
    if (desired & (GENERIC_ALL | MAXIMUM_ALLOWED)) return PRINTER_ALL_ACCESS;
    // Bits outside PRINTER_ALL_ACCESS are dropped, not refused. The handle may so hold less than
    // was asked, and printerForCall refuses the calls that need more.
    ACCESS_MASK granted = desired & PRINTER_ALL_ACCESS;
    // Who may administer a printer may use it.
    if (granted & PRINTER_ACCESS_ADMINISTER) granted |= PRINTER_ACCESS_USE;
    if (desired & (GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE)) granted |= PRINTER_READ;
    return granted;
}

// Looks the printer up, checks the job if one is named, and wraps both in a new handle. A null
// result means no handle was made.
HANDLE openPrinterHandle(std::u16string_view name, ACCESS_MASK desired, DWORD jobId, HandleDefaults defaults) {
    auto record = readPrinter(name);
    if (!record) {
        // Tells a missing printer from a store that cannot be read: if the store itself reports an
        // error, that error is answered instead of an invalid name.
        LONG readable = printersReadable();
        SetLastError(readable != ERROR_SUCCESS ? static_cast<DWORD>(readable) : ERROR_INVALID_PRINTER_NAME);
        return nullptr;
    }
    // A job id of 0 means the printer itself. Any other id must have a record now, or the open
    // fails as if the name were wrong.
    if (jobId && !readJobRecord(record->name, jobId)) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return nullptr;
    }
    // The object takes the name from the stored record, not the caller's text, so later calls
    // build their registry paths from the stored name.
    auto printer = std::make_shared<PrinterObject>(record->name, grantedPrinterAccess(desired), jobId);
    printer->defaults = std::move(defaults);
    return handleInsert(printer);
}

// Copies the public part and the driver's private part that follows it: a dmSize of 220 with a
// dmDriverExtra of 100 gives 320 bytes. The caller's memory must really be that long. Null, or a
// structure too short to reach dmLogPixels, gives an empty vector.
std::vector<BYTE> devmodeBytes(const DEVMODEW* devmode) {
    if (!devmode || devmode->dmSize < offsetof(DEVMODEW, dmLogPixels)) return {};
    size_t size = static_cast<size_t>(devmode->dmSize) + devmode->dmDriverExtra;
    std::vector<BYTE> bytes(size);
    std::memcpy(bytes.data(), devmode, size);
    return bytes;
}

std::shared_ptr<PrinterObject> printerForCall(HANDLE handle, ACCESS_MASK needed) {
    auto printer = handleGet<PrinterObject>(handle, HandleKind::Printer);
    if (!printer) return nullptr;
    // Every needed bit must have been granted at open. A handle opened for use alone fails here
    // when PRINTER_ACCESS_ADMINISTER is needed.
    if ((printer->access & needed) != needed) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return printer;
}

// For calls that return their error instead of setting it: the error of the other overload is
// picked up and the thread's last error is put back as it was. A result of ERROR_SUCCESS means
// printer is set.
DWORD printerForCall(HANDLE handle, ACCESS_MASK needed, std::shared_ptr<PrinterObject>& printer) {
    DWORD saved = GetLastError();
    printer = printerForCall(handle, needed);
    DWORD error = printer ? ERROR_SUCCESS : GetLastError();
    SetLastError(saved);
    return error;
}

}  // namespace dx::spooler

using namespace dx::spooler;

namespace {

// "Printer,Job N": the printer's name and the job's id; the id is 0 for a plain name.
struct OpenName {
    // A view into the caller's string, so it must not outlive that string.
    std::u16string_view printer;
    DWORD jobId = 0;
    bool valid = true;
};

// Any comma starts a job part, so a comma followed by something other than "Job " and a number
// makes the whole name invalid. Spaces after the comma are skipped and "Job " matches in any case:
// "Laser, job 12" gives "Laser" and 12.
OpenName splitOpenName(std::u16string_view name) {
    size_t comma = name.find(u',');
    if (comma == std::u16string_view::npos) return {name};
    std::u16string_view rest = name.substr(comma + 1);
    while (!rest.empty() && rest.front() == u' ') rest.remove_prefix(1);
    constexpr std::u16string_view kJob = u"Job ";
    // The <= also refuses "Job " with no digit after it.
    if (rest.size() <= kJob.size() || !dx::equalsNoCase(rest.substr(0, kJob.size()), kJob)) return {name, 0, false};
    ULONGLONG id = 0;
    for (char16_t c : rest.substr(kJob.size())) {
        // The range test comes before the multiplication, so id never grows past what 64 bits
        // hold. For 4294967296 the loop passes, as id is 429496729 before the last digit, and the
        // test after the loop refuses it.
        if (c < u'0' || c > u'9' || id > 0xffffffffull) return {name, 0, false};
        id = id * 10 + (c - u'0');
    }
    if (id == 0 || id > 0xffffffffull) return {name, 0, false};
    return {name.substr(0, comma), static_cast<DWORD>(id)};
}

// A data type a handle may default to; only raw jobs are printed here.
bool acceptedDatatype(const WCHAR* datatype) { return !datatype || dx::equalsNoCase(dx::wideView(datatype), u"RAW"); }

// ResetPrinterW's "leave this as it is" value for either pointer.
template <class T>
bool keepMarker(const T* pointer) {
    // The marker is the address with all bits set. It must be recognised before the pointer is
    // followed, since nothing lies there.
    return reinterpret_cast<UINT_PTR>(pointer) == static_cast<UINT_PTR>(-1);
}

}  // namespace

DX_API BOOL OpenPrinterW(LPWSTR pPrinterName, LPHANDLE phPrinter, PRINTER_DEFAULTSW* pDefault) noexcept {
    try {
        if (!phPrinter) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        *phPrinter = nullptr;
        OpenName name = splitOpenName(dx::wideView(pPrinterName));
        if (!name.valid || !validPrinterName(name.printer)) {
            SetLastError(ERROR_INVALID_PRINTER_NAME);
            return FALSE;
        }
        if (pDefault && !acceptedDatatype(pDefault->pDatatype)) {
            SetLastError(ERROR_INVALID_DATATYPE);
            return FALSE;
        }
        // The defaults asked for are the handle's until ResetPrinterW changes them.
        HandleDefaults defaults;
        if (pDefault && pDefault->pDatatype) defaults.datatype = dx::wideView(pDefault->pDatatype);
        // A DEVMODE too short to copy leaves the default empty here and the open goes on;
        // ResetPrinterW refuses one.
        if (pDefault) defaults.devmode = devmodeBytes(pDefault->pDevMode);
        // Without pDefault the desired access is 0, which grantedPrinterAccess turns into
        // PRINTER_ACCESS_USE.
        HANDLE handle = openPrinterHandle(name.printer, pDefault ? pDefault->DesiredAccess : 0, name.jobId, std::move(defaults));
        if (!handle) return FALSE;
        *phPrinter = handle;
        return TRUE;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}

DX_API BOOL ClosePrinter(HANDLE hPrinter) noexcept {
    // This shared pointer keeps the object, and the mutex locked below, alive after the handle has
    // been removed.
    auto printer = dx::handleGet<PrinterObject>(hPrinter, dx::HandleKind::Printer);
    if (!printer) return FALSE;
    try {
        // A job left open is abandoned: no output of it appears.
        std::lock_guard lock(printer->mutex);
        abandonHandleJobs(*printer);
        printer->closed = true;
    } catch (...) {
    }
    // Reached even if abandoning the jobs threw, so the handle goes away in either case. The
    // object's lock was released with the try block, before the waiters are woken.
    dx::handleRemove(hPrinter);
    wakeChangeWaiters();  // a wait on this handle ends
    return TRUE;
}

DX_API BOOL ResetPrinterW(HANDLE hPrinter, PRINTER_DEFAULTSW* pDefault) noexcept {
    try {
        auto printer = printerForCall(hPrinter, PRINTER_ACCESS_USE);
        if (!printer) return FALSE;
        if (!pDefault) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        const bool keepType = keepMarker(pDefault->pDatatype), keepDevmode = keepMarker(pDefault->pDevMode);
        if (!keepType && !acceptedDatatype(pDefault->pDatatype)) {
            SetLastError(ERROR_INVALID_DATATYPE);
            return FALSE;
        }
        // Checked and copied before the lock, so a refused call leaves both defaults untouched.
        std::vector<BYTE> devmode;
        if (!keepDevmode && pDefault->pDevMode) {
            devmode = devmodeBytes(pDefault->pDevMode);
            if (devmode.empty()) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
        }
        // Null asks for the printer's own default again.
        std::lock_guard lock(printer->mutex);
        if (!keepType) printer->defaults.datatype = pDefault->pDatatype ? dx::wideView(pDefault->pDatatype) : u"";
        if (!keepDevmode) printer->defaults.devmode = std::move(devmode);
        return TRUE;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}
