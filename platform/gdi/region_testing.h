// Helpers the region and clip tests share.
#pragma once

#include "region.h"

#include <gtest/gtest.h>

#include <vector>

namespace dx::gdi {

inline bool sameRectangle(const RECTL& a, const RECTL& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The union of rectangles, which the test expects to be made.
inline Region regionOf(std::vector<RECTL> rectangles) {
    Region r;
    EXPECT_TRUE(Region::fromRectangles(rectangles, r));
    return r;
}

}  // namespace dx::gdi
