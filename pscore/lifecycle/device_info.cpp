/*
 * Turns the PDEV's page rectangles, resolution and live settings into the two structures GDI asks
 * for when a device is enabled. Each is built whole in a local, zeroed value, and a separate fill
 * step copies as much of it as the caller's buffer takes. The build functions only read the PDEV,
 * so the page metrics and the live copy must be in place before they are called.
 */
#include "lifecycle/device_info.h"

#include "access/settings_by_id.h"
#include "output/output_core.h"

#include <settings/setting_codes.h>
#include <win/gdi.h>

#include <algorithm>
#include <cstring>

namespace pscore {

namespace {

constexpr SHORT kColour = 2;  // DMCOLOR_COLOR
constexpr LONG kDefaultScale = 100;
constexpr DWORD kDevHtInfoSize = 132;
constexpr DWORD kDevHtColourInfoOffset = 12;
constexpr DWORD kDevHtDeviceDpiOffset = 8;

// Character sets of the double-byte ANSI code pages.
struct CodePageCharSet {
    UINT codePage;
    BYTE charSet;
};
constexpr CodePageCharSet kDoubleByteCharSets[] = {
    {932, 128},  // SHIFTJIS_CHARSET
    {936, 134},  // GB2312_CHARSET
    {949, 129},  // HANGUL_CHARSET
    {950, 136},  // CHINESEBIG5_CHARSET
};

constexpr BYTE kCourierFamily = 49;    // FIXED_PITCH | FF_MODERN
constexpr BYTE kHelveticaFamily = 34;  // VARIABLE_PITCH | FF_SWISS
constexpr LONG kNormalWeight = 400;

// The value is taken as signed: a stored word above 0x7FFF turns negative, and pdlDevmodeScale
// then falls back to 100.
SHORT devmodeField(const PdlPdev* pdev, DWORD code) {
    const SettingsSource live = liveSettings(pdev);
    return static_cast<SHORT>(settingsView(live).read16(code));
}

// The smaller resolution decides the halftone pattern size.
ULONG halftonePatternSize(LONG resolution) {
    constexpr struct {
        LONG below;
        ULONG size;
    } kSizes[] = {{180, 3}, {400, 5}, {900, 7}, {1200, 9}, {1800, 11}, {2400, 13}};
    for (const auto& s : kSizes) {
        if (resolution < s.below) return s.size;
    }
    return 15;
}

// Clears the old name first, so an empty face leaves no name at all. A long name is cut to leave
// room for the terminating zero.
void setFace(LOGFONTW& font, const char16_t* face) {
    std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
    for (size_t i = 0; face[i] && i + 1 < LF_FACESIZE; ++i) font.lfFaceName[i] = face[i];
}

LOGFONTW deviceFont(const char16_t* face, LONG height, BYTE family) {
    LOGFONTW font{};
    font.lfHeight = height;
    font.lfWeight = kNormalWeight;
    font.lfPitchAndFamily = family;
    setFace(font, face);
    return font;
}

}  // namespace

LONG pdlDevmodeScale(const PdlPdev* pdev) noexcept {
    const LONG scale = devmodeField(pdev, ds::devmodeCode("dmScale"));
    // The lower bound also keeps the scale from being zero, which pdlBuildGdiInfo divides by.
    return scale >= 10 && scale <= 400 ? scale : kDefaultScale;
}

bool pdlDevmodeColour(const PdlPdev* pdev) noexcept { return devmodeField(pdev, ds::devmodeCode("dmColor")) == kColour; }

GDIINFO pdlBuildGdiInfo(const PdlPdev* pdev) noexcept {
    GDIINFO info{};
    const LONG resolution = pdlEffectiveResolution(pdev);
    const LONG scale = pdlDevmodeScale(pdev);
    const bool colour = pdlDevmodeColour(pdev);
    const PdlPageRect& pixels = pdev->prefix.pageRect;
    const PdlPageRect& points = pdev->pagePoints;

    info.ulVersion = 0x400;
    info.ulTechnology = 2;  // DT_RASPRINTER
    // Negative sizes: micrometres, scaled, so that GDI keeps the exact ratio.
    info.ulHorzSize = static_cast<ULONG>(-(pdlToMicrometres(points.imageableWidth) * 100 / scale));
    // At scale 50 a height of 200000 micrometres becomes -400000: a page printed at half size has
    // room for twice the drawing. Multiplying before dividing keeps the precision.
    info.ulVertSize = static_cast<ULONG>(-(pdlToMicrometres(points.imageableHeight) * 100 / scale));
    info.ulHorzRes = static_cast<ULONG>(pixels.imageableWidth);
    info.ulVertRes = static_cast<ULONG>(pixels.imageableHeight);
    info.cBitsPixel = colour ? 24 : 1;
    info.cPlanes = 1;
    info.ulNumColors = colour ? 8 : 2;
    info.ulLogPixelsX = info.ulLogPixelsY = static_cast<ULONG>(pdev->iScaledResolution);
    info.flTextCaps = kTextCaps;
    info.ulAspectX = info.ulAspectY = static_cast<ULONG>(resolution);
    // The diagonal of a square pixel grid, resolution times the root of 2, with the fraction
    // dropped: 600 gives 848.
    info.ulAspectXY = static_cast<ULONG>(resolution * 1.41421356237309504880);
    info.xStyleStep = info.yStyleStep = 1;
    // Whole-number division: 600 gives 24 pixels to a style unit.
    info.denStyleStep = resolution / 25;
    info.ptlPhysOffset = POINTL{pixels.leftMargin, pixels.topMargin};
    info.szlPhysSize = SIZEL{pixels.width, pixels.height};

    DWORD deviceDpi = 0;
    // Without this block the colour data and the device resolution stay zero. The fields are
    // copied as bytes, so the block needs no particular alignment.
    if (const BYTE* ht = settings::devHTInfoAddress(pdev, kDevHtInfoSize)) {
        std::memcpy(&info.ciDevice, ht + kDevHtColourInfoOffset, sizeof info.ciDevice);
        std::memcpy(&deviceDpi, ht + kDevHtDeviceDpiOffset, sizeof deviceDpi);
    }
    // Widened to 64 bits so that the product cannot overflow before the division; 600 at scale 50
    // gives 300.
    info.ulDevicePelsDPI = static_cast<ULONG>(static_cast<LONGLONG>(deviceDpi) * scale / 100);
    info.ulPrimaryOrder = 4;
    info.ulHTPatternSize = halftonePatternSize(resolution);
    info.ulHTOutputFormat = colour && settings::iColourModel(pdev) == 0 ? 2 : 0;
    info.flHTFlags = 2;
    return info;
}

DEVINFO pdlBuildDevInfo(const PdlPdev* pdev, ULONG deviceFonts, UINT ansiCodePage) noexcept {
    DEVINFO info{};
    info.flGraphicsCaps = kGraphicsCaps;
    // With no device fonts the three default fonts stay zeroed.
    if (deviceFonts > 0) {
        const LONG resolution = pdlEffectiveResolution(pdev);
        // Ten points in pixels, where the added 36 rounds to the nearest: 300 gives 3036 / 72 =
        // 42. The minus sign asks for character height, not cell height.
        info.lfDefaultFont = deviceFont(u"Courier", -((10 * resolution + 36) / 72), kCourierFamily);
        info.lfAnsiVarFont = deviceFont(u"Helvetica", 0, kHelveticaFamily);
        info.lfAnsiFixFont = deviceFont(u"Courier", 0, kCourierFamily);
        // On a double-byte code page the default font gives up the name Courier and takes the
        // character set instead, so 932 gives 128; its height, weight and family stay. Any other
        // code page leaves the font as set above.
        for (const CodePageCharSet& c : kDoubleByteCharSets) {
            if (c.codePage != ansiCodePage) continue;
            setFace(info.lfDefaultFont, u"");
            info.lfDefaultFont.lfCharSet = c.charSet;
        }
    }
    info.cFonts = deviceFonts;
    info.iDitherFormat = BMF_24BPP;
    return info;
}

void pdlFillGdiInfo(const PdlPdev* pdev, ULONG* out, ULONG size) noexcept {
    if (!out) return;
    const GDIINFO info = pdlBuildGdiInfo(pdev);
    // A smaller buffer gets just the leading fields; in a larger one the bytes past the limit are
    // left untouched.
    std::memcpy(out, &info, std::min<ULONG>(size, kGdiInfoW2kSize));
}

void pdlFillDevInfo(const DEVINFO& info, DEVINFO* out, ULONG size) noexcept {
    if (!out) return;
    std::memcpy(out, &info, std::min<size_t>(size, sizeof info));
}

}  // namespace pscore
