// Printer handles: the printer a handle names and the rights it was opened
// with, checked by every later call, the defaults its documents start with,
// and the job open on it. A handle opened as "Printer,Job N" names that job.
#pragma once

#include "dx/atomic_file.h"
#include "dx/handles.h"
#include "win/spooler.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace dx::spooler {

// A job between StartDocPrinterW and EndDocPrinter: its bytes go to its
// spool file; the job's end prints that file to the output.
struct Job {
    DWORD id = 0;
    int spool = -1;  // the spool file, open for writing
    bool pageOpen = false;
    bool failed = false;
    DWORD failure = 0;  // the error of the write that failed the job
    DWORD totalPages = 0, pagesPrinted = 0;  // ahead of the record between its stores
    std::chrono::steady_clock::time_point lastWriteNote{}, lastPageStore{};
    ~Job();
};

// What a document started on a handle uses when its DOC_INFO names none.
struct HandleDefaults {
    std::u16string datatype;    // empty: the printer's
    std::vector<BYTE> devmode;  // empty: the printer's
};

struct PrinterObject : KernelObject {
    PrinterObject(std::u16string printerName, ACCESS_MASK granted, DWORD jobOfHandle = 0)
        : KernelObject(HandleKind::Printer), name(std::move(printerName)), access(granted), jobId(jobOfHandle) {}

    const std::u16string name;
    const ACCESS_MASK access;
    const DWORD jobId;  // the job a "Printer,Job N" handle names; 0 for the printer
    std::mutex mutex;   // guards what follows
    std::unique_ptr<Job> job;
    HandleDefaults defaults;
    std::set<DWORD> addedJobs;  // AddJobW's jobs, not scheduled yet
    int readFile = -1;          // a job handle's spool file, once read
    std::atomic<bool> closed = false;
};

// The rights a handle gets for the rights asked (none asked: use).
ACCESS_MASK grantedPrinterAccess(ACCESS_MASK desired);

// A new handle for a printer that exists (or one of its jobs); null with the last error set.
HANDLE openPrinterHandle(std::u16string_view name, ACCESS_MASK desired, DWORD jobId = 0,
                         HandleDefaults defaults = {});

// A DEVMODE handed in by a caller: its public and private parts; empty when it is not one.
std::vector<BYTE> devmodeBytes(const DEVMODEW* devmode);

// Ends a handle's open job and the spool files handed out on it (the handle closes).
void abandonHandleJobs(PrinterObject& printer);

// The printer behind a handle (ERROR_INVALID_HANDLE when it is none) whose
// rights include `needed` (else ERROR_ACCESS_DENIED); null on failure.
std::shared_ptr<PrinterObject> printerForCall(HANDLE handle, ACCESS_MASK needed);

// The same as a Windows error number, for the calls that answer one.
DWORD printerForCall(HANDLE handle, ACCESS_MASK needed, std::shared_ptr<PrinterObject>& printer);

}  // namespace dx::spooler
