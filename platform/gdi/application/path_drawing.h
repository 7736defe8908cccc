// Drawing a finished device path with the DC's pen and brush: the objects
// the driver is handed (PATHOBJ, CLIPOBJ, XFORMOBJ, BRUSHOBJ, LINEATTRS,
// MIX) and the driver's hooks; PatBlt's rectangle fill.
#pragma once

#include "dc_state.h"
#include "engine/path_object.h"
#include "engine/region.h"

namespace dx::gdi {

// The MIX of a line or fill: the ROP2 over the ink, and over the gaps of a
// hatch or style the ROP2 again when the background is opaque, R2_NOP when
// it is transparent.
MIX mixOf(const DcState& state);

// Strokes with the pen, fills with the brush, or both; a null pen or brush
// leaves out its part. False with the last error when nothing could take
// the call.
bool drawPath(DeviceContext& dc, PathObject& path, bool stroke, bool fill);

// The rectangle (device pixels, right and bottom out) with the DC's brush
// by a raster operation that reads no source.
bool patternBlit(DeviceContext& dc, RECTL rect, DWORD rop);
// The same over the pixels of a turned rectangle (device pixels): one
// DrvBitBlt on their bounds with them, inside the DC's clip, as its clip.
bool patternBlit(DeviceContext& dc, const Region& area, DWORD rop);

}  // namespace dx::gdi
