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

// The masking operations' form for an 8- or 24-bit source of white and one
// other colour: an image mask in that colour. A pass that cannot read the
// source, finds a third colour or cannot have its table or stages declines
// with nothing written, and the caller falls back on the engine.
struct TwoColourCall {
    SURFOBJ* source;
    POINTL sourcePoint;
    RECTL destination;
    XLATEOBJ* xlate;  // an 8-bit source's colours; required for one
    CLIPOBJ* clip;
};
// What the check pass found: the colour beside white, if any.
struct TwoColourScan {
    bool colourFound = false;
    BYTE red = 0, green = 0, blue = 0;
};
// The check pass (check set) fills scan; the emit pass paints it, in the
// colour already set when keepColour is set.
BOOL pdlTwoColourMask(PdlPdev* pdev, const TwoColourCall& call, BOOL check, BOOL keepColour, TwoColourScan& scan,
                      BOOL& declined) noexcept;
// Both passes; declined tells the caller to fall back.
BOOL pdlTwoColourBlit(PdlPdev* pdev, const BlitCall& call, BOOL keepColour, BOOL& declined) noexcept;
// count colours of three bytes (red, green, blue) from the translation
// vector of xlate, entries past its cEntries black; private heap, freed by
// the caller with jfHeapFree. Null without a vector or memory.
BYTE* pdlPackRgbTable(ULONG count, XLATEOBJ* xlate) noexcept;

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
