/*
 * Holds the process-wide state and builds companion module paths from its directory, which both
 * loaders then open, one through LoadLibraryW and one through EngLoadModule.
 */
#include "driver_state.h"

#include <win/engmodule.h>
#include <win/modules.h>

namespace rk {

DriverState& driverState() noexcept {
    static DriverState state;
    return state;
}

std::u16string driverFilePath(LPCWSTR fileName) {
    if (fileName == nullptr || fileName[0] == 0) return {};
    std::u16string path = driverState().directory;
    path += fileName;
    // The size excludes the terminator: 259 characters pass, 260 do not.
    if (path.size() + 1 > kMaxPathChars) return {};
    return path;
}

}  // namespace rk

extern "C" HMODULE hostLoadDriverFile(LPCWSTR fileName) noexcept {
    // Building the path can throw on allocation, which would end the process if it left a noexcept
    // function.
    try {
        const std::u16string path = rk::driverFilePath(fileName);
        return path.empty() ? nullptr : LoadLibraryW(path.c_str());
    } catch (...) {
        return nullptr;
    }
}

extern "C" HANDLE hostEngLoadDriverFile(LPCWSTR fileName) noexcept {
    try {
        std::u16string path = rk::driverFilePath(fileName);
        return path.empty() ? nullptr : EngLoadModule(path.data());
    } catch (...) {
        return nullptr;
    }
}
