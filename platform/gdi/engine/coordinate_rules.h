// The one place of the engine's coordinate rules: how logical points become
// device points (world, then page transform, in double), how device points
// round to pixels and to 28.4 fixed point, the page transform of each
// mapping mode, and the device box a shape's bounding rectangle gives in
// each graphics mode.
#pragma once

#include "win/gdi_drawing.h"
#include "win/winddi.h"

namespace dx::gdi {

struct PointD {
    double x = 0;
    double y = 0;
};

// x' = x m11 + y m21 + dx, y' = x m12 + y m22 + dy, as XFORM has it.
struct Matrix {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
    bool operator==(const Matrix&) const = default;
};

PointD apply(const Matrix& m, PointD p);
// The transform that applies `first`, then `then`.
Matrix compose(const Matrix& first, const Matrix& then);
double determinant(const Matrix& m);
// False for a singular matrix (or one too close to it to invert).
bool invert(const Matrix& m, Matrix& out);
Matrix matrixOf(const XFORM& x);
XFORM xformOf(const Matrix& m);
XFORML xformlOf(const Matrix& m);
// Every entry finite and the determinant non-zero.
bool usable(const Matrix& m);

// The window-to-viewport mapping of a DC.
struct PageMapping {
    int mode = MM_TEXT;
    POINT windowOrg{0, 0};
    SIZE windowExt{1, 1};
    POINT viewportOrg{0, 0};
    SIZE viewportExt{1, 1};
    // Spelled out: POINT and SIZE, the platform's plain structures, have no ==.
    bool operator==(const PageMapping& o) const {
        return mode == o.mode && windowOrg.x == o.windowOrg.x && windowOrg.y == o.windowOrg.y &&
               windowExt.cx == o.windowExt.cx && windowExt.cy == o.windowExt.cy && viewportOrg.x == o.viewportOrg.x &&
               viewportOrg.y == o.viewportOrg.y && viewportExt.cx == o.viewportExt.cx && viewportExt.cy == o.viewportExt.cy;
    }
};

// Sets a mode: the fixed modes get their extents from the device's pixels
// per inch (LOGPIXELSX/Y), MM_ISOTROPIC starts from MM_LOMETRIC's, and
// MM_ANISOTROPIC keeps the extents it finds.
void setMappingMode(PageMapping& page, int mode, SIZE logPixels);
// MM_ISOTROPIC: the viewport extent of the axis with the larger scale
// shrinks (MulDiv) so that a logical unit measures the same on both axes.
void isotropicAdjust(PageMapping& page, SIZE logPixels);
bool extentsChangeable(int mode);

Matrix pageTransform(const PageMapping& page);
// World (GM_ADVANCED only), then page.
Matrix worldToDevice(const Matrix& world, const PageMapping& page);

// A right-to-left layout (LAYOUT_RTL): device x turned about the DC's area,
// `width` pixels from `left`. Points go pixel for pixel, the area's first
// and last pixels changing places; rectangle edges, which lie between
// pixels, go edge for edge, so that a rectangle covers the mirror of the
// pixels it covers left to right.
Matrix layoutMirror(LONG left, LONG width, bool edges);

// Device coordinates a 28.4 point can hold: |d| below 2^27.
inline constexpr double kDeviceLimit = 134217728.0;

// floor(16 d + 1/2); false beyond the limit, nothing wraps.
bool fixOf(double device, FIX& out);
bool fixOf(PointD device, POINTFIX& out);
// LPtoDP's pixel: floor(d + 1/2); false beyond the limit.
bool pixelOf(double device, LONG& out);

// A shape's bounding rectangle as the shape builder sees it: in
// GM_COMPATIBLE the corners become device pixels and the box is
// (l, t)-(r - 1, b - 1) there, built without a further transform; in
// GM_ADVANCED the box is (l, t)-(r, b) in logical units and `toDevice`
// carries every point of the shape to the device.
struct ShapeFrame {
    double left = 0, top = 0, right = 0, bottom = 0;
    Matrix toDevice;
    // Points named in logical units (an arc's radials) in the frame's space.
    PointD place(POINT logical) const;
    Matrix fromLogical;
};
bool shapeFrame(int graphicsMode, const Matrix& worldToDevice, RECT box, ShapeFrame& out);

}  // namespace dx::gdi
