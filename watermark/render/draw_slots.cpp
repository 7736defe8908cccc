// The renderer's table slots. Until the renderer joins the module they draw
// nothing and answer 0, as the slots do for a missing layout or device record.
#include "render/render_entries.h"

namespace wm {

LONG wmDrawSettingsWatermark(const ds::HostObject*, HDC, BYTE*, const WatermarkPageInfo*) noexcept { return 0; }

LONG wmDrawRecordSlot(HDC, LONG, const LONG*, const RECT*, const WatermarkLayout*, const WatermarkPageInfo*) noexcept {
    return 0;
}

}  // namespace wm
