// The dither order of the monochrome watermark pattern.
#include "render/mono_pattern.h"

namespace wm {
namespace {

struct Cell {
    BYTE row, column;
};

// Each next pixel lies far from those before it, so every count of white
// pixels spreads evenly over the cell.
constexpr Cell kOrder[64] = {
    {3, 3}, {7, 7}, {3, 2}, {7, 6}, {4, 2}, {0, 6}, {4, 3}, {0, 7}, {4, 1}, {0, 5}, {5, 3}, {1, 7}, {3, 4}, {7, 0}, {2, 2}, {6, 6},
    {5, 2}, {1, 6}, {4, 4}, {0, 0}, {2, 3}, {6, 7}, {3, 1}, {7, 5}, {5, 4}, {1, 0}, {2, 4}, {6, 0}, {2, 1}, {6, 5}, {5, 1}, {1, 5},
    {6, 1}, {2, 5}, {5, 5}, {1, 1}, {1, 4}, {5, 0}, {2, 0}, {6, 4}, {3, 0}, {7, 4}, {6, 2}, {2, 6}, {4, 5}, {0, 1}, {1, 3}, {5, 7},
    {4, 0}, {0, 4}, {6, 3}, {2, 7}, {3, 5}, {7, 1}, {1, 2}, {5, 6}, {0, 2}, {4, 6}, {0, 3}, {4, 7}, {7, 2}, {3, 6}, {7, 3}, {3, 7},
};

}  // namespace

MonoPattern wmMonoPattern(LONG grey) noexcept {
    MonoPattern bits{};
    // White (256 by the weights) sets every pixel.
    const LONG count = grey < 0 ? 0 : (grey > 256 ? 256 : grey) >> 2;
    for (LONG i = 0; i < count; ++i) {
        const Cell cell = kOrder[i];
        bits[cell.row * 2u] |= static_cast<BYTE>(0x80u >> cell.column);
    }
    return bits;
}

LONG wmGreyOf(COLORREF colour) noexcept {
    const LONG r = colour & 0xff, g = (colour >> 8) & 0xff, b = (colour >> 16) & 0xff;
    return (77 * r + 151 * g + 28 * b) / 255;
}

}  // namespace wm
