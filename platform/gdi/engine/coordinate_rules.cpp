// Transforms, rounding and mapping modes.
#include "coordinate_rules.h"

#include "win/strings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace dx::gdi {

PointD apply(const Matrix& m, PointD p) { return {p.x * m.m11 + p.y * m.m21 + m.dx, p.x * m.m12 + p.y * m.m22 + m.dy}; }

// The offset of a goes through b's linear part before b's own offset is added: a.dx = 10 under a b
// that scales x by 2 and moves it by 100 gives 120. Swapping the arguments gives a different
// transform.
Matrix compose(const Matrix& a, const Matrix& b) {
    return Matrix{a.m11 * b.m11 + a.m12 * b.m21, a.m11 * b.m12 + a.m12 * b.m22, a.m21 * b.m11 + a.m22 * b.m21,
                  a.m21 * b.m12 + a.m22 * b.m22, a.dx * b.m11 + a.dy * b.m21 + b.dx, a.dx * b.m12 + a.dy * b.m22 + b.dy};
}

double determinant(const Matrix& m) { return m.m11 * m.m22 - m.m12 * m.m21; }

bool usable(const Matrix& m) {
    for (double v : {m.m11, m.m12, m.m21, m.m22, m.dx, m.dy}) {
        if (!std::isfinite(v)) return false;
    }
    // Finite entries can still overflow in the products, so the determinant is checked too. Only
    // an exact zero is refused here; invert catches near-singular matrices by checking its result.
    double det = determinant(m);
    return std::isfinite(det) && det != 0;
}

// m and out must be different objects, because m is still read after out has been partly written.
// When the final check fails, out holds unusable values.
bool invert(const Matrix& m, Matrix& out) {
    if (!usable(m)) return false;
    double det = determinant(m);
    out.m11 = m.m22 / det;
    out.m12 = -m.m12 / det;
    out.m21 = -m.m21 / det;
    out.m22 = m.m11 / det;
    out.dx = (m.m21 * m.dy - m.m22 * m.dx) / det;
    out.dy = (m.m12 * m.dx - m.m11 * m.dy) / det;
    return usable(out);
}

Matrix matrixOf(const XFORM& x) { return Matrix{x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy}; }

// Narrows double to float, so large offsets lose precision; calculations should stay in Matrix and
// convert last.
XFORM xformOf(const Matrix& m) {
    auto f = [](double v) { return static_cast<FLOAT>(v); };
    return XFORM{f(m.m11), f(m.m12), f(m.m21), f(m.m22), f(m.dx), f(m.dy)};
}

XFORML xformlOf(const Matrix& m) {
    XFORM x = xformOf(m);
    return XFORML{x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy};
}

namespace {

// Logical units per inch of the fixed metric and English modes.
int unitsPerInchTimes10(int mode) {
    // The values are ten times the units per inch: 25.4 mm is 254 units of 0.1 mm, hence 2540.
    // Modes without a fixed scale give 0.
    switch (mode) {
        case MM_LOMETRIC: return 2540;    // 0.1 mm
        case MM_HIMETRIC: return 25400;   // 0.01 mm
        case MM_LOENGLISH: return 1000;   // 0.01 inch
        case MM_HIENGLISH: return 10000;  // 0.001 inch
        case MM_TWIPS: return 14400;      // 1/1440 inch
        default: return 0;
    }
}

int sign(int v) { return v < 0 ? -1 : 1; }

}  // namespace

bool extentsChangeable(int mode) { return mode == MM_ISOTROPIC || mode == MM_ANISOTROPIC; }

// Sets the mode and extents but leaves both origins as they are.
void setMappingMode(PageMapping& page, int mode, SIZE logPixels) {
    page.mode = mode;
    if (mode == MM_TEXT) {
        page.windowExt = SIZE{1, 1};
        page.viewportExt = SIZE{1, 1};
        return;
    }
    // Has to return before the lookup below, which would give 0 and leave window extents that
    // pageTransform cannot divide by.
    if (mode == MM_ANISOTROPIC) return;
    int perInch10 = unitsPerInchTimes10(mode == MM_ISOTROPIC ? MM_LOMETRIC : mode);
    // y grows upwards in these modes: the viewport's y extent is negative.
    page.windowExt = SIZE{perInch10 / 10, perInch10 / 10};
    page.viewportExt = SIZE{logPixels.cx, -logPixels.cy};
    if (mode == MM_ISOTROPIC) isotropicAdjust(page, logPixels);
}

void isotropicAdjust(PageMapping& page, SIZE logPixels) {
    if (page.mode != MM_ISOTROPIC) return;
    LONG wx = std::abs(page.windowExt.cx), wy = std::abs(page.windowExt.cy);
    LONG vx = std::abs(page.viewportExt.cx), vy = std::abs(page.viewportExt.cy);
    // A zero extent or resolution has no scale to compare, so the page is left unchanged.
    if (!wx || !wy || !vx || !vy || logPixels.cx <= 0 || logPixels.cy <= 0) return;
    // Inches per logical unit on each axis: v / (w * dpi).
    double scaleX = static_cast<double>(vx) / (static_cast<double>(wx) * logPixels.cx);
    double scaleY = static_cast<double>(vy) / (static_cast<double>(wy) * logPixels.cy);
    if (scaleX > scaleY) {
        int shrunk = MulDiv(wx, vy, wy);
        if (logPixels.cx != logPixels.cy) shrunk = MulDiv(shrunk, logPixels.cx, logPixels.cy);
        // The sign is kept so that the axis does not flip, and the minimum of 1 stops a tiny
        // result from rounding to 0 and making the page transform singular.
        page.viewportExt.cx = sign(page.viewportExt.cx) * std::max(shrunk, 1);
    } else if (scaleY > scaleX) {
        int shrunk = MulDiv(wy, vx, wx);
        // Unequal resolutions need a second step. At 600 by 300 dpi with window 100 by 100 and
        // viewport 600 by 600, y has the larger scale: the first MulDiv gives 600, this one 300.
        if (logPixels.cx != logPixels.cy) shrunk = MulDiv(shrunk, logPixels.cy, logPixels.cx);
        page.viewportExt.cy = sign(page.viewportExt.cy) * std::max(shrunk, 1);
    }
}

// Takes windowOrg to viewportOrg. A zero window extent yields a non-finite entry, which usable
// refuses.
Matrix pageTransform(const PageMapping& page) {
    double sx = static_cast<double>(page.viewportExt.cx) / page.windowExt.cx;
    double sy = static_cast<double>(page.viewportExt.cy) / page.windowExt.cy;
    return Matrix{sx, 0, 0, sy, page.viewportOrg.x - page.windowOrg.x * sx, page.viewportOrg.y - page.windowOrg.y * sy};
}

Matrix worldToDevice(const Matrix& world, const PageMapping& page) { return compose(world, pageTransform(page)); }

Matrix layoutMirror(LONG left, LONG width, bool edges) {
    double turn = 2.0 * left + width - (edges ? 0 : 1);
    return Matrix{-1, 0, 0, 1, turn, 0};
}

bool fixOf(double device, FIX& out) {
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused as well.
    if (!(device > -kDeviceLimit && device < kDeviceLimit)) return false;
    double scaled = std::floor(16.0 * device + 0.5);
    // Rounding can still pass the top of the range just below the limit: 134217727.99 scales and
    // rounds to 2147483648, one too many for a FIX.
    if (scaled < -2147483648.0 || scaled > 2147483647.0) return false;
    out = static_cast<FIX>(scaled);
    return true;
}

// If y fails, out.x has already been written, so the point must not be used after false.
bool fixOf(PointD device, POINTFIX& out) { return fixOf(device.x, out.x) && fixOf(device.y, out.y); }

bool pixelOf(double device, LONG& out) {
    if (!(device > -kDeviceLimit && device < kDeviceLimit)) return false;
    // Needs no second range check, as the device limit lies well inside a LONG.
    out = static_cast<LONG>(std::floor(device + 0.5));
    return true;
}

PointD ShapeFrame::place(POINT logical) const {
    return apply(fromLogical, PointD{static_cast<double>(logical.x), static_cast<double>(logical.y)});
}

bool shapeFrame(int graphicsMode, const Matrix& worldToDevice, RECT box, ShapeFrame& out) {
    // Resets both matrices to the identity. Each mode then sets just one: GM_ADVANCED sets
    // toDevice, the other path sets fromLogical, so no point is transformed twice.
    out = ShapeFrame{};
    if (graphicsMode == GM_ADVANCED) {
        out.left = std::min(box.left, box.right);
        out.right = std::max(box.left, box.right);
        out.top = std::min(box.top, box.bottom);
        out.bottom = std::max(box.top, box.bottom);
        out.toDevice = worldToDevice;
        return true;
    }
    PointD a = apply(worldToDevice, PointD{static_cast<double>(box.left), static_cast<double>(box.top)});
    PointD b = apply(worldToDevice, PointD{static_cast<double>(box.right), static_cast<double>(box.bottom)});
    LONG ax, ay, bx, by;
    if (!pixelOf(a.x, ax) || !pixelOf(a.y, ay) || !pixelOf(b.x, bx) || !pixelOf(b.y, by)) return false;
    out.left = std::min(ax, bx);
    out.top = std::min(ay, by);
    // Taking 1 off after sorting the corners means a box of no width ends up with right one less
    // than left: both corners at 20 give 20 and 19.
    out.right = std::max(ax, bx) - 1;
    out.bottom = std::max(ay, by) - 1;
    out.fromLogical = worldToDevice;
    return true;
}

}  // namespace dx::gdi
