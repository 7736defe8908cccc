#include "jobctl/job_services.h"

#include <cstring>

#include "jobctl/job_state.h"

namespace pscore {
namespace {

JobControlServices& boundServices() {
    static JobControlServices services{};
    return services;
}

}  // namespace

void pdlSetJobControlServices(const JobControlServices& services) noexcept { boundServices() = services; }
const JobControlServices& pdlJobControlServices() noexcept { return boundServices(); }

namespace jobctl {

void copyLiveToSecond(PdlPdev* pdev) {
    if (BYTE* second = secondCopy(pdev)) std::memcpy(second, pdev->prefix.pDevmode, pdev->prefix.iSettingsSize);
}

void fillSecondCopy(PdlPdev* pdev, BYTE value) {
    if (BYTE* second = secondCopy(pdev)) std::memset(second, value, pdev->prefix.iSettingsSize);
}

BOOL runEvent(PdlPdev* pdev, DWORD event) {
    auto run = pdlJobControlServices().runEvent;
    return run ? run(pdev, event) : FALSE;
}

bool templatesNeedHooks(const PdlPdev* pdev) {
    SettingsSource live = liveSettings(pdev);
    constexpr INT kMacroId = 1028, kMacroMode = 1029, kOverlayAsForm = 3204;
    LONG macroMode = readStoredSetting(live, kMacroMode);
    // A capture (macro mode 1), an overlay sent as a form, or an overlay
    // inserted on every page.
    return macroMode == 1 || readStoredSetting(live, kOverlayAsForm) != 0 ||
           (macroMode == 0 && readStoredSetting(live, kMacroId) != 0);
}

}  // namespace jobctl
}  // namespace pscore
