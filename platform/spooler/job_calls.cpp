// The job queue calls: GetJobW, EnumJobsW and SetJobW on any handle of the
// printer, AddJobW and ScheduleJob for a spool file the caller fills itself.
// A job's owner is the process that started it (one user owns this machine,
// so the process stands for the user's session); others need a handle
// opened to administer the printer to change or delete it.
#include "dx/text.h"
#include "job_info.h"
#include "job_output.h"
#include "job_queue.h"
#include "printer_handle.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

using namespace dx::spooler;

namespace {

BOOL fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

template <class Call>
BOOL guarded(Call call) noexcept {
    try {
        return call();
    } catch (...) {
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

bool ownsJob(const JobRecord& job) {
    return job.ownerProcess == currentProcess() && job.ownerStart == currentProcessStart();
}

// The fields of levels 1 and 2 a caller may change: the document name, the
// data type, the priority and (administrators only) the position.
struct JobChanges {
    const WCHAR* document = nullptr;
    const WCHAR* datatype = nullptr;
    DWORD priority = NO_PRIORITY;
    DWORD position = JOB_POSITION_UNSPECIFIED;
};

DWORD readChanges(DWORD level, LPBYTE data, JobChanges& changes) {
    if (level == 1) {
        JOB_INFO_1W info;
        std::memcpy(&info, data, sizeof info);
        changes = {info.pDocument, info.pDatatype, info.Priority, info.Position};
    } else if (level == 2) {
        JOB_INFO_2W info;
        std::memcpy(&info, data, sizeof info);
        changes = {info.pDocument, info.pDatatype, info.Priority, info.Position};
    }
    if (changes.datatype && !dx::equalsNoCase(dx::wideView(changes.datatype), u"RAW")) return ERROR_INVALID_DATATYPE;
    if (changes.priority != NO_PRIORITY && changes.priority > MAX_PRIORITY) return ERROR_INVALID_PRIORITY;
    return ERROR_SUCCESS;
}

DWORD applyChanges(const PrinterObject& printer, DWORD id, const JobChanges& changes) {
    LONG status = updateJobRecord(printer.name, id, [&](JobRecord& job) -> std::optional<DWORD> {
        if (changes.document) job.document = dx::wideView(changes.document);
        if (changes.datatype) job.datatype = dx::wideView(changes.datatype);
        if (changes.priority != NO_PRIORITY) job.priority = changes.priority;
        return PRINTER_CHANGE_SET_JOB;
    });
    if (status == ERROR_SUCCESS && changes.position != JOB_POSITION_UNSPECIFIED) status = moveJob(printer.name, id, changes.position);
    return static_cast<DWORD>(status);
}

// Level-0 commands. A resumed job whose spooling ended is printed by the resuming call.
DWORD runCommand(const PrinterObject& printer, DWORD id, DWORD command) {
    if (command == JOB_CONTROL_CANCEL || command == JOB_CONTROL_DELETE) {
        auto job = readJobRecord(printer.name, id);
        if (!job) return ERROR_INVALID_PARAMETER;
        // Its writer's next call fails; a spool file still open there is unlinked only.
        discardJob(printer.name, *job);
        return ERROR_SUCCESS;
    }
    bool print = false;
    LONG status = updateJobRecord(printer.name, id, [&](JobRecord& job) -> std::optional<DWORD> {
        if (command == JOB_CONTROL_PAUSE) job.status |= JOB_STATUS_PAUSED;
        if (command == JOB_CONTROL_RESUME && (job.status & JOB_STATUS_PAUSED)) {
            job.status &= ~JOB_STATUS_PAUSED;
            print = !(job.status & (JOB_STATUS_SPOOLING | JOB_STATUS_PRINTING));
            if (print) job.status |= JOB_STATUS_PRINTING;
            if (print) takeOverJob(job);
        }
        // A restart prints the job from its start: every job here is printed whole, so nothing more is owed.
        return PRINTER_CHANGE_SET_JOB;
    });
    if (status != ERROR_SUCCESS || !print) return static_cast<DWORD>(status);
    auto job = readJobRecord(printer.name, id);
    if (!job) return ERROR_PRINT_CANCELLED;
    return printSpooledJob(printer.name, *job) ? ERROR_SUCCESS : GetLastError();
}

// `count` jobs of the queue from `first` at a level. The size is counted
// first, so that a size query answers what the read then takes.
BOOL answerJobs(LPBYTE buffer, DWORD size, LPDWORD pcbNeeded, DWORD level, const PrinterRecord& printer,
                const std::vector<JobRecord>& queue, size_t first, DWORD count) {
    size_t needed = 0;
    for (DWORD i = 0; i < count; ++i) needed += jobInfoNeeded(level, printer, queue[first + i]);
    if (needed > 0xffffffffu) return fail(ERROR_NOT_ENOUGH_MEMORY);
    *pcbNeeded = static_cast<DWORD>(needed);
    if (needed == 0) return TRUE;
    if (!buffer || size < needed) return fail(ERROR_INSUFFICIENT_BUFFER);
    InfoBuffer info(buffer, size, jobInfoSize(level), count);
    for (DWORD i = 0; i < count; ++i) packJobInfo(info, i, level, printer, queue, first + i);
    if (!info.fits()) return fail(ERROR_INSUFFICIENT_BUFFER);  // counted short: never expected
    return TRUE;
}

BOOL setJob(HANDLE hPrinter, DWORD id, DWORD level, LPBYTE data, DWORD command) {
    auto printer = printerForCall(hPrinter, PRINTER_ACCESS_USE);
    if (!printer) return FALSE;
    if (level > 2) return fail(ERROR_INVALID_LEVEL);
    if (command > JOB_CONTROL_DELETE) return fail(ERROR_INVALID_PARAMETER);
    if ((level == 0 && command == 0) || (level != 0 && !data)) return fail(ERROR_INVALID_PARAMETER);
    JobChanges changes;
    if (level != 0)
        if (DWORD error = readChanges(level, data, changes)) return fail(error);
    auto job = readJobRecord(printer->name, id);
    if (!job) return fail(ERROR_INVALID_PARAMETER);
    const bool administers = (printer->access & PRINTER_ACCESS_ADMINISTER) != 0;
    if (!administers && !ownsJob(*job)) return fail(ERROR_ACCESS_DENIED);
    // Reordering the queue changes other users' jobs too.
    if (!administers && changes.position != JOB_POSITION_UNSPECIFIED) return fail(ERROR_ACCESS_DENIED);
    if (level != 0)
        if (DWORD error = applyChanges(*printer, id, changes)) return fail(error);
    if (command != 0)
        if (DWORD error = runCommand(*printer, id, command)) return fail(error);
    return TRUE;
}

// AddJobW's spool file for a printer whose jobs go to a file here.
BOOL addJob(HANDLE hPrinter, DWORD level, LPBYTE data, DWORD size, LPDWORD pcbNeeded) {
    auto printer = printerForCall(hPrinter, PRINTER_ACCESS_USE);
    if (!printer) return FALSE;
    if (printer->jobId) return fail(ERROR_INVALID_HANDLE);
    if (level != 1) return fail(ERROR_INVALID_LEVEL);
    if (!pcbNeeded) return fail(ERROR_INVALID_PARAMETER);
    auto record = readPrinter(printer->name);
    if (!record) return fail(ERROR_PRINTER_DELETED);
    if (record->attributes & PRINTER_ATTRIBUTE_DIRECT) return fail(ERROR_INVALID_ACCESS);
    // A port that asks for a file name ("FILE:") cannot take a job without a document.
    auto output = jobOutputOf(*record, nullptr);
    if (!output) return fail(ERROR_NOT_SUPPORTED);
    if (!outputReachable(*output)) return FALSE;
    // Counted for the widest id, so that the id the job gets always fits.
    const std::u16string samplePath = spoolFilePath(0xffffffffu);
    const DWORD needed = static_cast<DWORD>(sizeof(ADDJOB_INFO_1W) + (samplePath.size() + 1) * sizeof(WCHAR));
    *pcbNeeded = needed;
    if (!data || size < needed) return fail(ERROR_INSUFFICIENT_BUFFER);

    std::lock_guard lock(printer->mutex);
    JobRecord job = newJobRecord(*record, printer->defaults.devmode, u"RAW");
    job.id = nextJobId();
    if (!job.id) return FALSE;  // the last error says why
    job.outputPath = *output;
    job.spoolPath = spoolFilePath(job.id);
    job.addedForCaller = true;
    // The record first: a spool file without one is debris that a reader of the queue removes.
    if (LONG status = addJobRecord(printer->name, job)) return fail(static_cast<DWORD>(status));
    int fd = createSpoolFile(job.spoolPath);
    if (fd < 0) {
        DWORD error = GetLastError();
        discardJob(printer->name, job);
        return fail(error);
    }
    ::close(fd);
    printer->addedJobs.insert(job.id);
    InfoBuffer info(data, size, sizeof(ADDJOB_INFO_1W), 1);
    info.storeRecord(0, ADDJOB_INFO_1W{info.string(job.spoolPath), job.id});
    if (!finishInfo(info, pcbNeeded)) return FALSE;
    *pcbNeeded = needed;  // asked for again, the size that always fits
    return TRUE;
}

BOOL scheduleJob(HANDLE hPrinter, DWORD id) {
    auto printer = printerForCall(hPrinter, PRINTER_ACCESS_USE);
    if (!printer) return FALSE;
    {
        std::lock_guard lock(printer->mutex);
        if (!printer->addedJobs.erase(id)) return fail(ERROR_SPL_NO_ADDJOB);
    }
    return endSpooling(printer->name, id);
}

}  // namespace

DX_API BOOL GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded) noexcept {
    if (pcbNeeded) *pcbNeeded = 0;
    return guarded([&] {
        auto printer = printerForCall(hPrinter, PRINTER_ACCESS_USE);
        if (!printer) return FALSE;
        DWORD size = jobInfoSize(Level);
        if (!size) return fail(ERROR_INVALID_LEVEL);
        if (!pcbNeeded) return fail(ERROR_INVALID_PARAMETER);
        auto record = readPrinter(printer->name);
        if (!record) return fail(ERROR_PRINTER_DELETED);
        std::vector<JobRecord> queue = readQueue(printer->name);
        auto found = std::find_if(queue.begin(), queue.end(), [&](const JobRecord& j) { return j.id == JobId; });
        if (JobId == 0 || found == queue.end()) return fail(ERROR_INVALID_PARAMETER);
        const size_t index = static_cast<size_t>(found - queue.begin());
        return answerJobs(pJob, cbBuf, pcbNeeded, Level, *record, queue, index, 1);
    });
}

DX_API BOOL EnumJobsW(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level, LPBYTE pJob, DWORD cbBuf,
                      LPDWORD pcbNeeded, LPDWORD pcReturned) noexcept {
    if (pcbNeeded) *pcbNeeded = 0;
    if (pcReturned) *pcReturned = 0;
    return guarded([&] {
        auto printer = printerForCall(hPrinter, PRINTER_ACCESS_USE);
        if (!printer) return FALSE;
        DWORD size = jobInfoSize(Level);
        if (!size) return fail(ERROR_INVALID_LEVEL);
        if (!pcbNeeded || !pcReturned) return fail(ERROR_INVALID_PARAMETER);
        auto record = readPrinter(printer->name);
        if (!record) return fail(ERROR_PRINTER_DELETED);
        std::vector<JobRecord> queue = readQueue(printer->name);
        // Jobs FirstJob (0 the first of the queue) onwards, at most NoJobs of them.
        size_t first = std::min<size_t>(FirstJob, queue.size());
        DWORD count = static_cast<DWORD>(std::min<size_t>(NoJobs, queue.size() - first));
        if (!answerJobs(pJob, cbBuf, pcbNeeded, Level, *record, queue, first, count)) return FALSE;
        *pcReturned = count;
        return TRUE;
    });
}

DX_API BOOL SetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD Command) noexcept {
    return guarded([&] { return setJob(hPrinter, JobId, Level, pJob, Command); });
}

DX_API BOOL AddJobW(HANDLE hPrinter, DWORD Level, LPBYTE pData, DWORD cbBuf, LPDWORD pcbNeeded) noexcept {
    if (pcbNeeded) *pcbNeeded = 0;
    return guarded([&] { return addJob(hPrinter, Level, pData, cbBuf, pcbNeeded); });
}

DX_API BOOL ScheduleJob(HANDLE hPrinter, DWORD JobId) noexcept {
    return guarded([&] { return scheduleJob(hPrinter, JobId); });
}
