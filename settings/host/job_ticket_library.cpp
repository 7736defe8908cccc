/*
 * Loads the library through hostServices() and fills one process-wide record with its entry
 * points. The first call alone decides, even when its name is empty or the load fails; later calls
 * only raise the counter.
 */
#include "host/job_ticket_library.h"

#include "settings/host_cache.h"
#include "settings/host_services.h"

#include <atomic>
#include <mutex>

namespace ds {

// The order is the index into entries: _GetOverrideCount@4 stands third, so its address is
// entries[2].
const char* const kJobTicketEntryNames[kJobTicketEntryCount] = {
    "_LoadJobTicketFileW@64", "_SaveJobTicketFileW@8", "_GetOverrideCount@4", "_GetOverrideDataAtIndexW@12",
    "_DeleteOverrideDataAtIndex@8", "_AddOverrideDataW@8", "_GetPageOverrideDataAtPageNumberW@12",
    "_GetSheetInsertOverrideDataAfterPageNumberW@12", "_GetDefaultSettingsW@8", "_SetDefaultSettingsW@8",
    "_GetJobTicketValueW@20", "_SetJobTicketValueW@16", "_DeleteJobTicketEntryW@12", "_ClearAllJobTickets@4",
    "_FreeJobTicket@4"};

namespace {

std::atomic<LONG> bindCalls{0};
std::once_flag bound;
JobTicketLibrary library{};

void bind(LPCWSTR fileName) noexcept {
    const HostServices& s = hostServices();
    if (fileName == nullptr || fileName[0] == 0) return;
    library.module = s.load(fileName);
    if (library.module == nullptr) return;
    for (int i = 0; i < kJobTicketEntryCount; ++i) library.entries[i] = s.symbol(library.module, kJobTicketEntryNames[i]);
}

}  // namespace

const JobTicketLibrary& jobTicketLibrary() noexcept { return library; }
LONG jobTicketBindCalls() noexcept { return bindCalls.load(); }

}  // namespace ds

extern "C" void piBindJobTicketLibrary(LPCWSTR fileName) noexcept {
    // Counted before call_once, so calls that bind nothing show up too.
    ds::bindCalls.fetch_add(1);
    try {
        std::call_once(ds::bound, [fileName] { ds::bind(fileName); });
    } catch (...) {
    }
}
