// GetPath: the DC's closed path back in logical units, as the points and
// PT_* types PolyDraw takes.
#include "dc_state.h"
#include "win/errors.h"
#include "win/gdi_drawing.h"

#include <cmath>
#include <vector>

namespace dx::gdi {
namespace {

// Turns a DC's closed path back into logical points with one PT_* byte each. GetPath holds the
// DC's lock while logicalPath walks the stored records into two parallel vectors, and copies them
// to the caller only once the conversion and the size check have succeeded, so a refused call
// leaves the caller's arrays untouched.
struct PathPoints {
    std::vector<POINT> points;
    std::vector<BYTE> types;
};

// The records' points through the inverse of the DC's transform, rounded
// as DPtoLP rounds.
bool logicalPath(const DcState& state, PathPoints& out) {
    Matrix inverse;
    if (!invert(state.toDevice(), inverse)) return false;
    for (const PathRecord& record : state.path.figures.records) {
        for (size_t i = 0; i < record.points.size(); ++i) {
            const POINTFIX& fix = record.points[i];
            // Path points are kept in sixteenths of a device pixel: a fix.x of 40 is 2.5 pixels
            // before the inverse is applied.
            PointD p = apply(inverse, PointD{fix.x / 16.0, fix.y / 16.0});
            LONG x, y;
            if (!pixelOf(p.x, x) || !pixelOf(p.y, y)) return false;
            out.points.push_back(POINT{x, y});
            // Only the first point of a record that begins a subpath is a move; that test comes
            // first, so it also wins in a Bezier record.
            BYTE type = (record.flags & PD_BEGINSUBPATH) && i == 0 ? PT_MOVETO
                        : (record.flags & PD_BEZIERS)               ? PT_BEZIERTO
                                                                     : PT_LINETO;
            out.types.push_back(type);
        }
        // Closing is a flag added to the last point's own type, not a point of its own.
        if ((record.flags & PD_CLOSEFIGURE) && !out.types.empty()) out.types.back() |= PT_CLOSEFIGURE;
    }
    return true;
}

}  // namespace
}  // namespace dx::gdi

using namespace dx::gdi;

int GetPath(HDC hdc, LPPOINT apt, LPBYTE aj, int cpt) noexcept {
    auto dc = dcGet(hdc);
    if (!dc) return -1;
    std::lock_guard guard(dc->lock);
    if (dc->state.path.state != DcPath::State::Closed) {
        SetLastError(ERROR_CAN_NOT_COMPLETE);
        return -1;
    }
    try {
        PathPoints path;
        if (!logicalPath(dc->state, path)) {
            SetLastError(ERROR_ARITHMETIC_OVERFLOW);
            return -1;
        }
        int count = static_cast<int>(path.points.size());
        // A count of zero asks for the size only, so it is answered before the arrays are checked
        // and both may be null.
        if (cpt == 0) return count;
        if (cpt < count || !apt || !aj) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return -1;
        }
        std::copy(path.points.begin(), path.points.end(), apt);
        std::copy(path.types.begin(), path.types.end(), aj);
        return count;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return -1;
    }
}
