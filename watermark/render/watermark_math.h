// Integer trigonometry of the watermark drawing: angles in tenths of a
// degree, sines scaled by 10000, as the module's drawing and its
// print-time path both turn a text by them.
#pragma once

#include <win/types.h>

#include <cstdint>

namespace wm {

// 10000 x sine of the angle in whole degrees: any angle folds into one
// turn, the tenths are dropped before the fold's quadrant is taken.
LONG wmSinTenths(LONG tenths) noexcept;
inline LONG wmCosTenths(LONG tenths) noexcept { return wmSinTenths(tenths % 3600 + 900); }

// The integer square root to the nearest integer.
std::uint32_t wmIsqrt(std::uint64_t value) noexcept;

}  // namespace wm
