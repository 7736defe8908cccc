// OpenPrinterW and ClosePrinter.
#include "printer_handle.h"
#include "printer_store.h"

#include "dx/text.h"
#include "win/registry.h"

namespace dx::spooler {

ACCESS_MASK grantedPrinterAccess(ACCESS_MASK desired) {
    if (desired == 0) return PRINTER_ACCESS_USE;
    // One user owns this machine: whatever is asked is allowed.
    if (desired & (GENERIC_ALL | MAXIMUM_ALLOWED)) return PRINTER_ALL_ACCESS;
    ACCESS_MASK granted = desired & PRINTER_ALL_ACCESS;
    // Who may administer a printer may use it.
    if (granted & PRINTER_ACCESS_ADMINISTER) granted |= PRINTER_ACCESS_USE;
    if (desired & (GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE)) granted |= PRINTER_READ;
    return granted;
}

HANDLE openPrinterHandle(std::u16string_view name, ACCESS_MASK desired) {
    auto record = readPrinter(name);
    if (!record) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return nullptr;
    }
    return handleInsert(std::make_shared<PrinterObject>(record->name, grantedPrinterAccess(desired)));
}

std::shared_ptr<PrinterObject> printerForCall(HANDLE handle, ACCESS_MASK needed) {
    auto printer = handleGet<PrinterObject>(handle, HandleKind::Printer);
    if (!printer) return nullptr;
    if ((printer->access & needed) != needed) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return printer;
}

DWORD printerForCall(HANDLE handle, ACCESS_MASK needed, std::shared_ptr<PrinterObject>& printer) {
    DWORD saved = GetLastError();
    printer = printerForCall(handle, needed);
    DWORD error = printer ? ERROR_SUCCESS : GetLastError();
    SetLastError(saved);
    return error;
}

}  // namespace dx::spooler

using namespace dx::spooler;

DX_API BOOL OpenPrinterW(LPWSTR pPrinterName, LPHANDLE phPrinter, PRINTER_DEFAULTSW* pDefault) noexcept {
    try {
        if (!phPrinter) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        *phPrinter = nullptr;
        std::u16string_view name = dx::wideView(pPrinterName);
        if (!validPrinterName(name)) {
            SetLastError(ERROR_INVALID_PRINTER_NAME);
            return FALSE;
        }
        if (pDefault && pDefault->pDatatype && !dx::equalsNoCase(dx::wideView(pDefault->pDatatype), u"RAW")) {
            SetLastError(ERROR_INVALID_DATATYPE);
            return FALSE;
        }
        HANDLE handle = openPrinterHandle(name, pDefault ? pDefault->DesiredAccess : 0);
        if (!handle) return FALSE;
        *phPrinter = handle;
        return TRUE;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}

DX_API BOOL ClosePrinter(HANDLE hPrinter) noexcept {
    auto printer = dx::handleGet<PrinterObject>(hPrinter, dx::HandleKind::Printer);
    if (!printer) return FALSE;
    {
        // A job left open is abandoned: no output of it appears.
        std::lock_guard lock(printer->mutex);
        printer->job.reset();
    }
    dx::handleRemove(hPrinter);
    return TRUE;
}
