// Type 3 fonts of glyph bitmaps: each glyph an imagemask entry of the font's
// CD dictionary, drawn by one BuildGlyph procedure.
#include "download/font_download.h"
#include "download/font_programs.h"
#include "fonts/font_bits.h"
#include "output/output_core.h"
#include "output/ps_formatter.h"

namespace pscore {
namespace {

// Each glyph's entry: its advance (x, y), ink box, bitmap size, origin and
// bitmap. The advance is a vector: the bitmaps are drawn in device space,
// turned as the text is, so text along a turned baseline steps along it.
constexpr const char* kType3Body =
    "/FontBBox [0 0 0 0] def\n"
    "/Encoding 256 array def\n"
    "0 1 255 {Encoding exch /.notdef put} for\n"
    "/BuildGlyph {0 begin\n"
    "exch /CD get exch get /CI exch def\n"
    "CI 0 6 getinterval aload pop setcachedevice\n"
    "CI 6 get CI 7 get true\n"
    "[1 0 0 -1 0 0] dup 4 CI 8 get put dup 5 CI 9 get put\n"
    "CI 10 get imagemask end}def\n"
    "/BuildGlyph load 0 5 dict put\n"
    "/BuildChar {1 index /Encoding get exch get\n"
    "1 index /BuildGlyph get exec} bind def\n";

// A 28.36 advance component in the formatter's 24.8, rounded, negated for
// glyph space's upward y, held inside LONG's range.
LONG advanceToReal(LONGLONG value, bool up = false) {
    LONGLONG v = (value >> 28) + ((value >> 27) & 1);
    if (up) v = -v;
    return v > 0x7FFFFFFF ? 0x7FFFFFFF : v < -0x7FFFFFFF ? -0x7FFFFFFF : static_cast<LONG>(v);
}

// Size, offset and data of the glyph's imagemask; an empty bitmap draws
// nothing from an empty string, so that every entry has its data.
bool writeImage(PdlPdev* pdev, const GLYPHBITS* bits) {
    if (bits->sizlBitmap.cx == 0 || bits->sizlBitmap.cy == 0) return pdlFormat(pdev, " 1 1 0 0\n{<>}") >= 0;
    pdlFormat(pdev, " %d %d ", bits->sizlBitmap.cx, bits->sizlBitmap.cy);
    return pdlFormat(pdev, "%d %d\n", -bits->ptlOrigin.x, -bits->ptlOrigin.y) >= 0 && pdlWriteGlyphBitmap(pdev, bits);
}

}  // namespace

BOOL pdlWriteType3Header(const FontProgram& font, const HGLYPH* glyphs, DWORD count, const char* name, DWORD) noexcept {
    PdlPdev* pdev = font.pdev;
    font.entry->iKind = kKindType3;
    // Glyph space is device pixels: the matrix undoes the very scale the
    // font is selected with, so that glyphs and advances keep their size.
    const LONG scale = pdlPlainFontScale(pdev, font.entry->iEmSize);
    const LONG c = scale > 0 ? scale : 256;
    const DWORD entries = (count < 255 ? count : 255) + (glyphs ? 0 : 1);
    pdlFormat(pdev, "10 dict dup begin\n/FontType 3 def\n/FontMatrix [1 %f div 0 0 1 %f div 0 0] def\n", c, c);
    if (pdlFormat(pdev, "%s/CD %d dict def\n", kType3Body, static_cast<LONG>(entries)) < 0) return FALSE;
    if (glyphs) return pdlWriteGivenGlyphs(font, glyphs, count, pdlWriteType3Glyph);
    return pdlFormat(pdev, "CD /.notdef[.24 0 0 0 0 0 1 1 0 0 {<>}]put\n") >= 0;
}

BOOL pdlWriteType3Glyph(const FontProgram& font, HGLYPH glyph, DWORD index, BOOL notdef) noexcept {
    PdlPdev* pdev = font.pdev;
    GlyphImage image{};
    // A glyph the engine drew for an earlier download is not drawn again.
    if (!pdlKeptGlyphImage(font, glyph, image)) {
        void* fetched = nullptr;
        HGLYPH handle = glyph;
        if (FONTOBJ_cGetGlyphs(font.fo, FO_GLYPHBITS, 1, &handle, &fetched) != 1 || !fetched) return TRUE;
        const auto* data = static_cast<const GLYPHDATA*>(fetched);
        image = GlyphImage{data->ptqD.x.QuadPart, data->ptqD.y.QuadPart, data->rclInk, data->gdf.pgb};
        if (!image.bits || image.bits->sizlBitmap.cx < 0 || image.bits->sizlBitmap.cy < 0) return TRUE;
        pdlKeepGlyphImage(font, glyph, image);
    }
    if (notdef) {
        pdlFormat(pdev, "CD /.notdef");
    } else {
        const LONG code = static_cast<LONG>(pdlGlyphCode(*font.entry, index));
        pdlFormat(pdev, "Encoding %d /c%d put CD /c%d", code, code, code);
    }
    const RECTL& ink = image.ink;
    // The advance as the engine measured it, y up as glyph space runs; the
    // image goes out only after what precedes it did.
    if (pdlFormat(pdev, " [%f %f %d %d %d %d", advanceToReal(image.advanceX), advanceToReal(image.advanceY, true), ink.left,
                  -ink.top, ink.right, -ink.bottom) < 0 ||
        !writeImage(pdev, image.bits) || pdlFormat(pdev, "]put\n") < 0) {
        return FALSE;
    }
    if (!notdef) pdlBitsSet(font.entry->pDone, index);
    return TRUE;
}

}  // namespace pscore
