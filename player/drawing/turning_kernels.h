// The pixel movers of a DIB turn, one kernel per depth. Both grids are
// rows of stride bytes in memory order; the caller has checked the sizes.
#pragma once

#include <win/types.h>

#include <cstddef>

namespace player {

struct TurnGrid {
    const BYTE* source = nullptr;
    std::size_t sourceStride = 0;
    DWORD width = 0;  // of the source, in pixels
    DWORD rows = 0;   // of the source
    BYTE* destination = nullptr;  // bytes past the pixels zeroed
    std::size_t destinationStride = 0;
};

// A quarter turn: destination row d, pixel j = source row m(j), pixel x(d),
// where x(d) = W - 1 - d when flipColumns, else d, and m(j) = rows - 1 - j
// when flipRows, else j. The destination has width rows and height W.
void turnQuarter(const TurnGrid& grid, WORD bitsPerPixel, bool flipColumns, bool flipRows);
// A half turn: destination row rows - 1 - i = source row i, pixels reversed.
void turnHalf(const TurnGrid& grid, WORD bitsPerPixel);

}  // namespace player
