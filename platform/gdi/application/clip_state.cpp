// The clip calls on a DC's clip, and the CLIPOBJ of each drawing call.
#include "clip_state.h"

#include "win/regions.h"

#include <atomic>

namespace dx::gdi {

// Keeps a DC's clip as an optional region with a uniq value and turns both into each drawing
// call's ClipRegion. The two clip calls end in select, which combines on a copy and stores region
// and uniq only after success. The cut to the surface is made on reading, in visible. The atomic
// counter hands each caller its own value; when it wraps, the sum 0 is skipped and the next is 1.
ULONG nextClipUniq() {
    static std::atomic<ULONG> last{0};
    ULONG value;
    do {
        value = last.fetch_add(1, std::memory_order_relaxed) + 1;
    } while (value == 0);
    return value;
}

Region DcClip::visible(const RECTL& surface) const {
    Region out(surface);
    if (region) out.intersect(*region);
    return out;
}

RegionShape DcClip::select(const Region* given, int mode, const RECTL& surface) {
    if (mode < RGN_AND || mode > RGN_COPY) return RegionShape::Error;
    if (!given) {
        if (mode != RGN_COPY) return RegionShape::Error;
        region.reset();
        // Removing the clip counts as a change, even when there was none.
        uniq = nextClipUniq();
        return shape(surface);
    }
    Region result = region ? *region : Region(surface);
    bool done = false;
    switch (mode) {
        case RGN_AND: done = result.intersect(*given); break;
        case RGN_OR: done = result.unite(*given); break;
        case RGN_XOR: done = result.exclusiveOr(*given); break;
        case RGN_DIFF: done = result.subtract(*given); break;
        default:
            result = *given;
            done = result.count() == given->count();  // a copy that ran out of memory is empty
            break;
    }
    if (!done) return RegionShape::Error;
    region = std::move(result);
    uniq = nextClipUniq();
    return shape(surface);
}

RegionShape DcClip::intersectRectangle(const RECTL& device, const RECTL& surface) {
    // Checked first, so an over-limit box is an error and not an empty clip.
    if (!Region::inLimit(device)) return RegionShape::Error;
    Region rectangle(device);
    return select(&rectangle, RGN_AND, surface);
}

ClipRegion clipForCall(const DcClip& clip, const RECTL& surface, const RECTL* objectBounds) {
    return ClipRegion(clip.visible(surface), objectBounds ? *objectBounds : surface, clip.uniq);
}

}  // namespace dx::gdi
