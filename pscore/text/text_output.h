// Text output, slot 6: one STROBJ of glyphs in one FONTOBJ becomes a font
// selection with the main procset's "MF", the glyphs' character codes in
// that font and the procset's show procedures, with the opaque background
// and the underline and strike-out rectangles GDI passes along. Device
// fonts (also standing in for TrueType faces) are shown by name; other
// TrueType text is shown in fonts downloaded into the job.
#pragma once

#include "fonts/font_state.h"
#include "fonts/font_transform.h"
#include "pdev/pdl_pdev.h"
#include <win/winddi.h>
#include <win/winddi_text.h>

namespace pscore {

// What one text call decided about its font, read by every step below.
struct TextRunState {
    FLONG flAccel;      // the STROBJ's
    ULONG iFontIndex;   // 1-based device font index for device-font text, else the FONTOBJ's iFace
    BOOL fSubstituted;  // a TrueType face is shown in a device font
    BOOL fDeviceFont;   // the text is shown in a device font
    BOOL fReencode;     // the device font takes the Latin reencoding
    BOOL fSimItalic;    // a device font asked for simulated italics
    BOOL fSimBold;      // simulated bold (the model's bold factor is above 0)
};

// Device-font charsets whose glyph handles are double-byte codes.
bool pdlCjkCharset(BYTE charset) noexcept;

// Slot 6, DrvTextOut.
extern "C" BOOL pdlTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                           RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg,
                           MIX mix) noexcept;

// ---- The font ----

// Makes the run's font current: announces or downloads it and writes the
// selection when the font or its mode changed. FALSE when a download failed.
BOOL pdlSelectTextFont(PdlPdev* pdev, FONTOBJ* pfo, STROBJ* pstro, TextRunState& run) noexcept;
// "[matrix]/name MF" for the current font (and "_sbld" for simulated bold).
BOOL pdlEmitFontSelect(PdlPdev* pdev, BOOL underscore, BOOL bold, BOOL plainScale, BOOL vertical) noexcept;
// The Latin reencoding of the current device font, once, when the run has
// characters outside printable ASCII.
BOOL pdlReencodeDeviceFont(PdlPdev* pdev, FONTOBJ* pfo, const GLYPHPOS* glyphs, ULONG count, const TextRunState& run,
                           const WCHAR* text) noexcept;
// The em height in 24.8 points; -1 without a transform (or, for a font that
// is not a device font, without metrics). xform receives the transform.
LONG pdlComputeEmSize(PdlPdev* pdev, FONTOBJ* pfo, FLOATL xform[4]) noexcept;
// The resolution the text is scaled at: 72 in EPS printing without the
// special pass-through, else the device resolution.
LONG pdlTextResolution(const PdlPdev* pdev) noexcept;

// ---- The glyphs ----

// Shows count >= 1 glyphs in the current font. text: the run's characters,
// or null.
BOOL pdlShowGlyphRun(PdlPdev* pdev, ULONG count, const GLYPHPOS* glyphs, FONTOBJ* pfo, const TextRunState& run,
                     const WCHAR* text) noexcept;
// Shows a run of one-byte codes of a downloaded font that lacks some of its
// glyphs: the glyphs it has as strings (one each when positioned, else
// together up to the next missing glyph), the others as their bitmaps.
// FALSE for a glyph handle of 0xFFFFFFFF.
BOOL pdlShowGlyphsOneByOne(PdlPdev* pdev, FONTOBJ* pfo, const DownloadedFontEntry& font, ULONG count, const GLYPHPOS* glyphs,
                           const BYTE* codes, BOOL positioned) noexcept;
// A glyph's bitmap as an image mask at the current point: the one its
// GLYPHPOS carries or, where the engine has not made it yet, the one the
// font's FONTOBJ gives; nothing for a glyph without one.
BOOL pdlDrawGlyphImage(PdlPdev* pdev, FONTOBJ* pfo, const GLYPHPOS& glyph) noexcept;
// The length of the first run of codes of one width: all below 256, or all
// 256 and above, for a CJK device font with mixed-width forms; else all.
// fullWidth: the run's codes are 256 and above.
ULONG pdlSplitByCodeWidth(const BYTE* deviceFont, const WORD* codes, ULONG count, BOOL* fullWidth) noexcept;

// ---- Character codes ----

inline constexpr ULONG kCodeChunk = 255;       // bytes handed to the output at once
inline constexpr WORD kMissingGlyph = 0xFFFF;  // a glyph the font lacks
inline constexpr DWORD kSubfontGlyphs = 250;   // glyphs of each sub-font of a big font
inline constexpr BYTE kSubfontSelector = 255;

// Each writer collects at most kCodeChunk bytes before it hands them to the
// current output stage, and never splits a code's bytes across two chunks.
BOOL pdlEmitByteCodes(PdlPdev* pdev, ULONG count, const BYTE* codes) noexcept;
// Glyph indices of a font of more than 255 glyphs: mapped through the
// entry's code map, each preceded by the selector 255 and the sub-font
// number when its sub-font changes. A missing glyph is skipped.
BOOL pdlEmitSubfontCodes(PdlPdev* pdev, ULONG count, const WORD* indices, const DownloadedFontEntry& font) noexcept;
// Double-byte device-font codes: high byte (for codes of 256 and above),
// low byte, after the device font's code adjustments.
BOOL pdlEmitDbcsCodes(PdlPdev* pdev, ULONG count, const WORD* codes, const BYTE* deviceFont) noexcept;
// The double-byte adjustment of a device font's record flags.
WORD pdlAdjustDbcsCode(WORD code, DWORD fontFlags) noexcept;

// ---- The output mark ----

// Advances the mark when nothing is pending.
void pdlStepOutputMark(PdlPdev* pdev) noexcept;
// The pending characters (at most three, NUL-ended), which a font selection
// writes after "MF"; the mark then goes on stepping until its limit.
void pdlTakeOutputMark(PdlPdev* pdev, char out[4]) noexcept;

}  // namespace pscore
