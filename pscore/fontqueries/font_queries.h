// The font queries GDI asks of the generator about its device fonts:
// slots 7 (DrvQueryFont), 8 (DrvQueryFontTree), 9 (DrvQueryFontData) and
// 11 (DrvQueryAdvanceWidths). Device fonts are numbered from 1; any other
// face number fails with ERROR_INVALID_PARAMETER.
#pragma once

#include "pdev/pdl_pdev.h"
#include <win/winddi.h>

namespace pscore {

// The size of the FD_DEVICEMETRICS answer of QFD_MAXEXTENTS.
inline constexpr LONG kDeviceMetricsSize = 124;

}  // namespace pscore

// Slot 7: the device font's IFIMETRICS.
extern "C" IFIMETRICS* pdlQueryFont(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG_PTR* pid) noexcept;
// Slot 8: QFT_KERNPAIRS (the record's pairs, null when none) and QFT_GLYPHSET.
extern "C" PVOID pdlQueryFontTree(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG iMode, ULONG_PTR* pid) noexcept;
// Slot 9: QFD_GLYPHANDBITMAP (metrics, no bitmap) and QFD_MAXEXTENTS.
extern "C" LONG pdlQueryFontData(DHPDEV dhpdev, FONTOBJ* font, ULONG iMode, HGLYPH glyph, GLYPHDATA* data, PVOID bits,
                                 ULONG bitsSize) noexcept;
// Slot 11: 28.4 widths in whole pixels.
extern "C" BOOL pdlQueryAdvanceWidths(DHPDEV dhpdev, FONTOBJ* font, ULONG iMode, HGLYPH* glyphs, PVOID widths,
                                      ULONG count) noexcept;
