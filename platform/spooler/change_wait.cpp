// WaitForPrinterChange: polls the printer's and the server's change logs in
// the registry (changes of other processes) and wakes at once for changes
// of this process. A printer deleted or a handle closed meanwhile ends the wait.
#include "dx/handles.h"
#include "printer_changes.h"
#include "printer_handle.h"
#include "printer_store.h"
#include "registry_key.h"

using namespace dx::spooler;

namespace {

// How often other processes' changes are looked for.
constexpr auto kChangePoll = std::chrono::milliseconds(100);

bool printerExists(const std::u16string& name) {
    RegistryKey key;
    return key.open(printerKeyPath(name)) == ERROR_SUCCESS;
}

bool handleOpen(HANDLE handle, const PrinterObject& printer) {
    return !printer.closed && dx::handleLookup(handle).get() == &printer;
}

DWORD waitForChange(HANDLE hPrinter, DWORD flags) {
    auto printer = printerForCall(hPrinter, PRINTER_ACCESS_USE);
    if (!printer) return 0;
    flags &= PRINTER_CHANGE_ALL;
    if (!flags) return SetLastError(ERROR_INVALID_PARAMETER), 0;
    const ChangeMark start = readChanges(printer->name);
    for (;;) {
        unsigned long long seen = changeWakeCount();
        if (!handleOpen(hPrinter, *printer)) return SetLastError(ERROR_INVALID_HANDLE), 0;
        const ChangeMark now = readChanges(printer->name);
        // Checked after the logs: a printer deleted meanwhile took its log with it.
        if (!printerExists(printer->name)) {
            if (flags & PRINTER_CHANGE_DELETE_PRINTER) return PRINTER_CHANGE_DELETE_PRINTER;
            return SetLastError(ERROR_PRINTER_DELETED), 0;
        }
        if (DWORD bits = changesBetween(start, now) & flags) return bits;
        waitForWake(seen, kChangePoll);
    }
}

}  // namespace

DX_API DWORD WaitForPrinterChange(HANDLE hPrinter, DWORD Flags) noexcept {
    try {
        return waitForChange(hPrinter, Flags);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
}
