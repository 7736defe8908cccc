// Gradients on a device as solid fills through the driver's own hooks: a
// rectangle as one DrvBitBlt for each colour (on a device that prints grey,
// each grey) it passes through, a triangle whose colours lie on one line as
// bands at most a pixel wide along its shading, those of one colour run
// together, each a DrvFillPath of one colour. A printer draws those as a
// few fills where the pixels of a band would go out as an image. What fills cannot say (a clip of many
// rectangles, colours dithered to a palette, a triangle shaded in two
// directions) is left to the raster.
#include "gradient_fills.h"

#include "engine/breakdown.h"
#include "engine/brush_object.h"
#include "engine/clip_region.h"
#include "engine/engine_objects.h"
#include "engine/rectangles.h"
#include "engine/translation.h"
#include "gradient_colours.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace dx::gdi {
namespace {

// The device and its hooks, and what every fill of one call shares.
struct FillCall {
    SURFOBJ* surface = nullptr;
    FallbackCall fallback;
    PFN_DrvBitBlt bitBlt = nullptr;
    XLATEOBJ* xlate = nullptr;
    bool grey = false;
    bool swap = false;
    RECTL limit{};  // the clip, the extents and the surface together
};

// A device colour for a colour (0x00BBGGRR), as the raster would write it.
ULONG deviceColour(const FillCall& call, COLORREF rgb) {
    if (!call.xlate) return ((rgb & 0xff) << 16) | (rgb & 0xff00) | ((rgb >> 16) & 0xff);
    return XLATEOBJ_iXlate(call.xlate, rgb);
}

// One rectangle of one colour: the driver's blit with the brush as pattern,
// else the engine's, which bands it.
bool fillRectangle(const FillCall& call, RECTL rect, COLORREF rgb) {
    rect = intersection(rect, call.limit);
    if (isEmpty(rect)) return true;
    BrushObject brush;
    brush.bo.iSolidColor = deviceColour(call, rgb);
    brush.color = rgb;
    CLIPOBJ* whole = &call.fallback.clip->co;
    POINTL origin{0, 0};
    if (call.bitBlt && call.bitBlt(call.surface, nullptr, nullptr, whole, nullptr, &rect, nullptr, nullptr, &brush.bo,
                                   &origin, 0xF0F0)) {
        return true;
    }
    return EngBitBlt(call.surface, nullptr, nullptr, whole, nullptr, &rect, nullptr, nullptr, &brush.bo, &origin,
                     0xF0F0) != FALSE;
}

// A rectangle gradient: the columns (or rows) it shades cut into runs of one
// colour, or on a grey device of one grey, each run one fill of the colour
// at its middle.
bool fillGradientRectangle(const FillCall& call, ULONG mode, const TRIVERTEX& a, const TRIVERTEX& b) {
    const RECTL box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    const RECTL visible = intersection(box, call.limit);
    if (isEmpty(visible)) return true;
    const bool vertical = mode == GRADIENT_FILL_RECT_V;
    const GradientRgb ca = vertexColor(a, call.swap), cb = vertexColor(b, call.swap);
    const double from = vertical ? a.y : a.x, span = vertical ? double(b.y) - a.y : double(b.x) - a.x;
    auto colourAt = [&](LONG at) { return toColorRef(mix(ca, cb, std::clamp((at + 0.5 - from) / span, 0.0, 1.0))); };
    auto keyOf = [&](COLORREF c) { return call.grey ? static_cast<COLORREF>(greyOf(c)) : c; };
    const LONG first = vertical ? visible.top : visible.left, end = vertical ? visible.bottom : visible.right;
    auto runRect = [&](LONG from, LONG to) {
        return vertical ? RECTL{visible.left, from, visible.right, to} : RECTL{from, visible.top, to, visible.bottom};
    };
    LONG start = first;
    COLORREF key = keyOf(colourAt(first));
    for (LONG at = first + 1; at <= end; ++at) {
        if (at < end && keyOf(colourAt(at)) == key) continue;
        // A run reaches one pixel into the next, which paints over it: a
        // printer's fill ends on its last pixel's edge, so runs that only
        // abut would leave a hairline between them where that edge falls.
        const LONG reach = at < end ? at + 1 : at;
        if (!fillRectangle(call, runRect(start, reach), colourAt(start + (at - 1 - start) / 2))) return false;
        if (at < end) start = at, key = keyOf(colourAt(at));
    }
    return true;
}

struct Point {
    double x, y;
};

// A value that varies linearly over the plane: a channel across a triangle.
struct Plane {
    double a = 0, b = 0, c = 0;
    double at(const Point& p) const { return a * p.x + b * p.y + c; }
};

Plane planeThrough(const std::array<Point, 3>& p, const std::array<double, 3>& v) {
    const double den = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
    Plane plane;
    plane.a = ((v[1] - v[0]) * (p[2].y - p[0].y) - (v[2] - v[0]) * (p[1].y - p[0].y)) / den;
    plane.b = ((p[1].x - p[0].x) * (v[2] - v[0]) - (p[2].x - p[0].x) * (v[1] - v[0])) / den;
    plane.c = v[0] - plane.a * p[0].x - plane.b * p[0].y;
    return plane;
}

using Polygon = std::vector<Point>;

// The part of a convex polygon where f - level is at least 0 (keepAbove)
// or below it. A cut point is worked out from the edge's ends in the
// polygon's order, so two pieces cut along one line share their corners.
Polygon cut(const Polygon& polygon, const Plane& f, double level, bool keepAbove) {
    Polygon out;
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
        const Point& p = polygon[i];
        const Point& q = polygon[(i + 1) % n];
        const double fp = f.at(p) - level, fq = f.at(q) - level;
        const bool pIn = keepAbove ? fp >= 0 : fp < 0, qIn = keepAbove ? fq >= 0 : fq < 0;
        if (pIn) out.push_back(p);
        if (pIn != qIn) {
            const double t = fp / (fp - fq);
            out.push_back({p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t});
        }
    }
    return out;
}

Polygon cutToRectangle(Polygon polygon, const RECTL& r) {
    const Plane x{1, 0, 0}, y{0, 1, 0};
    polygon = cut(polygon, x, r.left, true);
    polygon = cut(polygon, x, r.right, false);
    polygon = cut(polygon, y, r.top, true);
    return cut(polygon, y, r.bottom, false);
}

// One convex piece of one colour, in sixteenths of a pixel.
bool fillPiece(const FillCall& call, const Polygon& piece, COLORREF rgb) {
    if (piece.size() < 3) return true;
    PathObject path;
    auto fix = [](const Point& p) { return POINTFIX{static_cast<FIX>(std::lround(p.x * 16)), static_cast<FIX>(std::lround(p.y * 16))}; };
    path.moveTo(fix(piece.front()));
    for (size_t i = 1; i < piece.size(); ++i) path.lineTo(fix(piece[i]));
    path.closeFigure();
    path.finish();
    BrushObject brush;
    brush.bo.iSolidColor = deviceColour(call, rgb);
    brush.color = rgb;
    FallbackCall fallback = call.fallback;
    fallback.brush = &brush.bo;
    return fillPath(fallback, path, FP_WINDINGMODE);
}

// A triangle's colours as a function of one linear value u across it: the
// channel that varies most is u, each other channel slope * u + offset.
// Only a triangle whose colours lie on one line (two vertices of one
// colour, say) has one; the others shade in two directions, and their
// pieces of one colour would be past counting.
struct TriangleShading {
    Plane u;
    std::array<double, 3> slope{}, offset{};
    COLORREF at(double value) const {
        return toColorRef({slope[0] * value + offset[0], slope[1] * value + offset[1], slope[2] * value + offset[2]});
    }
};

std::array<Point, 3> cornersOf(const TRIVERTEX& v1, const TRIVERTEX& v2, const TRIVERTEX& v3) {
    return {Point{double(v1.x), double(v1.y)}, Point{double(v2.x), double(v2.y)}, Point{double(v3.x), double(v3.y)}};
}

std::optional<TriangleShading> shadingOf(const TRIVERTEX& v1, const TRIVERTEX& v2, const TRIVERTEX& v3, bool swap) {
    const std::array<Point, 3> p = cornersOf(v1, v2, v3);
    const double area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
    if (area == 0) return std::nullopt;
    const std::array<GradientRgb, 3> c{vertexColor(v1, swap), vertexColor(v2, swap), vertexColor(v3, swap)};
    const std::array<Plane, 3> channels{planeThrough(p, {c[0].r, c[1].r, c[2].r}), planeThrough(p, {c[0].g, c[1].g, c[2].g}),
                                        planeThrough(p, {c[0].b, c[1].b, c[2].b})};
    auto length = [](const Plane& f) { return std::hypot(f.a, f.b); };
    size_t most = 0;
    for (size_t i = 1; i < 3; ++i) most = length(channels[i]) > length(channels[most]) ? i : most;
    TriangleShading s;
    s.u = channels[most];
    const double steepest = length(s.u);
    for (size_t i = 0; i < 3; ++i) {
        const Plane& f = channels[i];
        // Parallel to u within a hundredth of a level across the page's width.
        if (steepest > 0 && std::abs(f.a * s.u.b - f.b * s.u.a) / steepest > 1e-6) return std::nullopt;
        s.slope[i] = steepest > 0 ? (f.a * s.u.a + f.b * s.u.b) / (steepest * steepest) : 0;
        s.offset[i] = f.c - s.slope[i] * s.u.c;
    }
    return s;
}

// Where a triangle's bands may be cut: where w is a whole number. w grows
// by one a pixel along the axis the shading changes faster along and is
// that axis's coordinate where the other is 0, so on a shading along x (or
// y) a band is whole columns (or rows) of pixels, and in any direction at
// most a pixel wide along the shading; a band of colours too many for its
// pixels takes the colour at its pixel's centre, as the raster would.
struct PixelSteps {
    Plane w;
    double uAtZero = 0, uPerStep = 0;  // u = uAtZero + uPerStep * w
};

std::optional<PixelSteps> pixelStepsOf(const Plane& u) {
    const double along = std::abs(u.a) >= std::abs(u.b) ? u.a : u.b;
    if (along == 0) return std::nullopt;  // one colour throughout
    return PixelSteps{Plane{u.a / along, u.b / along, 0}, u.c, along};
}

// A triangle of colours along one line: bands a pixel wide along its
// shading, each the colour at its pixel's centre, those of one colour (on
// a grey device, of one grey) run together into one fill.
bool fillGradientTriangle(const FillCall& call, const TRIVERTEX& v1, const TRIVERTEX& v2, const TRIVERTEX& v3) {
    const std::optional<TriangleShading> shading = shadingOf(v1, v2, v3, call.swap);
    if (!shading) return true;  // no inside
    const std::array<Point, 3> corners = cornersOf(v1, v2, v3);
    Polygon rest = cutToRectangle(Polygon(corners.begin(), corners.end()), call.limit);
    if (rest.size() < 3) return true;
    const std::optional<PixelSteps> steps = pixelStepsOf(shading->u);
    if (!steps) return fillPiece(call, rest, shading->at(shading->u.at(rest.front())));
    double low = steps->w.at(rest.front()), high = low;
    for (const Point& p : rest) low = std::min(low, steps->w.at(p)), high = std::max(high, steps->w.at(p));
    // The pixels [first, end) along w that the rest touches, each coloured at its centre.
    const double first = std::floor(low), end = std::max(first + 1, std::ceil(high));
    auto colourAt = [&](double step) { return shading->at(steps->uAtZero + steps->uPerStep * (step + 0.5)); };
    auto keyOf = [&](COLORREF c) { return call.grey ? static_cast<COLORREF>(greyOf(c)) : c; };
    double start = first;
    COLORREF key = keyOf(colourAt(first));
    for (double at = first + 1; at <= end; ++at) {
        if (at < end && keyOf(colourAt(at)) == key) continue;
        const Polygon piece = at < end ? cut(rest, steps->w, at, false) : rest;
        if (at < end) rest = cut(rest, steps->w, at, true);
        if (!fillPiece(call, piece, colourAt(start + std::floor((at - 1 - start) / 2)))) return false;
        if (at < end) start = at, key = keyOf(colourAt(at));
    }
    return true;
}

// A triangle without inside: nothing to draw, whatever its colours.
bool flat(const TRIVERTEX& v1, const TRIVERTEX& v2, const TRIVERTEX& v3) {
    return (LONGLONG{v2.x} - v1.x) * (LONGLONG{v3.y} - v1.y) == (LONGLONG{v3.x} - v1.x) * (LONGLONG{v2.y} - v1.y);
}

// Whether the colours go to the device as they are: not dithered to an
// indexed palette.
bool plainColours(XLATEOBJ* xlate) {
    const Translation* t = translationFromObject(xlate);
    return !t || !t->target || t->target->mode != PAL_INDEXED;
}

}  // namespace

std::optional<bool> gradientAsFills(SURFOBJ* so, CLIPOBJ* clip, XLATEOBJ* xlate, const GradientRequest& request,
                                    const RECTL& area) {
    if (!so || so->iType != STYPE_DEVICE || (so->iBitmapFormat != BMF_24BPP && so->iBitmapFormat != BMF_32BPP)) return std::nullopt;
    if (!plainColours(xlate)) return std::nullopt;
    const Surface* surface = surfaceFromObject(so);
    const EngineDevice* device = deviceGet(so->hdev);
    if (!surface || !device || !device->driver) return std::nullopt;
    for (const GRADIENT_TRIANGLE& t : request.triangles) {
        const TRIVERTEX &v1 = request.vertices[t.Vertex1], &v2 = request.vertices[t.Vertex2], &v3 = request.vertices[t.Vertex3];
        if (!shadingOf(v1, v2, v3, request.swapRedBlue) && !flat(v1, v2, v3)) return std::nullopt;
    }
    FillCall call;
    call.surface = so;
    call.grey = device->printsGrey;
    call.swap = request.swapRedBlue;
    call.xlate = xlate;
    call.limit = intersection(area, surfaceBounds(*so));
    if (clip && clip->iDComplexity == DC_RECT) {
        call.limit = intersection(call.limit, clip->rclBounds);
    } else if (clip && clip->iDComplexity != DC_TRIVIAL) {
        return std::nullopt;  // a clip of many rectangles: the raster cuts to it
    }
    // Without the driver's hooks the fills would be bands of their own.
    const FLONG needed = request.triangles.empty() ? HOOK_BITBLT : HOOK_BITBLT | HOOK_FILLPATH;
    call.bitBlt = device->driver->function<PFN_DrvBitBlt>(INDEX_DrvBitBlt);
    if ((surface->hooks & needed) != needed || !call.bitBlt || !device->driver->function<PFN_DrvFillPath>(INDEX_DrvFillPath)) {
        return std::nullopt;
    }
    // The fills are cut to the clip here: the driver sees a trivial one.
    ClipRegion whole(surfaceBounds(*so));
    call.fallback.clip = &whole;
    call.fallback.surface = so;
    call.fallback.driver = device->driver.get();
    call.fallback.hooks = surface->hooks;
    call.fallback.mix = R2_COPYPEN | R2_COPYPEN << 8;
    if (isEmpty(call.limit)) return true;
    bool done = true;
    for (const GRADIENT_TRIANGLE& t : request.triangles) {
        done = fillGradientTriangle(call, request.vertices[t.Vertex1], request.vertices[t.Vertex2], request.vertices[t.Vertex3]) && done;
    }
    for (const GRADIENT_RECT& g : request.rects) {
        done = fillGradientRectangle(call, request.mode, request.vertices[g.UpperLeft], request.vertices[g.LowerRight]) && done;
    }
    return done;
}

}  // namespace dx::gdi
