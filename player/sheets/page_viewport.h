// Where a page's records land on its side: the window, viewport and clip of
// the printer DC, the page transform and rectangle the driver is told, and
// the world transform the drawing records switch on and off.
#pragma once

#include "reader/player_context.h"

#include <win/gdi_drawing.h>

#include <array>
#include <cstdint>

namespace player {

inline constexpr int PDLESC_SETPAGERECT = 15209;
inline constexpr int PDLESC_SETPAGETRANSFORM = 15232;

// The page transform the driver is sent: 32.32 fixed-point factors, then
// the offset in device units.
struct PageTransform {
    std::int64_t m11 = 0, m12 = 0, m21 = 0, m22 = 0;
    std::int32_t dx = 0, dy = 0;
    bool operator==(const PageTransform&) const = default;
};
inline constexpr std::size_t kPageTransformBytes = 40;
inline constexpr std::size_t kPageRectBytes = 16;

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
// Escape 15232 with the transform, or without data to reset it; never
// again once the driver refused it.
void jpSendPageTransform(PlayerContext& ctx, const PageTransform* transform);
// Escape 15209 with the rectangle, or without data; the same rule.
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
