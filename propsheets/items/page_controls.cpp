// A page's control by its item event id, from the UI control core's list of
// the page's controls: first their number, then the pairs themselves.
#include "propsheets/item_commands.h"

#include <settings/ui_func_table.h>

#include <algorithm>
#include <vector>

extern "C" HWND piFindPageControl(const ds::HostObject* host, HWND page, LONG eventId) noexcept {
    const LONG count = dsUiGetPageControls(host, page, nullptr);
    if (count <= 0) return nullptr;
    try {
        std::vector<ds::PageControlEntry> controls(static_cast<std::size_t>(count));
        // The core writes no more pairs than it counted; fewer leave zeroed rows.
        const LONG written = dsUiGetPageControls(host, page, controls.data());
        if (written <= 0) return nullptr;
        const auto n = std::min(static_cast<std::size_t>(written), controls.size());
        for (std::size_t i = 0; i < n; ++i)
            if (controls[i].eventId == eventId) return controls[i].control;
    } catch (...) {
    }
    return nullptr;
}
