// The renderer's two entries of the WatermarkFuncTable (slots 0 and 3).
#pragma once

#include <watermark/watermark_module.h>

namespace wm {

LONG wmDrawSettingsWatermark(const ds::HostObject* host, HDC dc, BYTE* settings,
                             const WatermarkPageInfo* page) noexcept;
LONG wmDrawRecordSlot(HDC dc, LONG method, const LONG* device, const RECT* rect, const WatermarkLayout* layout,
                      const WatermarkPageInfo* page) noexcept;

}  // namespace wm
