// Printing TrueType text with a device font: the code-page test of the
// text, the metric matcher (four scoring passes over the model's resident
// fonts, cached per realisation) and the name substitution through the
// printer's table. Each answers a 1-based device-font index, or 0 when the
// TrueType font is to be downloaded.
#pragma once

#include "pdev/pdl_pdev.h"
#include <win/winddi.h>

namespace pscore {

// The text fits the printer's code page (1252): a code page other than
// 1252 never does; Unicode text when each character is below 0x100 outside
// the C1 controls, or one of the 32 characters 1252 places at 0x80-0x9F.
BOOL pdlTextFitsCodePage(STROBJ* text) noexcept;

// The resident device font whose metrics best match the TrueType font's
// (database fonts, without a model bit, never match).
DWORD pdlMatchDeviceFont(PdlPdev* pdev, FONTOBJ* font) noexcept;

// The device font named like the TrueType face (*nameMatched set), else the
// one the substitution table pairs it with; 0 when the text failed the code-page test.
DWORD pdlSubstituteDeviceFont(PdlPdev* pdev, FONTOBJ* font, BOOL* nameMatched, BOOL codePageFailed) noexcept;

// The first device font with this PostScript name, byte for byte.
DWORD pdlFindDeviceFontByName(PdlPdev* pdev, const char* name) noexcept;

}  // namespace pscore
