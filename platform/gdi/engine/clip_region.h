// A clip region as the engine hands it to a driver: a CLIPOBJ over a region
// of rectangles, enumerated in the order the driver asks for, or given as a
// path.
#pragma once

#include "live_objects.h"
#include "region.h"
#include "win/winddi.h"

#include <vector>

namespace dx::gdi {

inline constexpr DWORD kClipTag = 0x50494c43;  // "CLIP"

struct ClipRegion {
    // Only the page (or band) itself: a trivial clip.
    explicit ClipRegion(const RECTL& bounds);
    // The union of rectangles; one gives a rectangle clip, more a complex one.
    explicit ClipRegion(std::vector<RECTL> rectangles);
    // A region judged against the drawn object's bounds: trivial when the
    // object lies wholly inside it, a rectangle when its part over the object
    // is one rectangle, complex otherwise. rclBounds bounds that part.
    ClipRegion(Region region, const RECTL& object, ULONG uniq);

    // Whether the object is wholly clipped away.
    bool drawsNothing() const { return relevant.empty(); }

    CLIPOBJ co{};
    DWORD tag = kClipTag;
    LiveRegistration registration{&co, kClipTag};
    Region region;    // the whole clip
    Region relevant;  // its part over the object
    std::vector<RECTL> order;  // the enumeration under way
    size_t next = 0;

private:
    void describe(const RECTL& object);
};

ClipRegion* clipFromObject(CLIPOBJ* pco);

// The region's rectangles in a CD_* direction: bands top down (CD_RIGHTDOWN,
// CD_LEFTDOWN) or bottom up, each band left to right or right to left.
// CD_ANY is band order.
std::vector<RECTL> rectanglesInDirection(const Region& region, ULONG direction);

}  // namespace dx::gdi
