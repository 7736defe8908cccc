// The path code of an engine path, built in memory from its enumeration.
#pragma once

#include "drawing/drawing_output.h"

#include <win/winddi.h>

namespace jf {

// Appends the path's JournalPathCode (its u32 length, then one group per
// record the enumeration gives) to stream. False when the stream cannot grow
// (the sticky error is set) or a record's points do not make whole segments.
bool codePath(MemoryStream& stream, PATHOBJ* path) noexcept;

}  // namespace jf
