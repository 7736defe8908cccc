/*
 * Keeps each exposed page counter twice, as a PDEV field and as a setting in the live copy. The
 * field is changed first and the setting is then written from it, so both agree after either call.
 * The reset has to come before the first advance, which only adds to what is there.
 */
#include "jobctl/page_counters.h"

#include "access/settings_by_id.h"

namespace pscore {
namespace {

void mirrorPageNumbers(PdlPdev* pdev) {
    const ds::HostObject* host = pdev->prefix.pHostObject;
    BYTE* live = pdev->prefix.pDevmode;
    settings::set_iPhysicalPageNumber(host, live, pdev->iPhysicalPage);
    settings::set_iJobPageNumber(host, live, pdev->iJobPage);
}

}  // namespace

void pdlResetPageCounters(PdlPdev* pdev) noexcept {
    pdev->iInstructionPage = 0;
    pdev->iSavedJobPage = -1;
    pdev->iPhysicalPage = 1;
    pdev->iJobPage = 1;
    pdev->iTotalJobPages = 0;
    pdev->iTotalPhysicalPages = 0;
    pdev->fInsertedBlankPage = 0;
    pdev->iCopyNumber = 1;
    const ds::HostObject* host = pdev->prefix.pHostObject;
    BYTE* live = pdev->prefix.pDevmode;
    settings::set_iInstructionPageNumber(host, live, pdev->iInstructionPage);
    settings::set_iTotalJobPages(host, live, pdev->iTotalJobPages);
    settings::set_iTotalPhysicalPages(host, live, pdev->iTotalPhysicalPages);
    settings::set_iInsertedBlankPage(host, live, pdev->fInsertedBlankPage);
    settings::set_iCopyNumber(host, live, pdev->iCopyNumber);
    mirrorPageNumbers(pdev);
}

// After a reset both numbers are 1; endPageText passes 1 when a page's text ends, so the next page
// sees 2 and 2. The totals and the copy number stay as they are.
void pdlAdvancePageCounters(PdlPdev* pdev, LONG n) noexcept {
    pdev->iPhysicalPage += n;
    pdev->iJobPage += n;
    mirrorPageNumbers(pdev);
}

}  // namespace pscore
