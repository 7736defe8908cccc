// Regions of shapes and the calls that change or test a region: ellipses
// and rounded rectangles hold the pixels Ellipse and RoundRect fill with
// no pen, as both are made from the same figures.
#include "engine/path_geometry.h"
#include "region_object.h"
#include "shape_paths.h"
#include "win/errors.h"
#include "win/regions.h"

#include <algorithm>

namespace dx::gdi {
namespace {

// Shape regions are made by building the shape call's figure as a path, filling it into a Region
// and inserting that as a new object with its own handle. The other calls look up an existing
// handle and change its region in place or test it. Coordinates are checked against the region
// limit before a region is made or replaced, so a refused SetRectRgn keeps the old one.
HRGN failed(DWORD error) {
    SetLastError(error);
    return nullptr;
}

// A box shape's region in device units (MM_TEXT, no world transform): the
// figure the shape call draws, filled by pixel centres.
template <class Add>
HRGN boxShapeRegion(int left, int top, int right, int bottom, Add&& add) {
    RECTL box{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    // The sorted box serves only this check; shapeFrame gets the corners as the caller gave them.
    if (!Region::inLimit(box)) return failed(ERROR_INVALID_PARAMETER);
    try {
        ShapeFrame frame;
        if (!shapeFrame(GM_COMPATIBLE, Matrix{}, RECT{left, top, right, bottom}, frame)) {
            return failed(ERROR_INVALID_PARAMETER);
        }
        PathObject path;
        PathBuilder b(path, frame.toDevice);
        add(b, frame);
        path.finish();
        // After the first point that doesn't fit, the builder adds no more points, so one check
        // after the whole figure is enough. The path is local, so a partial figure is simply
        // dropped.
        if (!b.ok()) return failed(ERROR_INVALID_PARAMETER);
        Region region;
        if (!pathRegion(path, FillRule::Winding, region)) return failed(ERROR_NOT_ENOUGH_MEMORY);
        auto object = std::make_shared<RegionObject>(std::move(region));
        return static_cast<HRGN>(gdiObjectInsert(std::move(object)));
    } catch (...) {
        return failed(ERROR_NOT_ENOUGH_MEMORY);
    }
}

// The shape's value is returned as it stands, so it must equal the Win32 codes NULLREGION,
// SIMPLEREGION and COMPLEXREGION.
int regionAnswer(const Region& region) { return static_cast<int>(region.shape()); }

}  // namespace
}  // namespace dx::gdi

using namespace dx::gdi;

HRGN CreateEllipticRgn(int x1, int y1, int x2, int y2) noexcept {
    return boxShapeRegion(x1, y1, x2, y2, [](PathBuilder& b, const ShapeFrame& f) {
        addEllipse(b, f.left, f.top, f.right, f.bottom, false);
    });
}

HRGN CreateEllipticRgnIndirect(const RECT* lprect) noexcept {
    if (!lprect) return failed(ERROR_INVALID_PARAMETER);
    return CreateEllipticRgn(lprect->left, lprect->top, lprect->right, lprect->bottom);
}

HRGN CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h) noexcept {
    return boxShapeRegion(x1, y1, x2, y2, [&](PathBuilder& b, const ShapeFrame& f) {
        // addRoundRect caps the corner size at the box and halves it: w = 8 gives corners 4 pixels
        // wide, and a w beyond the box's width rounds the whole side.
        addRoundRect(b, f.left, f.top, f.right, f.bottom, std::abs(w), std::abs(h), false);
    });
}

BOOL SetRectRgn(HRGN hrgn, int left, int top, int right, int bottom) noexcept {
    auto object = regionGet(hrgn);
    if (!object) return FALSE;
    // Corners may come either way round: 7,7,3,3 becomes 3,3-7,7. Equal left and right give an
    // empty region, which is not an error.
    RECTL r{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    if (!Region::inLimit(r)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    object->region = Region(r);
    return TRUE;
}

int OffsetRgn(HRGN hrgn, int x, int y) noexcept {
    auto object = regionGet(hrgn);
    if (!object) return ERROR;
    if (!object->region.translate(x, y)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR;
    }
    return regionAnswer(object->region);
}

BOOL PtInRegion(HRGN hrgn, int x, int y) noexcept {
    auto object = regionGet(hrgn);
    // A bad handle answers FALSE, the same as a point outside.
    return object && object->region.contains(x, y) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN hrgn, const RECT* lprect) noexcept {
    auto object = regionGet(hrgn);
    if (!object) return FALSE;
    if (!lprect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The rectangle is normalised, as Windows takes its corners either way round.
    RECTL r{std::min(lprect->left, lprect->right), std::min(lprect->top, lprect->bottom),
            std::max(lprect->left, lprect->right), std::max(lprect->top, lprect->bottom)};
    if (!Region::inLimit(r)) return FALSE;
    try {
        // The intersection changes the region it is called on, so it runs on a copy and the
        // caller's region stays as it was.
        Region part = object->region;
        return part.intersect(r) && !part.empty() ? TRUE : FALSE;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}

BOOL EqualRgn(HRGN hrgn1, HRGN hrgn2) noexcept {
    auto first = regionGet(hrgn1);
    auto second = regionGet(hrgn2);
    if (!first || !second) return ERROR;
    // The regions are compared, not the handles: a region moved onto another's place is equal to
    // it.
    return first->region == second->region ? TRUE : FALSE;
}
