// The pixels of cosmetic lines on engine surfaces: the diamond-exit rule,
// styles in the device's style steps, and pixels a stroke crosses more than
// once.
#pragma once

#include "engine/engine_objects.h"
#include "engine/path_geometry.h"
#include "engine/region.h"

#include <vector>

namespace dx::gdi {

// The pixels of one cosmetic line from a to b, appended to out: those whose
// diamond (|x - i| + |y - j| < 1/2) it leaves. The pixel it starts in is
// lit, the one it ends in is not.
void linePixels(PointD a, PointD b, std::vector<POINTL>& out);

// A cosmetic stroke as regions to paint one after the other: layer k holds
// the pixels the stroke crosses more than k times, so that a raster
// operation meets a pixel as often as a line drawn segment by segment would
// (an XOR pen crossing itself cancels). Dashes take the pen, gaps the
// background.
struct CosmeticStroke {
    std::vector<Region> dashes, gaps;
};
bool cosmeticStroke(const PathObject& path, const LINEATTRS& line, StyleSteps steps, CosmeticStroke& out);

}  // namespace dx::gdi
