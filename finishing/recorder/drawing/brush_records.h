// Brushes (type 15): a solid colour is a reference by itself; hatch and
// pattern brushes are realised when the engine first asks and recorded once
// a document, at their first use.
#pragma once

#include "drawing/drawing_output.h"

#include <win/winddi.h>

namespace jf {

// The answer of a brush that cannot be realised.
inline constexpr DWORD kBrushUnrealised = 0xFFFFFFFFu;

// The reference of the brush: its solid colour OR 0x80000000, or the
// offset of its brush record, written at its first use in the document.
// Answers 0, kBrushUnrealised, or the sticky error.
DWORD brushReference(const Recording& r, BRUSHOBJ* brush, DWORD& reference) noexcept;

}  // namespace jf
