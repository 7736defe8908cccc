// A blit in device pixels as the engine hands it on: to the driver's
// DrvCopyBits, DrvBitBlt, DrvStretchBlt or DrvStretchBltROP by what it
// does, and to the engine's own services where the driver has no hook or
// refuses. A DC drawing on an engine bitmap goes to the services directly.
#pragma once

#include "clip_state.h"
#include "dc_state.h"

#include "win/engraster.h"

namespace dx::gdi {

struct BlitCall {
    DrawingTarget target;
    const DcClip* clip = nullptr;
    // Device pixels, right and bottom out; a rectangle given right to left
    // or bottom to top mirrors the picture on that axis.
    RECTL dest{};
    SURFOBJ* source = nullptr;  // none for a raster operation that reads no source
    RECTL sourceRect{};         // source pixels, mirrored the same way
    XLATEOBJ* xlate = nullptr;
    SURFOBJ* mask = nullptr;    // one bit a pixel, over the destination (its pixel maskOrigin at dest's top left)
    POINTL maskOrigin{};
    ROP4 rop4 = 0xcccc;
    BRUSHOBJ* brush = nullptr;  // for a raster operation that reads the pattern
    POINTL brushOrigin{};       // also the halftone origin
    ULONG stretchMode = COLORONCOLOR;
    COLORADJUSTMENT colorAdjustment{};
};

// Draws the blit; false with the last error when neither the driver nor
// the engine could.
bool blit(BlitCall& call);

// A rectangle of the given extents (either may be negative) at a logical
// point, carried to the device by the DC's transform; false (with
// ERROR_NOT_SUPPORTED) when the transform turns it, or beyond the device
// limits.
bool deviceRectangle(const DcState& state, LONG x, LONG y, LONG cx, LONG cy, RECTL& out);

}  // namespace dx::gdi
