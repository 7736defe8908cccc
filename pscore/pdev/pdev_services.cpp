#include "pdev/pdev_services.h"

namespace pscore {

namespace {
PdevLifecycleServices g_services{};
}

void pdlSetLifecycleServices(const PdevLifecycleServices& services) noexcept { g_services = services; }
const PdevLifecycleServices& pdlLifecycleServices() noexcept { return g_services; }

}  // namespace pscore
