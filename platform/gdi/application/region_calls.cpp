// Application GDI regions and the clip calls on a DC.
#include "dc_state.h"
#include "engine/path_geometry.h"
#include "engine/region_data.h"
#include "region_object.h"
#include "win/errors.h"
#include "win/regions.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace dx::gdi {
namespace {

// Relies on the RegionShape values being those of ERROR, NULLREGION, SIMPLEREGION and
// COMPLEXREGION, so they must not be renumbered.
int answerOf(RegionShape shape) { return static_cast<int>(shape); }

HRGN fail(DWORD error) {
    SetLastError(error);
    return nullptr;
}

HRGN insertRegion(Region region) {
    auto object = std::make_shared<RegionObject>(std::move(region));
    return static_cast<HRGN>(gdiObjectInsert(std::move(object)));
}

// The region of a closed path by the DC's fill mode; the path is used up.
bool takePathRegion(DeviceContext& dc, Region& out) {
    DcPath& path = dc.state.path;
    // An open or absent path is refused and left as it is.
    if (path.state != DcPath::State::Closed) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    FillRule rule = dc.state.polyFillMode == WINDING ? FillRule::Winding : FillRule::Alternate;
    bool made = pathRegion(path.figures, rule, out);
    // The path goes even when no region could be made of it, so a second call fails for want of a
    // closed path.
    dc.state.path = DcPath{};
    if (!made) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return made;
}

// A logical rectangle on the device: its corners through the DC's transform,
// rounded to pixels when the transform keeps axes, else the pixels the
// turned rectangle covers.
bool deviceRectangle(const DcState& state, int left, int top, int right, int bottom, Region& out) {
    Matrix m = state.edgesToDevice();
    PointD corners[4] = {apply(m, PointD{double(left), double(top)}), apply(m, PointD{double(right), double(top)}),
                         apply(m, PointD{double(right), double(bottom)}), apply(m, PointD{double(left), double(bottom)})};
    // Without rotation or shear two opposite corners are enough, and min and max put them in order
    // when the transform flips an axis. With the viewport origin at (100, 50), the logical (0,
    // 0)-(10, 20) becomes (100, 50)-(110, 70). A quarter turn also keeps axes but has m12 and m21
    // set, so it takes the polygon way below.
    if (m.m12 == 0 && m.m21 == 0) {
        LONG x0, y0, x1, y1;
        if (!pixelOf(corners[0].x, x0) || !pixelOf(corners[0].y, y0) || !pixelOf(corners[2].x, x1) ||
            !pixelOf(corners[2].y, y1)) {
            return false;
        }
        RECTL r{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
        if (!Region::inLimit(r)) return false;
        out = Region(r);
        return true;
    }
    for (const PointD& p : corners) {
        // Written as a negated less-than so that a NaN coordinate, for which each comparison is
        // false, is refused as well.
        if (!(std::fabs(p.x) < kDeviceLimit && std::fabs(p.y) < kDeviceLimit)) return false;
    }
    return figuresRegion({Figure{{corners[0], corners[1], corners[2], corners[3]}, true}}, FillRule::Winding, out);
}

// A region in a right-to-left DC's device units counts from the right edge
// of the DC's area, as the DC's drawing does: turned about the area.
bool mirroredRegion(const DcState& state, const Region& given, Region& out) {
    std::vector<RECTL> turned = given.rectangles();
    // A pixel edge x goes to turn - x. For an area that starts at 5 and is 100 wide, turn is 110,
    // so the span 10 to 30 becomes 80 to 100: five pixels from the left edge become five from the
    // right. Left and right trade places to keep each rectangle in order.
    const LONG turn = 2 * state.layoutLeft + state.layoutWidth;
    for (RECTL& r : turned) r = RECTL{turn - r.right, r.top, turn - r.left, r.bottom};
    return Region::fromRectangles(turned, out);
}

// A region already in the DC's pixels.
int selectClip(DeviceContext& dc, const Region* region, int mode) {
    // The surface bounds go along because a DC without a clip combines as if its clip were the
    // whole surface. A null region with RGN_COPY takes the clip away.
    RegionShape shape = dc.state.clip.select(region, mode, dc.surfaceBounds());
    if (shape == RegionShape::Error) SetLastError(ERROR_INVALID_PARAMETER);
    return answerOf(shape);
}

// A region an application selects, in the DC's device units.
int selectGivenClip(DeviceContext& dc, const Region* region, int mode) {
    Region turned;
    // Only regions handed in by an application are turned. Path regions and logical rectangles
    // have been through the DC's transform already and go straight to selectClip; turning them
    // here would mirror them twice.
    if (region && dc.state.mirrored()) {
        if (!mirroredRegion(dc.state, *region, turned)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return ERROR;
        }
        region = &turned;
    }
    return selectClip(dc, region, mode);
}

// A logical rectangle combined into the DC's clip by mode.
int clipRectangle(HDC hdc, const RECT& logical, int mode) noexcept {
    auto dc = dcGet(hdc);
    if (!dc) return ERROR;
    std::lock_guard guard(dc->lock);
    // The public calls are noexcept, so an exception that got past them would end the process. A
    // failed allocation is turned into an error code here, and the guard still releases the DC.
    try {
        Region rectangle;
        if (!deviceRectangle(dc->state, logical.left, logical.top, logical.right, logical.bottom, rectangle)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return ERROR;
        }
        return selectClip(*dc, &rectangle, mode);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return ERROR;
    }
}

}  // namespace

std::shared_ptr<RegionObject> regionGet(HRGN hrgn) {
    // A handle of another kind, a bitmap for example, fails the cast and counts as invalid. The
    // shared pointer keeps the region alive for the caller even if its handle is deleted
    // meanwhile.
    auto object = std::dynamic_pointer_cast<RegionObject>(gdiObjectGet(hrgn));
    if (!object) SetLastError(ERROR_INVALID_HANDLE);
    return object;
}

HGDIOBJ RegionObject::selectInto(DeviceContext& dc, const std::shared_ptr<GdiObject>&) {
    int answer = selectGivenClip(dc, &region, RGN_COPY);
    // The answer is a small number such as 1 for NULLREGION, not the object selected before, so it
    // must not be selected back or deleted.
    return answer == ERROR ? nullptr : reinterpret_cast<HGDIOBJ>(static_cast<UINT_PTR>(answer));
}

}  // namespace dx::gdi

using namespace dx::gdi;

HRGN CreateRectRgn(int x1, int y1, int x2, int y2) noexcept {
    // Corners may come in either order: (10, 10) and (0, 0) make (0, 0)-(10, 10). Equal corners
    // make an empty region, which is a valid object.
    RECTL r{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    if (!Region::inLimit(r)) return fail(ERROR_INVALID_PARAMETER);
    try {
        return insertRegion(Region(r));
    } catch (...) {
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

HRGN CreateRectRgnIndirect(const RECT* lprect) noexcept {
    if (!lprect) return fail(ERROR_INVALID_PARAMETER);
    return CreateRectRgn(lprect->left, lprect->top, lprect->right, lprect->bottom);
}

HRGN CreatePolygonRgn(const POINT* pptl, int cPoint, int iMode) noexcept {
    if (!pptl || cPoint < 2 || (iMode != ALTERNATE && iMode != WINDING)) return fail(ERROR_INVALID_PARAMETER);
    try {
        Figure figure;
        figure.closed = true;
        for (int i = 0; i < cPoint; ++i) {
            // The point is tested as a rectangle without size, so polygons keep to the same
            // coordinate limit as rectangles.
            RECTL corner{pptl[i].x, pptl[i].y, pptl[i].x, pptl[i].y};
            if (!Region::inLimit(corner)) return fail(ERROR_INVALID_PARAMETER);
            figure.points.push_back(PointD{double(pptl[i].x), double(pptl[i].y)});
        }
        Region region;
        if (!figuresRegion({figure}, iMode == WINDING ? FillRule::Winding : FillRule::Alternate, region)) {
            return fail(ERROR_NOT_ENOUGH_MEMORY);
        }
        return insertRegion(std::move(region));
    } catch (...) {
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

HRGN ExtCreateRegion(const XFORM* lpx, DWORD nCount, const RGNDATA* lpData) noexcept {
    if (!lpData) return fail(ERROR_INVALID_PARAMETER);
    try {
        Matrix m;
        // Without a transform m stays the identity. A singular one, such as 1, 2, 2, 4 with
        // determinant 1 * 4 - 2 * 2 = 0, would flatten the region and is refused.
        if (lpx) {
            m = matrixOf(*lpx);
            if (!usable(m)) return fail(ERROR_INVALID_PARAMETER);
        }
        bool identity = m == Matrix{};
        Region region;
        // nCount is only the caller's word for the size of the buffer; regionFromData must check
        // the header and its rectangle count against it.
        std::span<const BYTE> bytes(reinterpret_cast<const BYTE*>(lpData), nCount);
        if (!regionFromData(bytes, identity ? nullptr : &m, region)) return fail(ERROR_INVALID_PARAMETER);
        return insertRegion(std::move(region));
    } catch (...) {
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

int CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode) noexcept {
    try {
        auto dst = regionGet(hrgnDst);
        auto first = regionGet(hrgnSrc1);
        if (!dst || !first) return ERROR;
        if (iMode < RGN_AND || iMode > RGN_COPY) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return ERROR;
        }
        // The work is done on a copy, and the destination is written only after success. So the
        // destination may also be a source, and an error leaves it unchanged.
        Region result = first->region;
        bool done = true;
        if (iMode != RGN_COPY) {
            // The second source is looked up only when the mode needs it, so RGN_COPY accepts a
            // null or stale handle there.
            auto second = regionGet(hrgnSrc2);
            if (!second) return ERROR;
            switch (iMode) {
                case RGN_AND: done = result.intersect(second->region); break;
                case RGN_OR: done = result.unite(second->region); break;
                case RGN_XOR: done = result.exclusiveOr(second->region); break;
                // The range check above leaves only RGN_DIFF for this case.
                default: done = result.subtract(second->region); break;
            }
        }
        if (!done) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return ERROR;
        }
        dst->region = std::move(result);
        return answerOf(dst->region.shape());
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return ERROR;
    }
}

HRGN PathToRegion(HDC hdc) noexcept {
    auto dc = dcGet(hdc);
    if (!dc) return nullptr;
    std::lock_guard guard(dc->lock);
    try {
        Region region;
        if (!takePathRegion(*dc, region)) return nullptr;
        return insertRegion(std::move(region));
    } catch (...) {
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

int ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode) noexcept {
    auto dc = dcGet(hdc);
    if (!dc) return ERROR;
    std::shared_ptr<RegionObject> region;
    // A null handle goes on as a null region, while a handle that names no region is an error. The
    // two must stay apart, since null with RGN_COPY removes the clip.
    if (hrgn && !(region = regionGet(hrgn))) return ERROR;
    std::lock_guard guard(dc->lock);
    try {
        return selectGivenClip(*dc, region ? &region->region : nullptr, mode);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return ERROR;
    }
}

int SelectClipRgn(HDC hdc, HRGN hrgn) noexcept { return ExtSelectClipRgn(hdc, hrgn, RGN_COPY); }

BOOL SelectClipPath(HDC hdc, int mode) noexcept {
    auto dc = dcGet(hdc);
    if (!dc) return FALSE;
    std::lock_guard guard(dc->lock);
    // The mode is checked before the path is taken, so a bad mode does not cost the application
    // its path.
    if (mode < RGN_AND || mode > RGN_COPY) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    try {
        Region region;
        if (!takePathRegion(*dc, region)) return FALSE;
        return selectClip(*dc, &region, mode) != ERROR;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) noexcept {
    return clipRectangle(hdc, RECT{left, top, right, bottom}, RGN_AND);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) noexcept {
    return clipRectangle(hdc, RECT{left, top, right, bottom}, RGN_DIFF);
}
