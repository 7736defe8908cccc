// The job info levels 1, 2 and 3 as GetJobW and EnumJobsW answer them.
#pragma once

#include "info_buffer.h"
#include "job_queue.h"
#include "printer_store.h"

#include <vector>

namespace dx::spooler {

// The size of one record of a level; 0 for a level the spooler does not answer.
DWORD jobInfoSize(DWORD level);

// The bytes one job takes at a level, counted by the packer with no buffer
// (room to align every string and the DEVMODE), so that a buffer of that size
// always takes it.
size_t jobInfoNeeded(DWORD level, const PrinterRecord& printer, const JobRecord& job);

// Packs the job at `index` of `queue` (its position is index + 1; level 3
// names the next job of the queue).
void packJobInfo(InfoBuffer& info, DWORD slot, DWORD level, const PrinterRecord& printer,
                 const std::vector<JobRecord>& queue, size_t index);

}  // namespace dx::spooler
