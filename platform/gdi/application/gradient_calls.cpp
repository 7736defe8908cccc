// GradientFill: the vertices carried to the device and handed to the
// driver's DrvGradientFill, or filled by the engine where it does not take
// them. A turned rectangle is no gradient rectangle: it goes as two
// triangles with its corners' colours.
#include "blit_routing.h"
#include "engine/graphics_driver.h"
#include "engine/rectangles.h"
#include "engine/translation.h"
#include "raster/raster_blit.h"
#include "win/errors.h"
#include "win/gdi_blits.h"

#include <algorithm>
#include <mutex>
#include <vector>

using namespace dx::gdi;

namespace {

BOOL failWith(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// The device mesh of one call.
struct DeviceMesh {
    std::vector<TRIVERTEX> vertices;
    std::vector<GRADIENT_RECT> rects;
    std::vector<GRADIENT_TRIANGLE> triangles;
    ULONG mode = GRADIENT_FILL_RECT_H;
};

bool toDevice(const Matrix& m, const TRIVERTEX& logical, double x, double y, TRIVERTEX& out) {
    PointD p = apply(m, PointD{x, y});
    out = logical;
    return pixelOf(p.x, out.x) && pixelOf(p.y, out.y);
}

// A rectangle's four corners, clockwise from its first vertex, each with
// the colour of the vertex whose edge it lies on.
bool rectangleAsTriangles(const Matrix& m, const TRIVERTEX& a, const TRIVERTEX& b, bool vertical, DeviceMesh& out) {
    ULONG first = static_cast<ULONG>(out.vertices.size());
    const double xs[4] = {double(a.x), double(b.x), double(b.x), double(a.x)};
    const double ys[4] = {double(a.y), double(a.y), double(b.y), double(b.y)};
    for (int i = 0; i < 4; ++i) {
        bool nearA = vertical ? i < 2 : (i == 0 || i == 3);
        TRIVERTEX corner;
        if (!toDevice(m, nearA ? a : b, xs[i], ys[i], corner)) return false;
        out.vertices.push_back(corner);
    }
    out.triangles.push_back(GRADIENT_TRIANGLE{first, first + 1, first + 2});
    out.triangles.push_back(GRADIENT_TRIANGLE{first, first + 2, first + 3});
    return true;
}

// False with ERROR_INVALID_PARAMETER for an index beyond the vertices or a
// point beyond the device.
bool deviceMesh(const Matrix& m, const TRIVERTEX* vertices, ULONG count, const void* mesh, ULONG meshCount, ULONG mode,
                DeviceMesh& out) {
    out.mode = mode;
    if (mode == GRADIENT_FILL_TRIANGLE) {
        auto* triangles = static_cast<const GRADIENT_TRIANGLE*>(mesh);
        for (ULONG i = 0; i < count; ++i) {
            TRIVERTEX v;
            if (!toDevice(m, vertices[i], vertices[i].x, vertices[i].y, v)) return false;
            out.vertices.push_back(v);
        }
        for (ULONG i = 0; i < meshCount; ++i) {
            const GRADIENT_TRIANGLE& t = triangles[i];
            if (t.Vertex1 >= count || t.Vertex2 >= count || t.Vertex3 >= count) return false;
            out.triangles.push_back(t);
        }
        return true;
    }
    auto* rects = static_cast<const GRADIENT_RECT*>(mesh);
    bool turned = m.m12 != 0 || m.m21 != 0;
    if (turned) out.mode = GRADIENT_FILL_TRIANGLE;
    for (ULONG i = 0; i < meshCount; ++i) {
        const GRADIENT_RECT& r = rects[i];
        if (r.UpperLeft >= count || r.LowerRight >= count) return false;
        if (turned) {
            if (!rectangleAsTriangles(m, vertices[r.UpperLeft], vertices[r.LowerRight], mode == GRADIENT_FILL_RECT_V, out)) {
                return false;
            }
            continue;
        }
        ULONG first = static_cast<ULONG>(out.vertices.size());
        TRIVERTEX a, b;
        const TRIVERTEX& la = vertices[r.UpperLeft];
        const TRIVERTEX& lb = vertices[r.LowerRight];
        if (!toDevice(m, la, la.x, la.y, a) || !toDevice(m, lb, lb.x, lb.y, b)) return false;
        out.vertices.push_back(a);
        out.vertices.push_back(b);
        out.rects.push_back(GRADIENT_RECT{first, first + 1});
    }
    return true;
}

// The colours of the vertices are 0x00BBGGRR ones.
class RgbTranslation {
public:
    explicit RgbTranslation(HPALETTE target) : rgb_(EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0)) {
        if (rgb_) translation_ = translationCreate(rgb_, target);
    }
    ~RgbTranslation() {
        if (rgb_) EngDeletePalette(rgb_);
    }
    RgbTranslation(const RgbTranslation&) = delete;
    RgbTranslation& operator=(const RgbTranslation&) = delete;
    XLATEOBJ* xo() const { return translation_ ? &translation_->xo : nullptr; }

private:
    HPALETTE rgb_;
    std::unique_ptr<Translation> translation_;
};

bool fillOnDevice(const DrawingTarget& target, const DcClip& dcClip, DeviceMesh& mesh) {
    SURFOBJ* surface = target.surface;
    GradientRequest bounds;
    bounds.vertices = mesh.vertices;
    bounds.rects = mesh.rects;
    bounds.triangles = mesh.triangles;
    RECTL extents = gradientBounds(bounds);
    // Rectangles end before their right and bottom edge; a triangle reaches
    // the pixel its last vertex lies in.
    if (mesh.mode == GRADIENT_FILL_TRIANGLE) ++extents.right, ++extents.bottom;
    RECTL whole = surfaceBounds(*surface);
    RECTL visible = intersection(extents, whole);
    if (isEmpty(visible)) return true;
    // Described against the extents the driver is given, as a blit's clip is.
    ClipRegion clip = clipForCall(dcClip, whole, &extents);
    if (clip.drawsNothing()) return true;
    RgbTranslation xlate(target.palette);
    POINTL dither{0, 0};
    void* meshData = mesh.mode == GRADIENT_FILL_TRIANGLE ? static_cast<void*>(mesh.triangles.data()) : mesh.rects.data();
    ULONG meshCount = static_cast<ULONG>(mesh.mode == GRADIENT_FILL_TRIANGLE ? mesh.triangles.size() : mesh.rects.size());
    ULONG vertexCount = static_cast<ULONG>(mesh.vertices.size());
    if (surface->iType != STYPE_BITMAP && (target.hooks & HOOK_GRADIENTFILL) && target.driver) {
        if (auto fill = target.driver->function<PFN_DrvGradientFill>(INDEX_DrvGradientFill)) {
            std::vector<TRIVERTEX> vertices = mesh.vertices;  // the driver's own copy
            RECTL asked = extents;
            POINTL origin = dither;
            if (fill(surface, &clip.co, xlate.xo(), vertices.data(), vertexCount, meshData, meshCount, &asked, &origin, mesh.mode)) {
                return true;
            }
        }
    }
    return gradientFillSurface(surface, &clip.co, xlate.xo(), mesh.vertices.data(), vertexCount, meshData, meshCount, &extents,
                               &dither, mesh.mode, false) != FALSE;
}

}  // namespace

BOOL GradientFill(HDC hdc, TRIVERTEX* pVertex, ULONG nVertex, PVOID pMesh, ULONG nMesh, ULONG ulMode) noexcept {
    auto dc = dcGet(hdc);
    if (!dc) return FALSE;
    ULONG mode = ulMode & GRADIENT_FILL_OP_FLAG;
    if (mode > GRADIENT_FILL_TRIANGLE || !pVertex || !pMesh || nVertex == 0) return failWith(ERROR_INVALID_PARAMETER);
    try {
        std::lock_guard guard(dc->lock);
        DrawingTarget target = dc->drawingTarget();
        if (!target.surface) return failWith(ERROR_INVALID_HANDLE);
        DeviceMesh mesh;
        // A rectangle's corners are the edges of its pixels; a triangle's are points.
        const Matrix m = mode == GRADIENT_FILL_TRIANGLE ? dc->state.toDevice() : dc->state.edgesToDevice();
        if (!deviceMesh(m, pVertex, nVertex, pMesh, nMesh, mode, mesh)) return failWith(ERROR_INVALID_PARAMETER);
        if (mesh.rects.empty() && mesh.triangles.empty()) return TRUE;
        if (fillOnDevice(target, dc->state.clip, mesh)) return TRUE;
        if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    } catch (const std::bad_alloc&) {
        return failWith(ERROR_NOT_ENOUGH_MEMORY);
    }
}
