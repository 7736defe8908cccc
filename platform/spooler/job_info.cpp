/*
 * Builds the job records of levels 1, 2 and 3 from a queue snapshot and its printer's record. The
 * same level functions serve two passes: jobInfoNeeded runs them over an InfoBuffer without memory
 * to count bytes, and packJobInfo runs them over the real buffer to fill a slot. A string added to
 * a level is therefore counted and packed by the same line. The spooled size and the running time
 * are worked out at the moment of the call, not read from the record.
 */
#include "job_info.h"

#include "dx/paths.h"
#include "win/time.h"

#include <sys/stat.h>

namespace dx::spooler {

// GetJobW and EnumJobsW turn the 0 into ERROR_INVALID_LEVEL before anything is counted or packed.
DWORD jobInfoSize(DWORD level) {
    switch (level) {
        case 1: return sizeof(JOB_INFO_1W);
        case 2: return sizeof(JOB_INFO_2W);
        case 3: return sizeof(JOB_INFO_3);
        default: return 0;
    }
}

namespace {

// The bytes spooled so far: the spool file's size, which grows as the writer writes.
DWORD spooledSize(const JobRecord& job) {
    auto host = dx::hostPath(job.spoolPath);
    struct stat st;
    // A spool file that is not there, or cannot be reached, counts as 0 bytes and does not fail
    // the query.
    if (!host || ::stat(host->c_str(), &st) != 0) return 0;
    // A size past 32 bits is held at 0xffffffff, since a plain cast would wrap it to a small
    // number.
    return st.st_size > 0xffffffffll ? 0xffffffffu : static_cast<DWORD>(st.st_size);
}

DWORD runningMillis(const JobRecord& job) {
    const ULONGLONG ticks = nowMillis();
    // Both times come from the wall clock, which can be set back after the job was submitted; the
    // unsigned difference would then wrap to a huge value, so 0 is answered.
    return ticks > job.submittedTicks ? static_cast<DWORD>(ticks - job.submittedTicks) : 0;
}

// The records with their pointers set (null while the buffer only counts).
JOB_INFO_1W level1(InfoBuffer& info, const PrinterRecord& printer, const JobRecord& job, DWORD position) {
    JOB_INFO_1W record{};
    record.JobId = job.id;
    record.pPrinterName = info.string(printer.name);
    record.pMachineName = info.string(job.machineName);
    record.pUserName = info.string(job.userName);
    record.pDocument = info.string(job.document);
    record.pDatatype = info.string(job.datatype);
    record.Status = job.status;
    record.Priority = job.priority;
    record.Position = position;
    record.TotalPages = job.totalPages;
    record.PagesPrinted = job.pagesPrinted;
    record.Submitted = job.submitted;
    return record;
}

JOB_INFO_2W level2(InfoBuffer& info, const PrinterRecord& printer, const JobRecord& job, DWORD position) {
    JOB_INFO_2W record{};
    record.JobId = job.id;
    record.pPrinterName = info.string(printer.name);
    record.pMachineName = info.string(job.machineName);
    record.pUserName = info.string(job.userName);
    record.pDocument = info.string(job.document);
    record.pNotifyName = info.string(job.userName);
    record.pDatatype = info.string(job.datatype);
    record.pPrintProcessor = info.string(printer.printProcessor);
    record.pParameters = info.string(printer.parameters);
    record.pDriverName = info.string(printer.driverName);
    // Without a DEVMODE the pointer stays null from the zeroed record.
    if (!job.devmode.empty())
        record.pDevMode = reinterpret_cast<DEVMODEW*>(info.bytes(job.devmode.data(), job.devmode.size()));
    record.Status = job.status;
    record.Priority = job.priority;
    record.Position = position;
    record.StartTime = printer.startTime;
    record.UntilTime = printer.untilTime;
    record.TotalPages = job.totalPages;
    record.Size = spooledSize(job);
    record.Submitted = job.submitted;
    record.Time = runningMillis(job);
    record.PagesPrinted = job.pagesPrinted;
    return record;
}

}  // namespace

size_t jobInfoNeeded(DWORD level, const PrinterRecord& printer, const JobRecord& job) {
    // With no buffer the packer only counts, as much as any placement can take.
    InfoBuffer counter(nullptr, 0, jobInfoSize(level), 1);
    // Position 0 will do for counting, as the field has a fixed size. Level 3 carries no strings,
    // so the record itself is all it needs.
    if (level == 1) level1(counter, printer, job, 0);
    if (level == 2) level2(counter, printer, job, 0);
    return counter.needed();
}

void packJobInfo(InfoBuffer& info, DWORD slot, DWORD level, const PrinterRecord& printer,
                 const std::vector<JobRecord>& queue, size_t index) {
    const JobRecord& job = queue[index];
    const DWORD position = static_cast<DWORD>(index + 1);
    switch (level) {
        case 1: info.storeRecord(slot, level1(info, printer, job, position)); break;
        case 2: info.storeRecord(slot, level2(info, printer, job, position)); break;
        case 3:
            // In a queue of ids 7 and 9, the record of 7 names 9 as the next job and the record of
            // 9 names 0, the end of the queue.
            info.storeRecord(slot, JOB_INFO_3{job.id, index + 1 < queue.size() ? queue[index + 1].id : 0, 0});
            break;
        default: break;
    }
}

}  // namespace dx::spooler
