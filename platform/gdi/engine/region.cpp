// Regions over pixman's 32-bit regions, kept inside the coordinate and
// rectangle limits so that no later sum of coordinates can wrap.
#include "region.h"

#include <utility>

namespace dx::gdi {
namespace {

// Keeps a set of device pixels as pixman boxes and runs set operations on it. fromRectangles tests
// its input against the limits before pixman sees it. The combining calls work in place on region_
// and hand pixman's answer to settle, which keeps the result or replaces it with an initialised
// empty region. So region_ is a valid pixman record between calls, and the destructor can release
// it.
pixman_box32_t boxOf(const RECTL& r) { return pixman_box32_t{r.left, r.top, r.right, r.bottom}; }

bool nonEmpty(const RECTL& r) { return r.right > r.left && r.bottom > r.top; }

// Inside the limit a coordinate also fits in 28.4 fixed point.
bool coordinateInLimit(LONG v) { return v > -kRegionCoordinateLimit && v < kRegionCoordinateLimit; }

}  // namespace

Region::Region() { pixman_region32_init(&region_); }

Region::Region(const RECTL& rectangle) {
    pixman_region32_init(&region_);
    if (!nonEmpty(rectangle)) return;
    pixman_box32_t box = boxOf(rectangle);
    // init_rects writes a fresh record without releasing the old one, so the empty region is given
    // up first.
    pixman_region32_fini(&region_);
    // One box: no width is computed, so no subtraction can overflow.
    if (!pixman_region32_init_rects(&region_, &box, 1)) pixman_region32_init(&region_);
}

Region::~Region() { pixman_region32_fini(&region_); }

Region::Region(const Region& other) {
    pixman_region32_init(&region_);
    settle(pixman_region32_copy(&region_, &other.region_) != 0);
}

// A pixman region is a plain record (extents and a pointer to its boxes), so
// moving hands the record over and leaves the source empty.
Region::Region(Region&& other) noexcept : region_(other.region_) { pixman_region32_init(&other.region_); }

Region& Region::operator=(const Region& other) {
    if (this != &other) settle(pixman_region32_copy(&region_, &other.region_) != 0);
    return *this;
}

Region& Region::operator=(Region&& other) noexcept {
    // The swap leaves this region's old rectangles in the source, unlike the move constructor,
    // which empties it. A temporary then frees them as it dies.
    if (this != &other) std::swap(region_, other.region_);
    return *this;
}

bool Region::settle(bool done) {
    if (done && static_cast<size_t>(pixman_region32_n_rects(&region_)) <= kRegionRectangleLimit) return true;
    // A failed or oversized result is dropped and the record set up again, so later calls and the
    // destructor still find a usable region.
    pixman_region32_fini(&region_);
    pixman_region32_init(&region_);
    return false;
}

bool Region::inLimit(const RECTL& r) {
    return coordinateInLimit(r.left) && coordinateInLimit(r.top) && coordinateInLimit(r.right) &&
           coordinateInLimit(r.bottom);
}

bool Region::fromRectangles(std::span<const RECTL> rectangles, Region& out) {
    out = Region();
    if (rectangles.size() > kRegionRectangleLimit) return false;
    std::vector<pixman_box32_t> boxes;
    boxes.reserve(rectangles.size());
    for (const RECTL& r : rectangles) {
        // Empty rectangles are tested too, so one bad coordinate refuses the whole list even where
        // the rectangle would be skipped.
        if (!inLimit(r)) return false;
        if (nonEmpty(r)) boxes.push_back(boxOf(r));
    }
    if (boxes.empty()) return true;
    pixman_region32_fini(&out.region_);
    bool made = pixman_region32_init_rects(&out.region_, boxes.data(), static_cast<int>(boxes.size())) != 0;
    if (!made) pixman_region32_init(&out.region_);
    // The limit is tested again on the result, since a union can have more boxes than its input:
    // two crossing bars become three bands.
    return out.settle(made);
}

bool Region::empty() const { return !pixman_region32_not_empty(&region_); }

size_t Region::count() const { return static_cast<size_t>(pixman_region32_n_rects(&region_)); }

RegionShape Region::shape() const {
    size_t n = count();
    return n == 0 ? RegionShape::Empty : n == 1 ? RegionShape::Rectangle : RegionShape::Complex;
}

RECTL Region::bounds() const {
    // pixman may keep a zero-sized extents box away from the origin for an empty region, hence the
    // fixed answer.
    if (empty()) return RECTL{0, 0, 0, 0};
    const pixman_box32_t* e = pixman_region32_extents(&region_);
    return RECTL{e->x1, e->y1, e->x2, e->y2};
}

std::span<const pixman_box32_t> Region::boxes() const {
    int n = 0;
    // The span points into the region's own storage, so it holds only until the region is changed,
    // moved or destroyed.
    const pixman_box32_t* b = pixman_region32_rectangles(&region_, &n);
    return {b, static_cast<size_t>(n)};
}

std::vector<RECTL> Region::rectangles() const {
    std::vector<RECTL> out;
    out.reserve(count());
    for (const pixman_box32_t& b : boxes()) out.push_back(RECTL{b.x1, b.y1, b.x2, b.y2});
    return out;
}

bool Region::intersect(const Region& other) {
    return settle(pixman_region32_intersect(&region_, &region_, &other.region_) != 0);
}

bool Region::unite(const Region& other) { return settle(pixman_region32_union(&region_, &region_, &other.region_) != 0); }

bool Region::subtract(const Region& other) {
    return settle(pixman_region32_subtract(&region_, &region_, &other.region_) != 0);
}

bool Region::exclusiveOr(const Region& other) {
    // (a - b) + (b - a): pixman has no exclusive or of its own.
    pixman_region32_t onlyOther;
    pixman_region32_init(&onlyOther);
    // b - a must be taken first, while region_ still holds a; the second step overwrites it. The
    // chain stops at the first failure, and settle then empties the region.
    bool done = pixman_region32_subtract(&onlyOther, &other.region_, &region_) != 0 &&
                pixman_region32_subtract(&region_, &region_, &other.region_) != 0 &&
                pixman_region32_union(&region_, &region_, &onlyOther) != 0;
    pixman_region32_fini(&onlyOther);
    return settle(done);
}

bool Region::intersect(const RECTL& rectangle) { return intersect(Region(rectangle)); }

bool Region::translate(LONG dx, LONG dy) {
    if (empty()) return coordinateInLimit(dx) && coordinateInLimit(dy);
    RECTL b = bounds();
    // The distance is tested before it is added, so two values under 2^27 give a sum under 2^28.
    // Testing the bounds is enough, as no box reaches past them.
    auto moves = [](LONG v, LONG d) { return coordinateInLimit(d) && coordinateInLimit(v + d); };
    if (!moves(b.left, dx) || !moves(b.right, dx) || !moves(b.top, dy) || !moves(b.bottom, dy)) return false;
    pixman_region32_translate(&region_, dx, dy);
    return true;
}

bool Region::contains(LONG x, LONG y) const { return pixman_region32_contains_point(&region_, x, y, nullptr) != 0; }

bool Region::containsRectangle(const RECTL& rectangle) const {
    if (!nonEmpty(rectangle)) return true;
    pixman_box32_t box = boxOf(rectangle);
    // A partly covered rectangle answers PIXMAN_REGION_PART, which counts as not contained.
    return pixman_region32_contains_rectangle(&region_, &box) == PIXMAN_REGION_IN;
}

bool Region::operator==(const Region& other) const { return pixman_region32_equal(&region_, &other.region_) != 0; }

}  // namespace dx::gdi
