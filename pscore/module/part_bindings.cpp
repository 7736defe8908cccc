#include "part_bindings.h"

#include "font_state.h"
#include "generator_job_services.h"
#include "graphics_state.h"
#include "job_control.h"
#include "page_counters.h"
#include "page_fragments.h"
#include "pdev_services.h"
#include "pdev_templates.h"

namespace pscore {
namespace {

void bindPageBegin(PdlPdev* pdev) noexcept { pdlBindPageBegin(pdev); }

}  // namespace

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
    services.bindPageBegin = bindPageBegin;
    pdlSetLifecycleServices(services);
    pdlSetJobControlServices(pdlGeneratorJobServices());
    PdevTemplateHooks hooks{};
    hooks.writeFragment = pdlWritePageFragment;
    pdlSetTemplateHooks(hooks);
}

}  // namespace pscore
