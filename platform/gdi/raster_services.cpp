// The engine's raster services on engine bitmaps: each call checks its
// surfaces and rectangles, cuts the work to both bitmaps and the clip, and
// hands it to the raster engine.
#include "raster_blit.h"

#include "brush_object.h"
#include "raster_ops.h"
#include "win/errors.h"

#include <algorithm>

namespace dx::gdi {
namespace {

BOOL fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

RECTL intersect(const RECTL& a, const RECTL& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

RECTL boundsOf(const BitmapView& v) { return {0, 0, v.width, v.height}; }

// The part of rect whose pixels at offset (dx, dy) lie inside v.
RECTL within(const RECTL& rect, const BitmapView& v, LONG dx, LONG dy) {
    return intersect(rect, {-dx, -dy, v.width - dx, v.height - dy});
}

// A brush's pixels: its solid colour, or nullopt for a pattern the engine
// cannot read (a driver's own realisation).
std::optional<BlitPattern> brushPattern(BRUSHOBJ* brush, const POINTL* origin) {
    if (!brush || brush->iSolidColor == 0xffffffffu) return std::nullopt;
    BlitPattern pattern;
    pattern.pixels[0] = brush->iSolidColor;
    if (origin) pattern.origin = *origin;
    return pattern;
}

}  // namespace
}  // namespace dx::gdi

using namespace dx::gdi;

BOOL EngBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclTrg,
               POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush, ULONG rop4) noexcept {
    try {
        auto dest = bitmapView(psoTrg);
        if (!dest || !prclTrg) return fail(ERROR_INVALID_PARAMETER);
        rop4 &= 0xffff;
        BYTE fore = ropForeground(rop4), back = ropBackground(rop4);
        bool needS = ropNeedsSource(fore) || ropNeedsSource(back);
        bool needP = ropNeedsPattern(fore) || ropNeedsPattern(back);
        bool needM = fore != back;
        std::optional<BitmapView> source, mask;
        if (needS && (!pptlSrc || !(source = bitmapView(psoSrc)))) return fail(ERROR_INVALID_PARAMETER);
        if (needM && (!pptlMask || !(mask = bitmapView(psoMask)) || mask->bits != 1)) return fail(ERROR_INVALID_PARAMETER);
        std::optional<BlitPattern> pattern;
        if (needP && !(pattern = brushPattern(pbo, pptlBrush))) return fail(ERROR_NOT_SUPPORTED);

        RECTL rect = *prclTrg;
        RECTL area = intersect(rect, boundsOf(*dest));
        if (source) area = within(area, *source, pptlSrc->x - rect.left, pptlSrc->y - rect.top);
        if (mask) area = within(area, *mask, pptlMask->x - rect.left, pptlMask->y - rect.top);
        if (area.left >= area.right || area.top >= area.bottom) return TRUE;

        PixelTranslator xlate(pxlo, source ? source->bits : 32);
        BlitRequest request;
        request.dest = *dest;
        request.rect = rect;
        request.source = source ? &*source : nullptr;
        if (pptlSrc) request.sourceOrigin = *pptlSrc;
        request.xlate = &xlate;
        request.mask = mask ? &*mask : nullptr;
        if (pptlMask) request.maskOrigin = *pptlMask;
        request.pattern = pattern ? &*pattern : nullptr;
        request.rop4 = rop4;
        rasterBlit(request, clipRectangles(pco, area));
        return TRUE;
    } catch (const std::bad_alloc&) {
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

BOOL EngCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest, POINTL* pptlSrc) noexcept {
    return EngBitBlt(psoDest, psoSrc, nullptr, pco, pxlo, prclDest, pptlSrc, nullptr, nullptr, nullptr, 0xcccc);
}

BOOL EngStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, COLORADJUSTMENT*,
                   POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask, ULONG iMode) noexcept {
    try {
        auto dest = bitmapView(psoDest);
        auto source = bitmapView(psoSrc);
        if (!dest || !source || !prclDest || !prclSrc || iMode < BLACKONWHITE || iMode > HALFTONE) {
            return fail(ERROR_INVALID_PARAMETER);
        }
        std::optional<BitmapView> mask;
        if (psoMask && (!pptlMask || !(mask = bitmapView(psoMask)) || mask->bits != 1)) return fail(ERROR_INVALID_PARAMETER);

        StretchRequest request;
        request.dest = *dest;
        RECTL d = *prclDest, s = *prclSrc;
        // A destination (or source) given right to left or bottom to top mirrors the picture.
        request.mirrorX = (d.left > d.right) != (s.left > s.right);
        request.mirrorY = (d.top > d.bottom) != (s.top > s.bottom);
        request.destRect = {std::min(d.left, d.right), std::min(d.top, d.bottom), std::max(d.left, d.right), std::max(d.top, d.bottom)};
        request.sourceRect = {std::min(s.left, s.right), std::min(s.top, s.bottom), std::max(s.left, s.right), std::max(s.top, s.bottom)};
        const RECTL& sr = request.sourceRect;
        if (sr.left < 0 || sr.top < 0 || sr.right > source->width || sr.bottom > source->height) return fail(ERROR_INVALID_PARAMETER);
        if (mask && (pptlMask->x < 0 || pptlMask->y < 0 || pptlMask->x + (sr.right - sr.left) > mask->width ||
                     pptlMask->y + (sr.bottom - sr.top) > mask->height)) {
            return fail(ERROR_INVALID_PARAMETER);
        }
        RECTL area = intersect(request.destRect, boundsOf(*dest));
        if (area.left >= area.right || area.top >= area.bottom || sr.left >= sr.right || sr.top >= sr.bottom) return TRUE;

        PixelTranslator xlate(pxlo, source->bits);
        request.source = &*source;
        request.xlate = &xlate;
        request.mask = mask ? &*mask : nullptr;
        if (pptlMask) request.maskOrigin = *pptlMask;
        request.mode = iMode;
        if (pptlHTOrg) request.halftoneOrigin = *pptlHTOrg;
        rasterStretch(request, clipRectangles(pco, area));
        return TRUE;
    } catch (const std::bad_alloc&) {
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

// Drivers of this engine version hand EngGradientFill their vertices with
// Red and Blue exchanged; GDI's own fills (rasterGradient) take them as they are.
BOOL EngGradientFill(SURFOBJ* psoDest, CLIPOBJ* pco, XLATEOBJ* pxlo, TRIVERTEX* pVertex, ULONG nVertex, PVOID pMesh, ULONG nMesh,
                     RECTL* prclExtents, POINTL* pptlDitherOrg, ULONG ulMode) noexcept {
    try {
        auto dest = bitmapView(psoDest);
        bool triangles = ulMode == GRADIENT_FILL_TRIANGLE;
        if (!dest || ulMode > GRADIENT_FILL_TRIANGLE || (nVertex && !pVertex) || (nMesh && !pMesh)) return fail(ERROR_INVALID_PARAMETER);
        GradientRequest request;
        request.dest = *dest;
        request.vertices = {pVertex, nVertex};
        if (triangles) {
            request.triangles = {static_cast<const GRADIENT_TRIANGLE*>(pMesh), nMesh};
        } else {
            request.rects = {static_cast<const GRADIENT_RECT*>(pMesh), nMesh};
        }
        request.mode = ulMode;
        request.xlate = pxlo;
        if (pptlDitherOrg) request.ditherOrigin = *pptlDitherOrg;
        request.swapRedBlue = true;
        RECTL area = boundsOf(*dest);
        if (prclExtents) area = intersect(area, *prclExtents);
        if (!rasterGradient(request, clipRectangles(pco, area))) return fail(ERROR_INVALID_PARAMETER);
        return TRUE;
    } catch (const std::bad_alloc&) {
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}
