// Printer graphics drivers as GDI loads them: once per process while a DC
// uses them, enabled at load and disabled when the last DC goes.
#pragma once

#include "win/modules.h"
#include "win/winddi.h"

#include <array>
#include <memory>
#include <string>

namespace dx::gdi {

struct GraphicsDriver {
    std::u16string path;
    HMODULE module = nullptr;
    ULONG version = 0;  // iDriverVersion of its DRVENABLEDATA
    std::array<PFN, INDEX_LAST + 1> functions{};
    PFN_DrvDisableDriver disableExport = nullptr;
    int users = 0;

    template <class F>
    F function(ULONG index) const {
        return index <= INDEX_LAST ? reinterpret_cast<F>(functions[index]) : nullptr;
    }
};

// The driver at a Windows path, loaded and enabled on first use; null with
// the last error when it does not load, is not a user-mode driver or
// refuses to enable.
std::shared_ptr<GraphicsDriver> driverAcquire(const std::u16string& path);
// One user less; the last disables and unloads the driver.
void driverRelease(const std::shared_ptr<GraphicsDriver>& driver);

}  // namespace dx::gdi
