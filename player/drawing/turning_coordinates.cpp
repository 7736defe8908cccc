// The quarter turn of coordinates. Journal values may be anything, so the
// sums and differences wrap in 32 bits instead of overflowing.
#include "drawing/turning.h"

#include <algorithm>
#include <cstdint>

namespace player {
namespace {

// Applies the page's quarter turn to rectangles, boxes, points and vectors, picking one of two
// formulas by the angle bit in the play flags. The subtractions share one unsigned helper. Nothing
// here checks that the page is turned, so callers must know that first.
LONG minus(LONG a, LONG b) { return static_cast<LONG>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b)); }

bool turns90(const PlayerContext& ctx) { return jpQuarterAngle(ctx) == 90; }

}  // namespace

RECT jpTurnRect(const PlayerContext& ctx, RECT r) {
    const LONG p = ctx.rotationPivot;
    RECT t = turns90(ctx) ? RECT{r.top, minus(p, r.right), r.bottom, minus(p, r.left)}
                          : RECT{minus(p, r.bottom), r.left, minus(p, r.top), r.right};
    if (t.left > t.right) std::swap(t.left, t.right);
    if (t.top > t.bottom) std::swap(t.top, t.bottom);
    return t;
}

Box jpTurnBox(const PlayerContext& ctx, Box b) {
    const LONG p = ctx.rotationPivot;
    // The far edge x + width becomes the new top: with pivot 99, x 10 and width 30, that is 99 -
    // 10 - 30 = 59.
    if (turns90(ctx)) return {b.y, minus(minus(p, b.x), b.width), b.height, b.width};
    return {minus(minus(p, b.y), b.height), b.x, b.height, b.width};
}

Box jpTurnBoxShort(const PlayerContext& ctx, Box b) { return jpTurnBox(ctx, b); }

POINT jpTurnPoint(const PlayerContext& ctx, POINT pt, LONG pivot) {
    if (turns90(ctx)) return {pt.y, minus(pivot, pt.x)};
    return {minus(pivot, pt.y), pt.x};
}

POINT jpTurnVector(const PlayerContext& ctx, POINT v) {
    if (turns90(ctx)) return {v.y, minus(0, v.x)};
    return {minus(0, v.y), v.x};
}

}  // namespace player
