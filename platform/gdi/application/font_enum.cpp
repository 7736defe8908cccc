// Font enumeration: families and their faces, a printer's device fonts
// first, each TrueType face once per charset it covers when asked so.
#include "font_object.h"
#include "fonts/font_table.h"

#include "dx/text.h"
#include "win/errors.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace dx::gdi;

namespace {

// The views point at string literals and so stay valid after the return. An unlisted charset gives
// an empty script name, and the face is still enumerated.
std::u16string_view scriptName(BYTE charset) {
    switch (charset) {
        case ANSI_CHARSET: return u"Western";
        case EASTEUROPE_CHARSET: return u"Central European";
        case RUSSIAN_CHARSET: return u"Cyrillic";
        case GREEK_CHARSET: return u"Greek";
        case TURKISH_CHARSET: return u"Turkish";
        case HEBREW_CHARSET: return u"Hebrew";
        case ARABIC_CHARSET: return u"Arabic";
        case BALTIC_CHARSET: return u"Baltic";
        case VIETNAMESE_CHARSET: return u"Vietnamese";
        case THAI_CHARSET: return u"Thai";
        case SHIFTJIS_CHARSET: return u"Japanese";
        case GB2312_CHARSET: return u"CHINESE_GB2312";
        case HANGUL_CHARSET: return u"Hangul";
        case CHINESEBIG5_CHARSET: return u"CHINESE_BIG5";
        case JOHAB_CHARSET: return u"Hangul(Johab)";
        case SYMBOL_CHARSET: return u"Symbol";
        case MAC_CHARSET: return u"Mac";
        default: return u"";
    }
}

// Cuts a long name to N - 1 characters and always terminates it: an array of 32 takes at most 31
// characters and the null.
template <size_t N>
void copyName(WCHAR (&to)[N], std::u16string_view from) {
    size_t n = std::min(from.size(), N - 1);
    std::memcpy(to, from.data(), n * sizeof(WCHAR));
    to[n] = 0;
}

// The procedure gets pointers to the LOGFONTW at the start of elf and to the metrics at the start
// of ntm, and may read on past both. The initialisers leave unset fields and the tails of the
// names zero.
struct Enumerated {
    ENUMLOGFONTEXW elf{};
    NEWTEXTMETRICEXW ntm{};
    DWORD type = 0;
};

// A face's records for one charset: its metrics at one em of its own units.
Enumerated describe(const std::shared_ptr<const FontFace>& face, BYTE charset, SIZE logPixels) {
    Enumerated e;
    const FaceMetrics& m = face->metrics;
    LOGFONTW& lf = e.elf.elfLogFont;
    // A positive lfHeight is a cell height, in the face's own units. A face with ascent 1854,
    // descent 434 and 2048 units per em gives 2288 here, while the request below asks for -2048,
    // an em height.
    lf.lfHeight = m.winAscent + m.winDescent;
    lf.lfWeight = face->weight;
    lf.lfItalic = face->italic ? 1 : 0;
    lf.lfCharSet = charset;
    lf.lfOutPrecision = face->device() ? OUT_DEVICE_PRECIS : OUT_STROKE_PRECIS;
    lf.lfClipPrecision = 2;
    lf.lfQuality = 1;
    lf.lfPitchAndFamily = face->pitchAndFamily;
    copyName(lf.lfFaceName, face->family);
    copyName(e.elf.elfFullName, face->full);
    copyName(e.elf.elfStyle, face->style);
    copyName(e.elf.elfScript, scriptName(charset));
    LOGFONTW request{};
    request.lfHeight = -m.unitsPerEm;
    request.lfCharSet = charset;
    // Just the resolution comes from the DC. Its mapping is not put in the key, so the enumerated
    // metrics do not change with the DC's map mode.
    RealizationKey key;
    key.logPixels = logPixels;
    FontRealization font(request, FontChoice{face, charset, 0}, key, DeviceFontDriver{});
    NEWTEXTMETRICW& n = e.ntm.ntmTm;
    // Fills the TEXTMETRICW part alone; the ntm fields after it are set below.
    static_cast<TEXTMETRICW&>(n) = font.metrics;
    // Italic and bold can both be set, regular just when neither is. An upright face of weight 600
    // still counts as regular, because FW_BOLD is 700.
    n.ntmFlags = (face->italic ? NTM_ITALIC : 0u) | (face->weight >= FW_BOLD ? NTM_BOLD : 0u) |
                 (!face->italic && face->weight < FW_BOLD ? NTM_REGULAR : 0u);
    n.ntmSizeEM = static_cast<UINT>(m.unitsPerEm);
    n.ntmCellHeight = static_cast<UINT>(m.winAscent + m.winDescent);
    n.ntmAvgWidth = static_cast<UINT>(m.avgCharWidth);
    for (int i = 0; i < 4; ++i) e.ntm.ntmFontSig.fsUsb[i] = face->unicodeRanges[static_cast<size_t>(i)];
    e.ntm.ntmFontSig.fsCsb[0] = face->codePageRanges[0];
    e.ntm.ntmFontSig.fsCsb[1] = face->codePageRanges[1];
    e.type = face->device() ? DEVICE_FONTTYPE : TRUETYPE_FONTTYPE;
    return e;
}

// Each family's regular face: the upright one nearest FW_NORMAL.
FaceList familyRepresentatives(const FaceList& faces) {
    // A better face replaces the family's entry in place, so families keep the order in which they
    // were first met.
    FaceList out;
    for (const auto& f : faces) {
        auto same = std::find_if(out.begin(), out.end(), [&](const auto& o) { return dx::equalsNoCase(o->family, f->family); });
        if (same == out.end()) {
            out.push_back(f);
            continue;
        }
        // The lowest score wins. An upright face of weight 700 scores 300 and an italic one of
        // weight 400 scores 10000, so the upright bold stands for the family. On a tie, such as
        // weights 300 and 500, the earlier face stays, which favours device fonts.
        auto score = [](const FontFace& x) { return (x.italic ? 10000 : 0) + std::abs(x.weight - FW_NORMAL); };
        if (score(*f) < score(**same)) *same = f;
    }
    return out;
}

FaceList ofFamily(const FaceList& faces, std::u16string_view family) {
    FaceList out;
    for (const auto& f : faces) {
        if (dx::equalsNoCase(f->family, family)) out.push_back(f);
    }
    return out;
}

// Calls the procedure for each face and charset until it answers 0.
int enumerate(DeviceContext& dc, std::u16string_view family, BYTE charset, bool everyCharset, FONTENUMPROCW proc, LPARAM lParam) {
    // This is a copy, so adding the table's faces leaves the printer's cached list as it was.
    FaceList all = *deviceFontsOf(dc);
    const auto table = fontTableFaces(true);
    all.insert(all.end(), table->begin(), table->end());
    FaceList faces = family.empty() ? familyRepresentatives(all) : ofFamily(all, family);
    // Stays 1 when no face matches, so an unknown family is not reported as a stop by the
    // procedure.
    int answer = 1;
    for (const auto& face : faces) {
        std::vector<BYTE> charsets;
        // A named charset skips faces that do not cover it and gives one call for each that does.
        // With DEFAULT_CHARSET, a face listing three charsets gives three calls if everyCharset is
        // set, else one for the first. That first entry must exist, as front() needs a list that
        // is not empty.
        if (charset != DEFAULT_CHARSET) {
            if (!face->covers(charset)) continue;
            charsets = {charset};
        } else {
            charsets = everyCharset ? face->charsets : std::vector<BYTE>{face->charsets.front()};
        }
        for (BYTE c : charsets) {
            // The record is rebuilt for each call and dies after it, so the procedure must copy
            // what it wants to keep.
            Enumerated e = describe(face, c, dc.logPixels());
            answer = proc(&e.elf.elfLogFont, reinterpret_cast<const TEXTMETRICW*>(&e.ntm), e.type, lParam);
            if (answer == 0) return 0;
        }
    }
    return answer;
}

}  // namespace

int EnumFontFamiliesExW(HDC hdc, LPLOGFONTW lpLogfont, FONTENUMPROCW lpProc, LPARAM lParam, DWORD) noexcept {
    if (!lpLogfont || !lpProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto dc = dcGet(hdc);
    if (!dc) return 0;
    // Held through the whole enumeration, so the procedure runs with this DC locked.
    std::lock_guard guard(dc->lock);
    try {
        // The scan is bounded because the caller's name may fill all LF_FACESIZE characters
        // without a terminator.
        size_t n = 0;
        while (n < LF_FACESIZE && lpLogfont->lfFaceName[n]) ++n;
        return enumerate(*dc, std::u16string_view(lpLogfont->lfFaceName, n), lpLogfont->lfCharSet, true, lpProc, lParam);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
}

int EnumFontsW(HDC hdc, LPCWSTR lpLogfont, FONTENUMPROCW lpProc, LPARAM lParam) noexcept {
    if (!lpProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto dc = dcGet(hdc);
    if (!dc) return 0;
    std::lock_guard guard(dc->lock);
    try {
        // lpLogfont is a face name here, not a LOGFONTW. Passing false gives one call per face,
        // whatever number of charsets it covers.
        return enumerate(*dc, dx::wideView(lpLogfont), DEFAULT_CHARSET, false, lpProc, lParam);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
}

// The same faces EnumFontsW names; the procedure's LOGFONTW is the start
// of an ENUMLOGFONTW with the full name and style.
int EnumFontFamiliesW(HDC hdc, LPCWSTR lpLogfont, FONTENUMPROCW lpProc, LPARAM lParam) noexcept {
    return EnumFontsW(hdc, lpLogfont, lpProc, lParam);
}
