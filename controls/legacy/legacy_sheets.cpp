// The look's life with the own sheets that run with it: the first sheet
// starts from a clean set, each run refreshes the colours, the last one to
// end frees them. Sheets may run one inside another (a sheet opened from a
// sheet's dialog); the count is atomic as sheets of several threads may
// start and end at once.
#include "legacy/legacy_parts.h"

#include <atomic>

namespace uic {
namespace {

std::atomic<LONG> running{0};

}  // namespace

void BeginLegacySheet(HINSTANCE instance) noexcept {
    if (running.load() == 0) ResetLegacyLook();
    running.fetch_add(1);
    BuildLegacyColours(instance);
}

void EndLegacySheet() noexcept {
    LONG one = 1;
    if (running.compare_exchange_strong(one, 0)) {
        FreeLegacyColours();
        return;
    }
    if (running.load() > 0) running.fetch_sub(1);
}

LONG RunningLegacySheets() noexcept { return running.load(); }

}  // namespace uic
