// A region from RGNDATA bytes, as ExtCreateRegion reads them from a caller.
#pragma once

#include "coordinate_rules.h"
#include "region.h"

#include <span>

namespace dx::gdi {

// The region the bytes describe: an RGNDATAHEADER (dwSize 32, RDH_RECTANGLES,
// at most the rectangle limit) and as many rectangles as it counts, all
// within the bytes. With a transform each rectangle is mapped as a polygon
// and the region is the pixels whose centres the polygons cover. False,
// leaving out empty, for bytes that do not hold such a header and its
// rectangles, or a coordinate beyond the limit.
bool regionFromData(std::span<const BYTE> bytes, const Matrix* transform, Region& out);

}  // namespace dx::gdi
