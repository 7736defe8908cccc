// HTUI.DLL: the system's halftone colour adjustment dialogs, as a module of
// the system directory that callers load by name and bind with GetProcAddress.
#include "dx/halftone_dialogs.h"
#include "dx/module.h"

#include <type_traits>

namespace {

static_assert(std::is_same_v<decltype(&dx::halftoneColorAdjustment), PFN_HTUI_ColorAdjustmentW>);
static_assert(std::is_same_v<decltype(&dx::halftoneDeviceColorAdjustment), PFN_HTUI_DeviceColorAdjustmentW>);

const dx::ModuleExport kExports[] = {
    {kHtuiColorAdjustment, 0, reinterpret_cast<void*>(&dx::halftoneColorAdjustment)},
    {kHtuiDeviceColorAdjustment, 0, reinterpret_cast<void*>(&dx::halftoneDeviceColorAdjustment)},
};

}  // namespace

DX_MODULE("HTUI.DLL", nullptr, nullptr, kExports);
