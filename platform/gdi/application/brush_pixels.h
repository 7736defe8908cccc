// The pixels of hatch and pattern brushes for the engine's own drawing.
#pragma once

#include "engine/brush_object.h"
#include "logical_brush.h"

namespace dx::gdi {

// A hatch in its colour over the DC's background (ink where the hatch line
// is), or a pattern brush's DIB translated; in the palette's values.
bool enginePattern(const LogicalBrush& brush, COLORREF background, HPALETTE palette, EnginePattern& out);

}  // namespace dx::gdi
