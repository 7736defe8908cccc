// PNG files of window pictures: 8-bit RGB, no time or text chunks, so that
// the same pixels always give the same bytes.
#pragma once

#include "win/types.h"

#include <optional>
#include <vector>

namespace dx::user {

// Rows of 32-bit pixels as a DIB section holds them (blue, green, red,
// unused), top row first, `stride` bytes apart. nullopt when libpng fails.
std::optional<std::vector<BYTE>> encodePng(const BYTE* pixels, size_t stride, int width, int height);

}  // namespace dx::user
