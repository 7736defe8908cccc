// The add-pages and close-pages hooks of the property sheets, which carry no
// work in this driver. Both halves put them in their HostObjects, so they sit
// apart from the interface half's hooks: the rendering half links them alone.
#include "settings/services_slots.h"

extern "C" LONG piAddPagesHook(const ds::HostObject*, void*, BYTE*) noexcept { return 1; }

extern "C" void piClosePagesHook(const ds::HostObject*, void*, BYTE*, LONG) noexcept {}
