// Gradients on a device drawn as solid fills by the driver's hooks.
#pragma once

#include "raster_blit.h"

#include <optional>

namespace dx::gdi {

// The request's rectangles (and, on a device that prints grey, its
// triangles) within area as fills of one colour each through the device's
// DrvBitBlt and DrvFillPath; whether they all went, or nullopt, nothing
// drawn, where the fills cannot show it (a bitmap, a clip of many
// rectangles, colours dithered to a palette, a colour triangle).
std::optional<bool> gradientAsFills(SURFOBJ* so, CLIPOBJ* clip, XLATEOBJ* xlate, const GradientRequest& request,
                                    const RECTL& area);

}  // namespace dx::gdi
