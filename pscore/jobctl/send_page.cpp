#include "access/ps_model_data.h"
#include "jobctl/job_control.h"
#include "jobctl/job_state.h"
#include "jobctl/page_counters.h"
#include "output/output_core.h"
#include "spool/output_hooks.h"
#include "output/ps_formatter.h"
#include <win/errors.h>

namespace pscore {
namespace jobctl {
namespace {

constexpr DWORD kEventSheetEnd = 3, kEventPageEnd = 32773;

bool hasPageStartProgram(const PdlPdev* pdev) {
    return psModelRecord(pdev->prefix.pHostObject).pJobEvents[2] != nullptr;
}

}  // namespace

BOOL endPageOnSheet(PdlPdev* pdev) {
    BOOL ok = pdlFormat(pdev, "/fNUpDone %d def\r\n", pdev->iSheetPosition <= 0 ? 1 : 0) >= 0;
    if (pdev->iSheetPosition <= 0) ++pdev->iSheetsCompleted;
    if (pdev->iSheetPosition < 0) {
        // A forced end of a sheet.
        ok = pdlWriteString(pdev, "showpage\n", kModeGenerator) && ok;
        pdev->iSheetPosition = 0;
    } else {
        ok = runEvent(pdev, kEventPageEnd) && ok;
    }
    if (pdev->iSheetPosition == 0 || !hasPageStartProgram(pdev)) {
        pdev->flags2 &= ~kPageBegunByTemplate;
        // EPS output has one page: nothing further is begun.
        if (epsOutput(pdev)) pdev->flags |= kJobPageOutputClosed;
        ok = runEvent(pdev, kEventSheetEnd) && ok;
        // A page inside its own save gets the document's device back from
        // its restore; any other sheet returns to it itself, so that no page
        // depends on the sheets printed before it.
        const JobControlServices& services = pdlJobControlServices();
        if (!pagesInOwnSave(pdev)) ok = services.returnToDocumentDevice(pdev) && ok;
    }
    return ok;
}

bool pageTextEnds(const PdlPdev* pdev) {
    return !downloadingFont(pdev) && !(pdev->flags & (kJobPageOutputClosed | kJobAppPostScript)) &&
           (pdev->flags & kJobPageStarted) && !epsPrinting(pdev);
}

BOOL endPageText(PdlPdev* pdev) {
    const JobControlServices& services = pdlJobControlServices();
    BOOL ok = endPageOnSheet(pdev);
    if (pagesInOwnSave(pdev)) services.resetDrawingState(pdev);
    services.resetGraphicsState(pdev);
    pdev->flags &= ~kJobPageOutputBegun;
    pdev->flags2 &= ~kPageOutputBegun;
    if (pdev->templateModeFlags[kModeFlagB]) copyLiveToSecond(pdev);
    pdlAdvancePageCounters(pdev, 1);
    return ok;
}

}  // namespace jobctl

BOOL pdlSendPageOf(PdlPdev* pdev) noexcept {
    using namespace jobctl;
    const OutputScope output(pdev);
    pdev->fPageOpen = 0;
    if (pdev->fDocumentRefused) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    if (!pageTextEnds(pdev)) return TRUE;
    BOOL ok = endPageText(pdev);
    pdlSpoolerEndPage(pdev);
    return output.answer(ok);
}

extern "C" BOOL pdlSendPage(SURFOBJ* surface) noexcept {
    if (!surface || !surface->dhpdev) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return pdlSendPageOf(reinterpret_cast<PdlPdev*>(surface->dhpdev));
}

BOOL pdlStartPageOf(PdlPdev* pdev) noexcept {
    const OutputScope output(pdev);
    pdlSpoolerStartPage(pdev);
    pdev->flags &= ~kJobPostScriptIgnore;
    pdev->flags |= kJobPageStarted;
    ++pdev->iApplicationPage;
    // A page that cannot begin fails here, so the application learns of it
    // at StartPage and not from a job without its header.
    BOOL begun = pdlBeginPage(pdev);
    if (!begun || (pdev->flags & kJobNoOutput)) return FALSE;
    pdev->fPageOpen = 1;
    return output.answer(TRUE);
}

extern "C" BOOL pdlStartPage(SURFOBJ* surface) noexcept {
    if (!surface || !surface->dhpdev) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return pdlStartPageOf(reinterpret_cast<PdlPdev*>(surface->dhpdev));
}

}  // namespace pscore
