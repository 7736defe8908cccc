/*
 * Fills the tables of function pointers through which the PDEV life cycle, job control and page
 * templates reach the graphics, font and page-counter code. The output hooks live in the PDEV
 * itself, so they are handed over as a function that sets them on a given PDEV. Two of the
 * template hooks have their bodies here: one lists the device fonts in use, the other forgets what
 * the printer was last sent.
 */
#include "module/part_bindings.h"

#include "escapes/pass_through_bracket.h"
#include "fonts/device_font_record.h"
#include "fonts/font_bits.h"
#include "fonts/font_state.h"
#include "gstate/graphics_state.h"
#include "jobbinding/generator_job_services.h"
#include "jobctl/job_control.h"
#include "jobctl/page_counters.h"
#include "lifecycle/pdev_services.h"
#include "pagefragments/page_fragments.h"
#include "pdevtemplates/pdev_templates.h"

#include <new>

namespace pscore {
namespace {

// Opening a pass-through bracket fails when its procs are unsent and pfnWriteBracketProcs is null,
// whereas a null pfnApplicationDrawing only skips the drawing context.
void bindOutputHooks(PdlPdev* pdev) noexcept {
    pdlBindPageBegin(pdev);
    pdev->pfnWriteBracketProcs = escapes::pdlWriteBracketProcs;
    pdev->pfnApplicationDrawing = escapes::pdlApplicationDrawing;
}

// The device fonts text output marked as used, by their PostScript names.
void neededDeviceFonts(PdlPdev* pdev, std::vector<std::string>& names) noexcept {
    const PdlFontState* fonts = pdev ? pdev->pFontState : nullptr;
    if (!fonts) return;
    try {
        // Fonts count from 1 but their bits from 0: font 3 is marked by bit 2.
        for (DWORD n = 1; n <= pdlDeviceFontCount(pdev); ++n) {
            if (pdlBitsTest(fonts->pNeededFonts, n - 1)) names.emplace_back(pdlRecordPsName(pdlDeviceFont(pdev, n)));
        }
    } catch (const std::bad_alloc&) {
        // The list ends with what fitted.
    }
}

// The job flags of job and page control; every other bit belongs to the
// drawing and font code and describes what the printer was last sent.
constexpr DWORD kJobControlFlags = kJobInDocument | kJobNoOutput | kJobDocumentSetupSent | kJobPageOutputBegun |
                                   kJobEpsPrinting | kJobAppPostScript | kJobResetInDocument | kJobPostScriptIgnore |
                                   kJobPageStarted | kJobPageOutputClosed | kJobAppDataPassed;

}  // namespace

void pdlSpoolStateReset(PdlPdev* pdev) noexcept {
    pdlResetGraphicsState(pdev);
    pdlForgetDownloadedFonts(pdev);
    // Clears every bit outside the mask, so a job or page flag missing from kJobControlFlags would
    // be lost at each reset.
    pdev->flags &= kJobControlFlags;
}

void pdlBindGeneratorParts() noexcept {
    PdevLifecycleServices services{};
    services.createGraphicsState = pdlGraphicsStateCreate;
    services.freeGraphicsState = pdlGraphicsStateFree;
    services.createFontState = pdlFontStateCreate;
    services.freeFontState = pdlFontStateFree;
    services.enumDeviceFonts = pdlEnumDeviceFonts;
    services.setFontDownloadDefaults = pdlSetFontDownloadDefaults;
    services.fontStateTakeOver = pdlFontStateTakeOver;
    services.resetPageCounters = pdlResetPageCounters;
    services.templatesEnable = pdlTemplatesEnable;
    services.templatesDisable = pdlTemplatesDisable;
    services.templatesReset = pdlTemplatesReset;
    services.bindOutputHooks = bindOutputHooks;
    pdlSetLifecycleServices(services);
    pdlSetJobControlServices(pdlGeneratorJobServices());
    PdevTemplateHooks hooks{};
    hooks.writeFragment = pdlWritePageFragment;
    hooks.stateReset = pdlSpoolStateReset;
    hooks.neededDeviceFonts = neededDeviceFonts;
    pdlSetTemplateHooks(hooks);
}

}  // namespace pscore
