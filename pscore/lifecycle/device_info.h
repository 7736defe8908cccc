// What DrvEnablePDEV answers to GDI: GDIINFO and DEVINFO from the PDEV's
// page metrics and live settings.
#pragma once

#include "pdev/pdl_pdev.h"
#include <win/winddi.h>

namespace pscore {

// The GDIINFO of the Windows 2000 interface: flShadeBlend is its last field.
inline constexpr ULONG kGdiInfoW2kSize = offsetof(GDIINFO, ulPhysicalPixelCharacteristics);
inline constexpr FLONG kGraphicsCaps = 0x211F;
inline constexpr ULONG kTextCaps = 0x19F7;

// dmScale of the live copy; a value outside 10-400 counts as 100.
LONG pdlDevmodeScale(const PdlPdev* pdev) noexcept;
// dmColor of the live copy is DMCOLOR_COLOR.
bool pdlDevmodeColour(const PdlPdev* pdev) noexcept;

GDIINFO pdlBuildGdiInfo(const PdlPdev* pdev) noexcept;
// The device's default fonts and capabilities; hpalDefault is left null.
DEVINFO pdlBuildDevInfo(const PdlPdev* pdev, ULONG deviceFonts, UINT ansiCodePage) noexcept;

// Copies at most size bytes (and never more than the Windows 2000 GDIINFO).
void pdlFillGdiInfo(const PdlPdev* pdev, ULONG* out, ULONG size) noexcept;
void pdlFillDevInfo(const DEVINFO& info, DEVINFO* out, ULONG size) noexcept;

}  // namespace pscore
