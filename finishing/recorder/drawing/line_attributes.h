// Line attributes (type 17): the pen a stroke is drawn with, its brush by
// reference, and the world transform of a geometric line.
#pragma once

#include "drawing/drawing_output.h"

#include <win/winddi.h>

namespace jf {

// The pen style bits of a geometric line.
enum LinePenStyle : DWORD {
    kPenGeometric = 0x10000,
    kPenJoinBevel = 0x1000,
    kPenJoinMiter = 0x2000,
    kPenEndSquare = 0x100,
    kPenEndFlat = 0x200,
};

// A float width or style entry as a whole number: the fraction dropped,
// clamped to the i32 range, NaN as 0.
LONG wholeNumber(FLOATL value) noexcept;

// Writes the line attributes record of a stroke and gives its offset; the
// reference is 0 without a record (the transform cannot be had). Answers 0
// or the error of the stroke brush's reference or of the writes.
DWORD lineAttributesReference(const Recording& r, BRUSHOBJ* stroke, const LINEATTRS* line, XFORMOBJ* transform,
                              DWORD& reference) noexcept;

}  // namespace jf
