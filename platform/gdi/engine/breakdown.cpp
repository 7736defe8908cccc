// The engine's own way through fills and wide strokes a driver does not
// take: regions to DrvPaint or DrvBitBlt.
#include "breakdown.h"

#include "path_geometry.h"
#include "rectangles.h"

namespace dx::gdi {
namespace {

template <class F>
F hook(const FallbackCall& call, FLONG flag, ULONG index) {
    if (!(call.hooks & flag) || !call.driver) return nullptr;
    return call.driver->function<F>(index);
}

// The ROP3 of a ROP2 (1-16): the ROP2's bit for (pattern, destination) taken
// for every source value.
BYTE rop3OfRop2(ULONG rop2) {
    ULONG bits = (rop2 - 1) & 15;
    BYTE rop3 = 0;
    for (int i = 0; i < 8; ++i) {
        int p = (i >> 2) & 1, d = i & 1;
        if ((bits >> (p * 2 + d)) & 1) rop3 |= BYTE(1u << i);
    }
    return rop3;
}


}  // namespace

ROP4 patternRop4(MIX mix) {
    ULONG fore = mix & 0xff, back = (mix >> 8) & 0xff;
    if (back == 0) back = fore;
    return ROP4{rop3OfRop2(fore)} | ROP4{rop3OfRop2(back)} << 8;
}

bool paintRegion(const FallbackCall& call, const Region& region) {
    if (region.empty()) return true;
    // Judged against the whole surface: a driver takes a trivial clip as
    // "paint everything".
    ClipRegion clip(region, surfaceBounds(*call.surface), 0);
    POINTL origin = call.origin;
    if (auto paint = hook<PFN_DrvPaint>(call, HOOK_PAINT, INDEX_DrvPaint)) {
        if (paint(call.surface, &clip.co, call.brush, &origin, call.mix)) return true;
    }
    auto blit = hook<PFN_DrvBitBlt>(call, HOOK_BITBLT, INDEX_DrvBitBlt);
    if (!blit) return false;
    RECTL target = region.bounds();
    return blit(call.surface, nullptr, nullptr, &clip.co, nullptr, &target, nullptr, nullptr, call.brush, &origin,
                patternRop4(call.mix)) != FALSE;
}

bool fillBrokenDown(const FallbackCall& call, PathObject& path, FLONG options) {
    Region visible = call.clip ? call.clip->region : Region(surfaceBounds(*call.surface));
    RECTL limit = visible.bounds();
    Region filled;
    FillRule rule = (options & FP_WINDINGMODE) ? FillRule::Winding : FillRule::Alternate;
    if (!pathRegion(path, rule, filled, &limit)) return false;
    if (!filled.intersect(visible)) return false;
    return paintRegion(call, filled);
}

bool fillPath(const FallbackCall& call, PathObject& path, FLONG options) {
    auto fill = (call.graphicsCaps & fillModeCap(options)) ? hook<PFN_DrvFillPath>(call, HOOK_FILLPATH, INDEX_DrvFillPath) : nullptr;
    if (fill) {
        POINTL origin = call.origin;
        path.next = 0;
        CLIPOBJ* co = call.clip ? &call.clip->co : nullptr;
        if (fill(call.surface, &path.po, co, call.brush, &origin, call.mix, options)) return true;
    }
    return fillBrokenDown(call, path, options);
}

bool strokeBrokenDown(const FallbackCall& call, PathObject& path, const LINEATTRS& line, const XFORML& worldToDevice) {
    PathObject outline;
    if (!widenPath(path, line, worldToDevice, outline)) return false;
    return fillPath(call, outline, FP_WINDINGMODE);
}

}  // namespace dx::gdi
