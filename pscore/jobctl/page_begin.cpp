#include "jobctl/job_control.h"
#include "jobctl/job_state.h"
#include "output/output_core.h"
#include "output/ps_formatter.h"
#include <win/errors.h>

namespace pscore {
namespace jobctl {
namespace {

constexpr DWORD kEventJobHeader = 0, kEventPageSetup = 2;
constexpr DWORD kEventJobControl = 32769, kEventJobStart = 32770, kEventPageStart = 32772;
constexpr DWORD kInjectionEpsSetup = 17;

// The setup that EPS printing without the special pass-through gets instead
// of a page device: landscape is a rotation of the page.
BOOL epsSetup(PdlPdev* pdev) {
    // A failed write is kept and refuses the rest: the last one answers for
    // all; the injections answer for what they read.
    const JobControlServices& services = pdlJobControlServices();
    pdlWriteString(pdev, "%%BeginSetup\n", kModeGenerator);
    if (settings::iOrientation(pdev) != 0) {
        const PageMetrics* metrics = services.pageMetrics(pdev);
        if (!metrics) return FALSE;
        if (settings::fRotatedLandscape(pdev)) {
            pdlFormat(pdev, "-90 rotate -%f 0 translate\n", metrics->paperWidth);
        } else {
            pdlFormat(pdev, "90 rotate 0 -%f translate\n", metrics->paperHeight);
        }
    }
    const BOOL injected = services.emitInjections(pdev, kInjectionEpsSetup);
    return pdlWriteString(pdev, "%%EndSetup\n", kModeGenerator) && injected;
}

bool pageConditionsHold(const PdlPdev* pdev) {
    return !(pdev->flags2 & kPageOutputBegun) && (pdev->flags & kJobPageStarted) &&
           !(pdev->flags & kJobPageOutputClosed) && !(pdev->flags2 & kPageDocumentEnding) && !pdev->fHeaderGuard;
}

// The templates' programs of a page start: page setup when the page starts
// a sheet, then the page start itself. The page is counted first: its DSC
// comment, written by the first of the two programs, opens the page's
// section, so that the page's save and setup lie inside it.
BOOL pagePrograms(PdlPdev* pdev) {
    const JobControlServices& services = pdlJobControlServices();
    bool programsRun = !pageDeviceQueryArmed(pdev) && !downloadingFont(pdev);
    BOOL ok = TRUE;
    ++pdev->iPagesEmitted;
    pdev->fPageHeadWritten = 0;
    if (services.sheetStarts(pdev)) {
        if (programsRun) ok = runEvent(pdev, kEventPageSetup);
        ++pdev->prefix.iPageCount;
        pdev->flags2 |= kPageBegunByTemplate;
    }
    if (programsRun) ok = runEvent(pdev, kEventPageStart) && ok;
    return ok;
}

void advanceSheetPosition(PdlPdev* pdev) {
    LONG perSheet = pdlJobControlServices().pagesPerSheet(pdev);
    if (pdev->flags2 & kPageSheetBreakPending) {
        pdev->iSheetPosition = 0;
    } else if (++pdev->iSheetPosition >= perSheet) {
        pdev->iSheetPosition = 0;
    }
    if (pdev->iSheetPosition == 0) ++pdev->iSheetsCompleted;
}

// How the page begin ends: at once, or through the common tail.
enum class BeginResult { FailedAtOnce, DoneAtOnce, Continue, ContinueFailed };

// The page begin proper.
BeginResult beginPageText(PdlPdev* pdev) {
    pdev->flags2 |= kPageOutputBegun;
    if (pdev->flags & kJobNoOutput) return BeginResult::FailedAtOnce;
    if ((pdev->flags & (kJobPageOutputBegun | kJobAppPostScript)) || epsPrinting(pdev)) return BeginResult::DoneAtOnce;
    if (pdev->iPagesEmitted == 0) {
        if (!sendDocumentSetup(pdev)) return BeginResult::FailedAtOnce;
        pdev->flags |= kJobDocumentSetupSent;
    }
    BOOL ok = pagePrograms(pdev);
    advanceSheetPosition(pdev);
    return ok ? BeginResult::Continue : BeginResult::ContinueFailed;
}

// Every page starts from the document setup, not from the page before: a
// page inside its own save gets it back from its restore, any other from the
// end of the sheet before it (pdlSendPage). Its setup is compared with the
// document's, so the second copy keeps the settings of the first page, the
// ones the setup was made of.
void afterPageBegin(PdlPdev* pdev) {
    pdev->flags &= ~kJobResetInDocument;
    pdev->flags |= kJobPageOutputBegun;
    pdev->flags2 &= ~(kPageSheetBreakPending | kPageDuplexBreakPending);
    if (pdev->templateModeFlags[kModeFlagA] && pdev->iPagesEmitted <= 1) copyLiveToSecond(pdev);
}

// A document whose templates need the output hooks cannot print without
// them: its overlay would be missing or its capture lost.
bool refuseWithoutHooks(PdlPdev* pdev) {
    if (!pdev->hooks.fDocumentLacksHooks || pdev->fSetupDone || !templatesNeedHooks(pdev)) return false;
    pdev->fDocumentRefused = 1;
    return true;
}

// Output before the first StartPage (a drawing call, a font download) comes
// after the job header like all the job's text: the header is sent first.
// The page has not begun: it begins at its StartPage as any other, with its
// comment and setup. An application's own PostScript job, the header's own
// text, EPS and font-download jobs go their usual way, and so does output
// captured for the header (a face downloaded before the document): it is
// part of the header, so it cannot send it.
bool beforeFirstPage(const PdlPdev* pdev) {
    return !(pdev->flags & (kJobPageStarted | kJobAppPostScript)) && !pdev->fHeaderGuard && !pdev->fCapturingOutput &&
           !epsPrinting(pdev) && !downloadingFont(pdev);
}

BOOL headerBeforeFirstPage(PdlPdev* pdev) {
    if (pdev->flags & kJobNoOutput) return FALSE;
    if (pdev->fSetupDone) return TRUE;
    if (refuseWithoutHooks(pdev)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    const BOOL sent = pdlSendDocumentSetup(pdev);
    pdev->flags &= ~kJobPageOutputBegun;
    return sent && !(pdev->flags & kJobNoOutput);
}

}  // namespace

BOOL sendDocumentSetup(PdlPdev* pdev) {
    if (pdev->fSetupDone) return TRUE;
    pdev->fSetupDone = 1;
    BOOL ok = runEvent(pdev, kEventJobStart);
    if (settings::fJobControl(pdev) == 0 && settings::iOutputDestination(pdev) != 2 && settings::iMacroMode(pdev) == 0) {
        ok = runEvent(pdev, kEventJobControl) && ok;
    }
    if (!downloadingFont(pdev)) {
        ok = runEvent(pdev, kEventJobHeader) && ok;
        if (epsOutput(pdev)) ok = pdlWriteString(pdev, "/showpage {} def\n0 0 moveto\n", kModeGenerator) && ok;
        if (epsPrinting(pdev)) ok = epsSetup(pdev) && ok;
    }
    pdev->flags &= ~kJobResetInDocument;
    return ok;
}

}  // namespace jobctl

BOOL pdlSendDocumentSetup(PdlPdev* pdev) noexcept {
    pdev->fHeaderGuard = 1;
    BOOL sent = jobctl::sendDocumentSetup(pdev);
    pdev->fHeaderGuard = 0;
    if (sent) pdev->flags |= kJobDocumentSetupSent;
    return sent;
}

BOOL pdlBeginPage(PdlPdev* pdev) noexcept {
    using namespace jobctl;
    if (pdev->fDocumentRefused) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    if (beforeFirstPage(pdev)) return headerBeforeFirstPage(pdev);
    BOOL ok = TRUE;
    if (pageConditionsHold(pdev)) {
        if (pdev->iPagesEmitted == 0 && refuseWithoutHooks(pdev)) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return FALSE;
        }
        switch (beginPageText(pdev)) {
            case BeginResult::FailedAtOnce: return FALSE;
            case BeginResult::DoneAtOnce: return TRUE;
            case BeginResult::ContinueFailed: ok = FALSE; break;
            case BeginResult::Continue: break;
        }
    }
    afterPageBegin(pdev);
    return ok && !(pdev->flags & kJobNoOutput);
}

}  // namespace pscore
