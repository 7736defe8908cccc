// Geometry of engine paths in device space: flattening curves, the pixels
// a path fills, the outline a wide geometric pen strokes, and a region as a
// path.
#pragma once

#include "coordinate_rules.h"
#include "path_object.h"
#include "region.h"
#include "win/winddi.h"

#include <vector>

namespace dx::gdi {

// The farthest a flattened curve strays from the true one, in pixels.
inline constexpr double kFlatness = 1.0 / 8;

// One figure of a path with its curves flattened, in pixels.
struct Figure {
    std::vector<PointD> points;
    bool closed = false;
};

enum class FillRule { Alternate, Winding };

// The path's figures, each Bézier replaced by lines within kFlatness.
std::vector<Figure> flattenPath(const PathObject& path);
// The same as a path of lines in 28.4 points, for a device that takes no
// Béziers (no GCAPS_BEZIERS).
PathObject flattenedPath(const PathObject& path);

// The pixels whose centre lies inside the figures by the rule, every figure
// taken as closed; a centre on a left or top edge is inside, on a right or
// bottom edge outside. With a limit only pixels inside it are looked at.
// False, leaving out empty, when the region would pass the rectangle limit
// or memory runs out.
bool figuresRegion(const std::vector<Figure>& figures, FillRule rule, Region& out, const RECTL* limit = nullptr);
bool pathRegion(const PathObject& path, FillRule rule, Region& out, const RECTL* limit = nullptr);

// Every rectangle of the region as a closed figure (r, t), (l, t), (l, b),
// (r, b); the rectangles do not overlap, so the even-odd fill of the path is
// the region.
void regionPath(const Region& region, PathObject& out);

// The outline a geometric pen (LA_GEOMETRIC: width, joins, caps, miter
// limit, LA_STYLED entries and LA_STARTGAP, all in world units) strokes
// along the path, to be filled WINDING. worldToDevice takes world vectors
// to device pixels (its offset plays no part). False for a transform that
// cannot be inverted or a width that is not positive.
bool widenPath(const PathObject& path, const LINEATTRS& line, const XFORML& worldToDevice, PathObject& out);

}  // namespace dx::gdi
