// Which driver call a blit becomes, and the engine's way through the ones
// the driver does not take.
#include "blit_routing.h"

#include "engine/engine_objects.h"
#include "engine/graphics_driver.h"
#include "engine/rectangles.h"
#include "raster/raster_bitmap.h"
#include "raster/raster_ops.h"
#include "win/errors.h"

#include <algorithm>
#include <utility>

namespace dx::gdi {
namespace {

bool failWith(DWORD error) {
    SetLastError(error);
    return false;
}

template <class F>
F hooked(const DrawingTarget& target, FLONG hook, ULONG index) {
    if (!(target.hooks & hook) || !target.driver) return nullptr;
    return target.driver->function<F>(index);
}

// One axis of a blit: destination [d0, d1) drawn from source [s0, s1),
// the source's first pixel at d1 - 1 when mirrored.
struct Axis {
    LONG d0 = 0, d1 = 0, s0 = 0, s1 = 0;
    bool mirror = false;
    LONG dest() const { return d1 - d0; }
    LONG source() const { return s1 - s0; }
};

Axis axisOf(LONG destFrom, LONG destTo, LONG sourceFrom, LONG sourceTo) {
    Axis a;
    a.mirror = (destTo < destFrom) != (sourceTo < sourceFrom);
    a.d0 = std::min(destFrom, destTo), a.d1 = std::max(destFrom, destTo);
    a.s0 = std::min(sourceFrom, sourceTo), a.s1 = std::max(sourceFrom, sourceTo);
    return a;
}

// Cuts the source to [low, high) and the destination with it, in
// proportion; false when nothing is left.
bool cut(Axis& a, LONG low, LONG high) {
    LONG c0 = std::max(a.s0, low), c1 = std::min(a.s1, high);
    if (c0 >= c1) return false;
    if (c0 == a.s0 && c1 == a.s1) return true;
    LONGLONG s = a.source(), d = a.dest();
    LONG from = static_cast<LONG>((c0 - a.s0) * d / s), to = static_cast<LONG>((c1 - a.s0) * d / s);
    if (a.mirror) {
        LONG end = a.d1;
        a.d0 = end - to, a.d1 = end - from;
    } else {
        LONG start = a.d0;
        a.d0 = start + from, a.d1 = start + to;
    }
    a.s0 = c0, a.s1 = c1;
    return a.d0 < a.d1;
}

// The largest stretched band the engine makes at once.
constexpr ULONG kBandBytes = 4u << 20;

// What one call hands on, once the rectangles are cut and ordered.
struct Prepared {
    const DrawingTarget& target;
    ClipRegion& clip;
    XLATEOBJ* xlate;
    BRUSHOBJ* brush;
    POINTL brushOrigin;
    ROP4 rop4;
    bool engineOnly;  // an engine bitmap: no driver draws it
};

// An unstretched blit: DrvCopyBits for a plain copy, DrvBitBlt for any
// other raster operation, else the engine's service on the surface.
bool plainBlit(const Prepared& p, RECTL rect, SURFOBJ* source, POINTL sourcePoint, XLATEOBJ* xlate, SURFOBJ* mask,
               POINTL maskPoint) {
    SURFOBJ* surface = p.target.surface;
    POINTL brushOrigin = p.brushOrigin;
    bool copy = p.rop4 == 0xcccc && source;
    if (!p.engineOnly) {
        RECTL asked = rect;
        POINTL from = sourcePoint, maskFrom = maskPoint;
        if (copy) {
            auto copyBits = hooked<PFN_DrvCopyBits>(p.target, HOOK_COPYBITS, INDEX_DrvCopyBits);
            if (copyBits && copyBits(surface, source, &p.clip.co, xlate, &asked, &from)) return true;
        } else if (auto bitBlt = hooked<PFN_DrvBitBlt>(p.target, HOOK_BITBLT, INDEX_DrvBitBlt)) {
            if (bitBlt(surface, source, mask, &p.clip.co, source ? xlate : nullptr, &asked, source ? &from : nullptr,
                       mask ? &maskFrom : nullptr, p.brush, &brushOrigin, p.rop4)) {
                return true;
            }
        }
    }
    BOOL done = copy ? EngCopyBits(surface, source, &p.clip.co, xlate, &rect, &sourcePoint)
                     : EngBitBlt(surface, source, mask, &p.clip.co, source ? xlate : nullptr, &rect, source ? &sourcePoint : nullptr,
                                 mask ? &maskPoint : nullptr, p.brush, &brushOrigin, p.rop4);
    return done != FALSE;
}

// A stretched raster operation the driver does not take: the source (and
// mask) stretched by the engine into bands of the destination's format,
// each band then blitted unstretched.
bool stretchThenBlit(const Prepared& p, RECTL driverDest, SURFOBJ* source, RECTL sourceRect, SURFOBJ* mask, POINTL maskPoint,
                     ULONG mode, COLORADJUSTMENT& adjustment) {
    RECTL area = p.clip.co.rclBounds;
    ULONG format = p.target.surface->iBitmapFormat;
    ULONG stride = scanBytes(format, area.right - area.left);
    if (stride == 0) return failWith(ERROR_NOT_SUPPORTED);
    LONG rows = static_cast<LONG>(std::max<ULONG>(1, kBandBytes / stride));
    RECTL maskRect{maskPoint.x, maskPoint.y, maskPoint.x + (sourceRect.right - sourceRect.left),
                   maskPoint.y + (sourceRect.bottom - sourceRect.top)};
    for (LONG top = area.top; top < area.bottom; top += rows) {
        RECTL band{area.left, top, area.right, std::min(top + rows, area.bottom)};
        SIZEL size{band.right - band.left, band.bottom - band.top};
        RECTL local{driverDest.left - band.left, driverDest.top - band.top, driverDest.right - band.left, driverDest.bottom - band.top};
        POINTL halftone{p.brushOrigin.x - band.left, p.brushOrigin.y - band.top};
        ScratchBitmap stretched(size, format);
        if (!stretched.so()) return false;
        if (!EngStretchBlt(stretched.so(), source, nullptr, nullptr, p.xlate, &adjustment, &halftone, &local, &sourceRect, nullptr,
                           mode)) {
            return false;
        }
        ScratchBitmap stretchedMask(size, BMF_1BPP);
        if (mask) {
            if (!stretchedMask.so()) return false;
            if (!EngStretchBlt(stretchedMask.so(), mask, nullptr, nullptr, nullptr, nullptr, nullptr, &local, &maskRect, nullptr,
                               COLORONCOLOR)) {
                return false;
            }
        }
        if (!plainBlit(p, band, stretched.so(), POINTL{0, 0}, nullptr, mask ? stretchedMask.so() : nullptr, POINTL{0, 0})) {
            return false;
        }
    }
    return true;
}

// A stretched blit: DrvStretchBlt for a plain copy, DrvStretchBltROP for
// any other raster operation, else the engine's stretch.
bool stretchBlit(const Prepared& p, RECTL driverDest, SURFOBJ* source, RECTL sourceRect, SURFOBJ* mask, POINTL maskPoint,
                 ULONG mode, COLORADJUSTMENT adjustment) {
    SURFOBJ* surface = p.target.surface;
    POINTL halftone = p.brushOrigin;
    if (p.rop4 == 0xcccc) {
        if (!p.engineOnly) {
            RECTL d = driverDest, s = sourceRect;
            auto stretch = hooked<PFN_DrvStretchBlt>(p.target, HOOK_STRETCHBLT, INDEX_DrvStretchBlt);
            if (stretch && stretch(surface, source, nullptr, &p.clip.co, p.xlate, &adjustment, &halftone, &d, &s, nullptr, mode)) {
                return true;
            }
        }
        return EngStretchBlt(surface, source, nullptr, &p.clip.co, p.xlate, &adjustment, &halftone, &driverDest, &sourceRect, nullptr,
                             mode) != FALSE;
    }
    if (!p.engineOnly) {
        RECTL d = driverDest, s = sourceRect;
        POINTL m = maskPoint;
        auto stretch = hooked<PFN_DrvStretchBltROP>(p.target, HOOK_STRETCHBLTROP, INDEX_DrvStretchBltROP);
        if (stretch && stretch(surface, source, mask, &p.clip.co, p.xlate, &adjustment, &halftone, &d, &s, mask ? &m : nullptr, mode,
                               p.brush, p.rop4)) {
            return true;
        }
    }
    return stretchThenBlit(p, driverDest, source, sourceRect, mask, maskPoint, mode, adjustment);
}

}  // namespace

bool deviceRectangle(const DcState& state, LONG x, LONG y, LONG cx, LONG cy, RECTL& out) {
    Matrix m = state.edgesToDevice();
    if (m.m12 != 0 || m.m21 != 0) return failWith(ERROR_NOT_SUPPORTED);  // a turned rectangle is no blit rectangle
    PointD a = apply(m, PointD{static_cast<double>(x), static_cast<double>(y)});
    PointD b = apply(m, PointD{static_cast<double>(x) + cx, static_cast<double>(y) + cy});
    if (!pixelOf(a.x, out.left) || !pixelOf(a.y, out.top) || !pixelOf(b.x, out.right) || !pixelOf(b.y, out.bottom)) {
        return failWith(ERROR_INVALID_PARAMETER);
    }
    return true;
}

bool blit(BlitCall& call) {
    SURFOBJ* surface = call.target.surface;
    if (!surface) return failWith(ERROR_INVALID_HANDLE);
    BYTE fore = ropForeground(call.rop4), back = ropBackground(call.rop4);
    if (!call.mask) back = fore;
    ROP4 rop4 = ROP4{fore} | ROP4{back} << 8;
    bool needSource = ropNeedsSource(fore) || ropNeedsSource(back);
    SURFOBJ* source = needSource ? call.source : nullptr;
    SURFOBJ* mask = fore != back ? call.mask : nullptr;
    if (needSource && !source) return failWith(ERROR_INVALID_PARAMETER);

    const RECTL& d = call.dest;
    RECTL s = source ? call.sourceRect
                     : RECTL{std::min(d.left, d.right), std::min(d.top, d.bottom), std::max(d.left, d.right), std::max(d.top, d.bottom)};
    Axis x = axisOf(d.left, d.right, s.left, s.right), y = axisOf(d.top, d.bottom, s.top, s.bottom);
    if (x.dest() == 0 || y.dest() == 0 || x.source() == 0 || y.source() == 0) return true;
    const LONG sourceLeft = x.s0, sourceTop = y.s0;
    if (source && (!cut(x, 0, source->sizlBitmap.cx) || !cut(y, 0, source->sizlBitmap.cy))) return true;
    if (mask) {
        // The mask's pixel maskOrigin lies over the source rectangle's first one.
        LONG left = sourceLeft - call.maskOrigin.x, top = sourceTop - call.maskOrigin.y;
        if (!cut(x, left, left + mask->sizlBitmap.cx) || !cut(y, top, top + mask->sizlBitmap.cy)) return true;
    }
    POINTL maskPoint{call.maskOrigin.x + (x.s0 - sourceLeft), call.maskOrigin.y + (y.s0 - sourceTop)};

    RECTL destRect{x.d0, y.d0, x.d1, y.d1}, sourceRect{x.s0, y.s0, x.s1, y.s1};
    RECTL bounds = surfaceBounds(*surface);
    RECTL visible = intersection(destRect, bounds);
    if (isEmpty(visible)) return true;
    try {
        // Described against the rectangle the driver is given: one reaching
        // past the surface is clipped to it, never trivially drawn whole.
        ClipRegion clip = clipForCall(call.clip ? *call.clip : DcClip{}, bounds, &destRect);
        if (clip.drawsNothing()) return true;
        bool needPattern = ropNeedsPattern(fore) || ropNeedsPattern(back);
        Prepared p{call.target, clip, call.xlate, needPattern ? call.brush : nullptr, call.brushOrigin, rop4,
                   surface->iType == STYPE_BITMAP};
        bool stretched = source && (x.dest() != x.source() || y.dest() != y.source() || x.mirror || y.mirror);
        bool done = false;
        if (stretched) {
            // Drivers get a well-ordered source and the mirroring in the destination.
            RECTL driverDest = destRect;
            if (x.mirror) std::swap(driverDest.left, driverDest.right);
            if (y.mirror) std::swap(driverDest.top, driverDest.bottom);
            done = stretchBlit(p, driverDest, source, sourceRect, mask, maskPoint, call.stretchMode, call.colorAdjustment);
        } else {
            done = plainBlit(p, destRect, source, POINTL{sourceRect.left, sourceRect.top}, call.xlate, mask, maskPoint);
        }
        // A driver that refuses need not say why.
        if (!done && GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_NOT_SUPPORTED);
        return done;
    } catch (const std::bad_alloc&) {
        return failWith(ERROR_NOT_ENOUGH_MEMORY);
    }
}

}  // namespace dx::gdi
