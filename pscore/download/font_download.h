// TrueType fonts downloaded into the job: as Type 3 fonts of glyph bitmaps
// for small text, as Type 1 fonts of outlines or Type 42 fonts of the
// font's own data for larger text, glyph by
// glyph as text needs them, each glyph once per font and job, and fonts of
// more than 250 glyphs as Type 0 composites of 250-glyph sub-fonts. The
// table of downloaded fonts is the font state's (fonts/font_state.h).
#pragma once

#include "fonts/font_state.h"
#include <win/winddi.h>

namespace pscore {

// The number of glyph handles a face download gives (codes 0 to 255).
inline constexpr DWORD kFaceDownloadGlyphs = 256;

// Outline (Type 1 or Type 42) against bitmap (Type 3) for a font: only
// TrueType fonts can be outlines; the em size against the model's size
// thresholds and the download format decide.
BOOL pdlWantOutline(PdlPdev* pdev, FONTOBJ* fo) noexcept;

// The table entry of a downloaded font: the first outline or bitmap entry
// made for the FONTOBJ's realisation, or for an outline, any made from the
// same TrueType file with the same simulations. Null when none.
DownloadedFontEntry* pdlFindDownloadedFont(PdlPdev* pdev, FONTOBJ* fo, BOOL outline) noexcept;

// Downloads what the printer lacks of a font: with glyphs (kFaceDownloadGlyphs
// handles, codes 0-255) the whole face at once under its plain name, else the
// glyphs of str not yet sent (the font's header first when it is new).
// *written (may be null) says whether anything went out. False when the font
// cannot be downloaded; a glyph that cannot be had is skipped.
BOOL pdlDownloadFont(PdlPdev* pdev, FONTOBJ* fo, const HGLYPH* glyphs, STROBJ* str, BOOL outline, BOOL* written) noexcept;

// The Type 42 choice for an outline font: the model takes Type 42 and the
// download format is not Type 1, a family of the model's Type 42 exclusion
// list (exactly named) counting as Type 1. The download writes such fonts
// as Type 42 fonts, or as Type 1 fonts when their file cannot be sent.
BOOL pdlWantsType42(PdlPdev* pdev, const IFIMETRICS* ifi, BOOL outline) noexcept;

// A glyph bitmap as PostScript string data (hexadecimal or ASCII85), rows
// padded to whole bytes; above 65535 bytes a procedure that hands out the
// strings in turn. Nothing for an empty bitmap.
BOOL pdlWriteGlyphBitmap(PdlPdev* pdev, const GLYPHBITS* bits) noexcept;

// The em height of a font of emUnits font units an em through its
// transform, in 24.8 points at the device resolution the job is written at:
// the length of (0, em) in 28.4 device units, rounded up. -1 without a
// transform. Text selects a font by this size and a bitmap font's matrix is
// made from it, so that the two scale alike.
LONG pdlEmSizeOf(const PdlPdev* pdev, XFORMOBJ* xo, LONG emUnits) noexcept;
// pdlEmSizeOf for a TrueType font; -1 without a transform or metrics.
LONG pdlTrueTypeEmSize(PdlPdev* pdev, FONTOBJ* fo) noexcept;
// An em size (24.8 points) in 24.8 device pixels: the scale by which a
// bitmap font, whose glyph space is device pixels, is both defined and
// selected.
LONG pdlPlainFontScale(const PdlPdev* pdev, LONG emSize) noexcept;

}  // namespace pscore
