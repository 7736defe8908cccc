// JOBTICKT.DLL: a job-ticket library for the binding test that exports five
// of the fifteen decorated names; the others stay unbound.
#include <dx/module.h>

namespace {

LONG loadJobTicketFile() noexcept { return 1; }
LONG getOverrideCount() noexcept { return 2; }
LONG getDefaultSettings() noexcept { return 3; }
LONG clearAllJobTickets() noexcept { return 4; }
LONG freeJobTicket() noexcept { return 5; }

const dx::ModuleExport kExports[] = {
    {"_LoadJobTicketFileW@64", 0, reinterpret_cast<void*>(&loadJobTicketFile)},
    {"_GetOverrideCount@4", 0, reinterpret_cast<void*>(&getOverrideCount)},
    {"_GetDefaultSettingsW@8", 0, reinterpret_cast<void*>(&getDefaultSettings)},
    {"_ClearAllJobTickets@4", 0, reinterpret_cast<void*>(&clearAllJobTickets)},
    {"_FreeJobTicket@4", 0, reinterpret_cast<void*>(&freeJobTicket)},
};

}  // namespace

DX_MODULE("JOBTICKT.DLL", nullptr, nullptr, kExports);
