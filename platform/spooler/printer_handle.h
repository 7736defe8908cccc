// Printer handles: the printer a handle names and the rights it was opened
// with, checked by every later call, and the job open on it.
#pragma once

#include "dx/atomic_file.h"
#include "dx/handles.h"
#include "win/spooler.h"

#include <memory>
#include <mutex>
#include <string>

namespace dx::spooler {

// A job between StartDocPrinterW and EndDocPrinter: its bytes go to a new
// file that replaces the output file only when the job ends.
struct Job {
    DWORD id = 0;
    std::u16string outputPath;
    AtomicFile output;
    bool pageOpen = false;
    bool failed = false;
};

struct PrinterObject : KernelObject {
    PrinterObject(std::u16string printerName, ACCESS_MASK granted)
        : KernelObject(HandleKind::Printer), name(std::move(printerName)), access(granted) {}

    const std::u16string name;
    const ACCESS_MASK access;
    std::mutex mutex;  // guards job
    std::unique_ptr<Job> job;
};

// The rights a handle gets for the rights asked (none asked: use).
ACCESS_MASK grantedPrinterAccess(ACCESS_MASK desired);

// A new handle for a printer that exists; null with the last error set.
HANDLE openPrinterHandle(std::u16string_view name, ACCESS_MASK desired);

// The printer behind a handle (ERROR_INVALID_HANDLE when it is none) whose
// rights include `needed` (else ERROR_ACCESS_DENIED); null on failure.
std::shared_ptr<PrinterObject> printerForCall(HANDLE handle, ACCESS_MASK needed);

// The same as a Windows error number, for the calls that answer one.
DWORD printerForCall(HANDLE handle, ACCESS_MASK needed, std::shared_ptr<PrinterObject>& printer);

}  // namespace dx::spooler
