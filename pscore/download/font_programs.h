// The header and glyph writers of each downloaded font kind, all called the
// same way by the download dispatcher, which opens and ends the sections.
#pragma once

#include <cstddef>

#include "fonts/font_state.h"
#include <win/winddi.h>

namespace pscore {

// What every writer works from: the font, its transform and metrics, and
// its table entry.
struct FontProgram {
    PdlPdev* pdev;
    FONTOBJ* fo;
    XFORMOBJ* xo;
    IFIMETRICS* ifi;
    DownloadedFontEntry* entry;
};

// A header: the font dictionary up to its glyphs, left open for them. glyphs
// (count handles, code order) are written with it when given; name is the
// font's or sub-font's full name.
using FontHeaderWriter = BOOL (*)(const FontProgram& font, const HGLYPH* glyphs, DWORD count, const char* name,
                                  DWORD subfont) noexcept;
// One glyph into the open header or section: index is its glyph index (a
// face download's code), notdef writes it as the font's .notdef. A glyph
// whose bitmap or outline cannot be had is skipped: TRUE, nothing written.
using FontGlyphWriter = BOOL (*)(const FontProgram& font, HGLYPH glyph, DWORD index, BOOL notdef) noexcept;

BOOL pdlWriteType3Header(const FontProgram& font, const HGLYPH* glyphs, DWORD count, const char* name, DWORD subfont) noexcept;
BOOL pdlWriteType3Glyph(const FontProgram& font, HGLYPH glyph, DWORD index, BOOL notdef) noexcept;
BOOL pdlWriteType1Header(const FontProgram& font, const HGLYPH* glyphs, DWORD count, const char* name, DWORD subfont) noexcept;
BOOL pdlWriteType1Glyph(const FontProgram& font, HGLYPH glyph, DWORD index, BOOL notdef) noexcept;

// Builds a glyph's charstring from its outline in the charstring buffer;
// false (the buffer left to free) when the outline cannot be encoded.
bool pdlBuildType1Charstring(const FontProgram& font, const GLYPHDATA& glyph) noexcept;
// The job's charstring of the glyph as built before at the same face,
// simulations and transform, into the emptied charstring buffer; false when
// none was kept (the buffer as it was).
bool pdlBuiltCharstring(const FontProgram& font, HGLYPH glyph) noexcept;
// Keeps the charstring in the buffer, just built, for the glyph.
void pdlKeepBuiltCharstring(const FontProgram& font, HGLYPH glyph) noexcept;

// A Type 3 glyph as the engine gives it: its advance (28.36), ink box and
// bitmap.
struct GlyphImage {
    LONGLONG advanceX;
    LONGLONG advanceY;
    RECTL ink;
    const GLYPHBITS* bits;
};
// The job's image of the glyph as the engine made it before at the same
// face, simulations and transform; false when none was kept. The bitmap
// stays the store's, valid while the job lasts.
bool pdlKeptGlyphImage(const FontProgram& font, HGLYPH glyph, GlyphImage& out) noexcept;
// Keeps a copy of the glyph's image.
void pdlKeepGlyphImage(const FontProgram& font, HGLYPH glyph, const GlyphImage& image) noexcept;
// The kept glyphs together stay under this many bytes (each counted with
// its bookkeeping); past it no more are kept.
inline constexpr size_t kKeptGlyphsLimit = size_t{1} << 20;
// The bytes the job's kept glyphs count against the limit.
size_t pdlKeptGlyphBytes(const PdlPdev* pdev) noexcept;
// Opens an incremental section of a Type 1 font: eexec, its CharStrings open.
BOOL pdlOpenType1Section(PdlPdev* pdev, const char* name) noexcept;

// Fonts of more than 250 glyphs are sub-fonts of 250 under a Type 0 font.
inline constexpr DWORD kSubfontGlyphs = 250;
inline constexpr DWORD kBigFontGlyphs = 255;
inline bool pdlIsBigFont(const DownloadedFontEntry& entry) { return entry.cGlyphs > kBigFontGlyphs; }

// The code of a glyph in its font: the glyph index, or in a big font the
// next code of the sub-fonts (pdlAssignCode) mod 250, from 4.
DWORD pdlGlyphCode(DownloadedFontEntry& entry, DWORD index) noexcept;
// With a code map, stores the next code for the glyph and answers it;
// without one, answers the index. The next code advances either way.
WORD pdlAssignCode(DownloadedFontEntry& entry, DWORD index) noexcept;

// The header writers' shared loop over given glyphs: glyph 0 as .notdef,
// then codes 1 to min(count, 255) - 1 whose handle is not glyph 0's.
BOOL pdlWriteGivenGlyphs(const FontProgram& font, const HGLYPH* glyphs, DWORD count, FontGlyphWriter writer) noexcept;

// Glyphs named by the standard names of their codes: a downloaded face of
// the ANSI charset outside a font-download document.
bool pdlNamedAnsiGlyphs(const FontProgram& font) noexcept;

// One PostScript string of count bytes and zeros zero bytes: "<~" through
// the ASCII85 stage (ASCII85 output), else "<" through the hex stage, closed
// by its stage's end mark.
bool pdlWriteDataString(PdlPdev* pdev, const BYTE* bytes, DWORD count, DWORD zeros = 0) noexcept;

}  // namespace pscore
