// Where a page's records land on its side: the window, viewport and clip of
// the printer DC, the page transform and rectangle the driver is told, and
// the world transform the drawing records switch on and off.
#pragma once

#include "reader/player_context.h"

#include <journal/byte_io.h>
#include <pscore/private_escapes.h>
#include <win/gdi_drawing.h>

#include <array>
#include <cstdint>

namespace player {

// The page transform the driver is sent (PDLESC_SETPAGETRANSFORM).
using PageTransform = pscore::PageTransformData;
inline constexpr std::size_t kPageTransformBytes = journal::fixedSize<PageTransform>();

// The booklet gutter and creep of a page on its side, in device units.
POINT jpGutterOffset(const PlayerContext& ctx, const SheetNode& side, std::size_t pageIndex);
// The transform of a page placed with these play flags and gutter offset;
// false when the window has no extent.
bool jpPageTransform(const Placement& placement, DWORD playFlags, POINT gutter, PageTransform& out);
std::array<BYTE, kPageTransformBytes> jpPageTransformBytes(const PageTransform& transform);

// The current page's window, viewport and clip, then its transform and
// rectangle. A window without extent is error 1.
int jpSetPageViewport(PlayerContext& ctx);
// The side's own device units again, without a page clip.
void jpResetViewport(PlayerContext& ctx);
// PDLESC_SETPAGETRANSFORM with the transform, or without data to reset it; never
// again once the driver refused it.
void jpSendPageTransform(PlayerContext& ctx, const PageTransform* transform);
// PDLESC_SETPAGERECT with the rectangle, or without data; the same rule.
void jpSendPageRect(PlayerContext& ctx, const RECT* rect);

// With a transform: the DC in the advanced graphics mode with that world
// transform. Without: back to identity and the compatible mode when the
// advanced mode was set.
BOOL jpSetWorldTransform(PlayerContext& ctx, const XFORM* transform);
// (x, y) = g (a, b) + h (c, d): the vector is replaced by (g, h), each
// truncated; (0, 0) for a degenerate basis, and 0 for a result that is not
// a finite LONG.
void jpSolveBasis(POINT& vector, double a, double b, double c, double d);

}  // namespace player
