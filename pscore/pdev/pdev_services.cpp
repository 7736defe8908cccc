#include "pdev/pdev_services.h"

#include <dx/function_table.h>

namespace pscore {

namespace {
PdevLifecycleServices g_services{};
bool g_bound = false;
constexpr const char* kTableName = "PDEV life cycle services";
}  // namespace

void pdlSetLifecycleServices(const PdevLifecycleServices& s) noexcept {
    dx::requireEntries(kTableName, s, s.createGraphicsState, s.freeGraphicsState, s.createFontState, s.freeFontState,
                       s.enumDeviceFonts, s.setFontDownloadDefaults, s.fontStateTakeOver, s.resetPageCounters,
                       s.templatesEnable, s.templatesDisable, s.templatesReset, s.bindPageBegin);
    g_services = s;
    g_bound = true;
}

const PdevLifecycleServices& pdlLifecycleServices() noexcept {
    dx::requireBound(g_bound, kTableName);
    return g_services;
}

}  // namespace pscore
