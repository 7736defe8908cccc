// Helpers the region and clip tests share.
#pragma once

#include "path_object.h"
#include "rectangles.h"
#include "region.h"

#include <gtest/gtest.h>

#include <vector>

namespace dx::gdi {

// The union of rectangles, which the test expects to be made.
inline Region regionOf(std::vector<RECTL> rectangles) {
    Region r;
    EXPECT_TRUE(Region::fromRectangles(rectangles, r));
    return r;
}

// A closed rectangle of whole pixels, drawn (r, t), (l, t), (l, b), (r, b).
inline void rectanglePath(PathObject& path, LONG l, LONG t, LONG r, LONG b) {
    path.moveTo(POINTFIX{r * 16, t * 16});
    path.lineTo(POINTFIX{l * 16, t * 16});
    path.lineTo(POINTFIX{l * 16, b * 16});
    path.lineTo(POINTFIX{r * 16, b * 16});
    path.closeFigure();
    path.finish();
}

}  // namespace dx::gdi
