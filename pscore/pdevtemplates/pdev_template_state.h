// The template state a device record keeps behind PdlPdev::pSnapshots: the
// settings snapshots that spool records replay, the supplied-font and
// resource lists, the resources of the page being written and the one-time
// "/Acrobat true def" mark.
#pragma once

#include "pdev/pdl_pdev.h"
#include "templates/injection_list.h"

#include <array>
#include <list>
#include <string>
#include <string_view>
#include <vector>

namespace pscore {

struct SettingsSnapshot {
    LONG refs;
    std::vector<BYTE> settings;
};

struct PdevTemplateState {
    std::list<SettingsSnapshot> nodes;     // every node, newest first
    std::vector<SettingsSnapshot*> stack;  // references, bottom first
    SuppliedFonts supplied;
    std::vector<std::string> suppliedResources;  // "type name ..." of each resource bracket sent, once
    std::vector<std::string> pageResources;  // "type name ..." of what the page being written uses, once
    DWORD pageProcsets = 0;                  // bit n: procset n is among them
    bool acrobatWritten = false;
    // The procset texts found so far, slot 2 * id + EPS form, for ids below
    // 32: hatches and images ask for theirs at every fill, and the modules'
    // resources stay put while these handles are the device's.
    std::array<std::string_view, 64> foundProcsets{};
    std::array<HANDLE, 3> procsetModules{};
};

// Null before pdlTemplatesEnable.
PdevTemplateState* pdevTemplateState(const PdlPdev* pdev) noexcept;

}  // namespace pscore
