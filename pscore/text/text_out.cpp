// Slot 6: a text call's font, clip, opaque background, colour, glyphs and
// underline and strike-out rectangles, in that order.
#include "access/settings_by_id.h"
#include "brushes/brush_fill.h"
#include "fonts/device_font_record.h"
#include "fontqueries/font_matching.h"
#include "gstate/clip_level.h"
#include "gstate/graphics_state.h"
#include "gstate/path_text.h"
#include "output/output_core.h"
#include "output/ps_formatter.h"
#include "paths/path_drawing.h"
#include "text/text_output.h"
#include <settings/host_object.h>
#include <win/errors.h>

#include <algorithm>

namespace pscore {
namespace {

// Draws one text call in steps that each write to the job's output and end the call on failure.
// pdlTextOut checks its arguments, asks the output state whether to draw at all, and settles the
// font in one TextRunState. runStateOf fills that record, pdlSelectTextFont takes it by reference,
// and the glyph steps read it afterwards. Order matters because later marks paint over earlier
// ones: the opaque background goes before the glyphs, the extra rectangles after them.
constexpr DWORD kLastBoldEngine = 0x500;

BOOL invalid() {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

DWORD engineVersion(const PdlPdev* pdev) {
    const ds::HostObject* host = pdev->prefix.pHostObject;
    return host ? host->iOSVersion : 0;
}

// A device font standing in for a TrueType face: the metric matcher when
// the printer's fonts may be used and the text fits their code page, else
// the substitution table. 0 when the face is to be downloaded.
DWORD substituteOf(PdlPdev* pdev, STROBJ* pstro, FONTOBJ* pfo) {
    // A face flagged both TrueType and device counts as a device font, so it is not substituted.
    const bool trueType = (pfo->flFontType & FO_TYPE_TRUETYPE) && !(pfo->flFontType & FO_TYPE_DEVICE);
    // Glyph indices belong to their own face and would pick other characters in another font.
    if (!trueType || (pstro->flAccel & SO_GLYPHINDEX_TEXTOUT) || pdlDeviceFontCount(pdev) == 0) return 0;
    const bool usePrinterFonts = settings::fUsePrinterFonts(pdev) != 0;
    const bool substituteFonts = settings::fSubstituteFonts(pdev) != 0;
    if (!usePrinterFonts && !substituteFonts) return 0;
    const bool fits = pdlTextFitsCodePage(pstro) != FALSE;
    // The matcher goes first; its 0 falls through to the table. Text outside the code page skips
    // the matcher but may still use the table, which is told so by its last argument.
    DWORD index = usePrinterFonts && fits ? pdlMatchDeviceFont(pdev, pfo) : 0;
    if (index == 0 && substituteFonts) {
        BOOL nameMatched = FALSE;
        index = pdlSubstituteDeviceFont(pdev, pfo, &nameMatched, fits ? FALSE : TRUE);
    }
    // Indices are 1-based, so with two device fonts a result of 3 becomes 0 and the face is
    // downloaded.
    return index <= pdlDeviceFontCount(pdev) ? index : 0;
}

TextRunState runStateOf(PdlPdev* pdev, STROBJ* pstro, FONTOBJ* pfo) {
    TextRunState run{};
    run.flAccel = pstro->flAccel;
    run.iFontIndex = pfo->iFace;
    // From here iFontIndex may be a device font index instead of iFace; fSubstituted tells which.
    if (const DWORD substitute = substituteOf(pdev, pstro, pfo)) {
        run.fSubstituted = TRUE;
        run.iFontIndex = substitute;
    }
    run.fDeviceFont = (pfo->flFontType & FO_TYPE_DEVICE) || run.fSubstituted ? TRUE : FALSE;
    run.fSimItalic = run.fDeviceFont && (pfo->flFontType & FO_SIM_ITALIC) ? TRUE : FALSE;
    const bool bold = (pfo->flFontType & FO_SIM_BOLD) && pdev->iPercentage > 0;
    // A device font gets simulated bold at any engine version, other faces up to kLastBoldEngine.
    // Without a host object the version is 0, which passes this test.
    run.fSimBold = bold && (run.fDeviceFont || engineVersion(pdev) <= kLastBoldEngine) ? TRUE : FALSE;
    return run;
}

bool fillRectangles(PdlPdev* pdev, SURFOBJ* pso, BRUSHOBJ* brush, const POINTL* origin, MIX mix, const RECTL& bounds,
                    BOOL pathFlag) {
    return pdlBrushFill(pdev, pso, FP_WINDINGMODE, brush, origin, pdlMixToRop3(mix), &bounds, FALSE, pathFlag) != FALSE;
}

bool opaqueBackground(PdlPdev* pdev, SURFOBJ* pso, const RECTL& rect, BRUSHOBJ* brush, const POINTL* origin, MIX mix) {
    return pdlFormat(pdev, "n\n") >= 0 && pdlRectPath(pdev, &rect, FALSE) && fillRectangles(pdev, pso, brush, origin, mix, rect, FALSE);
}

bool emptyRect(const RECTL& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

// The underline and strike-out rectangles, up to the first empty one, as
// one path filled with the text's brush.
bool extraRectangles(PdlPdev* pdev, SURFOBJ* pso, const RECTL* rects, BRUSHOBJ* brush, const POINTL* origin, MIX mix) {
    if (pdlFormat(pdev, "n\n") < 0) return false;
    // The newpath is already out, so an empty list leaves just that and no fill.
    if (emptyRect(rects[0])) return true;
    RECTL box = rects[0];
    // No count is passed: the list must end with an all-zero rectangle.
    for (const RECTL* r = rects; !emptyRect(*r); ++r) {
        if (!pdlRectPath(pdev, r, FALSE)) return false;
        box = RECTL{std::min(box.left, r->left), std::min(box.top, r->top), std::max(box.right, r->right),
                    std::max(box.bottom, r->bottom)};
    }
    // The rectangles are the path: a pattern brush fills them, not their box.
    return fillRectangles(pdev, pso, brush, origin, mix, box, TRUE);
}

bool textColour(PdlPdev* pdev, const BRUSHOBJ* brush) {
    // A null brush or one without a solid colour gives black text.
    const COLORREF colour = brush && brush->iSolidColor != kNoSolidColour ? brush->iSolidColor : 0;
    return pdlSetColor(pdev, &colour) != FALSE;
}

bool textLineAttributes(PdlPdev* pdev) {
    // A newpath here would discard the path being collected.
    if (pdlCollectingPath(pdev)) return true;
    LINEATTRS attrs{LA_GEOMETRIC, JOIN_MITER, ENDCAP_BUTT, {}, 10.0f, 0, nullptr, {}};
    attrs.elWidth.e = 0.0f;
    return pdlFormat(pdev, " n ") >= 0 && pdlSetLineAttrs(pdev, &attrs, nullptr);
}

bool showGlyphs(PdlPdev* pdev, STROBJ* pstro, FONTOBJ* pfo, const TextRunState& run) {
    if (pstro->pgp && pstro->cGlyphs) return pdlShowGlyphRun(pdev, pstro->cGlyphs, pstro->pgp, pfo, run, pstro->pwszOrg);
    const WCHAR* text = pstro->pwszOrg;
    // Restarts the enumeration so that the first batch is included.
    STROBJ_vEnumStart(pstro);
    for (BOOL more = TRUE; more;) {
        ULONG count = 0;
        GLYPHPOS* glyphs = nullptr;
        more = STROBJ_bEnum(pstro, &count, &glyphs);
        if (count == 0 || !glyphs) continue;
        if (!pdlShowGlyphRun(pdev, count, glyphs, pfo, run, text)) return false;
        // Keeps the characters in step with the glyph batches; a null text stays null.
        if (text) text += count;
    }
    return true;
}

}  // namespace

extern "C" BOOL pdlTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                           RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg,
                           MIX mix) noexcept {
    PdlPdev* pdev = pso ? reinterpret_cast<PdlPdev*>(pso->dhpdev) : nullptr;
    if (!pdev || !pstro || !pfo || !pdev->pGraphicsState || !pdev->pFontState) return invalid();
    pdlStepOutputMark(pdev);
    switch (pdlDrawingEntry(pdev)) {
        case DrawingEntry::Fail: return FALSE;
        case DrawingEntry::Suppressed: return TRUE;
        case DrawingEntry::Draw: break;
    }
    const OutputScope output(pdev);
    // Checked before runStateOf copies iFace as a font index and before the font is written.
    if ((pfo->flFontType & FO_TYPE_DEVICE) && (pfo->iFace == 0 || pfo->iFace > pdlDeviceFontCount(pdev))) {
        return invalid();
    }
    TextRunState run = runStateOf(pdev, pstro, pfo);
    if (!pdlSelectTextFont(pdev, pfo, pstro, run)) return FALSE;
    ClipLevel clip(pdev, pco);
    if (clip.failed()) return FALSE;
    if (prclOpaque && !opaqueBackground(pdev, pso, *prclOpaque, pboOpaque, pptlOrg, mix)) return FALSE;
    if (!textColour(pdev, pboFore) || !textLineAttributes(pdev)) return FALSE;
    if (!showGlyphs(pdev, pstro, pfo, run)) return FALSE;
    if (prclExtra && !extraRectangles(pdev, pso, prclExtra, pboFore, pptlOrg, mix)) return FALSE;
    // Closing the clip can fail too, so its result decides the call's answer.
    return output.answer(clip.close() ? TRUE : FALSE);
}

}  // namespace pscore
