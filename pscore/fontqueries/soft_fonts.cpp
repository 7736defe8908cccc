// Soft fonts for a font installer: a TrueType face downloaded under its
// plain name with a device-font record of its metrics and widths (mode
// 515), and such a face selected by name for a later download (mode 517).
#include <algorithm>
#include <cstring>
#include <vector>

#include "access/settings_by_id.h"
#include "download/font_download.h"
#include "download/font_names.h"
#include "download/type42_font.h"
#include "fonts/device_font_record.h"
#include "fontqueries/font_management.h"
#include "fonts/font_state.h"
#include <finishing/private_heap.h>
#include <win/errors.h>

namespace pscore {
namespace {

constexpr DWORD kRecordTag = 0x54565153;  // "SQVT"
constexpr DWORD kPrefixSize = 8;
constexpr DWORD kHeadSize = 92;
constexpr DWORD kSoftFontGlyphs = 256;
// An IFIMETRICS with its names is a few hundred bytes; a larger size is not one.
constexpr ULONG kMaxIfiSize = 0x10000;
constexpr BYTE kPitchMask = 0x3, kFixedPitch = 0x1;
constexpr BYTE kSymbolCharset = 2;

bool isDeviceFont(const FONTOBJ* font) { return font && (font->flFontType & FO_TYPE_DEVICE); }

ULONG failWith(DWORD error) {
    SetLastError(error);
    return 0;
}

DWORD align4(DWORD n) { return (n + 3) & ~3u; }

void put(BYTE* at, DWORD value) { std::memcpy(at, &value, sizeof value); }

// The IFIMETRICS of a font, when its own size is one an IFIMETRICS can have.
const IFIMETRICS* checkedMetrics(FONTOBJ* font) {
    const IFIMETRICS* ifi = FONTOBJ_pifi(font);
    if (!ifi || ifi->cjThis < sizeof(IFIMETRICS) || ifi->cjThis > kMaxIfiSize) return nullptr;
    return ifi;
}

void plainName(PdlPdev* pdev, FONTOBJ* font, const IFIMETRICS* ifi, char (&name)[kFontNameSize]) {
    pdlMakeFontName(pdev, font, FONTOBJ_pxoGetXform(font), ifi, name, TRUE);
}

void setFontName(PdlPdev* pdev, const char* name) {
    settings::set_szFontName(pdev->prefix.pHostObject, pdev->prefix.pDevmode, name);
}

void freeRecord(PdlFontState& fonts) {
    if (fonts.pSoftFont) jfHeapFree(fonts.pSoftFont);
    fonts.pSoftFont = nullptr;
}

// The compact record: the head, the name, the widths, the IFIMETRICS (at a
// multiple of four), with no kerning pairs (TrueType faces give none).
BYTE* buildRecord(const IFIMETRICS& ifi, const char* name, const std::vector<WORD>& widths, bool fixedPitch) {
    const DWORD nameSize = static_cast<DWORD>(std::strlen(name)) + 1;
    const DWORD widthAt = kHeadSize + align4(nameSize);
    const DWORD ifiAt = widthAt + align4(static_cast<DWORD>(widths.size() * sizeof(WORD)));
    const DWORD total = kPrefixSize + ifiAt + ifi.cjThis;
    auto* block = static_cast<BYTE*>(jfHeapAlloc(total));
    if (!block) return nullptr;
    std::memset(block, 0, total);
    put(block, kSoftFontMagic);
    put(block + 4, total);
    BYTE* record = block + kPrefixSize;
    put(record + kRecordTagField, kRecordTag);
    put(record + kRecordSizeField, total - kPrefixSize);
    put(record + kRecordNameField, kHeadSize);
    put(record + kRecordIfiField, ifiAt);
    put(record + kRecordGlyphCountField, static_cast<DWORD>(widths.size()));
    put(record + kRecordWidthOffsetField, widthAt);
    put(record + kRecordFlagsField, fixedPitch ? kDeviceFontFixedPitch : 0);
    std::memcpy(record + kHeadSize, name, nameSize);
    std::memcpy(record + widthAt, widths.data(), widths.size() * sizeof(WORD));
    std::memcpy(record + ifiAt, &ifi, ifi.cjThis);
    // Simulations, line gap and superscripts are the installer's to set.
    auto* copy = reinterpret_cast<IFIMETRICS*>(record + ifiAt);
    copy->dpFontSim = 0;
    copy->fwdTypoLineGap = 0;
    copy->fwdSuperscriptXSize = 0;
    copy->fwdSuperscriptYSize = 0;
    copy->fwdSuperscriptYOffset = 0;
    return block;
}

// The face downloaded by its plain name, codes 0-255 its code map's glyphs
// (the codes themselves for a symbol font), and the advances of codes
// 0 .. n - 1 from its hmtx.
bool downloadSoftFont(PdlPdev* pdev, FONTOBJ* font, const IFIMETRICS& ifi, DWORD n, std::vector<WORD>& widths) {
    PdlType42State* state = pdlNewType42();
    if (!state) return false;
    WCHAR face[kFontNameSize];
    pdlIfiWideName(&ifi, ifi.dpwszFaceName, face);
    bool ok = pdlPrepareType42(pdev, font, face, *state) != FALSE;
    if (ok) {
        std::vector<HGLYPH> handles(kFaceDownloadGlyphs);
        const bool symbol = ifi.jWinCharSet == kSymbolCharset;
        for (DWORD c = 0; c < kFaceDownloadGlyphs; ++c) handles[c] = symbol ? c : c < state->codeMap.size() ? state->codeMap[c] : 0;
        ok = pdlDownloadFont(pdev, font, handles.data(), nullptr, TRUE, nullptr) != FALSE;
        widths.resize(n);
        for (DWORD c = 0; c < n; ++c) widths[c] = pdlType42AdvanceWidth(*state, c);
    }
    pdlFreeType42(state);
    return ok;
}

}  // namespace

ULONG pdlBuildSoftFont(PdlPdev* pdev, FONTOBJ* font, ULONG inSize, PVOID in, ULONG outSize, PVOID out) noexcept {
    PdlFontState* fonts = pdev ? pdev->pFontState : nullptr;
    if (!fonts || !font || isDeviceFont(font) || !in || inSize < sizeof(DWORD) || !out || outSize < sizeof(DWORD)) {
        return failWith(ERROR_INVALID_PARAMETER);
    }
    DWORD dest = 0;
    std::memcpy(&dest, in, sizeof dest);
    const ds::HostObject* host = pdev->prefix.pHostObject;
    BYTE* live = pdev->prefix.pDevmode;
    settings::set_iSoftFontID(host, live, 0);
    settings::set_iSoftFontDest(host, live, static_cast<LONG>(dest));
    settings::set_iSoftFontSize(host, live, 0);
    settings::set_iSoftFontChar(host, live, 0);
    freeRecord(*fonts);
    const IFIMETRICS* ifi = checkedMetrics(font);
    if (!ifi) return failWith(ERROR_INVALID_DATA);
    const ULONG glyphs = FONTOBJ_cGetAllGlyphHandles(font, nullptr);
    const DWORD n = glyphs < kSoftFontGlyphs ? glyphs : kSoftFontGlyphs;
    char name[kFontNameSize];
    plainName(pdev, font, ifi, name);
    setFontName(pdev, name);
    // (The models carry no soft-font template programs to run around the download.)
    try {
        std::vector<WORD> widths;
        if (!downloadSoftFont(pdev, font, *ifi, n, widths)) return failWith(ERROR_NOT_SUPPORTED);
        fonts->pSoftFont = buildRecord(*ifi, name, widths, (ifi->jWinPitchAndFamily & kPitchMask) == kFixedPitch);
    } catch (...) {
        fonts->pSoftFont = nullptr;
    }
    if (!fonts->pSoftFont) return failWith(ERROR_OUTOFMEMORY);
    std::memcpy(out, fonts->pSoftFont + 4, sizeof(DWORD));
    return TRUE;
}

ULONG pdlSelectSoftFont(PdlPdev* pdev, FONTOBJ* font, ULONG inSize, PVOID in) noexcept {
    const IFIMETRICS* ifi = font ? FONTOBJ_pifi(font) : nullptr;
    if (!pdev || !ifi || !in || inSize < sizeof(DWORD)) return 0;
    DWORD dest = 0;
    std::memcpy(&dest, in, sizeof dest);
    char name[kFontNameSize];
    plainName(pdev, font, ifi, name);
    settings::set_iSoftFontDest(pdev->prefix.pHostObject, pdev->prefix.pDevmode, static_cast<LONG>(dest));
    settings::set_iSoftFontID(pdev->prefix.pHostObject, pdev->prefix.pDevmode, 1);
    setFontName(pdev, name);
    return TRUE;
}

BOOL pdlTrueTypeFaceName(PdlPdev* pdev, FONTOBJ* font, char* out, ULONG outSize) noexcept {
    const IFIMETRICS* ifi = FONTOBJ_pifi(font);
    if (!ifi) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    char name[kFontNameSize];
    plainName(pdev, font, ifi, name);
    const size_t length = std::min<size_t>(std::strlen(name), outSize - 1);
    std::memcpy(out, name, length);
    out[length] = 0;
    return TRUE;
}

}  // namespace pscore
