#include "job_output.h"

#include "dx/atomic_file.h"
#include "dx/paths.h"
#include "dx/text.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace dx::spooler {

std::optional<std::u16string> jobOutputOf(const PrinterRecord& printer, const WCHAR* documentOutput) {
    if (documentOutput && *documentOutput) return std::u16string(dx::wideView(documentOutput));
    // "FILE:" asks the user for a name; with nobody to ask, the job is cancelled.
    if (dx::equalsNoCase(printer.portName, u"FILE:")) return SetLastError(ERROR_CANCELLED), std::nullopt;
    if (printer.portName.size() > 2 && printer.portName[1] == u':' && printer.portName.back() != u':') return printer.portName;
    // Device ports (LPT1:, COM1:) have no device on this machine.
    return SetLastError(ERROR_NOT_SUPPORTED), std::nullopt;
}

bool outputReachable(const std::u16string& output) {
    auto host = dx::hostPath(output);
    std::error_code error;
    if (host && std::filesystem::is_directory(std::filesystem::path(*host).parent_path(), error)) return true;
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
}

int createSpoolFile(const std::u16string& spoolPath) {
    auto host = dx::hostPath(spoolPath);
    if (!host) return SetLastError(ERROR_PATH_NOT_FOUND), -1;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(*host).parent_path(), error);
    int fd = ::open(host->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) SetLastError(dx::fileErrorFromErrno(errno));
    return fd;
}

namespace {

void removeSpoolFile(const JobRecord& job) {
    if (auto host = dx::hostPath(job.spoolPath)) ::unlink(host->c_str());
}

// Copies the spool file into the output's replacement; false with the last error set.
bool copySpool(const std::string& spoolHost, dx::AtomicFile& output) {
    int fd = ::open(spoolHost.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return SetLastError(dx::fileErrorFromErrno(errno)), false;
    std::vector<BYTE> block(64 * 1024);
    bool ok = true;
    for (;;) {
        ssize_t got = ::read(fd, block.data(), block.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            SetLastError(dx::fileErrorFromErrno(errno));
            ok = false;
        }
        if (got <= 0) break;
        if (!output.write(block.data(), static_cast<size_t>(got))) {
            ok = false;
            break;
        }
    }
    ::close(fd);
    return ok;
}

}  // namespace

BOOL printSpooledJob(std::u16string_view printer, const JobRecord& job) {
    auto outputHost = dx::hostPath(job.outputPath);
    auto spoolHost = dx::hostPath(job.spoolPath);
    dx::AtomicFile output;
    bool ok = outputHost && spoolHost;
    if (!ok) SetLastError(ERROR_PATH_NOT_FOUND);
    ok = ok && output.begin(*outputHost) && copySpool(*spoolHost, output);
    // A job deleted while it was being printed leaves no output.
    if (ok && !readJobStatus(printer, job.id)) {
        SetLastError(ERROR_PRINT_CANCELLED);
        ok = false;
    }
    if (ok) ok = output.commit();
    else output.abandon();
    DWORD error = GetLastError();
    discardJob(printer, job);
    SetLastError(error);
    return ok ? TRUE : FALSE;
}

// Ends the spooling of a job: a paused job waits in the queue until it is
// resumed, any other is printed now.
BOOL endSpooling(std::u16string_view printer, DWORD id) {
    bool print = false;
    LONG status = updateJobRecord(printer, id, [&](JobRecord& job) -> std::optional<DWORD> {
        job.status &= ~JOB_STATUS_SPOOLING;
        job.addedForCaller = false;
        print = !(job.status & JOB_STATUS_PAUSED);
        // This process prints it now; a paused job waits with nobody writing it.
        if (print) job.status |= JOB_STATUS_PRINTING, takeOverJob(job);
        else job.writerProcess = 0, job.writerStart = 0;
        return PRINTER_CHANGE_SET_JOB;
    });
    if (status == ERROR_INVALID_PARAMETER) return SetLastError(ERROR_PRINT_CANCELLED), FALSE;
    if (status != ERROR_SUCCESS) {
        discardJob(printer, id);
        return SetLastError(static_cast<DWORD>(status)), FALSE;
    }
    if (!print) return TRUE;
    auto record = readJobRecord(printer, id);
    if (!record) return SetLastError(ERROR_PRINT_CANCELLED), FALSE;
    return printSpooledJob(printer, *record);
}

void discardJob(std::u16string_view printer, const JobRecord& job) {
    removeSpoolFile(job);
    removeJobRecord(printer, job.id);
}

void discardJob(std::u16string_view printer, DWORD id) {
    forgetRunningPages(id);
    if (auto job = readJobRecord(printer, id)) discardJob(printer, *job);
}

}  // namespace dx::spooler
