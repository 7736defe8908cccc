/*
 * Runs template programs on a device record and finds the program of a job event. An event goes
 * from pdlRunEvent through pdlEventProgram to pdlRunTemplateLive and ends in pdlRunTemplate, which
 * wraps the record in a PdevTemplateHost and hands it to tplRun. The hooks are kept once for the
 * process, apart from any record. A failed allocation during a run or a hex text is answered as a
 * failed write and does not reach the caller as an exception.
 */
#include <settings/host_object.h>
#include "pdevtemplates/pdev_template_hooks.h"
#include "pdevtemplates/pdev_template_host.h"
#include "pdevtemplates/pdev_template_state.h"
#include "output/output_core.h"
#include "templates/settings_reader.h"
#include "templates/shipped_programs.h"
#include "templates/template_dsl.h"

#include <algorithm>
#include <cstring>
#include <dx/function_table.h>
#include <new>

namespace pscore {
namespace {

dx::BoundTable<PdevTemplateHooks> gHooks{"template hooks"};

}  // namespace

void pdlSetTemplateHooks(const PdevTemplateHooks& hooks) noexcept {
    dx::requireEntries(gHooks.name(), hooks, hooks.writeFragment, hooks.stateReset, hooks.neededDeviceFonts);
    gHooks.set(hooks);
}

const PdevTemplateHooks& pdlTemplateHooks() noexcept { return gHooks.get(); }

const TemplateItem* pdlEventProgram(const PdlPdev* pdev, DWORD event) noexcept {
    if (!pdev) return nullptr;
    const ds::HostObject* host = pdev->prefix.pHostObject;
    // A record without a host object passes this test and gets the shipped programs. The sign is
    // tested before the cast, which would turn -1 into a huge index.
    if (host && (host->iModelIndex < 0 || static_cast<UINT>(host->iModelIndex) >= ds::kModelCount)) return nullptr;
    return shippedEventProgram(event);
}

TemplateRunResult pdlRunTemplate(PdlPdev* pdev, const TemplateItem* program, const TemplateSettings& settings) noexcept {
    if (!pdev || !program || !settings.buffer || (pdev->flags & kJobNoOutput)) return TemplateRunResult::Ended;
    // pdlWriteDev and the formatter ask which run is current.
    const LONG savedDsc = pdev->iDsc;
    const LONG savedEps = pdev->fEpsOrMacroRun;
    // The old values are saved above and put back below instead of being cleared, so a run started
    // inside another leaves the outer run's switches as they were.
    pdev->iDsc = tplReadSetting(settings, tpl::at("fDSC"));
    pdev->fEpsOrMacroRun = tplEpsOrMacro(settings) ? 1 : 0;
    TemplateRunResult result;
    try {
        PdevTemplateHost host(*pdev);
        result = tplRun(host, program, settings);
        // Only Ended is replaced; a run that stopped for another reason keeps its own answer.
        if (result == TemplateRunResult::Ended && host.failed()) result = TemplateRunResult::WriteFailed;
    } catch (const std::bad_alloc&) {
        result = TemplateRunResult::WriteFailed;
    }
    pdev->iDsc = savedDsc;
    pdev->fEpsOrMacroRun = savedEps;
    return result;
}

TemplateRunResult pdlRunTemplateLive(PdlPdev* pdev, const TemplateItem* program) noexcept {
    if (!pdev) return TemplateRunResult::Ended;
    return pdlRunTemplate(pdev, program, {pdev->prefix.pDevmode, pdev->prefix.iSettingsSize});
}

TemplateRunResult pdlRunEvent(PdlPdev* pdev, DWORD event) noexcept {
    if (!pdev || (pdev->flags & kJobNoOutput)) return TemplateRunResult::Ended;
    return pdlRunTemplateLive(pdev, pdlEventProgram(pdev, event));
}

TemplateRunResult pdlRunDeviceReturn(PdlPdev* pdev) noexcept {
    if (!pdev || (pdev->flags & kJobNoOutput)) return TemplateRunResult::Ended;
    BYTE* live = pdev->prefix.pDevmode;
    BYTE* second = pdlSecondSettings(pdev);
    if (!live || !second || !pdlEventProgram(pdev, kEventPageSetup)) return TemplateRunResult::Ended;
    // The run compares its live settings with the second copy: exchanged,
    // the document's are the ones to set and the sheet's the ones in effect.
    const DWORD size = pdev->prefix.iSettingsSize;
    std::swap_ranges(live, live + size, second);
    TemplateRunResult result = pdlRunTemplateLive(pdev, shippedDeviceReturnProgram());
    // The second exchange undoes the first whatever the run answered, so both copies leave as they
    // came.
    std::swap_ranges(live, live + size, second);
    return result;
}

BOOL pdlWriteHexText(PdlPdev* pdev, const char* text, DWORD length) noexcept {
    if (!pdev || !text) return FALSE;
    try {
        std::string bytes = tplExpandHex(text, length);
        // Text that expands to nothing counts as written.
        if (bytes.empty()) return TRUE;
        return pdlWrite(pdev, bytes.data(), static_cast<DWORD>(bytes.size()), kModeGenerator);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
}

}  // namespace pscore
