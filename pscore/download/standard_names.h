// The 256 standard glyph names, in Windows ANSI code order.
#pragma once

namespace pscore {

// Each with its leading slash; null for a code without a character.
extern const char* const kStandardGlyphNames[256];

}  // namespace pscore
