// Creating logical fonts and realising them for a DC.
#include "font_object.h"

#include "engine/graphics_driver.h"
#include "fonts/font_table.h"
#include "printer_dc.h"
#include "dx/text.h"
#include "win/errors.h"

#include <algorithm>
#include <cmath>

namespace dx::gdi {
namespace {

constexpr size_t kKeptRealizations = 8;
// The realisations a DC keeps: as many fonts as a printer's downloaded-font
// table holds, so that a document's fonts keep their identity at the driver.
constexpr size_t kDcRealizations = 128;
// Of those, the most recently used keep the glyphs made for them. A long
// document selects many sizes and faces, and a printer driver that downloads
// a font asks for each glyph once: the older fonts' glyphs are only memory.
constexpr size_t kDcRealizationsWithGlyphs = 16;
constexpr ULONG kMaxDeviceFonts = 65535;

// A driver's glyph set as a character map; empty for one whose runs are
// not inside its stated size.
std::map<WCHAR, HGLYPH> glyphsOf(const FD_GLYPHSET* set) {
    std::map<WCHAR, HGLYPH> out;
    if (!set || set->cjThis < sizeof(FD_GLYPHSET) || set->cRuns > 0x10000 ||
        offsetof(FD_GLYPHSET, awcrun) + static_cast<size_t>(set->cRuns) * sizeof(WCRUN) > set->cjThis) {
        return out;
    }
    for (ULONG r = 0; r < set->cRuns; ++r) {
        const WCRUN& run = set->awcrun[r];
        for (USHORT i = 0; i < run.cGlyphs && run.wcLow + i <= 0xffff; ++i) {
            WCHAR c = static_cast<WCHAR>(run.wcLow + i);
            out[c] = run.phg ? run.phg[i] : c;
        }
    }
    return out;
}

FaceList queryDeviceFonts(PrinterDc& dc) {
    FaceList fonts;
    auto query = dc.function<PFN_DrvQueryFont>(INDEX_DrvQueryFont);
    if (!query || !dc.pdev.dhpdev) return fonts;
    auto tree = dc.function<PFN_DrvQueryFontTree>(INDEX_DrvQueryFontTree);
    ULONG count = std::min(dc.pdev.devInfo.cFonts, kMaxDeviceFonts);
    for (ULONG i = 1; i <= count; ++i) {
        ULONG_PTR id = 0;
        auto face = deviceFace(query(dc.pdev.dhpdev, 0, i, &id), i);
        if (!face) continue;  // a record GDI cannot read is no font
        auto own = std::make_shared<FontFace>(*face);
        if (tree) own->deviceGlyphs = glyphsOf(static_cast<const FD_GLYPHSET*>(tree(dc.pdev.dhpdev, 0, i, QFT_GLYPHSET, &id)));
        if (own->deviceGlyphs.empty()) {
            for (WCHAR c = 0x20; c < 0x100; ++c) own->deviceGlyphs[c] = c;
        }
        fonts.push_back(std::move(own));
    }
    return fonts;
}

RealizationKey keyOf(DeviceContext& dc) {
    RealizationKey key;
    Matrix m = dc.state.toDeviceUnmirrored();
    key.toDevice = Matrix{m.m11, m.m12, m.m21, m.m22, 0, 0};
    key.graphicsMode = dc.state.graphicsMode;
    key.pageFlipsY = pageTransform(dc.state.page).m22 < 0;
    key.logPixels = dc.logPixels();
    if (auto* printer = dynamic_cast<PrinterDc*>(&dc)) key.dhpdev = printer->pdev.dhpdev;
    return key;
}

// Two LOGFONTs that ask for the same font: every field, the face name up to its end.
bool sameRequest(const LOGFONTW& a, const LOGFONTW& b) {
    return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfEscapement == b.lfEscapement &&
           a.lfOrientation == b.lfOrientation && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic &&
           a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet &&
           a.lfOutPrecision == b.lfOutPrecision && a.lfClipPrecision == b.lfClipPrecision && a.lfQuality == b.lfQuality &&
           a.lfPitchAndFamily == b.lfPitchAndFamily &&
           dx::wideView(a.lfFaceName) == dx::wideView(b.lfFaceName);
}

void dropGlyphsOf(FontRealization& r) {
    std::lock_guard guard(r.lock);
    r.dropGlyphs();
}

// Between drawing calls, so no driver holds a glyph of theirs. Each change
// of the list moves at most one realisation out of the most recent (the
// one just before them) and removing one moves none out, so while only
// this DC uses its realisations that one is all there is to drop; once
// another DC used one, its glyphs may have come back, and all are seen to.
void dropOlderGlyphs(DeviceContext& dc) {
    auto& list = dc.realizedFonts;
    if (list.size() <= kDcRealizationsWithGlyphs) return;
    const auto older = list.end() - kDcRealizationsWithGlyphs;
    if (!dc.realizationsLent->load()) {
        dropGlyphsOf(*(older - 1)->realization);
        return;
    }
    for (auto it = list.begin(); it != older; ++it) dropGlyphsOf(*it->realization);
}

// The DC's realisation of an equal LOGFONT for this key, moved to the end
// of the DC's list; null when there is none. Those that can never match
// again go (their PDEV ended, or the font table changed since), so that a
// removed font's file is not held by the DC.
std::shared_ptr<FontRealization> realizedOnDc(DeviceContext& dc, const LOGFONTW& lf, const RealizationKey& key,
                                              unsigned generation) {
    auto& list = dc.realizedFonts;
    std::erase_if(list, [generation](const DeviceContext::RealizedFont& r) {
        return !r.realization->valid() || r.generation != generation;
    });
    for (auto it = list.begin(); it != list.end(); ++it) {
        const FontRealization& r = *it->realization;
        if (r.key == key && sameRequest(r.logical, lf)) {
            std::rotate(it, it + 1, list.end());
            dropOlderGlyphs(dc);
            return list.back().realization;
        }
    }
    return nullptr;
}

// A realisation the logical font found for itself is the DC's most recent
// too; one another DC made tells that DC it was lent (one this DC let go of
// is in no DC's list).
void touchOnDc(DeviceContext& dc, const LogicalFont::Kept& used) {
    auto& list = dc.realizedFonts;
    auto it = std::find_if(list.begin(), list.end(), [&used](const DeviceContext::RealizedFont& r) {
        return r.realization == used.realization;
    });
    if (it == list.end()) {
        if (used.makerLent && used.makerLent != dc.realizationsLent) used.makerLent->store(true);
        return;
    }
    if (it + 1 == list.end()) return;
    std::rotate(it, it + 1, list.end());
    dropOlderGlyphs(dc);
}

void keepOnDc(DeviceContext& dc, const std::shared_ptr<FontRealization>& made, unsigned generation) {
    auto& list = dc.realizedFonts;
    if (list.size() >= kDcRealizations) list.erase(list.begin());
    list.push_back(DeviceContext::RealizedFont{made, generation});
    dropOlderGlyphs(dc);
}

}  // namespace

std::shared_ptr<LogicalFont> fontCreate(const LOGFONTW& lf) {
    LOGFONTW copy = lf;
    copy.lfFaceName[LF_FACESIZE - 1] = 0;
    return std::make_shared<LogicalFont>(copy);
}

std::shared_ptr<const FaceList> deviceFontsOf(DeviceContext& dc) {
    auto* printer = dynamic_cast<PrinterDc*>(&dc);
    if (!printer) return std::make_shared<const FaceList>();
    if (!printer->deviceFonts) printer->deviceFonts = std::make_shared<const FaceList>(queryDeviceFonts(*printer));
    return printer->deviceFonts;
}

std::shared_ptr<FontRealization> realizeSelectedFont(DeviceContext& dc) {
    auto font = std::dynamic_pointer_cast<LogicalFont>(dc.state.font.object());
    if (!font) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    RealizationKey key = keyOf(dc);
    unsigned generation = fontTableGeneration();
    std::lock_guard guard(font->lock);
    auto& kept = font->realizations;
    // Realisations whose PDEV has ended are never matched again: dropped here.
    std::erase_if(kept, [](const LogicalFont::Kept& k) { return !k.realization->valid(); });
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (it->generation == generation && it->realization->valid() && it->realization->key == key) {
            std::rotate(it, it + 1, kept.end());
            touchOnDc(dc, kept.back());
            return kept.back().realization;
        }
    }
    // Another HFONT of the same LOGFONT realised on this DC: GDI realises a
    // logical font once per DC, so the driver sees one font, not one per handle.
    if (auto same = realizedOnDc(dc, font->logical, key, generation)) {
        if (kept.size() >= kKeptRealizations) kept.erase(kept.begin());
        kept.push_back(LogicalFont::Kept{same, generation, dc.realizationsLent});
        return same;
    }
    auto choice = matchFont(font->logical, *deviceFontsOf(dc), *fontTableFaces(false));
    if (!choice) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    DeviceFontDriver device;
    if (auto* printer = dynamic_cast<PrinterDc*>(&dc)) device = DeviceFontDriver{printer->driver.get(), printer->pdev.dhpdev};
    auto made = std::make_shared<FontRealization>(font->logical, *choice, key, device);
    if (!made->valid()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (kept.size() >= kKeptRealizations) kept.erase(kept.begin());
    kept.push_back(LogicalFont::Kept{made, generation, dc.realizationsLent});
    keepOnDc(dc, made, generation);
    return made;
}

}  // namespace dx::gdi

using namespace dx::gdi;

HFONT CreateFontIndirectW(const LOGFONTW* lplf) noexcept {
    if (!lplf || lplf->lfHeight < -kMaxFontHeight || lplf->lfHeight > kMaxFontHeight || lplf->lfWidth < -kMaxFontHeight ||
        lplf->lfWidth > kMaxFontHeight) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try {
        return static_cast<HFONT>(gdiObjectInsert(fontCreate(*lplf)));
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

HFONT CreateFontW(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic, DWORD bUnderline,
                  DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision, DWORD iQuality,
                  DWORD iPitchAndFamily, LPCWSTR pszFaceName) noexcept {
    LOGFONTW lf{};
    lf.lfHeight = cHeight;
    lf.lfWidth = cWidth;
    lf.lfEscapement = cEscapement;
    lf.lfOrientation = cOrientation;
    lf.lfWeight = cWeight;
    lf.lfItalic = static_cast<BYTE>(bItalic != 0);
    lf.lfUnderline = static_cast<BYTE>(bUnderline != 0);
    lf.lfStrikeOut = static_cast<BYTE>(bStrikeOut != 0);
    lf.lfCharSet = static_cast<BYTE>(iCharSet);
    lf.lfOutPrecision = static_cast<BYTE>(iOutPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(iClipPrecision);
    lf.lfQuality = static_cast<BYTE>(iQuality);
    lf.lfPitchAndFamily = static_cast<BYTE>(iPitchAndFamily);
    for (int i = 0; pszFaceName && pszFaceName[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = pszFaceName[i];
    return CreateFontIndirectW(&lf);
}
