// Loading, enabling and unloading printer graphics drivers.
#include "graphics_driver.h"

#include "dx/text.h"
#include "win/errors.h"

#include <map>
#include <mutex>

namespace dx::gdi {
namespace {

std::mutex& driversLock() {
    static std::mutex lock;
    return lock;
}

// Loaded drivers by their folded path.
std::map<std::u16string, std::shared_ptr<GraphicsDriver>>& drivers() {
    static std::map<std::u16string, std::shared_ptr<GraphicsDriver>> table;
    return table;
}

// A user-mode driver answers DRVQUERY_USERMODE with the DWORD 1.
bool isUserModeDriver(HMODULE module) {
    auto query = reinterpret_cast<PFN_DrvQueryDriverInfo>(GetProcAddress(module, "DrvQueryDriverInfo"));
    // A driver without this export counts as not being a user-mode driver.
    if (!query) return false;
    DWORD answer = 0, needed = 0;
    return query(DRVQUERY_USERMODE, &answer, sizeof(answer), &needed) && answer == 1;
}

// The functions a printer driver cannot do without.
constexpr ULONG kRequired[] = {INDEX_DrvEnablePDEV, INDEX_DrvCompletePDEV, INDEX_DrvDisablePDEV, INDEX_DrvEnableSurface,
                               INDEX_DrvDisableSurface};

bool enable(GraphicsDriver& driver) {
    auto enableDriver = reinterpret_cast<PFN_DrvEnableDriver>(GetProcAddress(driver.module, "DrvEnableDriver"));
    if (!enableDriver) return false;
    DRVENABLEDATA data{};
    if (!enableDriver(DX_ENGINE_VERSION, sizeof(data), &data)) return false;
    driver.version = data.iDriverVersion;
    // The table pairs indexes with functions in any order. Indexes above INDEX_LAST are skipped,
    // as the array has no slot for them.
    for (ULONG i = 0; data.pdrvfn && i < data.c; ++i) {
        if (data.pdrvfn[i].iFunc <= INDEX_LAST) driver.functions[data.pdrvfn[i].iFunc] = data.pdrvfn[i].pfn;
    }
    // This is set before the required functions are checked, so that a driver failing that check
    // can still be disabled.
    driver.disableExport = reinterpret_cast<PFN_DrvDisableDriver>(GetProcAddress(driver.module, "DrvDisableDriver"));
    for (ULONG index : kRequired) {
        if (!driver.functions[index]) {
            SetLastError(ERROR_PROC_NOT_FOUND);
            return false;
        }
    }
    return true;
}

// The function from the driver's table goes before the exported one. If DrvEnableDriver refused,
// both are null and nothing is called.
void disable(GraphicsDriver& driver) {
    auto disableDriver = driver.function<PFN_DrvDisableDriver>(INDEX_DrvDisableDriver);
    if (!disableDriver) disableDriver = driver.disableExport;
    if (disableDriver) disableDriver();
}

}  // namespace

std::shared_ptr<GraphicsDriver> driverAcquire(const std::u16string& path) {
    std::u16string key = toUpper(path);
    // The lock is held through loading and enabling, so two threads asking for one path cannot
    // load it twice. It is not recursive: a driver's enable call must not lead back here on the
    // same thread.
    std::lock_guard guard(driversLock());
    auto it = drivers().find(key);
    if (it != drivers().end()) {
        ++it->second->users;
        return it->second;
    }
    auto driver = std::make_shared<GraphicsDriver>();
    driver->path = path;
    driver->module = LoadLibraryW(path.c_str());
    if (!driver->module) return nullptr;
    if (!isUserModeDriver(driver->module)) {
        FreeLibrary(driver->module);
        SetLastError(ERROR_BAD_DRIVER_LEVEL);
        return nullptr;
    }
    if (!enable(*driver)) {
        // The error is saved because disabling and unloading may overwrite it. A zero is replaced,
        // so that the caller always finds a reason.
        DWORD error = GetLastError();
        disable(*driver);
        FreeLibrary(driver->module);
        SetLastError(error ? error : ERROR_BAD_DRIVER_LEVEL);
        return nullptr;
    }
    driver->users = 1;
    drivers().emplace(key, driver);
    return driver;
}

void driverRelease(const std::shared_ptr<GraphicsDriver>& driver) {
    if (!driver) return;
    std::lock_guard guard(driversLock());
    // The count changes only under the lock, so no thread can acquire the driver between its
    // reaching zero and the erase.
    if (--driver->users > 0) return;
    // Disabling comes first, because the function it calls lives in the module.
    disable(*driver);
    FreeLibrary(driver->module);
    driver->module = nullptr;
    // The key must be folded exactly as in driverAcquire, or the entry would stay behind with an
    // unloaded module.
    drivers().erase(toUpper(driver->path));
}

}  // namespace dx::gdi
