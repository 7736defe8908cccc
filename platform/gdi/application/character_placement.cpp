// GetCharacterPlacementW and GetFontLanguageInfo for the faces the font
// engine draws: each character is its own glyph, placed left to right at
// the advances text output uses.
#include "dc_state.h"
#include "font_object.h"
#include "fonts/font_realization.h"
#include "win/errors.h"
#include "win/gdi_text.h"

#include <algorithm>
#include <vector>

using namespace dx::gdi;

DWORD GetCharacterPlacementW(HDC hdc, LPCWSTR lpString, int nCount, int nMexExtent, LPGCP_RESULTSW lpResults,
                             DWORD dwFlags) noexcept {
    if (!lpString || nCount < 0 || (lpResults && lpResults->lStructSize < sizeof(GCP_RESULTSW))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto dc = dcGet(hdc);
    if (!dc) return 0;
    std::lock_guard guard(dc->lock);
    try {
        auto font = realizeSelectedFont(*dc);
        if (!font) return 0;
        TEXTMETRICW tm{};
        if (!GetTextMetricsW(hdc, &tm)) return 0;
        // Advances as text output places them: the steps between the
        // extents of the string's beginnings, so that they add up to the
        // whole string's extent as the layout rounds it.
        std::vector<int> advances(static_cast<size_t>(nCount));
        LONG before = 0;
        for (int i = 0; i < nCount; ++i) {
            SIZE upTo{};
            if (!GetTextExtentPoint32W(hdc, lpString, i + 1, &upTo)) return 0;
            advances[size_t(i)] = upTo.cx - before;
            before = upTo.cx;
        }
        int fit = nCount, extent = 0;
        for (int i = 0; i < nCount; ++i) {
            if ((dwFlags & GCP_MAXEXTENT) && extent + advances[size_t(i)] > nMexExtent) {
                fit = i;
                break;
            }
            extent += advances[size_t(i)];
        }
        if (lpResults) {
            UINT room = std::min<UINT>(lpResults->nGlyphs ? lpResults->nGlyphs : UINT(fit), UINT(fit));
            int caret = 0;
            for (UINT i = 0; i < room; ++i) {
                if (lpResults->lpOutString) lpResults->lpOutString[i] = lpString[i];
                if (lpResults->lpOrder) lpResults->lpOrder[i] = i;
                if (lpResults->lpDx) lpResults->lpDx[i] = advances[i];
                if (lpResults->lpCaretPos) lpResults->lpCaretPos[i] = caret;
                if (lpResults->lpClass) lpResults->lpClass[i] = GCPCLASS_LATIN;
                if (lpResults->lpGlyphs) lpResults->lpGlyphs[i] = static_cast<WCHAR>(font->glyphOf(lpString[i]));
                caret += advances[i];
            }
            lpResults->nGlyphs = room;
            lpResults->nMaxFit = fit;
        }
        return static_cast<DWORD>(std::min(extent, 0xffff)) | static_cast<DWORD>(std::min<LONG>(tm.tmHeight, 0xffff)) << 16;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
}

DWORD GetFontLanguageInfo(HDC hdc) noexcept {
    TEXTMETRICW tm{};
    if (!GetTextMetricsW(hdc, &tm)) return GCP_ERROR;
    DWORD flags = 0;
    switch (tm.tmCharSet) {
        case SHIFTJIS_CHARSET:
        case HANGUL_CHARSET:
        case GB2312_CHARSET:
        case CHINESEBIG5_CHARSET: flags |= GCP_DBCS; break;
        // Scripts whose letters change shape with their neighbours: the
        // caller is to take glyph indices from GetCharacterPlacementW.
        case HEBREW_CHARSET:
        case ARABIC_CHARSET: flags |= GCP_GLYPHSHAPE; break;
        default: break;
    }
    if (tm.tmPitchAndFamily & TMPF_TRUETYPE) flags |= FLI_GLYPHS;
    return flags;
}
