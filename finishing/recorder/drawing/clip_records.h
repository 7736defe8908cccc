// Clip regions (type 41), each written once: a clip the engine names by a
// unique id is found again in the clip cache when its bounds and complexity
// are the same.
#pragma once

#include "drawing/drawing_output.h"

#include <win/winddi.h>

namespace jf {

// The reference of the clip: 0 for none, a trivial clip and a rectangle
// clip of the whole surface; else a clip record's offset. Answers 0 or an
// error (the sticky error, or ERROR_INVALID_PARAMETER for a path that does
// not code); nothing of a failed record stays in the journal or the cache.
DWORD clipReference(const Recording& r, CLIPOBJ* clip, DWORD& reference) noexcept;

}  // namespace jf
