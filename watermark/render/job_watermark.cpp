/*
 * Takes one module's block and the page number out of a settings copy, once the copy's own layout
 * has been accepted.
 */
#include "render/job_watermark.h"

#include <settings/field_layout.h>
#include <settings/setting_access.h>

#include <cstring>
#include <optional>

namespace wm {

bool wmReadJobWatermark(const BYTE* copy, DWORD size, DWORD blockOffset, JobWatermark& job) noexcept {
    const std::optional<ds::BufferLayout> layout = ds::selfDescribedLayout(copy, size);
    // Compared before the subtraction, whose unsigned result would wrap for an offset past the
    // printer block.
    if (!layout || blockOffset > layout->printerBlockOffset ||
        layout->printerBlockOffset - blockOffset < sizeof job.block)
        return false;
    std::memcpy(&job.block, copy + blockOffset, sizeof job.block);
    const ds::SettingsView view(const_cast<BYTE*>(copy), *layout);
    job.page = view.read32(ds::systemCode("iPhysicalPageNumber"));
    return true;
}

}  // namespace wm
