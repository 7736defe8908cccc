#include "lifecycle/pdev_services.h"

#include <dx/function_table.h>

namespace pscore {

namespace {
dx::BoundTable<PdevLifecycleServices> g_services{"PDEV life cycle services"};
}  // namespace

void pdlSetLifecycleServices(const PdevLifecycleServices& s) noexcept {
    dx::requireEntries(g_services.name(), s, s.createGraphicsState, s.freeGraphicsState, s.createFontState, s.freeFontState,
                       s.enumDeviceFonts, s.setFontDownloadDefaults, s.fontStateTakeOver, s.resetPageCounters,
                       s.templatesEnable, s.templatesDisable, s.templatesReset, s.bindOutputHooks);
    g_services.set(s);
}

const PdevLifecycleServices& pdlLifecycleServices() noexcept { return g_services.get(); }

}  // namespace pscore
