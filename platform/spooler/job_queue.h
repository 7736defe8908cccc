// The job queue of each printer, kept in the registry of the machine root so
// that every handle and every process sees the same jobs: one key per job
// under the Print key's Queues key, each change one registry transaction.
// A lookup that finds nothing ends its transaction without writing, never
// with an abort, so that it does not fail a group it was called in.
// A job being spooled or printed records the process doing it, its writer;
// a record whose writer is gone (or that names none while it is spooled or
// printed) is dropped with its spool file when the queue is read, and spool
// files that no record names are removed then too.
#pragma once

#include "win/spooler.h"
#include "dx/process_identity.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dx::spooler {

struct JobRecord {
    DWORD id = 0;
    std::u16string document;
    std::u16string datatype = u"RAW";
    std::u16string userName;
    std::u16string machineName;
    std::u16string outputPath;  // where the job is printed (a Windows path)
    std::u16string spoolPath;   // the spool file holding its bytes (a Windows path)
    std::vector<BYTE> devmode;  // empty: none
    DWORD status = JOB_STATUS_SPOOLING;
    DWORD priority = DEF_PRIORITY;
    DWORD order = 0;  // place in the queue: lower first
    DWORD totalPages = 0;
    DWORD pagesPrinted = 0;
    SYSTEMTIME submitted{};
    ULONGLONG submittedTicks = 0;  // milliseconds since 1601, for the job's running time
    DWORD writerProcess = 0;       // who spools or prints it; 0 only while it waits paused
    ULONGLONG writerStart = 0;     // the writer process's start time, against reused ids
    bool addedForCaller = false;   // handed out by AddJobW, waiting for ScheduleJob
    DWORD ownerProcess = 0;        // the process that started it, its owner
    ULONGLONG ownerStart = 0;
};

struct PrinterRecord;

// A job id unique on the machine; 0 with the store's error as the last
// error (ERROR_BUSY for a store another process holds) when none can be had.
DWORD nextJobId();

// The record of a job a handle starts (StartDocPrinterW or AddJobW), not
// yet stored: this process its writer and owner, the handle's DEVMODE or else
// the printer's, the printer's default priority, submitted now.
JobRecord newJobRecord(const PrinterRecord& printer, const std::vector<BYTE>& handleDevmode, std::u16string datatype);

// Milliseconds since 1601: the clock of a job's submission and running time.
ULONGLONG nowMillis();

// Where the spool file of a job lives.
std::u16string spoolFilePath(DWORD id);

// Stores a new record (and notes PRINTER_CHANGE_ADD_JOB); answers a registry error.
LONG addJobRecord(std::u16string_view printer, JobRecord& record);
// Removes a record (noting PRINTER_CHANGE_DELETE_JOB); false when it was gone.
bool removeJobRecord(std::u16string_view printer, DWORD id);

// The page counts of a job this process writes run ahead of its record:
// StartPagePrinter and EndPagePrinter set them here, every record read in
// this process shows them, and the record's next change stores them, so a
// writer that is killed leaves the counts its record last stored.
void setRunningPages(DWORD id, DWORD totalPages, DWORD pagesPrinted);
void forgetRunningPages(DWORD id);

std::optional<JobRecord> readJobRecord(std::u16string_view printer, DWORD id);
// Only a job's status, for the writer's checks between its writes; nothing when it is gone.
std::optional<DWORD> readJobStatus(std::u16string_view printer, DWORD id);

// Reads a record, lets `edit` change it and writes it back, in one
// transaction. `edit` answers the change bits to note, or nothing to leave
// the record as it was. ERROR_INVALID_PARAMETER when the job is gone.
LONG updateJobRecord(std::u16string_view printer, DWORD id, const std::function<std::optional<DWORD>(JobRecord&)>& edit);
// The printer's jobs in queue order, those of writers that died dropped.
std::vector<JobRecord> readQueue(std::u16string_view printer);

// Moves a job to a 1-based place in the queue.
LONG moveJob(std::u16string_view printer, DWORD id, DWORD position);

// Removes every record of a printer (it is being deleted).
void removeQueue(std::u16string_view printer);

// Makes this process the job's writer: it prints the job from now on.
void takeOverJob(JobRecord& job);

using dx::processAlive;
// This process's id and start time.
DWORD currentProcess();
ULONGLONG currentProcessStart();

}  // namespace dx::spooler
