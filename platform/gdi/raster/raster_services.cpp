// The engine's raster services: each call checks its surfaces and
// rectangles, cuts the work to the bitmaps and the clip, and hands it to
// the raster engine, on an engine bitmap directly or on a device surface
// band by band.
#include "gradient_fills.h"
#include "raster_blit.h"

#include "engine/brush_object.h"
#include "engine/clip_region.h"
#include "engine/graphics_driver.h"
#include "engine/rectangles.h"
#include "engine/region.h"
#include "raster_ops.h"
#include "win/errors.h"
#include "win/sysinfo.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace dx::gdi {
namespace {

BOOL fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

RECTL shifted(RECTL r, POINTL by) { return {r.left - by.x, r.top - by.y, r.right - by.x, r.bottom - by.y}; }
POINTL shifted(POINTL p, POINTL by) { return {p.x - by.x, p.y - by.y}; }

// The part of rect whose pixels at offset (dx, dy) lie inside v.
RECTL within(const RECTL& rect, const BitmapView& v, LONG dx, LONG dy) {
    return intersection(rect, {-dx, -dy, v.width - dx, v.height - dy});
}

// A brush's pixels: its solid colour, or a hatch or pattern GDI made; nullopt
// for a pattern the engine cannot read (a driver's own realisation).
std::optional<BlitPattern> brushPattern(BRUSHOBJ* brush, const POINTL* origin) {
    if (!brush) return std::nullopt;
    BlitPattern pattern;
    if (origin) pattern.origin = *origin;
    if (brush->iSolidColor != 0xffffffffu) {
        pattern.pixels[0] = brush->iSolidColor;
        return pattern;
    }
    const EnginePattern* pixels = enginePatternOf(brush);
    if (!pixels) return std::nullopt;
    pattern.width = pixels->width, pattern.height = pixels->height;
    pattern.pixels = pixels->pixels;
    return pattern;
}

// The largest band of a device surface the engine draws at once.
constexpr ULONGLONG kBandBytes = 4u << 20;

using CopyBitsFunction = BOOL (*)(SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*);

// The memory the bands of a call share, kept by the thread from call to
// call: a band as large as kBandBytes is fresh pages from the system each
// time it is allocated, and faulting them in cost more than drawing a
// gradient into them. A call made while the thread's buffer is lent (a
// driver's DrvCopyBits that hands a band back to the engine) gets its own.
class BandBuffer {
public:
    explicit BandBuffer(size_t bytes) {
        Kept& kept = keptBuffer();
        if (kept.lent) {
            own_.resize(bytes);
            data_ = own_.data();
            return;
        }
        if (kept.bytes.size() < bytes) {
            kept.bytes = {};
            kept.bytes.resize(bytes);
        }
        kept.lent = true;
        kept_ = &kept;
        data_ = kept.bytes.data();
    }
    ~BandBuffer() {
        if (kept_) kept_->lent = false;
    }
    BandBuffer(const BandBuffer&) = delete;
    BandBuffer& operator=(const BandBuffer&) = delete;
    BYTE* data() const { return data_; }

private:
    struct Kept {
        std::vector<BYTE> bytes;
        bool lent = false;
    };
    static Kept& keptBuffer() {
        thread_local Kept kept;
        return kept;
    }
    Kept* kept_ = nullptr;
    std::vector<BYTE> own_;
    BYTE* data_ = nullptr;
};

// Draws into a view: its pixel (x, y) is the target's (x + shift.x, y + shift.y);
// the clips are in the view's coordinates.
using Draw = std::function<void(const BitmapView& view, POINTL shift, std::span<const RECTL> clips)>;

// How a band of a device surface starts before the drawing.
enum class BandStart {
    White,        // erased
    Destination,  // read from the device: the drawing reads what is there
    Overwritten,  // the drawing writes every pixel of its clips: only the
                  // pixels of a band outside them are erased
};

// White over the pixels of a band outside `drawn` (in the band's own
// coordinates, not overlapping), which the drawing writes itself.
void eraseOutside(SURFOBJ* band, std::span<const RECTL> drawn) {
    RECTL all = surfaceBounds(*band);
    Region rest(all), inside;
    if (!Region::fromRectangles(drawn, inside) || !rest.subtract(inside)) {
        EngEraseSurface(band, &all, 0xffffffffu);
        return;
    }
    for (RECTL r : rest.rectangles()) EngEraseSurface(band, &r, 0xffffffffu);
}

// A device surface drawn in bands of its format: each band started as
// `start` says, drawn, and returned by DrvCopyBits clipped to the pixels the
// call may write, and to `coverage` where the drawing colours only those of
// its bounds. The bands share one buffer, never zeroed: each band is
// read, erased or drawn whole before it goes out. Only DrvCopyBits is
// called, so no driver hook can lead back here.
BOOL drawInBands(SURFOBJ* device, const std::vector<RECTL>& clips, const RECTL& area, BandStart start, const Draw& draw,
                 const Region* coverage) {
    EngineDevice* engine = deviceGet(device->hdev);
    CopyBitsFunction copyBits =
        engine && engine->driver ? engine->driver->function<CopyBitsFunction>(INDEX_DrvCopyBits) : nullptr;
    ULONG stride = scanBytes(device->iBitmapFormat, area.right - area.left);
    if (!copyBits || stride == 0) return fail(ERROR_NOT_SUPPORTED);
    LONG rows = static_cast<LONG>(std::min<ULONGLONG>(std::max<ULONGLONG>(1, kBandBytes / stride), area.bottom - area.top));
    const BandBuffer memory(static_cast<size_t>(stride) * static_cast<size_t>(rows));
    BYTE* buffer = memory.data();
    for (LONG top = area.top; top < area.bottom; top += rows) {
        RECTL band{area.left, top, area.right, std::min<LONG>(top + rows, area.bottom)};
        std::vector<RECTL> written;
        for (const RECTL& c : clips) {
            RECTL part = intersection(c, band);
            if (!isEmpty(part)) written.push_back(part);
        }
        if (coverage && !written.empty()) {
            Region covered;
            if (!Region::fromRectangles(written, covered) || !covered.intersect(*coverage)) return fail(ERROR_NOT_ENOUGH_MEMORY);
            written = covered.rectangles();
        }
        if (written.empty()) continue;
        SIZEL size{band.right - band.left, band.bottom - band.top};
        HSURF handle = reinterpret_cast<HSURF>(
            EngCreateBitmap(size, static_cast<LONG>(stride), device->iBitmapFormat, BMF_TOPDOWN, buffer));
        if (!handle) return FALSE;
        SURFOBJ* so = EngLockSurface(handle);
        RECTL all{0, 0, size.cx, size.cy};
        POINTL corner{band.left, band.top}, zero{0, 0};
        BOOL ok = TRUE;
        std::vector<RECTL> local;
        for (const RECTL& w : written) local.push_back(shifted(w, corner));
        if (start == BandStart::Destination) {
            ok = copyBits(so, device, nullptr, nullptr, &all, &corner);
        } else if (start == BandStart::White) {
            EngEraseSurface(so, &all, 0xffffffffu);
        } else if (written.size() != 1 || !sameRectangle(written.front(), band)) {
            eraseOutside(so, local);
        }
        if (ok) {
            draw(*bitmapView(so), corner, local);
            ClipRegion clip(written);
            ok = copyBits(device, so, &clip.co, nullptr, &band, &zero);
        }
        EngUnlockSurface(so);
        EngDeleteSurface(handle);
        if (!ok) return FALSE;
    }
    return TRUE;
}

// Draws on an engine bitmap, or on a device surface in bands. area is in
// the target and already cut to what the call's sources allow.
BOOL drawOnTarget(SURFOBJ* target, CLIPOBJ* clip, RECTL area, BandStart start, const Draw& draw,
                  const Region* coverage = nullptr) {
    area = intersection(area, surfaceBounds(*target));
    if (isEmpty(area)) return TRUE;
    std::vector<RECTL> clips = clipRectangles(clip, area);
    if (target->iType == STYPE_BITMAP) {
        draw(*bitmapView(target), POINTL{0, 0}, clips);
        return TRUE;
    }
    if (clips.empty()) return TRUE;
    RECTL bounds = clips.front();
    for (const RECTL& c : clips) {
        bounds = {std::min(bounds.left, c.left), std::min(bounds.top, c.top), std::max(bounds.right, c.right), std::max(bounds.bottom, c.bottom)};
    }
    return drawInBands(target, clips, bounds, start, draw, coverage);
}

// A surface the services draw on: an engine bitmap of a format they know,
// or a device surface of one.
bool drawable(const SURFOBJ* so) {
    if (!so) return false;
    if (so->iType == STYPE_BITMAP) return bitmapView(so).has_value();
    return so->iType == STYPE_DEVICE && scanBytes(so->iBitmapFormat, 1) != 0 && so->sizlBitmap.cx > 0 && so->sizlBitmap.cy > 0;
}

}  // namespace
}  // namespace dx::gdi

using namespace dx::gdi;

BOOL EngBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclTrg,
               POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush, ULONG rop4) noexcept {
    try {
        if (!drawable(psoTrg) || !prclTrg) return fail(ERROR_INVALID_PARAMETER);
        rop4 &= 0xffff;
        BYTE fore = ropForeground(rop4), back = ropBackground(rop4);
        bool needS = ropNeedsSource(fore) || ropNeedsSource(back);
        bool needP = ropNeedsPattern(fore) || ropNeedsPattern(back);
        bool needM = fore != back;
        bool needD = ropNeedsDestination(fore) || ropNeedsDestination(back) || needM;
        std::optional<BitmapView> source, mask;
        std::vector<BYTE> decoded;
        if (needS && (!pptlSrc || !(source = readableView(psoSrc, decoded)))) return fail(ERROR_INVALID_PARAMETER);
        if (needM && (!pptlMask || !(mask = bitmapView(psoMask)) || mask->bits != 1)) return fail(ERROR_INVALID_PARAMETER);
        std::optional<BlitPattern> pattern;
        if (needP && !(pattern = brushPattern(pbo, pptlBrush))) return fail(ERROR_NOT_SUPPORTED);

        const RECTL rect = *prclTrg;
        RECTL area = rect;
        if (source) area = within(area, *source, pptlSrc->x - rect.left, pptlSrc->y - rect.top);
        if (mask) area = within(area, *mask, pptlMask->x - rect.left, pptlMask->y - rect.top);

        PixelTranslator xlate(pxlo, source ? source->bits : 32);
        return drawOnTarget(psoTrg, pco, area, needD ? BandStart::Destination : BandStart::White, [&](const BitmapView& view, POINTL shift, std::span<const RECTL> clips) {
            BlitPattern moved;
            if (pattern) {
                moved = *pattern;
                moved.origin = shifted(pattern->origin, shift);
            }
            BlitRequest request;
            request.dest = view;
            request.rect = shifted(rect, shift);
            request.source = source ? &*source : nullptr;
            if (pptlSrc) request.sourceOrigin = *pptlSrc;
            request.xlate = &xlate;
            request.mask = mask ? &*mask : nullptr;
            if (pptlMask) request.maskOrigin = *pptlMask;
            request.pattern = pattern ? &moved : nullptr;
            request.rop4 = rop4;
            rasterBlit(request, clips);
        });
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
        std::vector<BYTE> decoded;
        auto source = readableView(psoSrc, decoded);
        if (!drawable(psoDest) || !source || !prclDest || !prclSrc || iMode < BLACKONWHITE || iMode > HALFTONE) {
            return fail(ERROR_INVALID_PARAMETER);
        }
        std::optional<BitmapView> mask;
        if (psoMask && (!pptlMask || !(mask = bitmapView(psoMask)) || mask->bits != 1)) return fail(ERROR_INVALID_PARAMETER);

        RECTL d = *prclDest, s = *prclSrc;
        // A destination (or source) given right to left or bottom to top mirrors the picture.
        bool mirrorX = (d.left > d.right) != (s.left > s.right), mirrorY = (d.top > d.bottom) != (s.top > s.bottom);
        RECTL destRect{std::min(d.left, d.right), std::min(d.top, d.bottom), std::max(d.left, d.right), std::max(d.top, d.bottom)};
        RECTL sr{std::min(s.left, s.right), std::min(s.top, s.bottom), std::max(s.left, s.right), std::max(s.top, s.bottom)};
        if (sr.left < 0 || sr.top < 0 || sr.right > source->width || sr.bottom > source->height) return fail(ERROR_INVALID_PARAMETER);
        if (mask && (pptlMask->x < 0 || pptlMask->y < 0 || pptlMask->x + (sr.right - sr.left) > mask->width ||
                     pptlMask->y + (sr.bottom - sr.top) > mask->height)) {
            return fail(ERROR_INVALID_PARAMETER);
        }
        if (isEmpty(sr)) return TRUE;

        PixelTranslator xlate(pxlo, source->bits);
        POINTL halftone = pptlHTOrg ? *pptlHTOrg : POINTL{0, 0};
        return drawOnTarget(psoDest, pco, destRect, mask ? BandStart::Destination : BandStart::White, [&](const BitmapView& view, POINTL shift, std::span<const RECTL> clips) {
            StretchRequest request;
            request.dest = view;
            request.destRect = shifted(destRect, shift);
            request.mirrorX = mirrorX, request.mirrorY = mirrorY;
            request.source = &*source;
            request.sourceRect = sr;
            request.xlate = &xlate;
            request.mask = mask ? &*mask : nullptr;
            if (pptlMask) request.maskOrigin = *pptlMask;
            request.mode = iMode;
            request.halftoneOrigin = shifted(halftone, shift);
            rasterStretch(request, clips);
        });
    } catch (const std::bad_alloc&) {
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

namespace dx::gdi {

BOOL gradientFillSurface(SURFOBJ* psoDest, CLIPOBJ* pco, XLATEOBJ* pxlo, TRIVERTEX* pVertex, ULONG nVertex, PVOID pMesh, ULONG nMesh,
                         RECTL* prclExtents, POINTL* pptlDitherOrg, ULONG ulMode, bool swapRedBlue) {
    try {
        bool triangles = ulMode == GRADIENT_FILL_TRIANGLE;
        if (!drawable(psoDest) || ulMode > GRADIENT_FILL_TRIANGLE || (nVertex && !pVertex) || (nMesh && !pMesh)) {
            return fail(ERROR_INVALID_PARAMETER);
        }
        GradientRequest request;
        request.vertices = {pVertex, nVertex};
        if (triangles) {
            request.triangles = {static_cast<const GRADIENT_TRIANGLE*>(pMesh), nMesh};
        } else {
            request.rects = {static_cast<const GRADIENT_RECT*>(pMesh), nMesh};
        }
        request.mode = ulMode;
        request.xlate = pxlo;
        request.swapRedBlue = swapRedBlue;
        if (!gradientMeshValid(request)) return fail(ERROR_INVALID_PARAMETER);
        POINTL dither = pptlDitherOrg ? *pptlDitherOrg : POINTL{0, 0};
        RECTL area = gradientBounds(request);
        if (prclExtents) area = intersection(area, *prclExtents);
        if (std::optional<bool> filled = gradientAsFills(psoDest, pco, pxlo, request, area)) return *filled ? TRUE : FALSE;
        std::vector<TRIVERTEX> moved(pVertex, pVertex + nVertex);
        // One rectangle fills all it is cut to; triangles and several
        // rectangles leave pixels of their bounds as they were. On a device,
        // the white a band keeps around triangles must not go out over what
        // is already drawn there: the bands go back cut to the pixels the
        // triangles colour, which they then fill whole too.
        std::optional<Region> coverage;
        if (triangles && psoDest->iType != STYPE_BITMAP) {
            coverage.emplace();
            if (!Region::fromRectangles(gradientCoverage(request, area), *coverage)) return fail(ERROR_NOT_ENOUGH_MEMORY);
        }
        const BandStart start = (!triangles && nMesh == 1) || coverage ? BandStart::Overwritten : BandStart::White;
        return drawOnTarget(psoDest, pco, area, start, [&](const BitmapView& view, POINTL shift, std::span<const RECTL> clips) {
            for (ULONG i = 0; i < nVertex; ++i) moved[i].x = pVertex[i].x - shift.x, moved[i].y = pVertex[i].y - shift.y;
            GradientRequest band = request;
            band.dest = view;
            band.vertices = moved;
            band.ditherOrigin = shifted(dither, shift);
            rasterGradient(band, clips);
        }, coverage ? &*coverage : nullptr);
    } catch (const std::bad_alloc&) {
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

}  // namespace dx::gdi

namespace {

bool windows2000() {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    return GetVersionExW(&info) && info.dwMajorVersion == 5 && info.dwMinorVersion == 0;
}

}  // namespace

// Windows 2000's engine reads a driver's vertices with Red and Blue
// exchanged, so its drivers hand them over that way; later engines, and
// GDI's own fills everywhere, take them as they are.
BOOL EngGradientFill(SURFOBJ* psoDest, CLIPOBJ* pco, XLATEOBJ* pxlo, TRIVERTEX* pVertex, ULONG nVertex, PVOID pMesh, ULONG nMesh,
                     RECTL* prclExtents, POINTL* pptlDitherOrg, ULONG ulMode) noexcept {
    return gradientFillSurface(psoDest, pco, pxlo, pVertex, nVertex, pMesh, nMesh, prclExtents, pptlDitherOrg, ulMode,
                               windows2000());
}
