// A clip region as the engine hands it to a driver: a CLIPOBJ over a list
// of rectangles, enumerated in the order the driver asks for.
#pragma once

#include "live_objects.h"
#include "win/winddi.h"

#include <vector>

namespace dx::gdi {

inline constexpr DWORD kClipTag = 0x50494c43;  // "CLIP"

struct ClipRegion {
    // Only the page (or band) itself: a trivial clip.
    explicit ClipRegion(const RECTL& bounds);
    // A region of rectangles; one gives a rectangle clip, more a complex one.
    explicit ClipRegion(std::vector<RECTL> rectangles);

    CLIPOBJ co{};
    DWORD tag = kClipTag;
    LiveRegistration registration{&co, kClipTag};
    std::vector<RECTL> rectangles;
    std::vector<RECTL> order;  // the enumeration under way
    size_t next = 0;
};

ClipRegion* clipFromObject(CLIPOBJ* pco);

}  // namespace dx::gdi
