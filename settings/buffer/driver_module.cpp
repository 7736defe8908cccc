/*
 * Loads companion DLLs by full path from the directory of the driver module, so the system's
 * search order plays no part. dsSetDriverModule must run first; until then dsLoadDriverModule
 * returns null. dsIsKnownModel uses the same loader through kDriverModuleLoader.
 */
#include "settings/driver_module.h"

#include <dx/text.h>
#include "settings/model.h"

#include <win/modules.h>

#include <atomic>

namespace ds {
namespace {

constexpr std::size_t kMaxCompanionPath = 259;  // a full path of this length or more is refused

std::atomic<HMODULE> driverModule{nullptr};

}  // namespace

std::optional<std::u16string> companionPath(std::u16string_view modulePath, std::u16string_view name) {
    // A separator, a drive colon or a dot name could lead out of the module's directory.
    if (name.empty() || name.find_first_of(u"\\/:") != std::u16string_view::npos || name == u"." || name == u"..")
        return std::nullopt;
    const std::size_t cut = modulePath.rfind(u'\\');
    if (cut == std::u16string_view::npos) return std::nullopt;
    std::u16string path(modulePath.substr(0, cut + 1));
    path += name;
    if (path.size() >= kMaxCompanionPath) return std::nullopt;
    return path;
}

}  // namespace ds

extern "C" void dsSetDriverModule(HMODULE module) noexcept { ds::driverModule.store(module); }
extern "C" HMODULE dsGetDriverModule() noexcept { return ds::driverModule.load(); }

extern "C" HMODULE dsLoadDriverModule(LPCWSTR fileName) noexcept {
    if (fileName == nullptr || fileName[0] == 0 || ds::driverModule.load() == nullptr) return nullptr;
    WCHAR own[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameW(ds::driverModule.load(), own, MAX_PATH);
    // GetModuleFileNameW returns the buffer size when it cuts the path, so a length of MAX_PATH
    // counts as failure.
    if (length == 0 || length >= MAX_PATH) return nullptr;
    // Building the path can throw bad_alloc, which must not leave a noexcept function.
    try {
        std::optional<std::u16string> path = ds::companionPath(std::u16string_view(own, length), dx::wideView(fileName));
        return path ? LoadLibraryW(path->c_str()) : nullptr;
    } catch (...) {
        return nullptr;
    }
}

namespace {
void freeDriverModule(HMODULE module) noexcept { FreeLibrary(module); }
constexpr ds::ModuleLoader kDriverModuleLoader = {dsLoadDriverModule, freeDriverModule};
}  // namespace

extern "C" INT dsIsKnownModel(LPCWSTR driverName) noexcept { return dsIsKnownModelWith(driverName, &kDriverModuleLoader); }
