// Printing a spooled job: its spool file is copied to the job's output
// through a new file that replaces the output only when all of it is there,
// then the spool file and the job's record go.
#pragma once

#include "job_queue.h"
#include "printer_store.h"

#include <optional>
#include <string>

namespace dx::spooler {

// Where a job's bytes go: the document's output name, else the printer's
// port when it is a path; nothing, with the last error set, when there is no such place.
std::optional<std::u16string> jobOutputOf(const PrinterRecord& printer, const WCHAR* documentOutput);

// Whether a job can be printed to `output`: inside the machine root, in a
// directory that exists; false with ERROR_PATH_NOT_FOUND otherwise.
bool outputReachable(const std::u16string& output);

// Creates a job's spool file (and the spool directory); the open descriptor, or -1 with the last error set.
int createSpoolFile(const std::u16string& spoolPath);

// Prints a job whose spooling ended; FALSE with the last error set when it
// could not be (ERROR_PRINT_CANCELLED when it was deleted meanwhile). The
// job leaves the queue either way.
BOOL printSpooledJob(std::u16string_view printer, const JobRecord& job);

// Ends the spooling of a job (its writer's EndDocPrinter, or ScheduleJob):
// a paused job waits in the queue until it is resumed, any other is printed now.
BOOL endSpooling(std::u16string_view printer, DWORD id);

// Removes a job's record and spool file without printing it.
void discardJob(std::u16string_view printer, const JobRecord& job);
void discardJob(std::u16string_view printer, DWORD id);

}  // namespace dx::spooler
