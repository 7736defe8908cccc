// A stand-in for the HTML item's host library, which is not part of the
// package: the tests see whether and from where the core loaded it.
#include <dx/module.h>

namespace {

int hostVersion() noexcept { return 1; }

const dx::ModuleExport kExports[] = {
    {"dxHtmlHostVersion", 0, reinterpret_cast<void*>(&hostVersion)},
};

}  // namespace

DX_MODULE("MERVANTH.DLL", nullptr, nullptr, kExports);
