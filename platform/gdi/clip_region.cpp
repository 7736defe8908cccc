// CLIPOBJ: a region's rectangles, enumerated in a chosen direction.
#include "clip_region.h"

#include <algorithm>
#include <cstring>

namespace dx::gdi {
namespace {

RECTL boundsOf(const std::vector<RECTL>& rectangles) {
    if (rectangles.empty()) return RECTL{0, 0, 0, 0};
    RECTL b = rectangles.front();
    for (const RECTL& r : rectangles) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

}  // namespace

ClipRegion::ClipRegion(const RECTL& bounds) : rectangles{bounds} {
    co.rclBounds = bounds;
    co.iDComplexity = DC_TRIVIAL;
    co.iFComplexity = FC_RECT;
    co.iMode = TC_RECTANGLES;
}

ClipRegion::ClipRegion(std::vector<RECTL> rects) : rectangles(std::move(rects)) {
    co.rclBounds = boundsOf(rectangles);
    co.iDComplexity = rectangles.size() == 1 ? DC_RECT : DC_COMPLEX;
    co.iFComplexity = rectangles.size() == 1 ? FC_RECT : (rectangles.size() <= 4 ? FC_RECT4 : FC_COMPLEX);
    co.iMode = TC_RECTANGLES;
}

ClipRegion* clipFromObject(CLIPOBJ* pco) {
    return liveIs(pco, kClipTag) ? reinterpret_cast<ClipRegion*>(pco) : nullptr;
}

}  // namespace dx::gdi

using namespace dx::gdi;

ULONG CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL, ULONG iType, ULONG iDirection, ULONG cLimit) noexcept {
    ClipRegion* clip = clipFromObject(pco);
    if (!clip || iType != CT_RECTANGLES) return 0xffffffffu;
    clip->order = clip->rectangles;
    bool down = iDirection == CD_RIGHTDOWN || iDirection == CD_LEFTDOWN;
    bool right = iDirection == CD_RIGHTDOWN || iDirection == CD_RIGHTUP;
    if (iDirection != CD_ANY) {
        std::stable_sort(clip->order.begin(), clip->order.end(), [&](const RECTL& a, const RECTL& b) {
            if (a.top != b.top) return down ? a.top < b.top : a.top > b.top;
            return right ? a.left < b.left : a.left > b.left;
        });
    }
    clip->next = 0;
    ULONG count = static_cast<ULONG>(clip->order.size());
    return cLimit != 0 && count > cLimit ? 0xffffffffu : count;
}

BOOL CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pul) noexcept {
    ClipRegion* clip = clipFromObject(pco);
    if (!clip || !pul || cj < sizeof(ULONG)) return FALSE;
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
