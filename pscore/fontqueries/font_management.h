// Slot 30, DrvFontManagement: the font escapes applications reach through
// ExtEscape (GETEXTENDEDTEXTMETRICS, GETFACENAME, DOWNLOADFACE) and the
// private soft-font modes 515-518 of the font installer.
#pragma once

#include "pdev/pdl_pdev.h"
#include <win/winddi.h>

namespace pscore {

inline constexpr ULONG kFontGetExtTextMetrics = 256;
inline constexpr ULONG kFontGetFaceName = 513;
inline constexpr ULONG kFontDownloadFace = 514;
inline constexpr ULONG kFontBuildSoftFont = 515;
inline constexpr ULONG kFontCopySoftFont = 516;
inline constexpr ULONG kFontSelectSoftFont = 517;
inline constexpr ULONG kFontDeviceFontName = 518;

// DOWNLOADFACE's input: {u16 1, u16 0, 256 glyph handles}.
inline constexpr ULONG kDownloadFaceInput = 4 + 256 * sizeof(HGLYPH);
// The soft-font record's prefix: {u32 magic, u32 total size}.
inline constexpr DWORD kSoftFontMagic = 0xE1110235;
// Mode 518's output: UTF-16 characters.
inline constexpr ULONG kDeviceFontNameChars = 80;

// Mode 256: the device font's 52-byte EXTTEXTMETRIC.
BOOL pdlGetExtTextMetrics(PdlPdev* pdev, FONTOBJ* font, ULONG outSize, PVOID out) noexcept;
// Mode 513: a device font's PostScript name made safe, a TrueType or raster
// font's plain downloaded-font name, cut to the output.
BOOL pdlGetFaceName(PdlPdev* pdev, FONTOBJ* font, char* out, ULONG outSize) noexcept;
BOOL pdlTrueTypeFaceName(PdlPdev* pdev, FONTOBJ* font, char* out, ULONG outSize) noexcept;
// DOWNLOADFACE's body: a device font of the list is resident (TRUE).
BOOL pdlDownloadFace(PdlPdev* pdev, FONTOBJ* font, ULONG inSize, PVOID in) noexcept;
// Mode 515: a TrueType face downloaded under its plain name as a soft font,
// and the soft-font record of its metrics and widths made the current one
// (its size into the output dword); the soft-font settings name it. 0 when
// the face cannot be downloaded so.
ULONG pdlBuildSoftFont(PdlPdev* pdev, FONTOBJ* font, ULONG inSize, PVOID in, ULONG outSize, PVOID out) noexcept;
// Mode 517: a face selected by its plain name in the soft-font settings.
ULONG pdlSelectSoftFont(PdlPdev* pdev, FONTOBJ* font, ULONG inSize, PVOID in) noexcept;
// Mode 516: the current soft-font record copied out; its size, or 0.
ULONG pdlCopySoftFont(PdlPdev* pdev, FONTOBJ* font, ULONG outSize, PVOID out) noexcept;
// Mode 518: a database font's face name, made safe, as 80 UTF-16 characters.
ULONG pdlDeviceFontName(PdlPdev* pdev, FONTOBJ* font, ULONG inSize, PVOID in, ULONG outSize, PVOID out) noexcept;

}  // namespace pscore

// Slot 30.
extern "C" ULONG pdlFontManagement(SURFOBJ* surface, FONTOBJ* font, ULONG iMode, ULONG inSize, PVOID in, ULONG outSize,
                                   PVOID out) noexcept;
