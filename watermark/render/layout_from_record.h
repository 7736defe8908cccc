// A stored watermark as the renderer's drawing record.
#pragma once

#include <settings/host_object.h>
#include <watermark/watermark_module.h>

namespace wm {

// The record's text (99 characters at most), font, colour and offsets
// (model units), the block's transparent and outline words through the
// model's overrides as the style, and an outline pen of the text size at
// the DC's resolution (at least 1). The units per inch stay as they were.
void wmLayoutFromRecord(HDC dc, BYTE* settings, const WatermarkRecord& record, WatermarkLayout& out,
                        const WatermarkBlock& block, const ds::HostObject* host) noexcept;

}  // namespace wm
