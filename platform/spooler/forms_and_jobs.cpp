// Forms, queued jobs, reading and change notification. There is no form
// database, no job queue and no bidirectional port here, so each call checks
// its handle and rights and then answers as Windows does in that state.
#include "printer_handle.h"

#include "win/errors.h"
#include "win/spooler.h"

namespace {

using dx::spooler::printerForCall;

bool validPrinter(HANDLE h, ACCESS_MASK needed) { return printerForCall(h, needed) != nullptr; }

BOOL failWith(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// An enumeration of nothing: level checked, no bytes needed, none returned.
BOOL enumerateNothing(HANDLE h, DWORD level, DWORD maxLevel, LPDWORD pcbNeeded, LPDWORD pcReturned) {
    if (!validPrinter(h, PRINTER_ACCESS_USE)) return FALSE;
    if (level < 1 || level > maxLevel) return failWith(ERROR_INVALID_LEVEL);
    if (pcbNeeded) *pcbNeeded = 0;
    if (pcReturned) *pcReturned = 0;
    return TRUE;
}

}  // namespace

DX_API BOOL AddFormW(HANDLE hPrinter, DWORD, LPBYTE pForm) noexcept {
    if (!validPrinter(hPrinter, PRINTER_ACCESS_ADMINISTER)) return FALSE;
    return failWith(pForm ? ERROR_NOT_SUPPORTED : ERROR_INVALID_PARAMETER);
}

DX_API BOOL DeleteFormW(HANDLE hPrinter, LPWSTR) noexcept {
    if (!validPrinter(hPrinter, PRINTER_ACCESS_ADMINISTER)) return FALSE;
    return failWith(ERROR_INVALID_FORM_NAME);
}

DX_API BOOL GetFormW(HANDLE hPrinter, LPWSTR, DWORD, LPBYTE, DWORD, LPDWORD pcbNeeded) noexcept {
    if (!validPrinter(hPrinter, PRINTER_ACCESS_USE)) return FALSE;
    if (pcbNeeded) *pcbNeeded = 0;
    return failWith(ERROR_INVALID_FORM_NAME);
}

DX_API BOOL SetFormW(HANDLE hPrinter, LPWSTR, DWORD, LPBYTE) noexcept {
    if (!validPrinter(hPrinter, PRINTER_ACCESS_ADMINISTER)) return FALSE;
    return failWith(ERROR_INVALID_FORM_NAME);
}

DX_API BOOL EnumFormsW(HANDLE hPrinter, DWORD Level, LPBYTE, DWORD, LPDWORD pcbNeeded, LPDWORD pcReturned) noexcept {
    return enumerateNothing(hPrinter, Level, 2, pcbNeeded, pcReturned);
}

// Spool files handed out for an application to fill are not offered.
DX_API BOOL AddJobW(HANDLE hPrinter, DWORD, LPBYTE, DWORD, LPDWORD pcbNeeded) noexcept {
    if (!validPrinter(hPrinter, PRINTER_ACCESS_USE)) return FALSE;
    if (pcbNeeded) *pcbNeeded = 0;
    return failWith(ERROR_NOT_SUPPORTED);
}

DX_API BOOL GetJobW(HANDLE hPrinter, DWORD, DWORD, LPBYTE, DWORD, LPDWORD pcbNeeded) noexcept {
    if (!validPrinter(hPrinter, PRINTER_ACCESS_USE)) return FALSE;
    if (pcbNeeded) *pcbNeeded = 0;
    return failWith(ERROR_INVALID_PARAMETER);  // no such job in the queue
}

DX_API BOOL SetJobW(HANDLE hPrinter, DWORD, DWORD, LPBYTE, DWORD) noexcept {
    if (!validPrinter(hPrinter, PRINTER_ACCESS_USE)) return FALSE;
    return failWith(ERROR_INVALID_PARAMETER);
}

DX_API BOOL EnumJobsW(HANDLE hPrinter, DWORD, DWORD, DWORD Level, LPBYTE, DWORD, LPDWORD pcbNeeded,
                      LPDWORD pcReturned) noexcept {
    return enumerateNothing(hPrinter, Level, 3, pcbNeeded, pcReturned);
}

DX_API BOOL ScheduleJob(HANDLE hPrinter, DWORD) noexcept {
    if (!validPrinter(hPrinter, PRINTER_ACCESS_USE)) return FALSE;
    return failWith(ERROR_SPL_NO_ADDJOB);
}

DX_API BOOL ReadPrinter(HANDLE hPrinter, LPVOID, DWORD, LPDWORD pNoBytesRead) noexcept {
    if (pNoBytesRead) *pNoBytesRead = 0;
    if (!validPrinter(hPrinter, PRINTER_ACCESS_USE)) return FALSE;
    return failWith(ERROR_NOT_SUPPORTED);
}

DX_API BOOL ResetPrinterW(HANDLE hPrinter, PRINTER_DEFAULTSW*) noexcept {
    if (!validPrinter(hPrinter, PRINTER_ACCESS_USE)) return FALSE;
    return failWith(ERROR_NOT_SUPPORTED);
}

DX_API DWORD WaitForPrinterChange(HANDLE hPrinter, DWORD) noexcept {
    if (!validPrinter(hPrinter, PRINTER_ACCESS_USE)) return 0;
    SetLastError(ERROR_NOT_SUPPORTED);
    return 0;
}
