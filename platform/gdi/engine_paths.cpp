// The engine's path services: EngPaint, EngFillPath, EngStrokePath and
// EngStrokeAndFillPath on any surface the raster services draw, each
// turned into a region painted through EngBitBlt.
#include "breakdown.h"
#include "brush_pixels.h"
#include "clip_region.h"
#include "path_geometry.h"
#include "raster_bitmap.h"
#include "raster_blit.h"
#include "rectangles.h"
#include "win/engraster.h"
#include "win/errors.h"

#include <algorithm>
#include <cmath>

namespace dx::gdi {
namespace {

BOOL fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// The pixels a CLIPOBJ lets through, on the surface.
Region clipPixels(CLIPOBJ* clip, const RECTL& surface) {
    Region out;
    std::vector<RECTL> rectangles = clipRectangles(clip, surface);
    if (!Region::fromRectangles(rectangles, out)) return Region();
    return out;
}

// A one-bit mask over rect: 1 where the brush, tiled from origin, has ink.
bool inkMask(const EnginePattern& pattern, const RECTL& rect, POINTL origin, ScratchBitmap& mask) {
    auto view = bitmapView(mask.so());
    if (!view) return false;
    std::vector<ULONG> row(static_cast<size_t>(view->width));
    for (LONG y = 0; y < view->height; ++y) {
        LONG py = (rect.top + y - origin.y) % pattern.height;
        if (py < 0) py += pattern.height;
        for (LONG x = 0; x < view->width; ++x) {
            LONG px = (rect.left + x - origin.x) % pattern.width;
            if (px < 0) px += pattern.width;
            row[static_cast<size_t>(x)] = pattern.ink[static_cast<size_t>(py) * pattern.width + px];
        }
        writePixels(*view, y, 0, view->width, row.data());
    }
    return true;
}

BOOL paintRegion(SURFOBJ* pso, const Region& region, BRUSHOBJ* pbo, POINTL* origin, MIX mix) {
    if (region.empty()) return TRUE;
    ClipRegion clip(region, surfaceBounds(*pso), 0);
    return EngPaint(pso, &clip.co, pbo, origin, mix);
}

// The pixel whose diamond (|x - i| + |y - j| < 1/2) holds the point, if any.
bool inDiamond(PointD p, POINTL& pixel) {
    double i = std::floor(p.x + 0.5), j = std::floor(p.y + 0.5);
    if (std::fabs(p.x - i) + std::fabs(p.y - j) >= 0.5) return false;
    pixel = POINTL{static_cast<LONG>(i), static_cast<LONG>(j)};
    return true;
}

// The pixels of one cosmetic line from a to b: those whose diamond it
// leaves. Along its major axis it crosses each pixel column (or row)
// through the diamond's middle; the pixel it starts in is left, the one it
// ends in is not.
void linePixels(PointD a, PointD b, std::vector<POINTL>& out) {
    double dx = b.x - a.x, dy = b.y - a.y;
    if (dx == 0 && dy == 0) return;
    bool xMajor = std::fabs(dx) >= std::fabs(dy);
    double from = xMajor ? a.x : a.y, to = xMajor ? b.x : b.y;
    double slope = xMajor ? dy / dx : dx / dy;
    double base = xMajor ? a.y : a.x;
    POINTL first{}, last{};
    bool startsInside = inDiamond(a, first), endsInside = inDiamond(b, last);
    size_t begin = out.size();
    if (startsInside) out.push_back(first);
    int step = to > from ? 1 : -1;
    double lo = std::ceil(std::min(from, to)), hi = std::floor(std::max(from, to));
    if (lo > hi) {
        // Too short to cross a column: only the pixel it starts in.
    } else {
        for (double i = step > 0 ? lo : hi; step > 0 ? i <= hi : i >= lo; i += step) {
            double minor = std::floor(base + (i - from) * slope + 0.5);
            POINTL p = xMajor ? POINTL{static_cast<LONG>(i), static_cast<LONG>(minor)} : POINTL{static_cast<LONG>(minor), static_cast<LONG>(i)};
            if (out.size() > begin && out.back().x == p.x && out.back().y == p.y) continue;
            out.push_back(p);
        }
    }
    if (endsInside) {
        out.erase(std::remove_if(out.begin() + static_cast<std::ptrdiff_t>(begin), out.end(),
                                 [&](const POINTL& p) { return p.x == last.x && p.y == last.y; }),
                  out.end());
    }
}

// Pixels a style step of a cosmetic line lasts on an engine bitmap, as on
// a 96-dpi screen.
constexpr LONG kPixelsPerStyleStep = 3;

// Which pixels along a cosmetic line are dashes: by the style's steps
// (dash, gap, dash, ...; LA_STARTGAP starts with a gap) or every other
// pixel for LA_ALTERNATE; all of them for an unstyled line.
class CosmeticStyle {
public:
    explicit CosmeticStyle(const LINEATTRS& line) : alternate_((line.fl & LA_ALTERNATE) != 0), startGap_((line.fl & LA_STARTGAP) != 0) {
        if ((line.fl & LA_STYLED) && line.pstyle) {
            for (ULONG i = 0; i < line.cstyle; ++i) {
                LONG pixels = std::max<LONG>(line.pstyle[i].l, 0) * kPixelsPerStyleStep;
                steps_.push_back(pixels);
                length_ += pixels;
            }
        }
    }
    bool ink(LONG position) const {
        if (alternate_) return position % 2 == 0;
        if (length_ <= 0) return true;
        LONG at = position % length_;
        size_t i = 0;
        while (at >= steps_[i]) at -= steps_[i++];
        return (i % 2 == 0) != startGap_;
    }

private:
    bool alternate_, startGap_;
    std::vector<LONG> steps_;
    LONG length_ = 0;
};

// One-pixel runs of pixels as a region.
bool pixelRegion(std::vector<POINTL> pixels, Region& out) {
    std::sort(pixels.begin(), pixels.end(), [](const POINTL& a, const POINTL& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    std::vector<RECTL> runs;
    for (const POINTL& p : pixels) {
        if (!runs.empty() && runs.back().top == p.y && runs.back().right >= p.x) {
            runs.back().right = std::max(runs.back().right, p.x + 1);
        } else {
            runs.push_back(RECTL{p.x, p.y, p.x + 1, p.y + 1});
        }
    }
    return Region::fromRectangles(runs, out);
}

// The pixels of a cosmetic stroke, its dashes and the gaps of its style.
bool cosmeticRegions(const PathObject& path, const LINEATTRS& line, Region& dashes, Region& gaps) {
    std::vector<POINTL> pixels;
    for (const Figure& figure : flattenPath(path)) {
        const auto& p = figure.points;
        for (size_t i = 1; i < p.size(); ++i) linePixels(p[i - 1], p[i], pixels);
        if (figure.closed && p.size() > 1) linePixels(p.back(), p.front(), pixels);
    }
    CosmeticStyle style(line);
    std::vector<POINTL> inked, skipped;
    for (size_t i = 0; i < pixels.size(); ++i) (style.ink(static_cast<LONG>(i)) ? inked : skipped).push_back(pixels[i]);
    return pixelRegion(std::move(inked), dashes) && pixelRegion(std::move(skipped), gaps);
}

// The gaps of a styled line: the MIX's background operation in the DC's
// background colour; nothing when transparent (R2_NOP) or when the colour
// is not known (a brush the engine did not make).
BOOL paintGaps(SURFOBJ* pso, const Region& gaps, BRUSHOBJ* pbo, POINTL* origin, MIX mix) {
    MIX back = (mix >> 8) & 0xff;
    BrushObject* stroke = brushFromObject(pbo);
    if (gaps.empty() || back == 0 || back == R2_NOP || !stroke || stroke->background == 0xffffffffu) return TRUE;
    BrushObject gap;
    gap.bo.iSolidColor = stroke->background;
    return paintRegion(pso, gaps, &gap.bo, origin, back | back << 8);
}

XFORML transformOf(XFORMOBJ* pxo) {
    XFORML m{1, 0, 0, 1, 0, 0};
    if (pxo && XFORMOBJ_iGetXform(pxo, &m) == DDI_ERROR_XFORM) m = XFORML{1, 0, 0, 1, 0, 0};
    return m;
}

}  // namespace
}  // namespace dx::gdi

using namespace dx::gdi;

BOOL EngPaint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix) noexcept {
    try {
        if (!pso || !pbo) return fail(ERROR_INVALID_PARAMETER);
        RECTL bounds = pco && pco->iDComplexity != DC_TRIVIAL ? intersection(pco->rclBounds, surfaceBounds(*pso)) : surfaceBounds(*pso);
        if (isEmpty(bounds)) return TRUE;
        ROP4 rop4 = patternRop4(mix);
        BYTE fore = static_cast<BYTE>(rop4), back = static_cast<BYTE>(rop4 >> 8);
        POINTL origin = pptlBrushOrg ? *pptlBrushOrg : POINTL{0, 0};
        const EnginePattern* pattern = pbo->iSolidColor == 0xffffffffu ? enginePatternOf(pbo) : nullptr;
        if (fore == back || !pattern || !pattern->gaps) {
            return EngBitBlt(pso, nullptr, nullptr, pco, nullptr, &bounds, nullptr, nullptr, pbo, &origin, ROP4{fore} * 0x101u);
        }
        // The gaps of a hatch take the MIX's background operation.
        ScratchBitmap mask(SIZEL{bounds.right - bounds.left, bounds.bottom - bounds.top}, BMF_1BPP);
        if (!mask.so() || !inkMask(*pattern, bounds, origin, mask)) return FALSE;
        POINTL maskAt{0, 0};
        return EngBitBlt(pso, nullptr, mask.so(), pco, nullptr, &bounds, nullptr, &maskAt, pbo, &origin, rop4);
    } catch (const std::bad_alloc&) {
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

BOOL EngFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix, FLONG flOptions) noexcept {
    try {
        PathObject* path = pathFromObject(ppo);
        if (!pso || !path || !pbo) return fail(ERROR_INVALID_PARAMETER);
        Region visible = clipPixels(pco, surfaceBounds(*pso));
        RECTL limit = visible.bounds();
        Region filled;
        FillRule rule = (flOptions & FP_WINDINGMODE) ? FillRule::Winding : FillRule::Alternate;
        if (!pathRegion(*path, rule, filled, &limit) || !filled.intersect(visible)) return fail(ERROR_NOT_ENOUGH_MEMORY);
        return paintRegion(pso, filled, pbo, pptlBrushOrg, mix);
    } catch (const std::bad_alloc&) {
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

BOOL EngStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, LINEATTRS* plineattrs,
                   MIX mix) noexcept {
    try {
        PathObject* path = pathFromObject(ppo);
        if (!pso || !path || !pbo || !plineattrs) return fail(ERROR_INVALID_PARAMETER);
        if ((plineattrs->fl & LA_GEOMETRIC) && plineattrs->elWidth.e > 1) {
            PathObject outline;
            if (!widenPath(*path, *plineattrs, transformOf(pxo), outline)) return fail(ERROR_INVALID_PARAMETER);
            return EngFillPath(pso, &outline.po, pco, pbo, pptlBrushOrg, mix, FP_WINDINGMODE);
        }
        Region dashes, gaps;
        Region visible = clipPixels(pco, surfaceBounds(*pso));
        if (!cosmeticRegions(*path, *plineattrs, dashes, gaps) || !dashes.intersect(visible) || !gaps.intersect(visible)) {
            return fail(ERROR_NOT_ENOUGH_MEMORY);
        }
        BOOL drawn = paintRegion(pso, dashes, pbo, pptlBrushOrg, mix);
        return paintGaps(pso, gaps, pbo, pptlBrushOrg, mix) && drawn;
    } catch (const std::bad_alloc&) {
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

BOOL EngStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pboStroke, LINEATTRS* plineattrs,
                          BRUSHOBJ* pboFill, POINTL* pptlBrushOrg, MIX mixFill, FLONG flOptions) noexcept {
    BOOL filled = EngFillPath(pso, ppo, pco, pboFill, pptlBrushOrg, mixFill, flOptions);
    BOOL stroked = EngStrokePath(pso, ppo, pco, pxo, pboStroke, pptlBrushOrg, plineattrs, mixFill);
    return filled && stroked;
}
