// Jobs: StartDocPrinterW to EndDocPrinter. A job's bytes go to its spool
// file, and its record in the printer's queue shows it to every handle and
// process while it is written. At EndDocPrinter the spool file is printed to
// the job's output (the document's output name, else the printer's port
// when it is a path) through a new file that replaces it in one step, so the
// output is never seen half written, and an aborted or deleted job leaves none.
#include "dx/atomic_file.h"
#include "dx/paths.h"
#include "dx/text.h"
#include "job_output.h"
#include "job_queue.h"
#include "printer_changes.h"
#include "printer_handle.h"
#include "printer_store.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

using namespace dx::spooler;

namespace {

BOOL fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// A WRITE_JOB change is noted in the registry at most this often; this process's waiters hear every write.
constexpr auto kWriteNoteInterval = std::chrono::milliseconds(200);

std::u16string docText(const WCHAR* text) { return text ? std::u16string(dx::wideView(text)) : std::u16string(); }

DWORD startDoc(HANDLE hPrinter, DWORD level, LPBYTE docInfo) {
    auto printer = printerForCall(hPrinter, PRINTER_ACCESS_USE);
    if (!printer) return 0;
    if (printer->jobId) return SetLastError(ERROR_INVALID_HANDLE), 0;  // a job handle only reads
    if (level != 1) return SetLastError(ERROR_INVALID_LEVEL), 0;
    if (!docInfo) return SetLastError(ERROR_INVALID_PARAMETER), 0;
    DOC_INFO_1W doc;
    std::memcpy(&doc, docInfo, sizeof(doc));
    auto record = readPrinter(printer->name);
    if (!record) return SetLastError(ERROR_PRINTER_DELETED), 0;
    std::lock_guard lock(printer->mutex);
    std::u16string datatype = docText(doc.pDatatype);
    if (datatype.empty()) datatype = printer->defaults.datatype.empty() ? record->datatype : printer->defaults.datatype;
    if (!dx::equalsNoCase(datatype, u"RAW")) return SetLastError(ERROR_INVALID_DATATYPE), 0;
    if (printer->job) return SetLastError(ERROR_INVALID_PRINTER_STATE), 0;
    auto output = jobOutputOf(*record, doc.pOutputFile);
    if (!output) return 0;
    // The output stays inside the machine root.
    if (!outputReachable(*output)) return 0;
    JobRecord job = newJobRecord(*record, printer->defaults.devmode, datatype);
    job.id = nextJobId();
    if (!job.id) return 0;  // the last error says why
    job.document = docText(doc.pDocName);
    job.outputPath = *output;
    job.spoolPath = spoolFilePath(job.id);
    auto open = std::make_unique<Job>();
    open->id = job.id;
    // The record first: a spool file without one is debris that a reader of the queue removes.
    if (LONG status = addJobRecord(printer->name, job)) return SetLastError(static_cast<DWORD>(status)), 0;
    open->spool = createSpoolFile(job.spoolPath);
    if (open->spool < 0) {
        DWORD error = GetLastError();
        discardJob(printer->name, job);
        return SetLastError(error), 0;
    }
    printer->job = std::move(open);
    return job.id;
}

// Whether the job was deleted from the queue (by any handle or process) since it started.
bool cancelled(const PrinterObject& printer, const Job& job) {
    auto status = readJobStatus(printer.name, job.id);
    return !status || (*status & JOB_STATUS_DELETING);
}

// The printer and its open job for a call inside a document. A job deleted
// meanwhile fails the call; its spool file is gone already.
template <class Body>
BOOL withJob(HANDLE hPrinter, Body body) {
    try {
        auto printer = printerForCall(hPrinter, PRINTER_ACCESS_USE);
        if (!printer) return FALSE;
        std::lock_guard lock(printer->mutex);
        if (!printer->job) return fail(ERROR_SPL_NO_STARTDOC);
        if (cancelled(*printer, *printer->job)) return fail(ERROR_PRINT_CANCELLED);
        return body(*printer);
    } catch (...) {
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

bool writeAll(int fd, const BYTE* data, size_t size) {
    while (size > 0) {
        ssize_t done = ::write(fd, data, size);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) {
            SetLastError(done < 0 ? dx::fileErrorFromErrno(errno) : ERROR_DISK_FULL);
            return false;
        }
        data += done;
        size -= static_cast<size_t>(done);
    }
    return true;
}

void noteWrite(const PrinterObject& printer, Job& job) {
    auto now = std::chrono::steady_clock::now();
    if (now - job.lastWriteNote < kWriteNoteInterval) return wakeChangeWaiters();
    job.lastWriteNote = now;
    noteChange(printer.name, PRINTER_CHANGE_WRITE_JOB);
}

// Counts a page: started pages are the job's total, ended ones its printed
// pages. The counts are this process's at once; the record stores them at
// most this often (and with every other change of the job), as each store
// is a registry transaction written through to the disk.
constexpr auto kPageStoreInterval = std::chrono::milliseconds(200);

BOOL countPage(PrinterObject& printer, bool starting) {
    Job& job = *printer.job;
    if (starting) ++job.totalPages;
    else job.pagesPrinted = job.totalPages;
    setRunningPages(job.id, job.totalPages, job.pagesPrinted);
    job.pageOpen = starting;
    const auto now = std::chrono::steady_clock::now();
    if (now - job.lastPageStore < kPageStoreInterval) {
        wakeChangeWaiters();
        return TRUE;
    }
    job.lastPageStore = now;
    // The record is read with the running counts, which its store keeps.
    LONG status = updateJobRecord(printer.name, job.id, [](JobRecord&) -> std::optional<DWORD> { return PRINTER_CHANGE_SET_JOB; });
    if (status == ERROR_INVALID_PARAMETER) return fail(ERROR_PRINT_CANCELLED);
    if (status != ERROR_SUCCESS) return fail(static_cast<DWORD>(status));
    return TRUE;
}

}  // namespace

namespace dx::spooler {

Job::~Job() {
    if (spool >= 0) ::close(spool);
}

void abandonHandleJobs(PrinterObject& printer) {
    if (printer.job) discardJob(printer.name, printer.job->id);
    printer.job.reset();
    for (DWORD id : printer.addedJobs) discardJob(printer.name, id);
    printer.addedJobs.clear();
    if (printer.readFile >= 0) ::close(printer.readFile);
    printer.readFile = -1;
}

}  // namespace dx::spooler

DX_API DWORD StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo) noexcept {
    try {
        return startDoc(hPrinter, Level, pDocInfo);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
}

DX_API BOOL StartPagePrinter(HANDLE hPrinter) noexcept {
    return withJob(hPrinter, [](PrinterObject& printer) { return countPage(printer, true); });
}

DX_API BOOL EndPagePrinter(HANDLE hPrinter) noexcept {
    return withJob(hPrinter, [](PrinterObject& printer) { return countPage(printer, false); });
}

DX_API BOOL WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) noexcept {
    if (pcWritten) *pcWritten = 0;
    return withJob(hPrinter, [&](PrinterObject& printer) {
        if (!pBuf && cbBuf) return fail(ERROR_INVALID_PARAMETER);
        Job& job = *printer.job;
        if (job.failed) return fail(job.failure ? job.failure : ERROR_WRITE_FAULT);
        if (cbBuf && !writeAll(job.spool, static_cast<const BYTE*>(pBuf), cbBuf)) {
            // The job cannot be completed any more: EndDocPrinter reports it,
            // with the error that ended it (a full disk says so).
            job.failed = true;
            job.failure = GetLastError();
            return FALSE;
        }
        if (pcWritten) *pcWritten = cbBuf;
        noteWrite(printer, job);
        return TRUE;
    });
}

DX_API BOOL EndDocPrinter(HANDLE hPrinter) noexcept {
    try {
        auto printer = printerForCall(hPrinter, PRINTER_ACCESS_USE);
        if (!printer) return FALSE;
        std::lock_guard lock(printer->mutex);
        if (!printer->job) return fail(ERROR_SPL_NO_STARTDOC);
        std::unique_ptr<Job> job = std::move(printer->job);
        if (cancelled(*printer, *job)) {
            discardJob(printer->name, job->id);
            return fail(ERROR_PRINT_CANCELLED);
        }
        if (job->failed) {
            const DWORD failure = job->failure ? job->failure : ERROR_WRITE_FAULT;
            discardJob(printer->name, job->id);
            return fail(failure);
        }
        DWORD id = job->id;
        job.reset();  // closes the spool file
        return endSpooling(printer->name, id);
    } catch (...) {
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

DX_API BOOL AbortPrinter(HANDLE hPrinter) noexcept {
    try {
        auto printer = printerForCall(hPrinter, PRINTER_ACCESS_USE);
        if (!printer) return FALSE;
        std::lock_guard lock(printer->mutex);
        if (!printer->job) return fail(ERROR_SPL_NO_STARTDOC);
        discardJob(printer->name, printer->job->id);
        printer->job.reset();
        return TRUE;
    } catch (...) {
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}
