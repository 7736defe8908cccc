// What the engine does with a drawing call the driver refuses or does not
// hook: a fill becomes the region the path covers inside the clip, painted
// by DrvPaint or by DrvBitBlt with the pattern; a wide geometric stroke
// becomes its outline, filled WINDING; stroke-and-fill becomes the fill,
// then the stroke.
#pragma once

#include "clip_region.h"
#include "graphics_driver.h"
#include "path_object.h"
#include "region.h"

namespace dx::gdi {

// What a drawing call has for the engine to fall back on.
struct FallbackCall {
    SURFOBJ* surface = nullptr;
    const GraphicsDriver* driver = nullptr;
    FLONG hooks = 0;             // HOOK_* of the surface
    ClipRegion* clip = nullptr;  // the call's clip; its region bounds what is drawn
    BRUSHOBJ* brush = nullptr;   // the brush of the part being drawn
    POINTL origin{};             // brush origin
    MIX mix = 0;
    FLONG graphicsCaps = GCAPS_ALTERNATEFILL | GCAPS_WINDINGFILL;  // the fill modes DrvFillPath takes
};

// The GCAPS_* flag a device needs for DrvFillPath in a fill mode
// (FP_WINDINGMODE or FP_ALTERNATEMODE).
inline FLONG fillModeCap(FLONG options) { return (options & FP_WINDINGMODE) ? GCAPS_WINDINGFILL : GCAPS_ALTERNATEFILL; }

// The ROP4 of a MIX for a blit with a pattern and no source: each ROP2 of
// the MIX (foreground low byte, background high byte) as the ROP3 that
// reads the pattern and the destination the same way.
ROP4 patternRop4(MIX mix);

// The region with the call's brush: DrvPaint when hooked, else (or when it
// refuses) DrvBitBlt on the region's bounds with the region as clip. True
// for an empty region; false when no hook takes it.
bool paintRegion(const FallbackCall& call, const Region& region);

// A refused fill: the pixels of the path by the fill rule of flOptions
// (FP_WINDINGMODE or alternate), cut to the clip, to paintRegion.
bool fillBrokenDown(const FallbackCall& call, PathObject& path, FLONG options);

// DrvFillPath when hooked, the device takes the fill mode and the driver is
// willing; else fillBrokenDown.
bool fillPath(const FallbackCall& call, PathObject& path, FLONG options);

// A refused wide geometric stroke: the outline the pen draws (world-to-device
// transform as the XFORMOBJ gives it) filled WINDING with the pen's brush,
// through fillPath. False when the outline cannot be made.
bool strokeBrokenDown(const FallbackCall& call, PathObject& path, const LINEATTRS& line, const XFORML& worldToDevice);

// A refused stroke-and-fill: the fill, then the stroke, each tried in full.
template <class Fill, class Stroke>
bool strokeAndFillBrokenDown(Fill&& fill, Stroke&& stroke) {
    bool filled = fill();
    bool stroked = stroke();
    return filled && stroked;
}

}  // namespace dx::gdi
