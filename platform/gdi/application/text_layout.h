// Laying out a run of text: the glyphs of its characters and each one's
// advance along the baseline, as the text calls and the extent calls share
// them.
#pragma once

#include "fonts/font_realization.h"

#include <vector>

namespace dx::gdi {

class DeviceContext;

// The glyph of each character, or the glyph indices themselves.
std::vector<HGLYPH> glyphsOf(FontRealization& font, const WCHAR* text, UINT count, bool glyphIndices);

// Each character's advance in 28.4 logical units: its glyph's (rounded so
// that the glyphs' advances up to any character sum to their exact sum
// rounded), the DC's character extra, and for break characters their share
// of the justification extra.
std::vector<LONG> logicalAdvances(const DeviceContext& dc, FontRealization& font, const WCHAR* text, UINT count,
                                  bool glyphIndices);

}  // namespace dx::gdi
