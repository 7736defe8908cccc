// Text layout along the baseline.
#include "text_layout.h"

#include "dc_state.h"

#include <cmath>

namespace dx::gdi {

std::vector<HGLYPH> glyphsOf(FontRealization& font, const WCHAR* text, UINT count, bool glyphIndices) {
    std::vector<HGLYPH> glyphs(count);
    for (UINT i = 0; i < count; ++i) glyphs[i] = glyphIndices ? text[i] : font.glyphOf(text[i]);
    return glyphs;
}

std::vector<LONG> logicalAdvances(const DeviceContext& dc, FontRealization& font, const WCHAR* text, UINT count,
                                  bool glyphIndices) {
    std::vector<LONG> advances(count);
    std::vector<HGLYPH> glyphs = glyphsOf(font, text, count, glyphIndices);
    const DcState& state = dc.state;
    long long extra16 = static_cast<long long>(state.breakExtra) * 16;
    int breaks = 0;
    for (UINT i = 0; i < count; ++i) {
        double a = font.advanceLogical(glyphs[i]);
        LONG fix = static_cast<LONG>(std::floor(a * 16 + 0.5)) + state.charExtra * 16;
        if (!glyphIndices && state.breakCount > 0 && breaks < state.breakCount && text[i] == font.metrics.tmBreakChar) {
            fix += static_cast<LONG>((breaks + 1) * extra16 / state.breakCount - breaks * extra16 / state.breakCount);
            ++breaks;
        }
        advances[i] = fix;
    }
    return advances;
}

}  // namespace dx::gdi
