// comctl32.dll as code finds it by name: the common controls' calls,
// resolved to the window system's own.
#include "dx/module.h"
#include "win/commctrl.h"
#include "win/prsht.h"

namespace {

template <class F>
void* address(F* f) {
    return reinterpret_cast<void*>(f);
}

const dx::ModuleExport kExports[] = {
    {"CreatePropertySheetPageW", 0, address(&CreatePropertySheetPageW)},
    {"DestroyPropertySheetPage", 0, address(&DestroyPropertySheetPage)},
    {"InitCommonControls", 17, address(&InitCommonControls)},
    {"InitCommonControlsEx", 0, address(&InitCommonControlsEx)},
    {"PropertySheetW", 0, address(&PropertySheetW)},
};

}  // namespace

DX_MODULE("comctl32.dll", nullptr, nullptr, kExports);
