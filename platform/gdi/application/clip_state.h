// A DC's clip as SaveDC and RestoreDC copy it, the clip calls on it, and the
// CLIPOBJ each drawing call hands the driver.
#pragma once

#include "engine/clip_region.h"
#include "engine/region.h"

#include <optional>

namespace dx::gdi {

// A fresh clip uniqueness value, never 0 (drivers take 0 as "do not cache").
ULONG nextClipUniq();

struct DcClip {
    // The clip region in device pixels; none clips to the surface alone.
    std::optional<Region> region;
    // Changes with every change of the clip; a copy keeps it, as the copy is
    // the same clip.
    ULONG uniq = nextClipUniq();

    // ExtSelectClipRgn: combines the region (device pixels) into the clip by
    // mode RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF or RGN_COPY; a null region is
    // only for RGN_COPY and removes the clip. A missing clip counts as the
    // whole surface. Answers the new clip's shape, or Error with the clip
    // unchanged (a bad mode, no region for a combination, no memory).
    RegionShape select(const Region* given, int mode, const RECTL& surface);
    // IntersectClipRect with the rectangle already in device pixels.
    RegionShape intersectRectangle(const RECTL& device, const RECTL& surface);

    // The clip as drawing sees it: the region cut to the surface.
    Region visible(const RECTL& surface) const;
    RegionShape shape(const RECTL& surface) const { return visible(surface).shape(); }
};

// The CLIPOBJ of one drawing call: the visible clip, its complexity judged
// against the object's device bounds (the whole surface without them).
// When nothing of the object is visible, drawsNothing() says so.
ClipRegion clipForCall(const DcClip& clip, const RECTL& surface, const RECTL* objectBounds);

}  // namespace dx::gdi
