#include "host/host_services.h"

#include "buffer/driver_module.h"

#include <atomic>

#if __has_include("win/modules.h") && __has_include("win/sysinfo.h")
#include "buffer/host_object.h"
#include "win/modules.h"
#include "win/sysinfo.h"
#define DS_HAVE_HOST_PLATFORM 1
#endif

namespace ds {
namespace {

std::atomic<const HostServices*> chosenServices{nullptr};

#ifdef DS_HAVE_HOST_PLATFORM
void platformUnload(HMODULE module) noexcept {
    if (module != nullptr) FreeLibrary(module);
}

void* platformSymbol(HMODULE module, const char* name) noexcept {
    return module ? reinterpret_cast<void*>(GetProcAddress(module, name)) : nullptr;
}

DWORD platformOsVersion() noexcept {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExW(&info)) return osVersionCode(5, 1);
    return osVersionCode(info.dwMajorVersion, info.dwMinorVersion);
}

constexpr HostServices kPlatform = {dsLoadDriverModule, platformUnload, platformSymbol, platformOsVersion};
#endif

}  // namespace

const HostServices* platformHostServices() noexcept {
#ifdef DS_HAVE_HOST_PLATFORM
    return &kPlatform;
#else
    return nullptr;
#endif
}

const HostServices* hostServices() noexcept {
    const HostServices* chosen = chosenServices.load();
    return chosen ? chosen : platformHostServices();
}

void setHostServices(const HostServices* services) noexcept { chosenServices.store(services); }

}  // namespace ds
