// Text output on any DC: the run laid out and handed to the driver's
// DrvTextOut, or drawn by the engine on a bitmap.
#pragma once

#include "dc_state.h"

namespace dx::gdi {

// ExtTextOutW on a locked DC.
bool textOut(DeviceContext& dc, int x, int y, UINT options, const RECT* rect, const WCHAR* text, UINT count, const INT* dx);

}  // namespace dx::gdi

namespace dx::gdi {

class PrinterDc;

// The escapes a driver answers for the selected font (DrvFontManagement):
// DOWNLOADFACE, GETEXTENDEDTEXTMETRICS and GETFACENAME.
bool isFontEscape(DWORD escape);
int fontManagement(PrinterDc& dc, DWORD escape, int cjInput, LPCSTR in, int cjOutput, LPSTR out);

}  // namespace dx::gdi
