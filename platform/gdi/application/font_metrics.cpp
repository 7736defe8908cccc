// The metric calls: text metrics, outline metrics, the face name, text
// extents and character widths, all unhinted and in logical units.
#include "font_object.h"
#include "text_layout.h"

#include "dx/text.h"
#include "win/errors.h"

#include <cmath>
#include <cstring>
#include <numbers>

using namespace dx::gdi;

namespace {

// Halves round towards positive infinity on both sides of zero: 2.5 gives 3 and -2.5 gives -2.
LONG roundL(double v) { return static_cast<LONG>(std::floor(v + 0.5)); }

// Runs `use` with the DC's realised font under the DC's lock; `failed` when
// there is none.
template <class R, class F>
R withFont(HDC hdc, R failed, F use) {
    auto dc = dcGet(hdc);
    if (!dc) return failed;
    std::lock_guard guard(dc->lock);
    try {
        // Realising can reorder the DC's list of kept fonts, which is why the lock is taken first.
        // The shared pointer keeps the font alive while it is used, even if the DC drops it. When
        // there is no font, realizeSelectedFont has already set the last error.
        auto font = realizeSelectedFont(*dc);
        return font ? use(*dc, *font) : failed;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return failed;
    }
}

// The outline metrics record with its four strings behind it.
std::vector<BYTE> outlineMetrics(FontRealization& font) {
    const FontFace& face = font.face();
    const FaceMetrics& m = face.metrics;
    // Factors from the face's design units to the realised em, one for each axis because width and
    // height can be scaled apart. With an emHeight of 100 and 2048 units per em, an ascender of
    // 1491 becomes 72.8 and is stored as 73.
    double ey = font.emHeight / m.unitsPerEm, ex = font.emWidth / m.unitsPerEm;
    OUTLINETEXTMETRICW o{};
    o.otmTextMetrics = font.metrics;
    std::memcpy(&o.otmPanoseNumber, face.panose.data(), sizeof(PANOSE));
    o.otmfsSelection = face.fsSelection | (font.italic() ? FM_SEL_ITALIC : 0u) | (font.bold() ? FM_SEL_BOLD : 0u) |
                       (font.logical.lfUnderline ? FM_SEL_UNDERSCORE : 0u) | (font.logical.lfStrikeOut ? FM_SEL_STRIKEOUT : 0u);
    // Regular contradicts italic and bold, so the bit taken over from the face is cleared.
    // Underline and strikeout leave it alone.
    if (font.italic() || font.bold()) o.otmfsSelection &= ~FM_SEL_REGULAR;
    o.otmfsType = face.fsType;
    // An italic realisation reports a slant of 375 in 1000 in place of the face's own caret slope.
    // The angle below follows from the same ratio: atan(0.375) is about 20.56 degrees, stored in
    // tenths as -206. Change the three together.
    o.otmsCharSlopeRise = font.italic() ? 1000 : m.caretRise;
    o.otmsCharSlopeRun = font.italic() ? 375 : m.caretRun;
    double angle = font.italic() ? -std::atan(0.375) * 180 / std::numbers::pi : m.italicAngle;
    o.otmItalicAngle = static_cast<int>(roundL(angle * 10));
    o.otmEMSquare = static_cast<UINT>(m.unitsPerEm);
    o.otmAscent = static_cast<int>(roundL(m.typoAscender * ey));
    o.otmDescent = static_cast<int>(roundL(m.typoDescender * ey));
    // The field is unsigned, so a negative gap is raised to 0; cast as it is, it would become a
    // huge number.
    o.otmLineGap = static_cast<UINT>(std::max<LONG>(0, roundL(m.typoLineGap * ey)));
    o.otmsCapEmHeight = static_cast<UINT>(std::max<LONG>(0, roundL(m.capHeight * ey)));
    o.otmsXHeight = static_cast<UINT>(std::max<LONG>(0, roundL(m.xHeight * ey)));
    // The y axis points up here, so top takes yMax and is normally greater than bottom.
    o.otmrcFontBox = RECT{roundL(m.xMin * ex), roundL(m.yMax * ey), roundL(m.xMax * ex), roundL(m.yMin * ey)};
    o.otmMacAscent = static_cast<int>(roundL(m.macAscender * ey));
    o.otmMacDescent = static_cast<int>(roundL(m.macDescender * ey));
    o.otmMacLineGap = static_cast<UINT>(std::max<LONG>(0, roundL(m.macLineGap * ey)));
    o.otmusMinimumPPEM = static_cast<UINT>(m.lowestPpem);
    o.otmptSubscriptSize = POINT{roundL(m.subscriptXSize * ex), roundL(m.subscriptYSize * ey)};
    o.otmptSubscriptOffset = POINT{roundL(m.subscriptXOffset * ex), roundL(m.subscriptYOffset * ey)};
    o.otmptSuperscriptSize = POINT{roundL(m.superscriptXSize * ex), roundL(m.superscriptYSize * ey)};
    o.otmptSuperscriptOffset = POINT{roundL(m.superscriptXOffset * ex), roundL(m.superscriptYOffset * ey)};
    // At least 1, because a thin line rounds away at small sizes: 102 units of 2048 at an em of 9
    // come to 0.45.
    o.otmsStrikeoutSize = static_cast<UINT>(std::max<LONG>(1, roundL(m.strikeoutSize * ey)));
    o.otmsStrikeoutPosition = static_cast<int>(roundL(m.strikeoutPosition * ey));
    o.otmsUnderscoreSize = static_cast<int>(std::max<LONG>(1, roundL(m.underlineSize * ey)));
    o.otmsUnderscorePosition = static_cast<int>(roundL(m.underlinePosition * ey));
    std::vector<BYTE> out(sizeof(o));
    auto add = [&out](const std::u16string& s) {
        // Strings are recorded as byte offsets from the start of the record, not as addresses, so
        // they stay right when the vector grows and when the record is copied to the caller. Each
        // takes its terminator along: 5 characters add 12 bytes.
        ULONG_PTR at = out.size();
        const BYTE* b = reinterpret_cast<const BYTE*>(s.c_str());
        out.insert(out.end(), b, b + (s.size() + 1) * sizeof(char16_t));
        return at;
    };
    o.otmpFamilyName = add(face.family);
    o.otmpFaceName = add(face.full);
    o.otmpStyleName = add(face.style);
    o.otmpFullName = add(face.unique);
    o.otmSize = static_cast<UINT>(out.size());
    // The structure is copied in last, since its offsets and otmSize are known only once the
    // strings are in place.
    std::memcpy(out.data(), &o, sizeof(o));
    return out;
}

}  // namespace

BOOL GetTextMetricsW(HDC hdc, LPTEXTMETRICW lptm) noexcept {
    if (!lptm) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return withFont(hdc, FALSE, [&](DeviceContext&, FontRealization& font) {
        *lptm = font.metrics;
        return TRUE;
    });
}

UINT GetOutlineTextMetricsW(HDC hdc, UINT cjCopy, LPOUTLINETEXTMETRICW potm) noexcept {
    return withFont(hdc, 0u, [&](DeviceContext&, FontRealization& font) -> UINT {
        std::vector<BYTE> record = outlineMetrics(font);
        // A null buffer asks for the size needed, strings included.
        if (!potm) return static_cast<UINT>(record.size());
        // otmSize is the first field, so even the smallest copy accepted tells the caller the full
        // size. In a shorter copy the string offsets may point beyond the bytes delivered.
        if (cjCopy < sizeof(UINT)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        size_t n = std::min<size_t>(cjCopy, record.size());
        std::memcpy(potm, record.data(), n);
        return static_cast<UINT>(n);
    });
}

int GetTextFaceW(HDC hdc, int c, LPWSTR lpName) noexcept {
    // The count matters just when there is a buffer; a null one asks for the length.
    if (lpName && c <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return withFont(hdc, 0, [&](DeviceContext&, FontRealization& font) {
        const std::u16string& name = font.face().family;
        int length = static_cast<int>(name.size()) + 1;
        if (!lpName) return length;
        // Room is kept for the terminator, which the returned count includes. A name of 7
        // characters with c = 5 gives 4 characters and a null, and returns 5.
        int n = std::min(length - 1, c - 1);
        std::memcpy(lpName, name.data(), static_cast<size_t>(n) * sizeof(WCHAR));
        lpName[n] = 0;
        return n + 1;
    });
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl) noexcept {
    if (!psizl || c < 0 || (c > 0 && !lpString)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return withFont(hdc, FALSE, [&](DeviceContext& dc, FontRealization& font) {
        std::vector<LONG> advances = logicalAdvances(dc, font, lpString, static_cast<UINT>(c), false);
        long long sum = 0;
        for (LONG a : advances) sum += a;
        // The advances are in sixteenths of a logical unit and are rounded once, after summing.
        // Three of 24 (1.5 units each) make 72, and (72 + 8) >> 4 gives 5.
        psizl->cx = static_cast<LONG>((sum + 8) >> 4);
        psizl->cy = font.metrics.tmHeight;
        return TRUE;
    });
}

BOOL GetCharWidth32W(HDC hdc, UINT iFirst, UINT iLast, INT* lpBuffer) noexcept {
    // The upper limit keeps each ch within a WCHAR. The buffer must hold iLast - iFirst + 1
    // entries: 65 to 67 fills three.
    if (!lpBuffer || iLast < iFirst || iLast > 0xffff) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return withFont(hdc, FALSE, [&](DeviceContext&, FontRealization& font) {
        for (UINT ch = iFirst; ch <= iLast; ++ch) {
            // Each width is rounded alone, so their sum can differ from the text extent: three of
            // 1.5 give 2 each, 6 in all, against an extent of 5.
            lpBuffer[ch - iFirst] = static_cast<INT>(roundL(font.advanceLogical(font.glyphOf(static_cast<WCHAR>(ch)))));
        }
        return TRUE;
    });
}

BOOL GetTextExtentPointW(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl) noexcept {
    return GetTextExtentPoint32W(hdc, lpString, c, psizl);
}
