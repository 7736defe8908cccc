// The 8 x 8 halftone that stands for a colour on a two-colour device.
#pragma once

#include <win/types.h>

#include <array>

namespace wm {

// One-bit rows of two bytes each (a bitmap's rows are word-aligned),
// column 0 the most significant bit of a row's first byte.
using MonoPattern = std::array<BYTE, 16>;

// The pattern of a grey level 0..256: its first grey >> 2 pixels, in the
// dither order, are set; on a pattern brush with a white background and
// black text colour the set pixels are white.
MonoPattern wmMonoPattern(LONG grey) noexcept;

// The grey a colour shows on a two-colour device: (77 R + 151 G + 28 B) / 255,
// 256 for white.
LONG wmGreyOf(COLORREF colour) noexcept;

}  // namespace wm
