// XFORMOBJ: the matrix and its application to points.
#include "transform_object.h"

#include <cmath>
#include <cstring>

namespace dx::gdi {

// Answers a driver's questions about a matrix: what kind of transform it is, and where points land
// under it or its inverse. Both calls first get the TransformObject back from the XFORMOBJ, a cast
// that relies on `xo` being its first member. Points are computed in double and rounded once, at
// the end.
TransformObject* transformFromObject(XFORMOBJ* pxo) {
    return liveIs(pxo, kTransformTag) ? reinterpret_cast<TransformObject*>(pxo) : nullptr;
}

}  // namespace dx::gdi

using namespace dx::gdi;

namespace {

struct PointD {
    double x, y;
};

PointD apply(const XFORML& m, PointD p) { return {p.x * m.eM11 + p.y * m.eM21 + m.eDx, p.x * m.eM12 + p.y * m.eM22 + m.eDy}; }

// `out` must not be the same object as `m`, whose fields are still read after the first results
// are stored. A zero determinant has no inverse and leaves `out` unwritten.
bool invert(const XFORML& m, XFORML& out) {
    double det = static_cast<double>(m.eM11) * m.eM22 - static_cast<double>(m.eM12) * m.eM21;
    if (det == 0) return false;
    out.eM11 = static_cast<FLOATL>(m.eM22 / det);
    out.eM12 = static_cast<FLOATL>(-m.eM12 / det);
    out.eM21 = static_cast<FLOATL>(-m.eM21 / det);
    out.eM22 = static_cast<FLOATL>(m.eM11 / det);
    // The inverse must also undo the offset: scale 2 with eDx 10 takes 10 to 30; its inverse has
    // scale 0.5 and eDx -20 * 2 / 4 = -10 / 2 = -5, taking 30 back to 10.
    out.eDx = static_cast<FLOATL>((m.eM21 * static_cast<double>(m.eDy) - m.eM22 * static_cast<double>(m.eDx)) / det);
    out.eDy = static_cast<FLOATL>((m.eM12 * static_cast<double>(m.eDx) - m.eM11 * static_cast<double>(m.eDy)) / det);
    return true;
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
LONG rounded(double v) { return static_cast<LONG>(std::lround(v)); }

}  // namespace

ULONG XFORMOBJ_iGetXform(XFORMOBJ* pxo, XFORML* pxform) noexcept {
    TransformObject* t = transformFromObject(pxo);
    if (!t) return DDI_ERROR_XFORM;
    const XFORML& m = t->matrix;
    if (pxform) *pxform = m;
    // The most general kind is tested first, so a scale that also has an offset answers GX_SCALE.
    // The comparisons are exact.
    if (m.eM12 != 0 || m.eM21 != 0) return GX_GENERAL;
    if (m.eM11 != 1 || m.eM22 != 1) return GX_SCALE;
    return (m.eDx != 0 || m.eDy != 0) ? GX_OFFSET : GX_IDENTITY;
}

BOOL XFORMOBJ_bApplyXform(XFORMOBJ* pxo, ULONG iMode, ULONG cPoints, PVOID pvIn, PVOID pvOut) noexcept {
    TransformObject* t = transformFromObject(pxo);
    if (!t || !pvIn || !pvOut) return FALSE;
    // A copy, so that invert can overwrite it without touching the object's matrix.
    XFORML m = t->matrix;
    bool inverse = iMode == XF_INV_LTOL || iMode == XF_INV_FXTOL;
    if (iMode > XF_INV_FXTOL || (inverse && !invert(t->matrix, m))) return FALSE;
    double inScale = iMode == XF_INV_FXTOL ? 16.0 : 1.0;   // points in 28.4 come in
    double outScale = iMode == XF_LTOFX ? 16.0 : 1.0;      // points in 28.4 go out
    for (ULONG i = 0; i < cPoints; ++i) {
        POINTL in;
        // Each point is read whole before its result is written, so input and output may be the
        // same buffer.
        std::memcpy(&in, static_cast<BYTE*>(pvIn) + i * sizeof(POINTL), sizeof(in));
        PointD p = apply(m, {in.x / inScale, in.y / inScale});
        // Scaling comes before rounding, which keeps the fraction in 28.4: 2.5 goes out as 40.
        POINTL out{rounded(p.x * outScale), rounded(p.y * outScale)};
        std::memcpy(static_cast<BYTE*>(pvOut) + i * sizeof(POINTL), &out, sizeof(out));
    }
    return TRUE;
}
