// Codes of glyphs in downloaded fonts, and the header writers' glyph loop.
#include "download/font_programs.h"

namespace pscore {

inline constexpr DWORD kFirstSubfontCode = 4;

WORD pdlAssignCode(DownloadedFontEntry& entry, DWORD index) noexcept {
    const WORD code = entry.iNextCode++;
    if (!entry.pCodeOf) return static_cast<WORD>(index);
    // An index past the map is not stored, yet its code is used up.
    if (index < entry.cGlyphs) entry.pCodeOf[index] = code;
    return code;
}

DWORD pdlGlyphCode(DownloadedFontEntry& entry, DWORD index) noexcept {
    if (!pdlIsBigFont(entry)) return index;
    // Each call uses up a code, so call it once per glyph written. Code 252 becomes 2 + 4 = 6;
    // results run from 4 to 253.
    return pdlAssignCode(entry, index) % kSubfontGlyphs + kFirstSubfontCode;
}

BOOL pdlWriteGivenGlyphs(const FontProgram& font, const HGLYPH* glyphs, DWORD count, FontGlyphWriter writer) noexcept {
    if (count == 0) return TRUE;
    if (!writer(font, glyphs[0], 0, TRUE)) return FALSE;
    const DWORD last = (count < 255 ? count : 255) - 1;
    for (DWORD code = 1; code <= last; ++code) {
        // A handle equal to glyph 0's is already there as .notdef, so its code is skipped; the
        // first failed write ends the loop.
        if (glyphs[code] != glyphs[0] && !writer(font, glyphs[code], code, FALSE)) return FALSE;
    }
    return TRUE;
}

}  // namespace pscore
