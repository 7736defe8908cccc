/*
 * Sends the loading and freeing of modules, symbol lookup and the system version query through one
 * table of functions. hostServices() answers the table last given to setHostServices, or the
 * platform's own when there is none. Only the pointer is kept, so an installed table must outlive
 * its use.
 */
#include "settings/host_services.h"

#include "settings/driver_module.h"

#include <atomic>

#include <dx/function_table.h>

#include "settings/host_object.h"
#include <win/modules.h>
#include <win/sysinfo.h>

namespace ds {
namespace {

std::atomic<const HostServices*> chosenServices{nullptr};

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

}  // namespace

const HostServices* platformHostServices() noexcept { return &kPlatform; }

const HostServices& hostServices() noexcept {
    const HostServices* chosen = chosenServices.load();
    return chosen ? *chosen : kPlatform;
}

void setHostServices(const HostServices* services) noexcept {
    // Null skips the check and brings the platform table back.
    if (services) {
        const HostServices& s = *services;
        dx::requireEntries("host services", s, s.load, s.unload, s.symbol, s.osVersion);
    }
    chosenServices.store(services);
}

}  // namespace ds
