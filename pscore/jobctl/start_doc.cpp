#include "access/ps_model_data.h"
#include "jobctl/document_title.h"
#include "jobctl/job_control.h"
#include "jobctl/job_state.h"
#include "output/output_core.h"
#include "spool/output_hooks.h"
#include <settings/bytes.h>
#include <settings/watermark_block.h>
#include <win/errors.h>
#include <win/sysinfo.h>

namespace pscore {
namespace {

constexpr DWORD bits(int from, int to) { return ((to >= 31 ? 0xFFFFFFFFu : (1u << (to + 1)) - 1)) & ~((1u << from) - 1); }

// Job flags a new document starts without.
constexpr DWORD kClearedAtStartDoc = bits(9, 11) | bits(14, 15) | bits(17, 19) | bits(22, 22) | bits(24, 26);
// PsModelRecord word 23 bit 15: the document setup goes out at StartDoc.
constexpr DWORD kSetupAtStartDoc = 1u << 15;

void startFreshDocument(PdlPdev* pdev, const WCHAR* documentName, DWORD jobId) {
    pdev->prefix.iPageCount = 0;
    pdev->iSheetPosition = 0;
    pdev->iSheetsCompleted = 0;
    pdev->iPagesEmitted = 0;
    pdev->iLastDuplexParity = 0;
    pdev->iApplicationPage = 0;
    pdev->flags &= ~kClearedAtStartDoc;
    pdev->flags2 = 0;
    // A hooks module that does not bind leaves the document on the plain
    // stream, marked as lacking its hooks; the page begin decides whether
    // the job can print without them.
    pdlJobControlServices().bindOutputHooks(pdev, jobId);
    if (documentName) {
        pdlBuildTitle(documentName, psModelRecord(pdev->prefix.pHostObject).pTitleReplaced, pdev->prefix.szTitle);
    }
}

// The settings turn the PostScript escapes off for any watermark, which
// prints through the drawing calls: an application's EPS and its PostScript
// are refused. Said once a document, so that a page missing them is explained.
void tellWatermarkStopsPassThrough(const PdlPdev* pdev) {
    const ds::HostObject* host = pdev->prefix.pHostObject;
    const BYTE* block = host ? ds::piFindWatermarkBlock(*host, pdev->prefix.pDevmode) : nullptr;
    if (!block || ds::loadAt<LONG>(block, wm::kBlockSelected) == 0) return;
    OutputDebugStringW(u"DORVAXP: a watermark turns PostScript pass-through off: an EPS placed by DrawEscape and "
                       u"the PostScript escapes' data do not print\n");
}

// ASCII output, no compression filter open, and the model's StartDoc comparison holds.
bool encoderSwitch(PdlPdev* pdev) {
    const ds::PsModelRecord& record = psModelRecord(pdev->prefix.pHostObject);
    bool compareHolds = record.iStartDocCompareCode <= 0 ||
                        readSettingCode(liveSettings(pdev), static_cast<DWORD>(record.iStartDocCompareCode)) ==
                            record.iStartDocCompareValue;
    return settings::fOutputProtocol(pdev) == 1 && !pdev->fStretchOpen && compareHolds;
}

bool tokenisedOutput(PdlPdev* pdev) {
    DWORD code = psModelRecord(pdev->prefix.pHostObject).tokenisedCode;
    return code != 0 && readSettingCode(liveSettings(pdev), code) != 0;
}

}  // namespace

BOOL pdlStartDocument(PdlPdev* pdev, const WCHAR* documentName, DWORD jobId) noexcept {
    using namespace jobctl;
    // A document setup sent here is sent once (its setup-done flag stays):
    // when one of its writes fails, the job lacks its header, and the
    // document fails here rather than at no page at all.
    const OutputScope output(pdev);
    const JobControlServices& services = pdlJobControlServices();
    bool reset = (pdev->flags & kJobResetInDocument) != 0;
    pdev->flags |= kJobInDocument;
    pdev->fDocumentRefused = 0;
    services.clearFontDownloadState(pdev);
    pdev->fPassThroughStart = 1;
    // Outside template runs the job's own fDSC decides the comments around
    // application data.
    pdev->iDsc = settings::fDSC(pdev);
    services.recomputePageMetrics(pdev);
    if (!reset) {
        startFreshDocument(pdev, documentName, jobId);
        tellWatermarkStopsPassThrough(pdev);
    }
    pdev->fEncoderSwitch = encoderSwitch(pdev) ? 1 : 0;
    pdev->fBinaryTokens = tokenisedOutput(pdev) ? 1 : 0;
    if (!reset && pdev->templateModeFlags[kModeFlagA]) copyLiveToSecond(pdev);
    if ((psModelRecord(pdev->prefix.pHostObject).dwSwitches & kSetupAtStartDoc) && !epsPrinting(pdev)) {
        pdlSendDocumentSetup(pdev);
    }
    return output.answer(TRUE);
}

extern "C" BOOL pdlStartDoc(SURFOBJ* surface, LPWSTR documentName, DWORD jobId) noexcept {
    if (!surface || !surface->dhpdev) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return pdlStartDocument(reinterpret_cast<PdlPdev*>(surface->dhpdev), documentName, jobId);
}

}  // namespace pscore
