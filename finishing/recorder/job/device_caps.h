// What a recorded PDEV tells the engine of its device, over what the
// generator filled in: the text and graphics caps the journal can carry and
// the surface format the records use.
#pragma once

#include <win/types.h>
#include <win/winddi.h>

namespace jf {

inline constexpr ULONG kKeptTextCaps = 0x198;
inline constexpr ULONG kRecordedTextCaps = 0x1C67;
inline constexpr FLONG kKeptGraphicsCaps = 0x420;
// Beziers, geometric wide lines, alternate and winding fill, halftone,
// opaque rectangles and GCAPS_DONTJOURNAL.
inline constexpr FLONG kRecordedGraphicsCaps = 0x211F;

// Adjusts the caps inside the sizes the caller passed, nothing beyond them.
void adjustDeviceCaps(ULONG gdiInfoSize, ULONG* gdiInfo, ULONG devInfoSize, DEVINFO* devInfo) noexcept;
// BMF_1BPP when the generator dithers to 1 bit per pixel, else BMF_24BPP.
ULONG recordedSurfaceFormat(ULONG devInfoSize, const DEVINFO* devInfo) noexcept;

}  // namespace jf
