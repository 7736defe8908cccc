// Device rectangles, right and bottom edges outside, as the engine and its
// drawing calls cut them.
#pragma once

#include "win/winddi.h"

#include <algorithm>

namespace dx::gdi {

// The whole of a surface.
inline RECTL surfaceBounds(const SURFOBJ& so) { return RECTL{0, 0, so.sizlBitmap.cx, so.sizlBitmap.cy}; }

inline bool sameRectangle(const RECTL& a, const RECTL& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Whether a rectangle holds no pixel.
inline bool isEmpty(const RECTL& r) { return r.left >= r.right || r.top >= r.bottom; }

// The part two rectangles share; empty (see isEmpty) when they do not meet.
inline RECTL intersection(const RECTL& a, const RECTL& b) {
    return RECTL{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

}  // namespace dx::gdi
