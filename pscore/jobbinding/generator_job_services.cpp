/*
 * Adapts the generator's own functions to the signatures of the job control table. Job control
 * calls them through the table's pointers, so the adapters take the extra arguments from the
 * PdlPdev, turn run results into BOOL and step around state that does not exist yet. What they
 * change lives in the PdlPdev; the table itself is constant.
 */
#include "jobbinding/generator_job_services.h"

#include "access/derived_values.h"
#include "fonts/font_state.h"
#include "gstate/graphics_state.h"
#include "output/output_core.h"
#include "spool/output_hooks.h"
#include "lifecycle/page_metrics.h"
#include "placement/page_placement.h"
#include <settings/model.h>
#include "templates/injection_list.h"
#include "pdevtemplates/pdev_templates.h"
#include <win/modules.h>

namespace pscore {
namespace {

// DependentFileTable entry 14: the output hooks module.
constexpr int kOutputHooksEntry = 14;

// Only a program that ran to Ended counts as success; every other run result reads as FALSE.
BOOL runEvent(PdlPdev* pdev, DWORD event) noexcept { return pdlRunEvent(pdev, event) == TemplateRunResult::Ended; }

LONG sheetStarts(PdlPdev* pdev) noexcept { return pdlSheetStarts(pdev, pdev->placement); }

LONG perSheet(PdlPdev* pdev) noexcept { return pagesPerSheet(pdev, pdev->placement.externalLayout); }

void recomputePageMetrics(PdlPdev* pdev) noexcept { pdlComputePageMetrics(pdev); }

const PageMetrics* pageMetrics(PdlPdev* pdev) noexcept { return &pdev->placement.metrics; }

// Each link from the host object to the file table may be missing; the answer is then null, which
// bindOutputHooks turns into an empty name.
const WCHAR* hooksModuleName(const PdlPdev* pdev) {
    const ds::HostObject* host = pdev->prefix.pHostObject;
    if (!host || !host->pModelRecord || !host->pModelRecord->pDependentFiles) return nullptr;
    return host->pModelRecord->pDependentFiles[kOutputHooksEntry].fileName;
}

// The generator's own directory, with its closing backslash; empty when unknown.
bool moduleDirectory(const PdlPdev* pdev, WCHAR (&directory)[kMaxModulePath]) {
    DWORD n = pdev->hModule ? GetModuleFileNameW(pdev->hModule, directory, kMaxModulePath) : 0;
    // GetModuleFileNameW answers the buffer size when the path did not fit, so a cut path is
    // refused along with a failed call.
    if (n == 0 || n >= kMaxModulePath) return false;
    while (n > 0 && directory[n - 1] != u'\\') --n;
    directory[n] = 0;
    return n > 0;
}

BOOL bindOutputHooks(PdlPdev* pdev, DWORD jobId) noexcept {
    WCHAR directory[kMaxModulePath];
    if (!moduleDirectory(pdev, directory)) directory[0] = 0;
    const WCHAR* name = hooksModuleName(pdev);
    return pdlBindSpoolerDll(pdev, jobId, directory, name ? name : u"");
}

BOOL emitInjections(PdlPdev* pdev, DWORD id) noexcept {
    const auto* list = static_cast<const InjectionList*>(pdev->pInjections);
    // A larger id would wrap in the cast to WORD: 65537 would write the injections of id 1. Such
    // an id, or no list, counts as success with nothing written.
    if (!list || id > 0xFFFF) return TRUE;
    bool failed = false;
    list->emit(static_cast<WORD>(id), pdev->iInjectionPage,
               [pdev](std::string_view text) {
                   return pdlWrite(pdev, text.data(), static_cast<DWORD>(text.size()), kModeGenerator) != FALSE;
               },
               &failed);
    return failed ? FALSE : TRUE;
}

void resetGraphicsState(PdlPdev* pdev) noexcept {
    if (pdev->pGraphicsState) pdlResetGraphicsState(pdev);
}

// "flushfonts" only when graphics-state levels are open: a document without
// pages writes nothing.
BOOL flushFonts(PdlPdev* pdev) noexcept {
    if (!pdev->pGraphicsState || !pdev->pGraphicsState->pStackTop) return TRUE;
    return pdlFlushFonts(pdev);
}

void forgetDownloadedFonts(PdlPdev* pdev) noexcept {
    if (pdev->pFontState) pdlForgetDownloadedFonts(pdev);
}

// Fonts and drawing procsets are sent again on the next page.
void resetDrawingState(PdlPdev* pdev) noexcept {
    forgetDownloadedFonts(pdev);
    pdlForgetPageProcsets(pdev);
}

void freeSuppliedFonts(PdlPdev* pdev) noexcept { pdlFreeSuppliedFonts(pdev); }

BOOL returnToDocumentDevice(PdlPdev* pdev) noexcept {
    return pdlRunDeviceReturn(pdev) == TemplateRunResult::Ended;
}

}  // namespace

const JobControlServices& pdlGeneratorJobServices() noexcept {
    // The initialisers go by position, so their order has to follow the fields of
    // JobControlServices. Several slots share a signature, and the compiler would accept two of
    // them swapped.
    static const JobControlServices services{
        runEvent,
        sheetStarts,
        perSheet,
        recomputePageMetrics,
        pageMetrics,
        bindOutputHooks,
        emitInjections,
        forgetDownloadedFonts,  // the font download state of a new document
        resetDrawingState,
        resetGraphicsState,
        flushFonts,
        forgetDownloadedFonts,
        freeSuppliedFonts,
        returnToDocumentDevice,
    };
    return services;
}

}  // namespace pscore
