// The blit slots of the function table: bit blits (22), stretched blits
// (23), copies (24) and gradient fills (52). PostScript cannot read what is
// on the page, so a raster operation becomes a fill, a brush fill, an image
// or an image mask; what has no such form goes back to the engine, which
// breaks it into calls the generator draws.
#pragma once

#include "pdev/pdl_pdev.h"
#include <win/engraster.h>
#include <win/winddi.h>

namespace pscore {

extern "C" BOOL pdlBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                          RECTL* targetRect, POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush,
                          POINTL* brushOrigin, ROP4 rop4) noexcept;
extern "C" BOOL pdlStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                              COLORADJUSTMENT* adjustment, POINTL* halftoneOrigin, RECTL* targetRect,
                              RECTL* sourceRect, POINTL* maskPoint, ULONG mode) noexcept;
// A source that is not a bitmap (the page itself) erases the target to
// white; any other target than the device surface is refused.
extern "C" BOOL pdlCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
                            POINTL* sourcePoint) noexcept;
extern "C" BOOL pdlGradientFill(SURFOBJ* surface, CLIPOBJ* clip, XLATEOBJ* xlate, TRIVERTEX* vertices, ULONG count,
                                PVOID mesh, ULONG meshCount, RECTL* extents, POINTL* ditherOrigin,
                                ULONG mode) noexcept;

// Paints rect (right and bottom exclusive) with the brush: the rectangle's
// path, then the brush fill with rop (foreground ROP3 low, background
// next). invert exchanges a hatch's colours and inverts pattern bits.
BOOL pdlFillRectWithBrush(PdlPdev* pdev, SURFOBJ* surface, const RECTL* rect, BRUSHOBJ* brush,
                          const POINTL* brushOrigin, ULONG rop, BOOL invert) noexcept;

// The source and destination of a blit whose source the engine should
// halftone onto this grey page, as the settings ask.
bool pdlEngineHalftoneWanted(const PdlPdev* pdev, const SURFOBJ* target, const SURFOBJ* source) noexcept;

// The engine's halftoning stretch. adjustment null: the settings' own.
struct EngineStretchCall {
    SURFOBJ* target;
    SURFOBJ* source;
    SURFOBJ* mask;
    CLIPOBJ* clip;
    XLATEOBJ* xlate;
    COLORADJUSTMENT* adjustment;
    POINTL* halftoneOrigin;
    RECTL* targetRect;
    RECTL* sourceRect;
    POINTL* maskPoint;
};
BOOL pdlEngineStretch(PdlPdev* pdev, const EngineStretchCall& call) noexcept;

// The model's blit capability bit 0: pattern-and-destination raster
// operations go to the engine.
bool pdlEngineTakesPatternRops(const PdlPdev* pdev) noexcept;

// The engine services the blits fall back on. They start as the engine's
// own; a test puts its recorder in their place.
struct BlitEngine {
    decltype(&EngBitBlt) bitBlt;
    decltype(&EngStretchBlt) stretchBlt;
    decltype(&EngGradientFill) gradientFill;
    decltype(&EngEraseSurface) eraseSurface;
};
BlitEngine& pdlBlitEngine() noexcept;

}  // namespace pscore
