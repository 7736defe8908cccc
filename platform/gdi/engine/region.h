// A region of device pixels: a set of rectangles kept in y-x bands (bands
// top to bottom, rectangles in a band left to right, none overlapping), the
// shape of clip regions and filled paths.
#pragma once

#include "win/winddi.h"

#include <pixman.h>

#include <cstddef>
#include <span>
#include <vector>

namespace dx::gdi {

// Coordinates a region may hold: beyond them a region call fails rather
// than let a sum or a shift wrap.
inline constexpr LONG kRegionCoordinateLimit = 1 << 27;
// The most rectangles one region may have.
inline constexpr size_t kRegionRectangleLimit = size_t{1} << 22;

// Answers of the region calls that name a region's shape.
enum class RegionShape { Error = 0, Empty = 1, Rectangle = 2, Complex = 3 };

class Region {
public:
    Region();  // empty
    // One rectangle; an empty or inverted one gives the empty region.
    explicit Region(const RECTL& rectangle);
    ~Region();
    Region(const Region& other);
    Region(Region&& other) noexcept;
    Region& operator=(const Region& other);
    Region& operator=(Region&& other) noexcept;

    // The union of rectangles, which may overlap; empty ones are skipped.
    // False, leaving out empty, for a coordinate beyond the limit, too many
    // rectangles or no memory.
    static bool fromRectangles(std::span<const RECTL> rectangles, Region& out);
    // A rectangle inside the coordinate limit (empty or not).
    static bool inLimit(const RECTL& rectangle);

    bool empty() const;
    size_t count() const;
    RegionShape shape() const;
    // The smallest rectangle holding the region; (0, 0, 0, 0) when empty.
    RECTL bounds() const;
    // The rectangles in band order.
    std::vector<RECTL> rectangles() const;
    std::span<const pixman_box32_t> boxes() const;

    // Each answers false, leaving the region empty, when pixman runs out of
    // memory or the result has more rectangles than the limit.
    bool intersect(const Region& other);
    bool unite(const Region& other);
    bool exclusiveOr(const Region& other);
    bool subtract(const Region& other);
    bool intersect(const RECTL& rectangle);
    // False, the region unchanged, when a moved coordinate would leave the limit.
    bool translate(LONG dx, LONG dy);

    bool contains(LONG x, LONG y) const;
    // Whether every pixel of the rectangle is in the region.
    bool containsRectangle(const RECTL& rectangle) const;
    bool operator==(const Region& other) const;

    const pixman_region32_t* raw() const { return &region_; }

private:
    bool settle(bool done);
    pixman_region32_t region_;
};

}  // namespace dx::gdi
