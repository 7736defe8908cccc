// The engine's font services to drivers: the FONTOBJ queries, the
// IFIMETRICS of a TrueType face, glyph sets.
#include "font_realization.h"

#include "engine/graphics_driver.h"
#include "win/errors.h"
#include "win/strings.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

namespace dx::gdi {
namespace {

// Font-unit metrics are held as int, and the record's FWORD is 16-bit, so a value outside the
// range is pinned to its end rather than wrapped: 40000 becomes 32767, not a negative number.
FWORD fword(int v) { return static_cast<FWORD>(std::clamp(v, -32768, 32767)); }

// The metrics of the face in one of its simulated styles.
FONTDIFF styleDiff(const FontFace& face, bool bold, bool italic, double boldUnits) {
    FONTDIFF d{};
    d.bWeight = face.panose[2];
    // Simulated bold raises the weight to at least FW_BOLD but never lowers it, so 400 becomes 700
    // and 900 would stay 900.
    d.usWinWeight = static_cast<USHORT>(bold ? std::max(face.weight, FW_BOLD) : face.weight);
    // The regular bit is cleared first, since every caller asks for a bold or italic style and
    // regular must not be set beside either.
    d.fsSelection = static_cast<USHORT>((face.fsSelection & ~FM_SEL_REGULAR) | (bold ? FM_SEL_BOLD : 0) | (italic ? FM_SEL_ITALIC : 0));
    // Only the bold simulation widens glyphs, so an italic-only style keeps the face's average and
    // maximum widths. The fraction of a font unit is cut off.
    int extra = bold ? static_cast<int>(boldUnits) : 0;
    d.fwdAveCharWidth = fword(face.metrics.avgCharWidth + extra);
    d.fwdMaxCharInc = fword(face.metrics.maxAdvance + extra);
    d.ptlCaret = italic ? POINTL{375, 1000} : POINTL{face.metrics.caretRun, face.metrics.caretRise};
    return d;
}

// The record, FONTSIM and its three FONTDIFFs, then the four names.
std::vector<BYTE> trueTypeMetrics(const FontFace& face, BYTE charset, double boldUnits) {
    const FaceMetrics& m = face.metrics;
    IFIMETRICS ifi{};
    FONTSIM sim{};
    FONTDIFF diffs[3] = {};
    // The offsets of the fixed parts follow from their sizes; the names begin at namesAt, which is
    // also the buffer's first size.
    size_t simAt = sizeof(IFIMETRICS), diffAt = simAt + sizeof(FONTSIM), namesAt = diffAt + sizeof(diffs);
    // A simulation is offered only where the face lacks the style itself: a face of weight 400 can
    // be emboldened, one of 600 or more cannot, and an italic face is not slanted again.
    bool canBold = face.weight < FW_SEMIBOLD, canItalic = !face.italic;
    // These offsets count from the FONTSIM, not from the start of the record, hence the
    // subtraction of simAt. An offset left at 0 says the simulation is not offered; its FONTDIFF
    // is still written, so the layout stays the same for every face.
    if (canBold) sim.dpBold = static_cast<PTRDIFF>(diffAt - simAt);
    if (canItalic) sim.dpItalic = static_cast<PTRDIFF>(diffAt + sizeof(FONTDIFF) - simAt);
    if (canBold && canItalic) sim.dpBoldItalic = static_cast<PTRDIFF>(diffAt + 2 * sizeof(FONTDIFF) - simAt);
    diffs[0] = styleDiff(face, true, face.italic, boldUnits);
    diffs[1] = styleDiff(face, false, true, boldUnits);
    diffs[2] = styleDiff(face, true, true, boldUnits);
    std::vector<BYTE> out(namesAt);
    // Appends a string with its terminating null and returns its offset from the start of the
    // record. All names must be added before cjThis is taken from the buffer's size.
    auto add = [&out](const std::u16string& s) {
        PTRDIFF at = static_cast<PTRDIFF>(out.size());
        const BYTE* b = reinterpret_cast<const BYTE*>(s.c_str());
        out.insert(out.end(), b, b + (s.size() + 1) * sizeof(char16_t));
        return at;
    };
    ifi.dpwszFamilyName = add(face.family);
    ifi.dpwszStyleName = add(face.style);
    ifi.dpwszFaceName = add(face.full);
    ifi.dpwszUniqueName = add(face.unique);
    while (out.size() % 4) out.push_back(0);
    ifi.cjThis = static_cast<ULONG>(out.size());
    ifi.dpFontSim = static_cast<PTRDIFF>(simAt);
    // The record holds the angle in tenths of a degree, so -12.5 is stored as -125.
    ifi.lItalicAngle = static_cast<LONG>(std::lround(m.italicAngle * 10));
    ifi.jWinCharSet = charset;
    ifi.jWinPitchAndFamily = face.pitchAndFamily;
    ifi.usWinWeight = static_cast<USHORT>(face.weight);
    ifi.flInfo = FM_INFO_TECH_TRUETYPE | FM_INFO_ARB_XFORMS | FM_INFO_1BPP | FM_INFO_RETURNS_OUTLINES | FM_INFO_RETURNS_BITMAPS |
                 FM_INFO_RIGHT_HANDED | (face.fixedPitch ? FM_INFO_CONSTANT_WIDTH : 0u);
    ifi.fsSelection = face.fsSelection;
    ifi.fsType = face.fsType;
    ifi.fwdUnitsPerEm = fword(m.unitsPerEm);
    ifi.fwdLowestPPEm = fword(m.lowestPpem);
    ifi.fwdWinAscender = fword(m.winAscent);
    ifi.fwdWinDescender = fword(m.winDescent);
    ifi.fwdMacAscender = fword(m.macAscender);
    ifi.fwdMacDescender = fword(m.macDescender);
    ifi.fwdMacLineGap = fword(m.macLineGap);
    ifi.fwdTypoAscender = fword(m.typoAscender);
    ifi.fwdTypoDescender = fword(m.typoDescender);
    ifi.fwdTypoLineGap = fword(m.typoLineGap);
    ifi.fwdAveCharWidth = fword(m.avgCharWidth);
    ifi.fwdMaxCharInc = fword(m.maxAdvance);
    ifi.fwdCapHeight = fword(m.capHeight);
    ifi.fwdXHeight = fword(m.xHeight);
    ifi.fwdSubscriptXSize = fword(m.subscriptXSize);
    ifi.fwdSubscriptYSize = fword(m.subscriptYSize);
    ifi.fwdSubscriptXOffset = fword(m.subscriptXOffset);
    ifi.fwdSubscriptYOffset = fword(m.subscriptYOffset);
    ifi.fwdSuperscriptXSize = fword(m.superscriptXSize);
    ifi.fwdSuperscriptYSize = fword(m.superscriptYSize);
    ifi.fwdSuperscriptXOffset = fword(m.superscriptXOffset);
    ifi.fwdSuperscriptYOffset = fword(m.superscriptYOffset);
    ifi.fwdUnderscoreSize = fword(m.underlineSize);
    ifi.fwdUnderscorePosition = fword(m.underlinePosition);
    ifi.fwdStrikeoutSize = fword(m.strikeoutSize);
    ifi.fwdStrikeoutPosition = fword(m.strikeoutPosition);
    // The ch fields have only a byte, so a character above 0xff is pinned there: 0x2122 gives
    // 0xff. The wc fields below carry the full value.
    auto narrow = [](WCHAR c) { return static_cast<BYTE>(std::min<WCHAR>(c, 0xff)); };
    ifi.chFirstChar = narrow(m.firstChar);
    ifi.chLastChar = narrow(m.lastChar);
    ifi.chDefaultChar = narrow(m.defaultChar);
    ifi.chBreakChar = narrow(m.breakChar);
    ifi.wcFirstChar = m.firstChar;
    ifi.wcLastChar = m.lastChar;
    ifi.wcDefaultChar = m.defaultChar;
    ifi.wcBreakChar = m.breakChar;
    ifi.ptlBaseline = POINTL{1, 0};
    ifi.ptlAspect = POINTL{1, 1};
    ifi.ptlCaret = POINTL{m.caretRun, m.caretRise};
    // Font units run y up here, so the top of the box is yMax and the bottom yMin.
    ifi.rclFontBox = RECTL{m.xMin, m.yMax, m.xMax, m.yMin};
    std::memcpy(ifi.achVendId, face.vendor.data(), 4);
    std::memcpy(&ifi.panose, face.panose.data(), sizeof(PANOSE));
    std::memcpy(out.data(), &ifi, sizeof(ifi));
    std::memcpy(out.data() + simAt, &sim, sizeof(sim));
    std::memcpy(out.data() + diffAt, diffs, sizeof(diffs));
    return out;
}

// A glyph set from (character, handle) pairs sorted by character: runs of
// consecutive characters, their handle arrays behind the runs.
std::vector<BYTE> glyphSetOf(const std::vector<std::pair<WCHAR, HGLYPH>>& pairs, FLONG accel) {
    std::vector<std::pair<size_t, size_t>> runs;  // first pair, count
    for (size_t i = 0; i < pairs.size(); ++i) {
        // A non-empty run list means i is at least 1, so pairs[i - 1] exists. The count limit is
        // there because cGlyphs is a USHORT; a longer stretch simply goes on in a new run.
        bool extends = !runs.empty() && pairs[i].first == pairs[i - 1].first + 1 && runs.back().second < 0xffff;
        if (extends) {
            ++runs.back().second;
        } else {
            runs.push_back({i, 1});
        }
    }
    // Room for at least one run is kept even when there are no pairs, because FD_GLYPHSET itself
    // declares one.
    size_t head = offsetof(FD_GLYPHSET, awcrun) + std::max<size_t>(runs.size(), 1) * sizeof(WCRUN);
    // Rounds up to a multiple of 8 so that the handle array starts aligned: 20 becomes 24, and 24
    // stays 24.
    head = (head + 7) & ~size_t{7};
    std::vector<BYTE> out(head + pairs.size() * sizeof(HGLYPH));
    auto* set = reinterpret_cast<FD_GLYPHSET*>(out.data());
    auto* handles = reinterpret_cast<HGLYPH*>(out.data() + head);
    set->cjThis = static_cast<ULONG>(out.size());
    set->flAccel = accel;
    set->cGlyphsSupported = static_cast<ULONG>(pairs.size());
    set->cRuns = static_cast<ULONG>(runs.size());
    for (size_t r = 0; r < runs.size(); ++r) {
        auto [first, count] = runs[r];
        set->awcrun[r].wcLow = pairs[first].first;
        set->awcrun[r].cGlyphs = static_cast<USHORT>(count);
        // Handles lie in the same order as the pairs, so the index of a run's first pair is also
        // the index of its first handle.
        set->awcrun[r].phg = handles + first;
    }
    for (size_t i = 0; i < pairs.size(); ++i) handles[i] = pairs[i].second;
    return out;
}

// Gives glyphSetOf its input. The device branch passes the pairs on as deviceGlyphs yields them,
// so that container has to iterate in ascending character order; the FreeType branch sorts and
// removes duplicates itself.
std::vector<std::pair<WCHAR, HGLYPH>> cmapPairs(const FontFace& face) {
    std::vector<std::pair<WCHAR, HGLYPH>> pairs;
    if (face.device()) {
        for (auto [c, g] : face.deviceGlyphs) pairs.push_back({c, g});
        return pairs;
    }
    std::lock_guard guard(freetypeLock());
    FT_Face f = face.ft();
    FT_UInt index = 0;
    // FreeType reports the end of the character map, or an empty one, by index 0. Characters past
    // 0xffff do not fit a WCHAR, and as the map is walked in ascending order the loop can stop at
    // the first of them.
    for (FT_ULong c = FT_Get_First_Char(f, &index); index != 0 && c <= 0xffff; c = FT_Get_Next_Char(f, c, &index)) {
        // Symbol faces keep their characters at 0xf000 to 0xf0ff, and these are brought down to 0
        // to 0xff: 0xf041 is listed as 0x41.
        pairs.push_back({static_cast<WCHAR>(face.symbol && c >= 0xf000 && c <= 0xf0ff ? c - 0xf000 : c), index});
    }
    // Lowering symbol characters can break the order and make two entries for one character.
    // Sorting by character and then handle means the entry with the lowest glyph index is the one
    // kept.
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end(), [](auto& a, auto& b) { return a.first == b.first; }), pairs.end());
    return pairs;
}

// A device font's glyph, as its driver gives it (QFD_GLYPHANDBITMAP).
bool deviceGlyphBits(FontRealization& font, HGLYPH g, CachedGlyph& out) {
    auto query = font.device.driver ? font.device.driver->function<PFN_DrvQueryFontData>(INDEX_DrvQueryFontData) : nullptr;
    if (!query) return false;
    GLYPHDATA data{};
    LONG size = query(font.device.dhpdev, &font.fo, QFD_GLYPHANDBITMAP, g, &data, nullptr, 0);
    if (size == static_cast<LONG>(FD_ERROR) || size < static_cast<LONG>(offsetof(GLYPHBITS, aj)) ||
        static_cast<size_t>(size) > kMaxGlyphBits) {
        return false;
    }
    // The buffer is zeroed and longer than the driver is told, by one GLYPHBITS, so the header can
    // be read as a whole structure even when the reply is shorter than that.
    out.bits.assign(static_cast<size_t>(size) + sizeof(GLYPHBITS), 0);
    if (query(font.device.dhpdev, &font.fo, QFD_GLYPHANDBITMAP, g, &data, out.bits.data(), static_cast<ULONG>(size)) ==
        static_cast<LONG>(FD_ERROR)) {
        return false;
    }
    auto* gb = reinterpret_cast<GLYPHBITS*>(out.bits.data());
    // Rows are one bit a pixel, padded to whole bytes: 17 by 5 pixels need 3 * 5 = 15 bytes after
    // the header. Negative dimensions count as 0 here so the conversion to size_t cannot wrap, and
    // are refused below.
    size_t need = offsetof(GLYPHBITS, aj) +
                  static_cast<size_t>(std::max<LONG>(gb->sizlBitmap.cx, 0) + 7) / 8 * static_cast<size_t>(std::max<LONG>(gb->sizlBitmap.cy, 0));
    if (gb->sizlBitmap.cx < 0 || gb->sizlBitmap.cy < 0 || need > static_cast<size_t>(size)) return false;
    out.data = data;
    // This points into out.bits, so the vector must not be resized afterwards. The definition is
    // copied into data because the GLYPHDATA is what the driver receives.
    out.def.pgb = gb;
    out.data.gdf = out.def;
    out.data.hg = g;
    return true;
}

// A device font's outline, as its driver fills the engine's path for it
// (QFD_GLYPHANDOUTLINE): 28.4 device points from the glyph's origin.
bool deviceGlyphPath(FontRealization& font, HGLYPH g, CachedGlyph& out) {
    auto query = font.device.driver ? font.device.driver->function<PFN_DrvQueryFontData>(INDEX_DrvQueryFontData) : nullptr;
    if (!query) return false;
    out.path = std::make_unique<PathObject>();
    GLYPHDATA data{};
    if (query(font.device.dhpdev, &font.fo, QFD_GLYPHANDOUTLINE, g, &data, &out.path->po, sizeof(PATHOBJ)) ==
        static_cast<LONG>(FD_ERROR)) {
        return false;
    }
    out.path->finish();
    // Puts the path back to its start after the driver has filled it, so that whoever reads it
    // next begins with the first record.
    out.path->next = 0;
    out.def.ppo = &out.path->po;
    out.data = data;
    out.data.gdf = out.def;
    out.data.hg = g;
    return true;
}

}  // namespace

IFIMETRICS* FontRealization::ifiMetrics() {
    std::lock_guard guard(lock);
    // Built on the first request and kept, so later calls return the same pointer. It belongs to
    // the realisation and must not be used after that is destroyed.
    if (ifi_.empty()) {
        ifi_ = face().device() ? face().deviceRecord : trueTypeMetrics(face(), choice.charset, boldStrength);
    }
    return reinterpret_cast<IFIMETRICS*>(ifi_.data());
}

FD_GLYPHSET* FontRealization::glyphSet() {
    std::lock_guard guard(lock);
    if (glyphSet_.empty()) glyphSet_ = glyphSetOf(cmapPairs(face()), face().device() ? 0u : GS_16BIT_HANDLES);
    return reinterpret_cast<FD_GLYPHSET*>(glyphSet_.data());
}

CachedGlyph* FontRealization::deviceGlyph(HGLYPH g, ULONG mode) {
    if (mode != FO_GLYPHBITS && mode != FO_PATHOBJ) return nullptr;
    // Bitmaps and outlines are cached apart, since one handle may be wanted in both modes.
    auto& cache = mode == FO_GLYPHBITS ? bitsCache_ : pathCache_;
    if (auto it = cache.find(g); it != cache.end()) return it->second.get();
    auto made = std::make_unique<CachedGlyph>();
    // A failure is not cached, so the driver is asked again at the next request.
    if (!(mode == FO_GLYPHBITS ? deviceGlyphBits(*this, g, *made) : deviceGlyphPath(*this, g, *made))) return nullptr;
    CachedGlyph* raw = made.get();
    cache[g] = std::move(made);
    return raw;
}

}  // namespace dx::gdi

using namespace dx::gdi;

namespace {

FontRealization* fontOf(FONTOBJ* pfo) {
    FontRealization* font = realizationFromObject(pfo);
    if (!font) SetLastError(ERROR_INVALID_PARAMETER);
    return font;
}

}  // namespace

// Serves one glyph a call: only phg[0] is read, whatever cGlyph says, and the return value is 1 or
// 0. The result lives in the realisation's lastData, so it holds only until the next call for the
// same font. Exceptions are turned into an error code because one leaving a noexcept function
// would end the process.
ULONG FONTOBJ_cGetGlyphs(FONTOBJ* pfo, ULONG iMode, ULONG cGlyph, HGLYPH* phg, PVOID* ppvGlyph) noexcept {
    FontRealization* font = fontOf(pfo);
    if (!font || cGlyph == 0 || !phg || !ppvGlyph || (iMode != FO_GLYPHBITS && iMode != FO_PATHOBJ)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    try {
        std::lock_guard guard(font->lock);
        CachedGlyph* glyph = nullptr;
        glyph = font->face().device() ? font->deviceGlyph(phg[0], iMode) : font->glyph(phg[0], iMode);
        if (!glyph) return 0;
        // The cached path is handed out repeatedly, so its position is reset each time; otherwise
        // an earlier reader could leave it part way through.
        if (iMode == FO_PATHOBJ) glyph->path->next = 0;
        font->lastData = glyph->data;
        *ppvGlyph = &font->lastData;
        return 1;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
}

IFIMETRICS* FONTOBJ_pifi(FONTOBJ* pfo) noexcept {
    FontRealization* font = fontOf(pfo);
    try {
        return font ? font->ifiMetrics() : nullptr;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

XFORMOBJ* FONTOBJ_pxoGetXform(FONTOBJ* pfo) noexcept {
    FontRealization* font = fontOf(pfo);
    return font ? font->transformObject() : nullptr;
}

PVOID FONTOBJ_pvTrueTypeFontFile(FONTOBJ* pfo, ULONG* pcjFile) noexcept {
    FontRealization* font = fontOf(pfo);
    // Cleared before the checks, so a null result comes with a size of 0.
    if (pcjFile) *pcjFile = 0;
    if (!font || font->face().device() || !font->face().file) return nullptr;
    // Read-only, as the engine's view of a font file is.
    std::span<const BYTE> bytes = font->face().file->data();
    if (pcjFile) *pcjFile = static_cast<ULONG>(bytes.size());
    return const_cast<BYTE*>(bytes.data());
}

// With a null phg only the count is returned, so a caller can size its array first. No array size
// is passed in, so the array must hold that many handles.
ULONG FONTOBJ_cGetAllGlyphHandles(FONTOBJ* pfo, HGLYPH* phg) noexcept {
    FontRealization* font = fontOf(pfo);
    if (!font) return 0;
    const FontFace& face = font->face();
    if (face.device()) {
        std::vector<HGLYPH> handles;
        for (auto [c, g] : face.deviceGlyphs) handles.push_back(g);
        // Several characters may share one glyph, and each handle is to be reported once;
        // std::unique only removes neighbours, hence the sort.
        std::sort(handles.begin(), handles.end());
        handles.erase(std::unique(handles.begin(), handles.end()), handles.end());
        if (phg) std::copy(handles.begin(), handles.end(), phg);
        return static_cast<ULONG>(handles.size());
    }
    if (phg) {
        for (ULONG g = 0; g < face.glyphCount; ++g) phg[g] = g;
    }
    return face.glyphCount;
}

FD_GLYPHSET* FONTOBJ_pfdg(FONTOBJ* pfo) noexcept {
    FontRealization* font = fontOf(pfo);
    try {
        return font ? font->glyphSet() : nullptr;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

FD_GLYPHSET* EngComputeGlyphSet(INT nCodePage, INT nFirstChar, INT cChars) noexcept {
    // The range must lie within the 256 single-byte codes: 32 with 224 characters ends exactly at
    // 256 and passes, 32 with 225 does not.
    if (nFirstChar < 0 || cChars <= 0 || nFirstChar + cChars > 256) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    UINT codePage = nCodePage == 0 ? 1252u : static_cast<UINT>(nCodePage);
    static std::mutex lock;
    // Sets are kept by code page and range and are not erased here, and map nodes do not move, so
    // a returned pointer stays valid when other sets are added.
    static std::map<std::tuple<UINT, INT, INT>, std::vector<BYTE>> sets;
    try {
        std::lock_guard guard(lock);
        auto key = std::make_tuple(codePage, nFirstChar, cChars);
        if (auto it = sets.find(key); it != sets.end()) return reinterpret_cast<FD_GLYPHSET*>(it->second.data());
        std::vector<std::pair<WCHAR, HGLYPH>> pairs;
        for (INT code = nFirstChar; code < nFirstChar + cChars; ++code) {
            char byte = static_cast<char>(code);
            WCHAR wide = 0;
            // Codes with no character of their own in the code page, such as a lone lead byte,
            // fail to convert and are left out. The handle is the byte code itself: in code page
            // 1252, 0x80 gives the pair U+20AC, 0x80.
            if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, &byte, 1, &wide, 1) == 1) {
                pairs.push_back({wide, static_cast<HGLYPH>(code)});
            }
        }
        if (pairs.empty()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // Byte order is not Unicode order, as that example shows, while glyphSetOf needs ascending
        // characters. Where two codes give one character, the lower code is kept.
        std::sort(pairs.begin(), pairs.end());
        pairs.erase(std::unique(pairs.begin(), pairs.end(), [](auto& a, auto& b) { return a.first == b.first; }), pairs.end());
        auto& stored = sets[key] = glyphSetOf(pairs, GS_8BIT_HANDLES);
        return reinterpret_cast<FD_GLYPHSET*>(stored.data());
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}
