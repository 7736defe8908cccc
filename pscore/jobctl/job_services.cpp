/*
 * Holds the table of services that job control calls through, with helpers for the second settings
 * copy and for the hooks decision. The table has to be bound before the first runEvent; the other
 * helpers need only the PdlPdev.
 */
#include "jobctl/job_services.h"

#include <cstring>

#include <dx/function_table.h>

#include "jobctl/job_state.h"

namespace pscore {
namespace {

dx::BoundTable<JobControlServices> g_services{"job control services"};

}  // namespace

void pdlSetJobControlServices(const JobControlServices& s) noexcept {
    // Checked before the set, so a table with a missing entry never takes the place of the bound
    // one.
    dx::requireEntries(g_services.name(), s, s.runEvent, s.sheetStarts, s.pagesPerSheet, s.recomputePageMetrics, s.pageMetrics,
                       s.bindOutputHooks, s.emitInjections, s.clearFontDownloadState, s.resetDrawingState,
                       s.resetGraphicsState, s.flushFonts, s.forgetDownloadedFonts, s.freeSuppliedFonts,
                       s.returnToDocumentDevice);
    g_services.set(s);
}

const JobControlServices& pdlJobControlServices() noexcept { return g_services.get(); }

namespace jobctl {

// The buffer at pDevmode has to hold twice iSettingsSize bytes. Without settings secondCopy
// answers null and nothing is copied.
void copyLiveToSecond(PdlPdev* pdev) {
    if (BYTE* second = secondCopy(pdev)) std::memcpy(second, pdev->prefix.pDevmode, pdev->prefix.iSettingsSize);
}

void fillSecondCopy(PdlPdev* pdev, BYTE value) {
    if (BYTE* second = secondCopy(pdev)) std::memset(second, value, pdev->prefix.iSettingsSize);
}

BOOL runEvent(PdlPdev* pdev, DWORD event) {
    return pdlJobControlServices().runEvent(pdev, event);
}

bool templatesNeedHooks(const PdlPdev* pdev) {
    SettingsSource live = liveSettings(pdev);
    constexpr INT kMacroId = 1028, kMacroMode = 1029, kOverlayAsForm = 3204;
    // The macro id counts only in mode 0: mode 2 with id 3 and no form setting answers false.
    LONG macroMode = readStoredSetting(live, kMacroMode);
    // A capture (macro mode 1), an overlay sent as a form, or an overlay
    // inserted on every page.
    return macroMode == 1 || readStoredSetting(live, kOverlayAsForm) != 0 ||
           (macroMode == 0 && readStoredSetting(live, kMacroId) != 0);
}

}  // namespace jobctl
}  // namespace pscore
