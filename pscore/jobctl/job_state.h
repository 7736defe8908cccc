// The conditions job and page control decides on, read from the record and
// its live settings. Internal to job and page control.
#pragma once

#include "access/settings_by_id.h"
#include "jobctl/job_services.h"
#include "pdev/pdl_pdev.h"

namespace pscore::jobctl {

// EPS output by destination or macro: iOutputDestination (remapped) 2 or iMacroMode 1.
inline bool epsOutput(const PdlPdev* pdev) {
    return settings::iOutputDestination(pdev) == 2 || settings::iMacroMode(pdev) == 1;
}
// EPS printing without the special pass-through.
inline bool epsPrinting(const PdlPdev* pdev) { return (pdev->flags & kJobEpsPrinting) && !pdev->fSpecialPassThrough; }
inline bool downloadingFont(const PdlPdev* pdev) { return settings::fDownloadingFont(pdev) != 0; }
inline bool pageDeviceQueryArmed(const PdlPdev* pdev) { return (pdev->flags2 & kPagePageDeviceQueryArmed) != 0; }
// Each page inside its own save: fonts are sent again on every page.
inline bool pagesInOwnSave(const PdlPdev* pdev) { return settings::fPerPage(pdev) || settings::fDSC(pdev) > 1; }

// Template mode flags A and B: copy the live settings into the second copy
// when a page begins (A) or ends (B).
inline constexpr int kModeFlagA = 0;
inline constexpr int kModeFlagB = 1;

// The second settings copy follows the live one.
inline BYTE* secondCopy(PdlPdev* pdev) {
    if (!pdev->prefix.pDevmode || pdev->prefix.iSettingsSize == 0) return nullptr;
    return pdev->prefix.pDevmode + pdev->prefix.iSettingsSize;
}
void copyLiveToSecond(PdlPdev* pdev);
void fillSecondCopy(PdlPdev* pdev, BYTE value);

// An event run through the bound services; false when it failed.
BOOL runEvent(PdlPdev* pdev, DWORD event);

// Ends the page's sheet as SendPage and a finishing EndDoc do: the N-up
// flag, the page or sheet end programs. False when a write failed.
BOOL endPageOnSheet(PdlPdev* pdev);
// Whether SendPage ends page text: a page of the generator's own job, begun
// by StartPage, not closed (EPS output holds one page).
bool pageTextEnds(const PdlPdev* pdev);
// The page's text ended as SendPage ends it, without the output hooks' page
// end: the page end programs, the state a page leaves, the page counters.
BOOL endPageText(PdlPdev* pdev);

// The document setup once per document: job start, job control, header.
BOOL sendDocumentSetup(PdlPdev* pdev);

// The templates need the output hooks: an overlay is captured or inserted.
bool templatesNeedHooks(const PdlPdev* pdev);

}  // namespace pscore::jobctl
