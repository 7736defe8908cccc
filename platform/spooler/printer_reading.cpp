// ReadPrinter: a handle opened as "Printer,Job N" reads that job's spooled
// bytes, waiting while its writer is still at work; the ports of this
// machine only take data, so a printer handle has nothing to read.
#include "dx/atomic_file.h"
#include "dx/paths.h"
#include "job_queue.h"
#include "printer_changes.h"
#include "printer_handle.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using namespace dx::spooler;

namespace {

constexpr auto kReadPoll = std::chrono::milliseconds(50);

BOOL fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// A descriptor of the job's spool file sharing the handle's read offset; -1 with the error set.
int openJobFile(PrinterObject& printer) {
    std::lock_guard lock(printer.mutex);
    if (printer.readFile < 0) {
        auto job = readJobRecord(printer.name, printer.jobId);
        if (!job) return SetLastError(ERROR_PRINT_CANCELLED), -1;
        auto host = dx::hostPath(job->spoolPath);
        if (!host) return SetLastError(ERROR_PATH_NOT_FOUND), -1;
        printer.readFile = ::open(host->c_str(), O_RDONLY | O_CLOEXEC);
        if (printer.readFile < 0) return SetLastError(errno == ENOENT ? ERROR_PRINT_CANCELLED : dx::fileErrorFromErrno(errno)), -1;
    }
    int fd = ::dup(printer.readFile);
    if (fd < 0) SetLastError(dx::fileErrorFromErrno(errno));
    return fd;
}

ssize_t readSome(int fd, LPVOID buffer, DWORD size) {
    ssize_t got;
    do got = ::read(fd, buffer, size);
    while (got < 0 && errno == EINTR);
    return got;
}

// The whole record is read: it is dropped there when its writer died, which ends the read.
bool stillSpooling(const PrinterObject& printer) {
    auto job = readJobRecord(printer.name, printer.jobId);
    return job && (job->status & JOB_STATUS_SPOOLING);
}

// Reads what is there; at the end of what was spooled so far it waits for more
// until the job's spooling ends (0 bytes then: the end of the job).
BOOL readJob(PrinterObject& printer, int fd, LPVOID buffer, DWORD size, LPDWORD read) {
    for (;;) {
        unsigned long long seen = changeWakeCount();
        ssize_t got = readSome(fd, buffer, size);
        if (got < 0) return fail(dx::fileErrorFromErrno(errno));
        if (got > 0 || size == 0) {
            *read = static_cast<DWORD>(got);
            return TRUE;
        }
        if (printer.closed) return fail(ERROR_INVALID_HANDLE);
        if (!stillSpooling(printer)) {
            // Bytes written just before the spooling ended.
            got = readSome(fd, buffer, size);
            if (got < 0) return fail(dx::fileErrorFromErrno(errno));
            *read = static_cast<DWORD>(got);
            return TRUE;
        }
        waitForWake(seen, kReadPoll);
    }
}

}  // namespace

DX_API BOOL ReadPrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pNoBytesRead) noexcept {
    if (pNoBytesRead) *pNoBytesRead = 0;
    try {
        auto printer = printerForCall(hPrinter, PRINTER_ACCESS_USE);
        if (!printer) return FALSE;
        if (!pNoBytesRead || (!pBuf && cbBuf)) return fail(ERROR_INVALID_PARAMETER);
        // Only job handles read: the local ports are write-only (PORT_TYPE_WRITE) and cannot answer.
        if (!printer->jobId) return fail(ERROR_NOT_SUPPORTED);
        int fd = openJobFile(*printer);
        if (fd < 0) return FALSE;
        BOOL ok = readJob(*printer, fd, pBuf, cbBuf, pNoBytesRead);
        DWORD error = GetLastError();
        ::close(fd);
        SetLastError(error);
        return ok;
    } catch (...) {
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}
