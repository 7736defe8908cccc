// What the blit slots share: the PDEV behind a surface and the checks every
// blit makes before it draws.
#pragma once

#include "pdev/pdl_pdev.h"
#include <win/winddi.h>

namespace pscore {

// The PdlPdev of a device surface, or null (ERROR_INVALID_PARAMETER).
PdlPdev* pdlBlitPdev(SURFOBJ* surface) noexcept;

// The entry checks: true when the call ends here with answer (FALSE for a
// job that writes nothing, TRUE while drawing is suppressed or a path is
// being collected).
bool pdlBlitEntryAnswer(PdlPdev* pdev, BOOL& answer) noexcept;

// The job flags a raster operation leaves for the next image.
inline constexpr DWORD kBlitRopFlags = 0x10 | 0x20;

// A bit blit's arguments as GDI hands them over.
struct BlitCall {
    SURFOBJ* target;
    SURFOBJ* source;
    SURFOBJ* mask;
    CLIPOBJ* clip;
    XLATEOBJ* xlate;
    RECTL* targetRect;
    POINTL* sourcePoint;
    POINTL* maskPoint;
    BRUSHOBJ* brush;
    POINTL* brushOrigin;
};

// The source-copy family, drawn as the source image with the flags the
// operation leaves; handled tells whether rop is one of them.
BOOL pdlSourceRopBlit(PdlPdev* pdev, ULONG rop, const BlitCall& call, BOOL& handled) noexcept;

inline bool pdlIsOneBitBitmap(const SURFOBJ* so) noexcept {
    return so && so->iType == STYPE_BITMAP && so->iBitmapFormat == BMF_1BPP;
}

// The engine's way with a blit: its halftoning stretch when the page asks
// for one, else its bit blit with rop.
BOOL pdlBlitEngineFallback(PdlPdev* pdev, const BlitCall& call, ULONG rop) noexcept;

// A source point extended by the target rectangle's size.
// Sums beyond the coordinate range end at its edge.
RECTL pdlSourceRectOf(const POINTL& point, const RECTL& target) noexcept;

}  // namespace pscore
