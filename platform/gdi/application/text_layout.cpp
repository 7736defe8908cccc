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
    // The glyphs' advances are rounded as they add up, so that no rounding
    // gathers along a long line: the advances up to any character sum to
    // their exact sum rounded.
    double exact = 0;
    long long placed = 0;
    for (UINT i = 0; i < count; ++i) {
        exact += font.advanceLogical(glyphs[i]) * 16;
        const long long upTo = static_cast<long long>(std::floor(exact + 0.5));
        LONG fix = static_cast<LONG>(upTo - placed) + state.charExtra * 16;
        placed = upTo;
        if (!glyphIndices && state.breakCount > 0 && breaks < state.breakCount && text[i] == font.metrics.tmBreakChar) {
            fix += static_cast<LONG>((breaks + 1) * extra16 / state.breakCount - breaks * extra16 / state.breakCount);
            ++breaks;
        }
        advances[i] = fix;
    }
    return advances;
}

}  // namespace dx::gdi
