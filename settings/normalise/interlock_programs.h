// The model's interlock programs for the output trays, paper sources and
// media types: which choice the installed units and the other settings still
// allow. Each program answers non-zero when its choice may stay.
#pragma once

#include <win/types.h>

#include <span>

namespace ds::interlock {

// The program of output tray 0-13, paper source 1-7 or media type 1-12; an
// empty span for a value without one.
std::span<const LONG> outputTrayProgram(LONG tray);
std::span<const LONG> paperSourceProgram(LONG source);
std::span<const LONG> mediaProgram(LONG media);

}  // namespace ds::interlock
