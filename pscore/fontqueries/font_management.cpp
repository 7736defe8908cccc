// The font escapes and soft-font modes of DrvFontManagement. A face to
// download outside a document is captured into the document setup, as
// pass-through data is, so that it reaches the printer before any page.
#include "fontqueries/font_management.h"

#include <cstring>

#include "access/settings_by_id.h"
#include "download/font_download.h"
#include "escapes/escapes.h"
#include "filters/filter_stage.h"
#include "fonts/device_font_record.h"
#include "fonts/font_names.h"
#include "fonts/font_state.h"
#include <win/errors.h>
#include <win/strings.h>

namespace pscore {
namespace {

constexpr ULONG kUnknownMode = 0xFFFFFFFF;

BOOL failWith(DWORD error) {
    SetLastError(error);
    return FALSE;
}

bool isDeviceFont(const FONTOBJ* font) { return font && (font->flFontType & FO_TYPE_DEVICE); }
bool isDownloadable(const FONTOBJ* font) { return font && (font->flFontType & (FO_TYPE_TRUETYPE | FO_TYPE_RASTER)); }
bool isTrueType(const FONTOBJ* font) { return font && (font->flFontType & FO_TYPE_TRUETYPE); }
// Raster faces have no outlines to download.
bool isRasterOnly(const FONTOBJ* font) { return isDownloadable(font) && !isTrueType(font); }

// The record of a device FONTOBJ, or null.
const BYTE* deviceRecord(PdlPdev* pdev, const FONTOBJ* font) {
    return isDeviceFont(font) ? pdlDeviceFont(pdev, font->iFace) : nullptr;
}

BOOL writeText(PdlPdev* pdev, const char* text) {
    return pdlTopWrite(pdev, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(std::strlen(text)));
}

// Outside a document the face goes into the document setup, inside the
// procset dictionary the job's prolog defines.
BOOL captureFace(PdlPdev* pdev, FONTOBJ* font, ULONG inSize, PVOID in) {
    FilterStage* mark = pdlPushInjectionSink(pdev);
    if (!pdlPushed(pdev, mark)) return FALSE;
    const bool eps = settings::iOutputDestination(pdev) == 2 || settings::iMacroMode(pdev) == 1;
    pdev->fCapturingOutput = 1;
    BOOL ok = writeText(pdev, eps ? "ZEL_EPS_97 begin\n" : "ZEL_PS_97 begin\n");
    ok = ok && pdlDownloadFace(pdev, font, inSize, in);
    ok = ok && writeText(pdev, "end\n");
    pdev->fCapturingOutput = 0;
    ok = pdlPopFilters(pdev, mark) && ok;
    pdev->fSpecialPassThrough = 1;
    return ok;
}

// Inside a document the face is written where the job stands, without the
// bracket or the document comments a change of output mode would bring.
BOOL downloadDirect(PdlPdev* pdev, FONTOBJ* font, ULONG inSize, PVOID in) {
    const LONG bracketing = pdev->fBracketingOn;
    pdev->fBracketingOn = 0;
    const BOOL ok = pdlDownloadFace(pdev, font, inSize, in);
    pdev->fBracketingOn = bracketing;
    return ok;
}

ULONG downloadFaceMode(PdlPdev* pdev, FONTOBJ* font, ULONG inSize, PVOID in) {
    if (pdev->prefix.iPdevJfMode == kJfRecorded) return TRUE;
    // The input and the font are judged before anything is captured, so a
    // refused face leaves no empty bracket behind.
    if (inSize < kDownloadFaceInput || !in) return failWith(ERROR_INVALID_PARAMETER);
    if (isRasterOnly(font)) return failWith(ERROR_NOT_SUPPORTED);
    if (pdev->flags & kJobInDocument) return downloadDirect(pdev, font, inSize, in);
    return captureFace(pdev, font, inSize, in);
}

ULONG faceNameMode(PdlPdev* pdev, FONTOBJ* font, ULONG outSize, PVOID out) {
    if (!out || outSize == 0) return TRUE;
    return pdlGetFaceName(pdev, font, static_cast<char*>(out), outSize);
}

}  // namespace

BOOL pdlGetExtTextMetrics(PdlPdev* pdev, FONTOBJ* font, ULONG outSize, PVOID out) noexcept {
    const BYTE* record = deviceRecord(pdev, font);
    if (!record || !out || outSize < kExtTextMetricSize) return failWith(ERROR_INVALID_PARAMETER);
    std::memcpy(out, pdlRecordExtTextMetric(record), kExtTextMetricSize);
    return TRUE;
}

BOOL pdlGetFaceName(PdlPdev* pdev, FONTOBJ* font, char* out, ULONG outSize) noexcept {
    if (!out || outSize == 0) return FALSE;
    if (const BYTE* record = deviceRecord(pdev, font)) {
        char name[kMaxPsFontName + 1];
        pdlCopyFontName(name, pdlRecordPsName(record));
        pdlSanitizeFontName(name);
        const size_t length = std::min<size_t>(std::strlen(name), outSize - 1);
        std::memcpy(out, name, length);
        out[length] = 0;
        return TRUE;
    }
    if (!isDownloadable(font)) return FALSE;
    return pdlTrueTypeFaceName(pdev, font, out, outSize);
}

BOOL pdlDownloadFace(PdlPdev* pdev, FONTOBJ* font, ULONG inSize, PVOID in) noexcept {
    if (inSize < kDownloadFaceInput || !in) return failWith(ERROR_INVALID_PARAMETER);
    if (isTrueType(font)) {
        // {1, 0} and the handles of codes 0-255, which need not be aligned.
        HGLYPH glyphs[kFaceDownloadGlyphs];
        std::memcpy(glyphs, static_cast<const BYTE*>(in) + kDownloadFaceInput - sizeof glyphs, sizeof glyphs);
        return pdlDownloadFont(pdev, font, glyphs, nullptr, TRUE, nullptr);
    }
    if (isDownloadable(font)) return failWith(ERROR_NOT_SUPPORTED);
    // A device font is resident in the printer: nothing to send.
    return deviceRecord(pdev, font) ? TRUE : FALSE;
}

ULONG pdlCopySoftFont(PdlPdev* pdev, FONTOBJ* font, ULONG outSize, PVOID out) noexcept {
    if (!font || isDeviceFont(font) || !out) return failWith(ERROR_INVALID_PARAMETER);
    const BYTE* record = pdev->pFontState ? pdev->pFontState->pSoftFont : nullptr;
    if (!record) return 0;
    const DWORD total = pdlRecordField(record, sizeof(DWORD));
    if (outSize < total) return 0;
    std::memcpy(out, record, total);
    return total;
}

ULONG pdlDeviceFontName(PdlPdev* pdev, FONTOBJ* font, ULONG inSize, PVOID in, ULONG outSize, PVOID out) noexcept {
    if (!isDeviceFont(font) || !in || inSize < sizeof(DWORD) || !out || outSize < kDeviceFontNameChars * sizeof(WCHAR)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return kUnknownMode;
    }
    DWORD index = 0;
    std::memcpy(&index, in, sizeof index);
    const PdlFontState* fonts = pdev->pFontState;
    // The database fonts follow the resource fonts in the device-font array.
    if (!fonts || index <= fonts->cResourceFonts || index > fonts->cDeviceFonts) return kUnknownMode;
    const IFIMETRICS* ifi = pdlRecordIfi(fonts->ppDeviceFonts[index - 1]);
    const auto* face = reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFaceName);
    size_t units = 0;
    while (face[units]) ++units;
    char name[kMaxPsFontName + 1];
    pdlIfiAnsiName(ifi, ifi->dpwszFaceName, name);
    pdlSanitizeFontName(name);
    auto* wide = static_cast<WCHAR*>(out);
    const int written = MultiByteToWideChar(CP_ACP, 0, name, -1, wide, static_cast<int>(kDeviceFontNameChars));
    if (written <= 0) wide[0] = 0;
    return static_cast<ULONG>((units + 1) * sizeof(WCHAR));
}

}  // namespace pscore

using namespace pscore;

extern "C" ULONG pdlFontManagement(SURFOBJ* surface, FONTOBJ* font, ULONG iMode, ULONG inSize, PVOID in, ULONG outSize,
                                   PVOID out) noexcept {
    PdlPdev* pdev = surface ? reinterpret_cast<PdlPdev*>(surface->dhpdev) : nullptr;
    if (!pdev) return failWith(ERROR_INVALID_PARAMETER);
    switch (iMode) {
        case kFontGetExtTextMetrics:
        case kFontGetFaceName:
        case kFontDownloadFace:
            if (!postScriptEscapesAllowed(pdev)) return 0;
            if (iMode == kFontGetExtTextMetrics) return pdlGetExtTextMetrics(pdev, font, outSize, out);
            if (iMode == kFontGetFaceName) return faceNameMode(pdev, font, outSize, out);
            return downloadFaceMode(pdev, font, inSize, in);
        case kFontBuildSoftFont: return pdlBuildSoftFont(pdev, font, inSize, in, outSize, out);
        case kFontSelectSoftFont: return pdlSelectSoftFont(pdev, font, inSize, in);
        case kFontCopySoftFont: return pdlCopySoftFont(pdev, font, outSize, out);
        case kFontDeviceFontName: return pdlDeviceFontName(pdev, font, inSize, in, outSize, out);
        default: return kUnknownMode;
    }
}
