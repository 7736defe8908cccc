// GetGlyphOutlineW from the font engine's outlines: the face's contours in
// font units, through the realisation's transform to device units (y up
// from the glyph's origin) and the caller's MAT2, as TrueType polygons.
#include "dc_state.h"
#include "engine/coordinate_rules.h"
#include "font_object.h"
#include "fonts/font_realization.h"
#include "win/errors.h"
#include "win/gdi_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace dx::gdi {
namespace {

// One curve record of the native format: a type and the points that follow the current position.
// The position a segment begins at is not stored, being the last point before it.
struct Segment {
    WORD type;  // TT_PRIM_*
    std::vector<PointD> points;
};
// The start goes into the polygon header, the segments into the records after it.
struct Contour {
    PointD start;
    std::vector<Segment> segments;
};

// The outline's figures in device units, y up.
class Collector final : public OutlineSink {
public:
    explicit Collector(const Matrix& toGlyph) : m_(toGlyph) {}
    // Each move opens a new contour, and later calls add to the last one. Points are mapped on
    // arrival, so everything stored is already in the caller's space.
    void move(double x, double y) override { contours.push_back(Contour{map(x, y), {}}); }
    void line(double x, double y) override {
        // A line before the first move has no contour to join and is dropped; add() does the same
        // for curves.
        if (contours.empty()) return;
        auto& segments = contours.back().segments;
        // Consecutive lines share one record, while each curve gets its own: line, line, conic,
        // line gives records of 2, 2 and 1 points.
        if (segments.empty() || segments.back().type != TT_PRIM_LINE) segments.push_back(Segment{TT_PRIM_LINE, {}});
        segments.back().points.push_back(map(x, y));
    }
    void conic(double cx, double cy, double x, double y) override { add(TT_PRIM_QSPLINE, {map(cx, cy), map(x, y)}); }
    void cubic(double c1x, double c1y, double c2x, double c2y, double x, double y) override {
        add(TT_PRIM_CSPLINE, {map(c1x, c1y), map(c2x, c2y), map(x, y)});
    }
    // Nothing to store, since a TrueType polygon runs back to its start point implicitly.
    void close() override {}
    PointD map(double x, double y) const { return apply(m_, PointD{x, y}); }

    std::vector<Contour> contours;

private:
    void add(WORD type, std::vector<PointD> points) {
        if (!contours.empty()) contours.back().segments.push_back(Segment{type, std::move(points)});
    }
    Matrix m_;
};

double fromFixed(const FIXED& f) { return f.value + f.fract / 65536.0; }

FIXED toFixed(double v) {
    // Rounds to the nearest 1/65536. The shift rounds down and the mask keeps the remainder, so
    // -0.25 is -16384, stored as value -1 and fract 0xc000.
    long long f = std::llround(v * 65536.0);
    return FIXED{static_cast<WORD>(f & 0xffff), static_cast<SHORT>(f >> 16)};
}

POINTFX toPointFx(PointD p) { return POINTFX{toFixed(p.x), toFixed(p.y)}; }

// Font units (y up) to device units (y up) from the origin, then the MAT2.
Matrix glyphMatrix(const FontRealization& font, const MAT2& mat) {
    const Matrix& d = font.outlineToDevice;  // font units, y down
    // Flipping y on both sides negates the two mixed terms and leaves m11 and m22 alone. The
    // translation is left out so that points stay relative to the glyph's origin.
    Matrix upToDevice{d.m11, -d.m12, -d.m21, d.m22, 0, 0};  // y up in and out
    Matrix user{fromFixed(mat.eM11), fromFixed(mat.eM12), fromFixed(mat.eM21), fromFixed(mat.eM22), 0, 0};
    return compose(upToDevice, user);
}

std::vector<BYTE> nativeBytes(const std::vector<Contour>& contours) {
    std::vector<BYTE> out;
    for (const Contour& c : contours) {
        // Kept as an offset, because the insertions below may move the vector's storage.
        size_t header = out.size();
        TTPOLYGONHEADER h{0, TT_POLYGON_TYPE, toPointFx(c.start)};
        // Reserves the header's place; it is written once the contour's length is known.
        out.resize(out.size() + sizeof h);
        for (const Segment& s : c.segments) {
            WORD words[2] = {s.type, static_cast<WORD>(s.points.size())};
            const BYTE* w = reinterpret_cast<const BYTE*>(words);
            out.insert(out.end(), w, w + sizeof words);
            for (const PointD& p : s.points) {
                POINTFX fx = toPointFx(p);
                const BYTE* b = reinterpret_cast<const BYTE*>(&fx);
                out.insert(out.end(), b, b + sizeof fx);
            }
        }
        // Counts the header too: one record of 3 points gives 16 + 4 + 24 = 44, and the next
        // contour starts that far on.
        h.cb = static_cast<DWORD>(out.size() - header);
        std::memcpy(out.data() + header, &h, sizeof h);
    }
    return out;
}

// The box spans all stored points, curve control points included, so it can be larger than the
// visible shape.
GLYPHMETRICS metricsOf(const std::vector<Contour>& contours, PointD advance) {
    double l = 0, r = 0, b = 0, t = 0;
    bool any = false;
    auto take = [&](PointD p) {
        // The first point replaces the initial zeros. Otherwise a glyph spanning 3 to 9 would get
        // a box reaching back to 0.
        l = any ? std::min(l, p.x) : p.x;
        r = any ? std::max(r, p.x) : p.x;
        b = any ? std::min(b, p.y) : p.y;
        t = any ? std::max(t, p.y) : p.y;
        any = true;
    };
    for (const Contour& c : contours) {
        take(c.start);
        for (const Segment& s : c.segments)
            for (const PointD& p : s.points) take(p);
    }
    GLYPHMETRICS gm{};
    // Edges round outward to whole pixels: x from 1.2 to 5.6 gives 1 and 6, a width of 5; y from
    // -0.3 to 7.1 gives -1 and 8, a height of 9.
    LONG left = any ? static_cast<LONG>(std::floor(l)) : 0, top = any ? static_cast<LONG>(std::ceil(t)) : 0;
    LONG right = any ? static_cast<LONG>(std::ceil(r)) : 0, bottom = any ? static_cast<LONG>(std::floor(b)) : 0;
    // An empty glyph (a space) has a black box of one pixel.
    gm.gmBlackBoxX = static_cast<UINT>(std::max<LONG>(right - left, 1));
    gm.gmBlackBoxY = static_cast<UINT>(std::max<LONG>(top - bottom, 1));
    gm.gmptGlyphOrigin = POINT{left, top};
    gm.gmCellIncX = static_cast<SHORT>(std::lround(advance.x));
    gm.gmCellIncY = static_cast<SHORT>(std::lround(advance.y));
    return gm;
}

}  // namespace
}  // namespace dx::gdi

using namespace dx::gdi;

DWORD GetGlyphOutlineW(HDC hdc, UINT uChar, UINT fuFormat, LPGLYPHMETRICS lpgm, DWORD cjBuffer, LPVOID pvBuffer,
                       const MAT2* lpmat2) noexcept {
    // These two flags modify a format and are masked off before the comparison. Only
    // GGO_GLYPH_INDEX is looked at again; GGO_UNHINTED is accepted without changing the result.
    UINT format = fuFormat & ~(GGO_GLYPH_INDEX | GGO_UNHINTED);
    if (!lpgm || !lpmat2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return GDI_ERROR;
    }
    if (format != GGO_METRICS && format != GGO_NATIVE) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return GDI_ERROR;
    }
    auto dc = dcGet(hdc);
    if (!dc) return GDI_ERROR;
    // Held to the end of the call, so the selected font is realised and used under the DC's lock.
    std::lock_guard guard(dc->lock);
    try {
        auto font = realizeSelectedFont(*dc);
        if (!font) return GDI_ERROR;
        // With the flag uChar is the glyph index itself; without it only the low 16 bits count, as
        // one UTF-16 unit.
        HGLYPH glyph = (fuFormat & GGO_GLYPH_INDEX) ? uChar : font->glyphOf(static_cast<WCHAR>(uChar));
        Matrix m = glyphMatrix(*font, *lpmat2);
        Collector outline(m);
        if (!glyphOutline(font->face(), glyph, font->boldStrength, outline)) {
            SetLastError(ERROR_CAN_NOT_COMPLETE);
            return GDI_ERROR;
        }
        *lpgm = metricsOf(outline.contours, outline.map(font->advanceUnits(glyph), 0));
        // The metrics are filled in by now, so 0 means success here.
        if (format == GGO_METRICS) return 0;
        std::vector<BYTE> bytes = nativeBytes(outline.contours);
        // A missing or zero-length buffer is a size query, not an error.
        if (!pvBuffer || cjBuffer == 0) return static_cast<DWORD>(bytes.size());
        // Nothing is copied in part, though the metrics have already been stored.
        if (cjBuffer < bytes.size()) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return GDI_ERROR;
        }
        std::memcpy(pvBuffer, bytes.data(), bytes.size());
        return static_cast<DWORD>(bytes.size());
    } catch (...) {
        // The function is noexcept, so an exception leaving it would end the process. Whatever was
        // thrown is reported as lack of memory.
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return GDI_ERROR;
    }
}
