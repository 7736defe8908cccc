// Showing a run of glyphs in the current font: the glyphs become character
// codes of that font, the codes a PostScript string, and the string is shown
// at the first glyph's place by the procedure the run's modes ask for
// (bold, outline and transparent watermark text), or with the advance of
// every glyph when GDI placed the glyphs itself. A glyph a downloaded font
// lacks is drawn as its bitmap.
#include "access/settings_by_id.h"
#include "download/font_download.h"
#include "filters/filter_stage.h"
#include "fonts/device_font_record.h"
#include "gstate/graphics_state.h"
#include "gstate/path_text.h"
#include "output/output_core.h"
#include "output/ps_formatter.h"
#include "text/text_output.h"
#include <finishing/private_heap.h>
#include <win/strings.h>

#include <cstring>

namespace pscore {
namespace {

constexpr ULONG kLocalGlyphs = 64;
constexpr DWORD kAdvanceGroup = 62;  // numbers handed to the integer writer at once
constexpr DWORD kNoIndex = 0xFFFFFFFF;
constexpr DWORD kOneByteGlyphs = 255;  // larger downloaded fonts are composites
constexpr HGLYPH kNoGlyph = 0xFFFFFFFF;

bool ascii85Output(const PdlPdev* pdev) { return pdev->iOutputProtocol == 1; }

// The codes of a run: one byte a glyph, or 16-bit codes of a CJK device
// font. Up to 64 glyphs fit the local buffer; longer runs allocate.
class RunCodes {
public:
    ~RunCodes() {
        if (codes_ != local_) jfHeapFree(codes_);
    }
    bool reserve(ULONG count) {
        if (count <= kLocalGlyphs) return true;
        codes_ = static_cast<WORD*>(jfHeapAlloc(sizeof(WORD) * count));
        if (!codes_) codes_ = local_;
        return codes_ != local_;
    }
    BYTE* bytes() { return reinterpret_cast<BYTE*>(codes_); }
    WORD* words() { return codes_; }

    bool wide = false;

private:
    WORD local_[kLocalGlyphs + 1];
    WORD* codes_ = local_;
};

void deviceCodes(const GLYPHPOS* glyphs, ULONG count, const TextRunState& run, const BYTE* record, const WCHAR* text,
                 RunCodes& codes) {
    const IFIMETRICS* ifi = record ? pdlRecordIfi(record) : nullptr;
    if (run.fSubstituted) {
        // The substitute shows the characters in the Windows Latin code page.
        for (ULONG i = 0; i < count; ++i) {
            char byte = '?';
            if (!text || WideCharToMultiByte(1252, 0, text + i, 1, &byte, 1, nullptr, nullptr) != 1) byte = '?';
            codes.bytes()[i] = static_cast<BYTE>(byte);
        }
    } else if (ifi && pdlCjkCharset(ifi->jWinCharSet)) {
        codes.wide = true;
        for (ULONG i = 0; i < count; ++i) codes.words()[i] = static_cast<WORD>(glyphs[i].hg);
    } else {
        for (ULONG i = 0; i < count; ++i) codes.bytes()[i] = static_cast<BYTE>(glyphs[i].hg);
    }
}

// The glyph index of a handle in a downloaded font, kNoIndex when the font
// has no such glyph.
DWORD indexOf(const DownloadedFontEntry& font, HGLYPH glyph) {
    if (font.fIdentity || !font.phg) return glyph < font.cGlyphs ? static_cast<DWORD>(glyph) : kNoIndex;
    for (DWORD i = 0; i < font.cGlyphs; ++i) {
        if (font.phg[i] == glyph) return i;
    }
    return kNoIndex;
}

// Codes of a downloaded font: glyph indices, 16-bit in a font of sub-fonts
// (a glyph the font lacks there is kMissingGlyph, which the writer skips),
// else one byte (code 0 for a glyph the font lacks). Answers whether a
// one-byte run lacks any glyph.
bool downloadedCodes(const GLYPHPOS* glyphs, ULONG count, const DownloadedFontEntry& font, RunCodes& codes) {
    codes.wide = font.cGlyphs > kOneByteGlyphs;
    bool missing = false;
    for (ULONG i = 0; i < count; ++i) {
        const DWORD index = indexOf(font, glyphs[i].hg);
        if (codes.wide) {
            codes.words()[i] = index == kNoIndex ? kMissingGlyph : static_cast<WORD>(index);
        } else {
            codes.bytes()[i] = index == kNoIndex ? BYTE{0} : static_cast<BYTE>(index);
            missing = missing || index == kNoIndex;
        }
    }
    return missing;
}

// An open string of codes: "(" over the escaping stage, or "<~" over the
// ASCII85 stage. The opening is written only once its stage is in place, so
// a stage that cannot be pushed leaves nothing of the string behind.
class CodeString {
public:
    explicit CodeString(PdlPdev* pdev) : pdev_(pdev) {}
    ~CodeString() { close(); }
    CodeString(const CodeString&) = delete;
    CodeString& operator=(const CodeString&) = delete;

    bool open(bool ascii85) {
        // The opening goes beneath the stage, where no kept failure refuses it.
        if (!pdlOutputOk(pdev_)) return false;
        mark_ = pdlPushFilter(pdev_, ascii85 ? kFilterAscii85 : kFilterStringEscape, nullptr);
        if (!pdlPushed(pdev_, mark_)) return false;
        open_ = true;
        ascii85_ = ascii85;
        const char* head = ascii85 ? "<~" : "(";
        return pdlFilterWrite(pdev_, reinterpret_cast<const BYTE*>(head), static_cast<DWORD>(std::strlen(head))) != FALSE;
    }
    // The ASCII85 stage ends its string with "~>" itself.
    bool close() {
        if (!open_) return true;
        open_ = false;
        bool ok = pdlPopFilters(pdev_, mark_) != FALSE;
        if (!ascii85_) ok = pdlWrite(pdev_, ")", 1, kModeGenerator) && ok;
        return ok;
    }

private:
    PdlPdev* pdev_;
    FilterStage* mark_ = nullptr;
    bool open_ = false;
    bool ascii85_ = false;
};

// A run's modes and codes, for the show steps.
struct ShowContext {
    PdlPdev* pdev;
    const TextRunState& run;
    const BYTE* record;               // the device font, or null
    const DownloadedFontEntry* font;  // the downloaded font, or null
    RunCodes& codes;
    LONG outlineWidth;   // watermark outline text
    bool transparent;    // transparent watermark text
};

bool writeCodes(const ShowContext& c, ULONG first, ULONG count) {
    if (c.codes.wide && c.font) return pdlEmitSubfontCodes(c.pdev, count, c.codes.words() + first, *c.font) != FALSE;
    if (c.codes.wide) return pdlEmitDbcsCodes(c.pdev, count, c.codes.words() + first, c.record) != FALSE;
    return pdlEmitByteCodes(c.pdev, count, c.codes.bytes() + first) != FALSE;
}

bool writeString(const ShowContext& c, ULONG first, ULONG count, bool ascii85) {
    CodeString string(c.pdev);
    return string.open(ascii85) && writeCodes(c, first, count) && string.close();
}

// The procedure that shows a string at the current point.
const char* showProcedure(const ShowContext& c, bool oneByOne) {
    const bool bold = c.run.fSimBold != 0;
    if (c.transparent) return bold ? "BTT" : "TT";
    if (!bold) return "_T";
    // Device fonts and bitmap fonts are emboldened by a second, shifted show.
    const bool bitmapFont = c.font && (c.font->flKind & kFontBitmap);
    return oneByOne && (c.run.fDeviceFont || bitmapFont) ? "BTZ" : "BT";
}

bool showAt(const ShowContext& c, const GLYPHPOS& glyph, bool oneByOne) {
    if (c.outlineWidth) {
        return pdlFormat(c.pdev, oneByOne ? "n %d %d M %f %s\n" : "%d %d M %f %s\n", glyph.ptl.x, glyph.ptl.y,
                         pdlWatermarkPenPoints(c.pdev), c.run.fSimBold ? "BTO" : "TO") >= 0;
    }
    return pdlFormat(c.pdev, "%d %d M %s\n", glyph.ptl.x, glyph.ptl.y, showProcedure(c, oneByOne)) >= 0;
}

bool showPlain(const ShowContext& c, const GLYPHPOS* glyphs, ULONG first, ULONG count) {
    return writeString(c, first, count, count > 1 && ascii85Output(c.pdev)) && showAt(c, glyphs[first], false);
}

bool showEachGlyph(const ShowContext& c, const GLYPHPOS* glyphs, ULONG first, ULONG count) {
    for (ULONG i = first; i < first + count; ++i) {
        if (!writeString(c, i, 1, false) || !showAt(c, glyphs[i], true)) return false;
    }
    return true;
}

// The advances of a positioned string, from each glyph to the next, then
// zeros for the last: pairs when any glyph leaves the first one's line. A
// failed group is kept and refuses the rest: the last group answers for all.
bool writeAdvances(PdlPdev* pdev, const GLYPHPOS* glyphs, ULONG first, ULONG count, bool pairs) {
    LONG group[kAdvanceGroup];
    DWORD used = 0;
    auto put = [&](LONG value) {
        if (used == kAdvanceGroup) {
            pdlWriteIntArray(pdev, group, used);
            pdlFormat(pdev, "\n");
            used = 0;
        }
        group[used++] = value;
    };
    for (ULONG i = first + 1; i < first + count; ++i) {
        put(glyphs[i].ptl.x - glyphs[i - 1].ptl.x);
        if (pairs) put(glyphs[i].ptl.y - glyphs[i - 1].ptl.y);
    }
    put(0);
    if (pairs) put(0);
    return pdlWriteIntArray(pdev, group, used) != FALSE;
}

bool showPositioned(const ShowContext& c, const GLYPHPOS* glyphs, ULONG first, ULONG count) {
    bool pairs = false;
    for (ULONG i = first + 1; i < first + count && !pairs; ++i) pairs = glyphs[i].ptl.y != glyphs[i - 1].ptl.y;
    if (!writeString(c, first, count, count > 1 && ascii85Output(c.pdev))) return false;
    pdlFormat(c.pdev, "[");
    writeAdvances(c.pdev, glyphs, first, count, pairs);
    return pdlFormat(c.pdev, "]%d %d M %s\n", glyphs[first].ptl.x, glyphs[first].ptl.y, pairs ? "Txy" : "Tx") >= 0;
}

// What shows the string a glyph-by-glyph run has open: stroked outlines,
// the transparent watermark fill, or a plain show.
bool showOpenString(PdlPdev* pdev) {
    const PdlGraphicsState& gs = *pdev->pGraphicsState;
    if (gs.iWatermarkOutlineWidth) {
        pdlFormat(pdev, "%b charpath [] 0 setdash ", FALSE);
        return pdlFormat(pdev, "%f slwmark s\n", pdlWatermarkPenPoints(pdev)) >= 0;
    }
    return pdlFormat(pdev, gs.fWatermarkTransparent ? "SBWMark\n" : "t\n") >= 0;
}

}  // namespace

ULONG pdlSplitByCodeWidth(const BYTE* deviceFont, const WORD* codes, ULONG count, BOOL* fullWidth) noexcept {
    *fullWidth = FALSE;
    const IFIMETRICS* ifi = deviceFont ? pdlRecordIfi(deviceFont) : nullptr;
    const bool mixed = ifi && pdlCjkCharset(ifi->jWinCharSet) &&
                       (pdlRecordField(deviceFont, kRecordFlagsField) & (kDeviceFontMixedWidth | kDeviceFontVertical));
    if (!mixed || count == 0) return count;
    const bool wide = codes[0] >= 256;
    ULONG n = 1;
    while (n < count && (codes[n] >= 256) == wide) ++n;
    *fullWidth = wide;
    return n;
}

BOOL pdlDrawGlyphImage(PdlPdev* pdev, FONTOBJ* pfo, const GLYPHPOS& glyph) noexcept {
    const GLYPHBITS* bits = glyph.pgdf ? glyph.pgdf->pgb : nullptr;
    if (!bits && pfo) {
        // The engine makes glyph data when asked: a run hands only those made before.
        HGLYPH handle = glyph.hg;
        PVOID data = nullptr;
        if (FONTOBJ_cGetGlyphs(pfo, FO_GLYPHBITS, 1, &handle, &data) == 1 && data) bits = static_cast<GLYPHDATA*>(data)->gdf.pgb;
    }
    if (!bits || bits->sizlBitmap.cx <= 0 || bits->sizlBitmap.cy <= 0) return TRUE;
    const LONG w = bits->sizlBitmap.cx, h = bits->sizlBitmap.cy;
    // The bitmap goes out only after its image dictionary did.
    pdlFormat(pdev, "gsave %d %d rm a translate\n", bits->ptlOrigin.x, bits->ptlOrigin.y);
    pdlFormat(pdev, "%d %d scale\n", w, h);
    pdlFormat(pdev, "<</ImageType 1 /Width %d /Height %d /Decode [1 0] /ImageMatrix [%d 0 0 %d 0 0] /BitsPerComponent 1\n",
              w, h, w, h);
    return pdlFormat(pdev, "/Interpolate %b /DataSource ", settings::fBitmapSmoothing(pdev) ? TRUE : FALSE) >= 0 &&
           pdlWriteGlyphBitmap(pdev, bits) && pdlFormat(pdev, ">> im grestore\n") >= 0;
}

BOOL pdlShowGlyphsOneByOne(PdlPdev* pdev, FONTOBJ* pfo, const DownloadedFontEntry& font, ULONG count, const GLYPHPOS* glyphs,
                           const BYTE* codes, BOOL positioned) noexcept {
    CodeString string(pdev);
    bool open = false;
    auto closeString = [&]() {
        if (!open) return true;
        open = false;
        return string.close() && showOpenString(pdev);
    };
    // Stroked outlines leave no current point behind: every glyph is placed.
    const bool place = positioned || pdev->pGraphicsState->iWatermarkOutlineWidth != 0;
    // A failed write is kept and refuses the rest, and ends the loop; the
    // string's stage and the glyph images answer on their own.
    for (ULONG i = 0; i < count && pdlOutputOk(pdev); ++i) {
        const bool last = i + 1 == count;
        if (place || i == 0) pdlMoveTo(pdev, glyphs[i].ptl);
        if (indexOf(font, glyphs[i].hg) != kNoIndex) {
            if (!open && !string.open(ascii85Output(pdev))) return FALSE;
            open = true;
            pdlEmitByteCodes(pdev, 1, codes + i);
            if ((place || last) && !closeString()) return FALSE;
            continue;
        }
        if (glyphs[i].hg == kNoGlyph) return FALSE;
        if (!closeString() || !pdlDrawGlyphImage(pdev, pfo, glyphs[i])) return FALSE;
        if (place) continue;
        const POINTL step = last ? POINTL{0, 0}
                                 : POINTL{glyphs[i + 1].ptl.x - glyphs[i].ptl.x, glyphs[i + 1].ptl.y - glyphs[i].ptl.y};
        pdlFormat(pdev, "%d %d rm ", step.x, step.y);
    }
    return closeString() && pdlOutputOk(pdev) ? TRUE : FALSE;
}

BOOL pdlShowGlyphRun(PdlPdev* pdev, ULONG count, const GLYPHPOS* glyphs, FONTOBJ* pfo, const TextRunState& run,
                     const WCHAR* text) noexcept {
    if (count == 0) return FALSE;
    const DownloadedFontEntry* font =
        run.fDeviceFont ? nullptr : pdlFindDownloadedFont(pdev, pfo, pdlWantOutline(pdev, pfo));
    if (!run.fDeviceFont && !font) return FALSE;
    if (run.fReencode && !pdlReencodeDeviceFont(pdev, pfo, glyphs, count, run, text)) return FALSE;
    const bool positioned =
        (count >= 2 && !(run.flAccel & SO_FLAG_DEFAULT_PLACEMENT)) || (run.fSubstituted && settings::fSlowFonts(pdev) != 0);
    const BYTE* record = run.fDeviceFont ? pdlDeviceFont(pdev, run.iFontIndex) : nullptr;
    RunCodes codes;
    if (!codes.reserve(count)) return FALSE;
    bool missing = false;
    if (font) {
        missing = downloadedCodes(glyphs, count, *font, codes);
    } else {
        deviceCodes(glyphs, count, run, record, text, codes);
    }
    const PdlGraphicsState& gs = *pdev->pGraphicsState;
    const ShowContext c{pdev, run, record, font, codes, gs.iWatermarkOutlineWidth, gs.fWatermarkTransparent != 0};
    const bool oneByOne = positioned && (c.outlineWidth != 0 || c.transparent || run.fSimBold);
    // A failed write is kept and refuses the rest, and ends the loop; a show
    // answers for its string's stage.
    for (ULONG first = 0; first < count && pdlOutputOk(pdev);) {
        BOOL fullWidth = FALSE;
        const ULONG n = codes.wide ? pdlSplitByCodeWidth(record, codes.words() + first, count - first, &fullWidth)
                                   : count - first;
        if (fullWidth) {
            pdlFormat(pdev, " %b _SVF\n", run.fSimItalic);
        } else if (run.fSimItalic) {
            pdlFormat(pdev, " _SIF\n");
        }
        bool shown;
        if (missing) {
            shown = pdlShowGlyphsOneByOne(pdev, pfo, *font, n, glyphs + first, codes.bytes() + first, positioned) != FALSE;
        } else if (!positioned) {
            shown = showPlain(c, glyphs, first, n);
        } else if (oneByOne || n == 1) {
            shown = showEachGlyph(c, glyphs, first, n);
        } else {
            shown = showPositioned(c, glyphs, first, n);
        }
        if (!shown) return FALSE;
        if (fullWidth || run.fSimItalic) pdlFormat(pdev, " _RF\n");
        first += n;
    }
    return pdlOutputOk(pdev) ? TRUE : FALSE;
}

}  // namespace pscore
