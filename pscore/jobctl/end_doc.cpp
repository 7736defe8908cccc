#include "access/ps_model_data.h"
#include "filters/filter_stage.h"
#include "jobctl/job_control.h"
#include "jobctl/job_state.h"
#include "output/output_core.h"
#include "spool/output_hooks.h"
#include "spool/spool_stream.h"
#include "templates/template_run.h"
#include <win/errors.h>

namespace pscore {
namespace {

constexpr DWORD kEventJobTrailer = 1, kEventJobEnd = 32771;

constexpr DWORD bits(int from, int to) { return ((to >= 31 ? 0xFFFFFFFFu : (1u << (to + 1)) - 1)) & ~((1u << from) - 1); }
constexpr DWORD kJobFlagsClearedAtEndDoc = bits(2, 2) | bits(9, 11) | bits(14, 16) | bits(19, 21) | bits(24, 29);
constexpr DWORD kPageFlagsClearedAtEndDoc = bits(3, 3) | bits(5, 6) | bits(8, 9);

// The trailer, only after a header: a document without pages writes nothing.
BOOL sendTrailer(PdlPdev* pdev, bool aborting) {
    using namespace jobctl;
    BOOL ok = TRUE;
    // A document ends after its last EndPage, so a page begun now was begun by
    // drawing after it: it is ended whole, so that its page end closes what
    // its start opened (its save, a compressed stretch) before the trailer.
    // An aborted document may end inside its page, which is cut short below.
    if (!aborting && (pdev->flags2 & kPageOutputBegun) && pageTextEnds(pdev)) ok = endPageText(pdev);
    if (pdev->flags2 & kPageBegunByTemplate) {
        // A partial sheet is finished.
        pdev->iSheetPosition = -1;
        ok = endPageOnSheet(pdev);
    }
    if (pdev->iSheetPosition != 0 || epsOutput(pdev)) ok = pdlWriteString(pdev, "showpage\n", kModeGenerator) && ok;
    return runEvent(pdev, kEventJobTrailer) && ok;
}

// The model's end-of-document text, sent instead of job control (empty in this package).
BOOL sendEndDocText(PdlPdev* pdev) {
    if ((pdev->flags & kJobAppPostScript) || settings::iMacroMode(pdev) != 0 ||
        settings::iOutputDestination(pdev) == 2 || settings::fJobControl(pdev) != 0) {
        return TRUE;
    }
    std::string text = tplExpandHex(psModelRecord(pdev->prefix.pHostObject).pszEndDocText, 0);
    return text.empty() || pdlWrite(pdev, text.data(), static_cast<DWORD>(text.size()), kModeGenerator);
}

void endDocumentState(PdlPdev* pdev) {
    const JobControlServices& services = pdlJobControlServices();
    pdev->flags &= ~kJobFlagsClearedAtEndDoc;
    pdev->flags2 &= ~kPageFlagsClearedAtEndDoc;
    pdev->fSetupDone = 0;
    pdev->fPageOpen = 0;
    services.freeSuppliedFonts(pdev);
    services.forgetDownloadedFonts(pdev);
    jobctl::fillSecondCopy(pdev, 0xFF);
}

}  // namespace

BOOL pdlEndDocument(PdlPdev* pdev, FLONG flags) noexcept {
    using namespace jobctl;
    const OutputScope output(pdev);
    const JobControlServices& services = pdlJobControlServices();
    bool refused = pdev->fDocumentRefused != 0;
    pdev->flags2 |= kPageDocumentEnding;
    BOOL ok = services.flushFonts(pdev);
    bool headerSent = (pdev->flags & kJobDocumentSetupSent) != 0;
    if (!downloadingFont(pdev) && headerSent) ok = sendTrailer(pdev, (flags & ED_ABORTDOC) != 0) && ok;
    if (headerSent) ok = sendEndDocText(pdev) && ok;
    ok = pdlFlushFilters(pdev) && ok;
    ok = pdlSpoolFlush(pdev) && ok;
    // The job end closes what the job start opened (a capture): only after a header.
    if (pdev->fSetupDone) {
        ok = runEvent(pdev, kEventJobEnd) && ok;
        // Whatever the job end wrote leaves before the hooks close.
        ok = pdlFlushFilters(pdev) && pdlSpoolFlush(pdev) && ok;
    }
    pdlUnbindSpoolerDll(pdev, (flags & ED_ABORTDOC) ? TRUE : FALSE);
    endDocumentState(pdev);
    pdev->fDocumentRefused = 0;
    if (refused) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    return output.answer(ok);
}

extern "C" BOOL pdlEndDoc(SURFOBJ* surface, FLONG flags) noexcept {
    if (!surface || !surface->dhpdev) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return pdlEndDocument(reinterpret_cast<PdlPdev*>(surface->dhpdev), flags);
}

}  // namespace pscore
