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
// (database fonts, without a model bit, never match). When the four passes
// leave no single winner (a tie, or no score of 2) and the host answered the
// kind-41 probe with 1 at EnablePDEV, the host scores the fonts still in
// (driver query kind 41, one DeviceFontScoreQuery each): its best score of 2
// or more picks the first font that reached it; otherwise the answer is the
// one without the host (the earliest tied font, or 0).
DWORD pdlMatchDeviceFont(PdlPdev* pdev, FONTOBJ* font) noexcept;

// The block of driver query kind 41: the TrueType realisation, one
// device font still in (its 1-based index, IFIMETRICS and PostScript name) and the
// host's score for it. An answer other than 1 scores the font 1 (no match).
struct DeviceFontScoreQuery {
    FONTOBJ* pfo;
    DWORD iDeviceFont;
    const IFIMETRICS* pifiDevice;
    const char* pszPsName;
    LONG lScore;
};

// The device font named like the TrueType face (*nameMatched set), else the
// one the substitution table pairs it with; 0 when the text failed the code-page test.
DWORD pdlSubstituteDeviceFont(PdlPdev* pdev, FONTOBJ* font, BOOL* nameMatched, BOOL codePageFailed) noexcept;

// The first device font with this PostScript name, byte for byte.
DWORD pdlFindDeviceFontByName(PdlPdev* pdev, const char* name) noexcept;

}  // namespace pscore
