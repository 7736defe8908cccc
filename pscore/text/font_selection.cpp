// Making a text call's font current: device fonts are announced once and
// used by name, a TrueType face the printer lacks is downloaded, and "MF"
// selects the font scaled by the FONTOBJ's transform whenever the font or
// its mode changed since the last selection.
#include "access/settings_by_id.h"
#include "download/font_download.h"
#include "fonts/device_font_record.h"
#include "fonts/font_bits.h"
#include "fonts/font_names.h"
#include "fonts/font_transform.h"
#include "gstate/graphics_state.h"
#include "images/image_writer.h"
#include "output/output_core.h"
#include "output/ps_formatter.h"
#include "pdevtemplates/pdev_templates.h"
#include "text/text_output.h"
#include <win/errors.h>
#include <win/strings.h>

#include <cmath>
#include <cstdlib>

namespace pscore {
namespace {

constexpr BYTE kSymbolCharset = 2;
constexpr BYTE kDecorativeFamily = 0x50;
constexpr DWORD kVerticalForms = kDeviceFontMixedWidth | kDeviceFontVertical;

PdlTextState& textOf(PdlPdev* pdev) { return pdev->pGraphicsState->cache.text; }

const IFIMETRICS* deviceIfi(const BYTE* record) { return record ? pdlRecordIfi(record) : nullptr; }

// Font units of an em: device fonts are designed at 1000, database fonts at
// 2048, other fonts as their metrics say; 0 when unknown.
LONG emUnitsOf(PdlPdev* pdev, FONTOBJ* pfo) {
    if (pfo->flFontType & FO_TYPE_DEVICE) {
        const DWORD resourceFonts = pdev->pFontState ? pdev->pFontState->cResourceFonts : 0;
        return pfo->iFace > resourceFonts ? 2048 : 1000;
    }
    const IFIMETRICS* ifi = FONTOBJ_pifi(pfo);
    return ifi ? ifi->fwdUnitsPerEm : 0;
}

// A CJK device font with vertical forms is shown through a font of its own,
// defined by "VF" under the underscored name.
bool verticalFormsFont(const BYTE* record) {
    const IFIMETRICS* ifi = deviceIfi(record);
    return ifi && pdlCjkCharset(ifi->jWinCharSet) && (pdlRecordField(record, kRecordFlagsField) & kVerticalForms);
}

bool verticalFont(const BYTE* record) {
    return verticalFormsFont(record) && (pdlRecordField(record, kRecordFlagsField) & kDeviceFontVertical);
}

// The safe name, made on first use.
const char* safeFontName(PdlPdev* pdev) {
    PdlTextState& text = textOf(pdev);
    if (!text.szFontPsName[0]) {
        pdlBoundedCopy(text.szFontPsName, text.szFontName, sizeof text.szFontPsName);
        pdlSanitizeFontName(text.szFontPsName);
    }
    return text.szFontPsName;
}

LONG toFixed(double value) {
    if (!(std::fabs(value) < 2147483647.0)) return value < 0 ? -2147483647 : 2147483647;
    return static_cast<LONG>(value);
}

// Step 2 of the selection for a device font: the announcement, the needed
// set and the reencoding rule. False when the announcement or the vertical
// font's definition did not go out.
bool selectDeviceFont(PdlPdev* pdev, FONTOBJ* pfo, TextRunState& run, bool changed) {
    PdlTextState& text = textOf(pdev);
    PdlFontState* fonts = pdev->pFontState;
    const BYTE* record = pdlDeviceFont(pdev, run.iFontIndex);
    const DWORD n = run.iFontIndex - 1;
    if (changed) {
        if (!pdlBitsTest(fonts->pIncludedFonts, n)) {
            if (!pdlIncludeFont(pdev, pdlRecordPsName(record))) return false;
            pdlBitsSet(fonts->pIncludedFonts, n);
        }
        pdlBitsSet(fonts->pNeededFonts, n);
        pdlNotePageFont(pdev, pdlRecordPsName(record));
        pdlBoundedCopy(text.szFontName, pdlRecordPsName(record), sizeof text.szFontName);
        text.szFontPsName[0] = 0;
    }
    const IFIMETRICS* ifi = deviceIfi(record);
    const BYTE charset = ifi ? ifi->jWinCharSet : 0;
    run.fReencode = (ifi && (ifi->jWinPitchAndFamily & 0xF0) == kDecorativeFamily) || charset == kSymbolCharset ? 0 : 1;
    if (!pdlCjkCharset(charset)) return true;
    run.fReencode = 0;
    if (!verticalFormsFont(record) || text.iLastReencodedFont == static_cast<LONG>(pfo->iUniq)) return true;
    const char* name = safeFontName(pdev);
    if (pdlFormat(pdev, "/_%s%s /%s VF\n", name, verticalFont(record) ? "-V" : "", name) < 0) return false;
    text.iLastReencodedFont = static_cast<LONG>(pfo->iUniq);
    return true;
}

// Every character of the run printable ASCII: the code page 1252 bytes of a
// substitute's characters, the low bytes of a device font's glyph handles.
bool printableAscii(const GLYPHPOS* glyphs, ULONG count, const TextRunState& run, const WCHAR* text) {
    auto printable = [](unsigned b) { return b >= 0x20 && b <= 0x7E; };
    if (!run.fSubstituted) {
        for (ULONG i = 0; i < count; ++i) {
            if (!printable(glyphs[i].hg & 0xFF)) return false;
        }
        return true;
    }
    for (ULONG i = 0; text && i < count; ++i) {
        char byte = '?';
        if (WideCharToMultiByte(1252, 0, text + i, 1, &byte, 1, nullptr, nullptr) != 1) return false;
        if (!printable(static_cast<unsigned char>(byte))) return false;
    }
    return true;
}

void rememberSelection(PdlPdev* pdev, const FONTOBJ* pfo, const TextRunState& run) {
    PdlTextState& text = textOf(pdev);
    text.iCurrentFontId = static_cast<LONG>(pfo->iUniq);
    text.iCurrentFontMode = run.fSubstituted;
}

// Steps 3-6 of the selection for a TrueType face the printer lacks: the
// download sends what is missing of the font (its header when new, the
// run's glyphs not yet sent), and a font that was (re)downloaded is
// selected again. Bitmap fonts are scaled by the em size alone, their
// glyphs being drawn at the device's size already.
BOOL selectDownloadedFont(PdlPdev* pdev, FONTOBJ* pfo, STROBJ* pstro, const TextRunState& run, bool changed) {
    const BOOL outline = pdlWantOutline(pdev, pfo);
    BOOL written = FALSE;
    if (!pdlDownloadFont(pdev, pfo, nullptr, pstro, outline, &written)) return FALSE;
    if (!changed && !written) return TRUE;
    const DownloadedFontEntry* entry = pdlFindDownloadedFont(pdev, pfo, outline);
    if (!entry) return FALSE;
    PdlTextState& text = textOf(pdev);
    pdlBoundedCopy(text.szFontName, entry->szName, sizeof text.szFontName);
    text.szFontPsName[0] = 0;
    // A bitmap font is selected by the size its matrix was made from.
    if (!outline && entry->iEmSize > 0) text.iEmSize = entry->iEmSize;
    if (!pdlEmitFontSelect(pdev, FALSE, run.fSimBold, outline ? FALSE : TRUE, FALSE)) return FALSE;
    rememberSelection(pdev, pfo, run);
    return TRUE;
}

}  // namespace

bool pdlCjkCharset(BYTE charset) noexcept {
    return charset == SHIFTJIS_CHARSET || charset == HANGUL_CHARSET || charset == GB2312_CHARSET ||
           charset == CHINESEBIG5_CHARSET;
}

LONG pdlTextResolution(const PdlPdev* pdev) noexcept { return pdlEffectiveResolution(pdev); }

LONG pdlComputeEmSize(PdlPdev* pdev, FONTOBJ* pfo, FLOATL xform[4]) noexcept {
    XFORMOBJ* xo = pfo ? FONTOBJ_pxoGetXform(pfo) : nullptr;
    XFORML m{};
    if (!xo || XFORMOBJ_iGetXform(xo, &m) == DDI_ERROR_XFORM) return -1;
    xform[0] = m.eM11;
    xform[1] = m.eM12;
    xform[2] = m.eM21;
    xform[3] = m.eM22;
    return pdlEmSizeOf(pdev, xo, emUnitsOf(pdev, pfo));
}

BOOL pdlEmitFontSelect(PdlPdev* pdev, BOOL underscore, BOOL bold, BOOL plainScale, BOOL vertical) noexcept {
    PdlTextState& text = textOf(pdev);
    const LONG resolution = pdlTextResolution(pdev);
    LONG matrix[4];
    if (plainScale) {
        const LONG s = pdlPlainFontScale(pdev, text.iEmSize);
        matrix[0] = s, matrix[1] = 0, matrix[2] = 0, matrix[3] = -s;
    } else {
        const double em = text.sEmUnits * 256.0;
        matrix[0] = toFixed(text.aeFontXform[0] * em);
        matrix[1] = toFixed(text.aeFontXform[1] * em);
        matrix[2] = toFixed(-text.aeFontXform[2] * em);
        matrix[3] = toFixed(-text.aeFontXform[3] * em);
    }
    char mark[4];
    pdlTakeOutputMark(pdev, mark);
    if (pdlFormat(pdev, "[%f %f %f %f %f %f]/%s%s%s MF%s\n", matrix[0], matrix[1], matrix[2], matrix[3], LONG{0}, LONG{0},
                  underscore || vertical ? "_" : "", safeFontName(pdev), vertical ? "-V" : "", mark) < 0) {
        return FALSE;
    }
    if (!bold) return TRUE;
    const LONGLONG width = static_cast<LONGLONG>(pdev->iPercentage) * text.iEmSize * resolution / 250000;
    return pdlFormat(pdev, "%f _sbld\n", static_cast<LONG>(width)) >= 0;
}

BOOL pdlSelectTextFont(PdlPdev* pdev, FONTOBJ* pfo, STROBJ* pstro, TextRunState& run) noexcept {
    PdlTextState& text = textOf(pdev);
    const LONG emSize = pdlComputeEmSize(pdev, pfo, text.aeFontXform);
    if (emSize < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    text.iEmSize = emSize;
    text.sEmUnits = static_cast<SHORT>(emUnitsOf(pdev, pfo));
    const bool changed =
        static_cast<LONG>(pfo->iUniq) != text.iCurrentFontId || static_cast<LONG>(run.fSubstituted) != text.iCurrentFontMode;
    if (!run.fDeviceFont) return selectDownloadedFont(pdev, pfo, pstro, run, changed);
    if (!selectDeviceFont(pdev, pfo, run, changed)) return FALSE;
    if (!changed) return TRUE;
    const BYTE* record = pdlDeviceFont(pdev, run.iFontIndex);
    const BOOL underscore = text.iLastReencodedFont == static_cast<LONG>(pfo->iUniq) || verticalFormsFont(record);
    if (!pdlEmitFontSelect(pdev, underscore, run.fSimBold, FALSE, verticalFont(record))) return FALSE;
    rememberSelection(pdev, pfo, run);
    return TRUE;
}

BOOL pdlReencodeDeviceFont(PdlPdev* pdev, FONTOBJ* pfo, const GLYPHPOS* glyphs, ULONG count, const TextRunState& run,
                           const WCHAR* text) noexcept {
    if (printableAscii(glyphs, count, run, text)) return TRUE;
    pdlStepOutputMark(pdev);
    if (!pdlEnsureProcsets(pdev, kProcsetReencode)) return FALSE;
    PdlTextState& state = textOf(pdev);
    if (state.iLastReencodedFont == state.iCurrentFontId) return TRUE;
    const char* name = safeFontName(pdev);
    if (pdlFormat(pdev, "LATENC /_%s /%s reencode\n", name, name) < 0) return FALSE;
    const LONG emSize = pdlComputeEmSize(pdev, pfo, state.aeFontXform);
    if (emSize >= 0) state.iEmSize = emSize;
    // A device font (or a substitute) is scaled by its transform.
    if (!pdlEmitFontSelect(pdev, TRUE, run.fSimBold, FALSE, FALSE)) return FALSE;
    state.iLastReencodedFont = state.iCurrentFontId;
    pdlStepOutputMark(pdev);
    return TRUE;
}

}  // namespace pscore
