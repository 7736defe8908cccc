// Method 11: a glyph's TrueType outline read on the information DC,
// flattened to integer polygons and filled and stroked on the target.
#include "render/watermark_math.h"
#include "render/watermark_renderer.h"

#include <win/gdi_drawing.h>
#include <win/gdi_text.h>

#include <cstring>
#include <new>

namespace wm {
namespace {

std::uint64_t square(LONG v) { return static_cast<std::uint64_t>(static_cast<LONGLONG>(v) * v); }

// One pass of integer interpolation between neighbouring points at k / n.
POINT blend(POINT p, POINT q, LONGLONG k, LONGLONG n) {
    // The weights n - k and k add up to n, and n / 2 rounds a positive result to the nearest
    // integer: from 0 to 10 at 1 / 4 gives (10 + 2) / 4 = 3. The products are 64 bits wide.
    return POINT{static_cast<LONG>(((n - k) * p.x + k * q.x + n / 2) / n), static_cast<LONG>(((n - k) * p.y + k * q.y + n / 2) / n)};
}

void appendDistinct(std::vector<POINT>& out, POINT p) {
    if (out.empty() || out.back().x != p.x || out.back().y != p.y) out.push_back(p);
}

}  // namespace

// Appends the curve to `out` without clearing it. A count of 0 adds nothing and succeeds. On
// false, the points added so far remain in `out`. The exception is caught here because it must not
// leave a noexcept function.
bool wmFlattenQSpline(POINT from, const POINT* controls, int count, std::vector<POINT>& buffer,
                      std::vector<POINT>& out) noexcept {
    try {
        if (count == 1) {
            // A spline of one point is the line to it.
            appendDistinct(out, controls[0]);
            return true;
        }
        POINT a = from;
        for (int i = 0; i + 1 < count; ++i) {
            const POINT b = controls[i];
            // In a TrueType spline only the last point lies on the curve. Between two control
            // points the curve passes through their midpoint, which ends this piece and starts the
            // next. Each half is taken before adding, so the sum can't overflow, and 3 and 5 give
            // 1 + 2 = 3.
            const POINT c = i + 2 == count ? controls[i + 1]
                                           : POINT{b.x / 2 + controls[i + 1].x / 2, b.y / 2 + controls[i + 1].y / 2};
            const std::uint64_t distance = square(b.x - a.x) + square(b.y - a.y);
            // The steps grow with the distance from the start to the control point, with at least
            // 3: a root of 20 gives 13 steps and 14 points.
            const LONG n = static_cast<LONG>(wmIsqrt(distance) / 2 + 3);
            if (buffer.size() < static_cast<size_t>(n) + 1) buffer.resize(static_cast<size_t>(n) + 1);
            // Two blends along the legs and one between their results give the point of the
            // quadratic curve at k / n.
            for (LONG k = 0; k <= n; ++k) buffer[static_cast<size_t>(k)] = blend(blend(a, b, k, n), blend(b, c, k, n), k, n);
            // Neighbours that round to the same integer point are kept once, which also drops a
            // piece's first point when it repeats the end of the one before.
            for (LONG k = 0; k <= n; ++k) appendDistinct(out, buffer[static_cast<size_t>(k)]);
            a = c;
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

namespace {

// The outline's bytes as polygons: a point is the integer parts of its
// FIXED coordinates, y turned downwards, from the glyph origin.
class OutlineWalk {
public:
    OutlineWalk(WatermarkRenderer& renderer, const BYTE* bytes, size_t size) : r_(renderer), bytes_(bytes), size_(size) {}

    bool run() {
        r_.outlinePoints.clear();
        r_.contourSizes.clear();
        size_t at = 0;
        while (at + sizeof(TTPOLYGONHEADER) <= size_) {
            TTPOLYGONHEADER header;
            std::memcpy(&header, bytes_ + at, sizeof header);
            // header.cb covers the header and its curves. A value below the header's size could
            // keep the loop from advancing, and one above the remaining bytes would read past the
            // buffer.
            if (header.cb < sizeof header || header.cb > size_ - at) return false;
            if (!contour(header, at + sizeof header, at + header.cb)) return false;
            at += header.cb;
        }
        return true;
    }

private:
    POINT point(const POINTFX& p) const { return POINT{r_.glyphOrigin.x + p.x.value, r_.glyphOrigin.y - p.y.value}; }

    bool contour(const TTPOLYGONHEADER& header, size_t at, size_t end) {
        std::vector<POINT>& out = r_.outlinePoints;
        const size_t first = out.size();
        const POINT start = point(header.pfxStart);
        out.push_back(start);
        std::vector<POINT> controls;
        while (at + 4 <= end) {
            WORD type, count;
            std::memcpy(&type, bytes_ + at, 2);
            std::memcpy(&count, bytes_ + at + 2, 2);
            // A curve record is a type and a count of two bytes each, then eight bytes per point,
            // so three points take 4 + 24 = 28 bytes.
            const size_t length = 4 + size_t{count} * sizeof(POINTFX);
            if (length > end - at) return false;
            controls.resize(count);
            for (WORD i = 0; i < count; ++i) {
                POINTFX p;
                std::memcpy(&p, bytes_ + at + 4 + size_t{i} * sizeof p, sizeof p);
                controls[i] = point(p);
            }
            if (type == TT_PRIM_LINE) {
                out.insert(out.end(), controls.begin(), controls.end());
            } else if (type == TT_PRIM_QSPLINE && count > 0) {
                // The spline starts at the last point added. It is passed by value, so it survives
                // when `out` grows and moves its storage.
                if (!wmFlattenQSpline(out.back(), controls.data(), count, r_.segmentPoints, out)) return false;
            }
            at += length;
        }
        // Closed on its start, then on its first added point again.
        const POINT firstAdded = out.size() > first + 1 ? out[first + 1] : start;
        // A contour from S through A and B is stored as S A B S A and counted as 5 points. With no
        // curve it becomes S three times.
        out.push_back(start);
        out.push_back(firstAdded);
        r_.contourSizes.push_back(static_cast<INT>(out.size() - first));
        return true;
    }

    WatermarkRenderer& r_;
    const BYTE* bytes_;
    size_t size_;
};

// The glyph's outline bytes in GGO_NATIVE form; empty for a blank glyph,
// a missing one or no memory.
std::vector<BYTE> outlineBytes(const WatermarkRenderer& renderer, WCHAR c, WORD glyph) {
    // A FIXED is written fraction first, so {0, 1} is 1.0 and the outline comes back
    // untransformed.
    const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    const UINT format = GGO_NATIVE | (renderer.glyphs ? GGO_GLYPH_INDEX : 0u);
    const UINT code = renderer.glyphs ? glyph : c;
    GLYPHMETRICS metrics{};
    // The first call has no buffer and only asks for the size; the second must then deliver
    // exactly that many bytes.
    const DWORD size = GetGlyphOutlineW(renderer.info, code, format, &metrics, 0, nullptr, &identity);
    if (size == 0 || size == GDI_ERROR) return {};
    std::vector<BYTE> bytes(size);
    if (GetGlyphOutlineW(renderer.info, code, format, &metrics, size, bytes.data(), &identity) != size) return {};
    return bytes;
}

}  // namespace

// Draws one character with its cell's top at `at` and answers the step to the next one. The step
// is worked out before anything that can fail, so a glyph that can't be drawn leaves a gap but
// doesn't shift the rest of the text. By glyph index the caller's advance is used; otherwise the
// width is measured on the target.
POINT wmDrawCharOutline(WatermarkRenderer& renderer, HDC dc, POINT at, WCHAR c, WORD glyph, LONG advance) noexcept {
    LONG w = advance;
    if (!renderer.glyphs) {
        SIZE size{};
        w = GetTextExtentPoint32W(dc, &c, 1, &size) ? size.cx : 0;
    }
    const POINT step = wmTurnAdvance(renderer, w);
    TEXTMETRICW metrics{};
    if (!renderer.info || !GetTextMetricsW(dc, &metrics)) return step;
    const POINT down = wmTurnDown(renderer, metrics.tmAscent);
    // Outline coordinates start at the baseline, so the origin moves down from the cell's top by
    // the ascent, turned with the text. OutlineWalk reads it for each point, so it has to be set
    // before the walk.
    renderer.glyphOrigin = POINT{at.x + down.x, at.y + down.y};
    HFONT font = CreateFontIndirectW(&renderer.font);
    if (!font) return step;
    HGDIOBJ oldFont = SelectObject(renderer.info, font);
    try {
        const std::vector<BYTE> bytes = outlineBytes(renderer, c, glyph);
        OutlineWalk walk(renderer, bytes.data(), bytes.size());
        if (!bytes.empty() && walk.run() && !renderer.contourSizes.empty()) {
            if (renderer.contourSizes.size() == 1) {
                Polygon(dc, renderer.outlinePoints.data(), renderer.contourSizes[0]);
            } else {
                // All contours go into one call so that the fill mode sees them together; drawn
                // one by one, the hole of an "o" would be filled.
                PolyPolygon(dc, renderer.outlinePoints.data(), renderer.contourSizes.data(),
                            static_cast<int>(renderer.contourSizes.size()));
            }
        }
    } catch (const std::bad_alloc&) {
        // No room for this glyph's outline: it is left out, the pen goes on.
    }
    // The font must leave the information DC before it is deleted. Both lines also run after a
    // caught allocation failure.
    SelectObject(renderer.info, oldFont);
    DeleteObject(font);
    return step;
}

}  // namespace wm
