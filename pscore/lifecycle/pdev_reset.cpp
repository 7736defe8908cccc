// Slot 1: a new PdlPdev takes over the job of the old one.
#include "access/derived_values.h"
#include "access/settings_by_id.h"
#include "filters/filter_stage.h"
#include "spool/spool_stream.h"
#include "lifecycle/pdev_services.h"
#include "lifecycle/pdl_lifecycle.h"

#include <win/errors.h>

#include <cstring>
#include <utility>

namespace pscore {
namespace {

constexpr DWORD kTakenAlways = kJobEpsPrinting | kJobAppDataPassed;
constexpr DWORD kTakenInDocument = kJobInDocument | (1u << 8) | kJobDocumentSetupSent | kJobEpsPrinting | kJobAppPostScript;

// Everything that continues the job: the counters, the N-up and page state,
// the output filter stack and the template and page switches.
void exchangeJobState(PdlPdev& a, PdlPdev& b) {
    using std::swap;
    swap(a.iPhysicalPage, b.iPhysicalPage);
    swap(a.iJobPage, b.iJobPage);
    swap(a.iInstructionPage, b.iInstructionPage);
    swap(a.iSavedJobPage, b.iSavedJobPage);
    swap(a.iTotalJobPages, b.iTotalJobPages);
    swap(a.iTotalPhysicalPages, b.iTotalPhysicalPages);
    swap(a.iCopyNumber, b.iCopyNumber);
    swap(a.fInsertedBlankPage, b.fInsertedBlankPage);
    swap(a.prefix.iPageCount, b.prefix.iPageCount);
    swap(a.iSheetPosition, b.iSheetPosition);
    swap(a.iSheetsCompleted, b.iSheetsCompleted);
    swap(a.iPagesEmitted, b.iPagesEmitted);
    swap(a.iInjectionPage, b.iInjectionPage);
    swap(a.iLastDuplexParity, b.iLastDuplexParity);
    swap(a.iSheetOrientation, b.iSheetOrientation);
    swap(a.fPassThroughStart, b.fPassThroughStart);
    swap(a.iPostScriptEscape, b.iPostScriptEscape);
    swap(a.iOutputProtocol, b.iOutputProtocol);
    swap(a.iOutputMode, b.iOutputMode);
    swap(a.fApplicationDrawingOpen, b.fApplicationDrawingOpen);
    swap(a.fApplicationOwnsProcset, b.fApplicationOwnsProcset);
    swap(a.fApplicationLineOpen, b.fApplicationLineOpen);
    swap(a.iDefaultOutputMode, b.iDefaultOutputMode);
    swap(a.pSetupDone, b.pSetupDone);
    swap(a.fSetupDone, b.fSetupDone);
    swap(a.fHeaderGuard, b.fHeaderGuard);
    swap(a.iApplicationPage, b.iApplicationPage);
    swap(a.fDocumentRefused, b.fDocumentRefused);
    swap(a.fCompressionAllowed, b.fCompressionAllowed);
    swap(a.fStretchOpen, b.fStretchOpen);
    swap(a.pStretchMark, b.pStretchMark);
    swap(a.fEncoderSwitch, b.fEncoderSwitch);
    swap(a.pInjections, b.pInjections);
    swap(a.fSpecialPassThrough, b.fSpecialPassThrough);
    swap(a.iIdentifyMode, b.iIdentifyMode);
    swap(a.fBinaryTokens, b.fBinaryTokens);
    swap(a.pFilterTop, b.pFilterTop);
    swap(a.filterWords, b.filterWords);
    swap(a.templateModeFlags, b.templateModeFlags);
    swap(a.fEndOfSetup, b.fEndOfSetup);
    swap(a.dwOutputMark, b.dwOutputMark);
    swap(a.flags2, b.flags2);
}

void writeCounters(const PdlPdev& pdev) {
    const ds::HostObject* host = pdev.prefix.pHostObject;
    BYTE* live = pdev.prefix.pDevmode;
    settings::set_iInstructionPageNumber(host, live, pdev.iInstructionPage);
    settings::set_iInsertedBlankPage(host, live, pdev.fInsertedBlankPage);
    settings::set_iCopyNumber(host, live, pdev.iCopyNumber);
    settings::set_iTotalJobPages(host, live, pdev.iTotalJobPages);
    settings::set_iTotalPhysicalPages(host, live, pdev.iTotalPhysicalPages);
    settings::set_iPhysicalPageNumber(host, live, pdev.iPhysicalPage);
    settings::set_iJobPageNumber(host, live, pdev.iJobPage);
    settings::set_iRepeatNumber(host, live, 1);
}

// A new duplex setting starts a new sheet; so does a new paper or tray while
// the generator places several pages on a sheet.
void markBreaks(const PdlPdev& oldPdev, PdlPdev& newPdev) {
    const LONG oldDuplex = settings::iDuplex(&oldPdev);
    if (oldDuplex != settings::iDuplex(&newPdev) && oldDuplex != 0) {
        newPdev.flags2 |= kPageSheetBreakPending | kPageDuplexBreakPending;
    } else if (pagesPerSheet(&newPdev, newPdev.placement.externalLayout) > 1 &&
               (settings::iPaperSize(&oldPdev) != settings::iPaperSize(&newPdev) ||
                settings::iPaperSource(&oldPdev) != settings::iPaperSource(&newPdev))) {
        newPdev.flags2 |= kPageSheetBreakPending;
    }
}

BYTE* secondCopy(PdlPdev& pdev) { return reinterpret_cast<BYTE*>(&pdev) + pdev.prefix.iSecondCopyOffset; }

void carrySpoolStream(PdlPdev& oldPdev, PdlPdev& newPdev) {
    pdlSpoolFlush(&oldPdev);
    std::memcpy(newPdev.spool.recordSwitches, oldPdev.spool.recordSwitches, sizeof newPdev.spool.recordSwitches);
    newPdev.spool.dataType = oldPdev.spool.dataType;
    newPdev.spool.fRecordMode = oldPdev.spool.fRecordMode;
}

BOOL carryDocument(PdlPdev& oldPdev, PdlPdev& newPdev) {
    const PdevLifecycleServices& services = pdlLifecycleServices();
    pdlFlushFilters(&oldPdev);
    if (oldPdev.prefix.iPdevJfMode != newPdev.prefix.iPdevJfMode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The snapshots and mode flags first: the exchange below then keeps the
    // old record's flags on the new one.
    if (!services.templatesReset(&newPdev, &oldPdev)) return FALSE;
    exchangeJobState(oldPdev, newPdev);
    writeCounters(newPdev);
    newPdev.hooks = oldPdev.hooks;
    markBreaks(oldPdev, newPdev);
    if (oldPdev.prefix.iSettingsSize == newPdev.prefix.iSettingsSize) {
        std::memcpy(secondCopy(newPdev), secondCopy(oldPdev), newPdev.prefix.iSettingsSize);
    }
    std::memcpy(newPdev.prefix.szTitle, oldPdev.prefix.szTitle, sizeof newPdev.prefix.szTitle);
    carrySpoolStream(oldPdev, newPdev);
    newPdev.flags |= kJobResetInDocument | (oldPdev.flags & kTakenInDocument);
    services.fontStateTakeOver(&oldPdev, &newPdev);
    if (newPdev.flags2 & kPageOverlayFormOpen) {
        settings::set_fOverlayAsForm(newPdev.prefix.pHostObject, newPdev.prefix.pDevmode, 1);
    }
    return TRUE;
}

void carryAlways(const PdlPdev& oldPdev, PdlPdev& newPdev) {
    const BYTE* from = settings::iJobFinishTypeAddress(oldPdev.prefix.pHostObject, oldPdev.prefix.pDevmode);
    BYTE* to = settings::iJobFinishTypeAddress(newPdev.prefix.pHostObject, newPdev.prefix.pDevmode);
    if (from && to) std::memcpy(to, from, sizeof(LONG));
    newPdev.fBracketingOn = oldPdev.fBracketingOn;
    newPdev.fPassThroughBracketOpen = oldPdev.fPassThroughBracketOpen;
}

}  // namespace
}  // namespace pscore

extern "C" BOOL pdlResetPDEV(DHPDEV oldHandle, DHPDEV newHandle) noexcept {
    using namespace pscore;
    PdlPdev* oldPdev = pdevOf(oldHandle);
    PdlPdev* newPdev = pdevOf(newHandle);
    if (!oldPdev || !newPdev || oldPdev == newPdev) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    newPdev->flags |= oldPdev->flags & kTakenAlways;
    if ((oldPdev->flags & kJobInDocument) && !carryDocument(*oldPdev, *newPdev)) return FALSE;
    carryAlways(*oldPdev, *newPdev);
    return TRUE;
}
