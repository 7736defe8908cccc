// CLIPOBJ: a region's rectangles, enumerated in a chosen direction, or its
// outline as a path.
#include "clip_region.h"

#include "path_geometry.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace dx::gdi {
namespace {

// Judges by count alone: 0 or 1 rectangle is FC_RECT, 2 to 4 are FC_RECT4, 5 or more are
// FC_COMPLEX.
BYTE fullComplexity(const Region& region) {
    size_t n = region.count();
    return n <= 1 ? FC_RECT : n <= 4 ? FC_RECT4 : FC_COMPLEX;
}

Region regionOf(std::vector<RECTL> rectangles) {
    Region out;
    Region::fromRectangles(rectangles, out);
    return out;
}

}  // namespace

// Copying region into relevant works because region is declared first in the class and is
// therefore initialised first.
ClipRegion::ClipRegion(const RECTL& bounds) : region(bounds), relevant(region) {
    co.rclBounds = bounds;
    co.iDComplexity = DC_TRIVIAL;
    co.iFComplexity = FC_RECT;
    co.iMode = TC_RECTANGLES;
}

ClipRegion::ClipRegion(std::vector<RECTL> rectangles) : region(regionOf(std::move(rectangles))) {
    describe(region.bounds());
    // A list of rectangles is a clip to be applied, even where it covers the object.
    if (co.iDComplexity == DC_TRIVIAL) co.iDComplexity = DC_RECT;
}

ClipRegion::ClipRegion(Region whole, const RECTL& object, ULONG uniq) : region(std::move(whole)) {
    co.iUniq = uniq;
    describe(object);
}

// Sets the CLIPOBJ fields from region, which must already be in place. For a region of x 0 to 50
// and 100 to 200, an object inside the first part gives DC_TRIVIAL, while one spanning x 0 to 200
// leaves two rectangles and gives DC_COMPLEX. An object wholly outside leaves relevant empty,
// which is DC_RECT and not trivial.
void ClipRegion::describe(const RECTL& object) {
    relevant = region;
    relevant.intersect(object);
    if (!relevant.empty() && region.containsRectangle(object)) {
        co.iDComplexity = DC_TRIVIAL;
    } else {
        co.iDComplexity = relevant.count() <= 1 ? DC_RECT : DC_COMPLEX;
    }
    co.rclBounds = relevant.bounds();
    // This field describes the whole region, unlike iDComplexity and rclBounds, which describe the
    // part over the object.
    co.iFComplexity = fullComplexity(region);
    co.iMode = TC_RECTANGLES;
}

ClipRegion* clipFromObject(CLIPOBJ* pco) {
    return liveIs(pco, kClipTag) ? reinterpret_cast<ClipRegion*>(pco) : nullptr;
}

// With bands a1 a2 and b1 b2, reversing the whole list gives b2 b1 a2 a1, which is CD_LEFTUP.
// CD_RIGHTUP then needs each band turned back, b1 b2 a1 a2, and CD_LEFTDOWN needs only the bands
// turned, a2 a1 b2 b1.
std::vector<RECTL> rectanglesInDirection(const Region& region, ULONG direction) {
    std::vector<RECTL> out = region.rectangles();
    bool up = direction == CD_RIGHTUP || direction == CD_LEFTUP;
    bool left = direction == CD_LEFTDOWN || direction == CD_LEFTUP;
    if (up) std::reverse(out.begin(), out.end());  // bands bottom up, each right to left
    if (up == left) return out;
    // Turn each band's rectangles round again.
    for (auto band = out.begin(); band != out.end();) {
        // A band is a run of rectangles with the same top, so it ends at the first one whose top
        // differs.
        auto end = std::find_if(band, out.end(), [&](const RECTL& r) { return r.top != band->top; });
        std::reverse(band, end);
        band = end;
    }
    return out;
}

}  // namespace dx::gdi

using namespace dx::gdi;

ULONG CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL bAll, ULONG iType, ULONG iDirection, ULONG cLimit) noexcept {
    ClipRegion* clip = clipFromObject(pco);
    if (!clip || iType != CT_RECTANGLES || iDirection > CD_ANY) return 0xffffffffu;
    const Region& region = bAll ? clip->region : clip->relevant;
    // The old enumeration is dropped before the limit is checked, so after a failure from here on
    // CLIPOBJ_bEnum finds no rectangles.
    clip->next = 0;
    clip->order.clear();
    ULONG count = static_cast<ULONG>(region.count());
    if (cLimit != 0 && count > cLimit) return 0xffffffffu;
    try {
        clip->order = rectanglesInDirection(region, iDirection);
    } catch (const std::bad_alloc&) {
        return 0xffffffffu;
    }
    return count;
}

BOOL CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pul) noexcept {
    ClipRegion* clip = clipFromObject(pco);
    if (!clip || !pul || cj < sizeof(ULONG)) return FALSE;
    // The room left after the count, in whole rectangles. With room for 8 and 20 to deliver,
    // successive calls give 8, 8 and 4, and only the last returns FALSE.
    ULONG room = static_cast<ULONG>((cj - sizeof(ULONG)) / sizeof(RECTL));
    ULONG n = 0;
    BYTE* out = reinterpret_cast<BYTE*>(pul) + sizeof(ULONG);
    while (n < room && clip->next < clip->order.size()) {
        std::memcpy(out + n * sizeof(RECTL), &clip->order[clip->next], sizeof(RECTL));
        ++n;
        ++clip->next;
    }
    std::memcpy(pul, &n, sizeof(n));
    return clip->next < clip->order.size() ? TRUE : FALSE;
}

PATHOBJ* CLIPOBJ_ppoGetPath(CLIPOBJ* pco) noexcept {
    ClipRegion* clip = clipFromObject(pco);
    if (!clip) return nullptr;
    try {
        auto path = std::make_unique<PathObject>();
        path->ownedByDriver = true;
        // The path outlines the whole clip, not just the part over the object. Until release hands
        // it to the caller, the unique_ptr frees it if building the outline throws.
        regionPath(clip->region, *path);
        return &path.release()->po;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
