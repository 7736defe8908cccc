// The model's interlock programs for the output trays, paper sources and
// media types: which choice the installed units and the other settings still
// allow. Each program answers non-zero when its choice may stay. Beside them
// the sheet orientation blocks and the finishing rule sets.
#pragma once

#include <win/types.h>

#include <span>

namespace ds::interlock {

// The program of output tray 0-13, paper source 1-7 or media type 1-12; an
// empty span for a value without one.
std::span<const LONG> outputTrayProgram(LONG tray);
std::span<const LONG> paperSourceProgram(LONG source);
std::span<const LONG> mediaProgram(LONG media);

// The sheet orientation blocks: the printed sheet is portrait, or landscape
// (N-up and booklets turn it); and the binding edge against that sheet.
std::span<const LONG> portraitSheetProgram();
std::span<const LONG> landscapeSheetProgram();
std::span<const LONG> shortEdgeBindingProgram();
std::span<const LONG> longEdgeBindingProgram();

// Rule sets 0-3: one staple stays possible, two staples stay possible,
// punching must go, punching stays possible; empty for any other number.
std::span<const LONG> ruleSetProgram(LONG set);

}  // namespace ds::interlock
