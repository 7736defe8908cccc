// EngTextOut: the engine draws a run on a bitmap surface from the glyphs'
// bitmaps, with its opaque box and extra rectangles, inside the clip.
#include "engine/clip_region.h"
#include "raster_bitmap.h"

#include "win/winddi.h"

#include <algorithm>

using namespace dx::gdi;

namespace {

// Rectangles are half-open, so two that only share an edge do not meet: right 10 against left 10
// gives left == right and false. `out` is written even then, so use it only after true.
bool cut(const RECTL& a, const RECTL& b, RECTL& out) {
    out = RECTL{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    return out.left < out.right && out.top < out.bottom;
}

// Draws into every rectangle of the clip that the area meets.
class Painter {
public:
    Painter(const BitmapView& view, std::vector<RECTL> clip) : view_(view), clip_(std::move(clip)) {}

    void fill(const RECTL& area, ULONG color) const {
        for (const RECTL& c : clip_) {
            RECTL r;
            if (!cut(area, c, r)) continue;
            // One row of the colour, as wide as the cut piece, serves all its scan lines.
            std::vector<ULONG> row(static_cast<size_t>(r.right - r.left), color);
            for (LONG y = r.top; y < r.bottom; ++y) writePixels(view_, y, r.left, r.right - r.left, row.data());
        }
    }

    void glyph(const GLYPHBITS& gb, POINTL at, ULONG color) const {
        RECTL area{at.x + gb.ptlOrigin.x, at.y + gb.ptlOrigin.y, at.x + gb.ptlOrigin.x + gb.sizlBitmap.cx,
                   at.y + gb.ptlOrigin.y + gb.sizlBitmap.cy};
        // Glyph rows are one bit per pixel, padded to whole bytes: a width of 9 takes 2 bytes.
        LONG pitch = (gb.sizlBitmap.cx + 7) / 8;
        for (const RECTL& c : clip_) {
            RECTL r;
            if (!cut(area, c, r)) continue;
            for (LONG y = r.top; y < r.bottom; ++y) {
                // Rows count from the glyph's unclipped top, so a glyph cut at the top still
                // starts at the right bitmap row.
                const BYTE* bits = gb.aj + static_cast<ptrdiff_t>(y - area.top) * pitch;
                for (LONG x = r.left; x < r.right; ++x) {
                    LONG col = x - area.left;
                    // The leftmost pixel is the high bit: column 10 tests byte 1 with mask 0x20.
                    // Clear bits leave the surface as it was.
                    if (bits[col >> 3] & (0x80 >> (col & 7))) writePixels(view_, y, x, 1, &color);
                }
            }
        }
    }

private:
    // Held by reference, so the view must outlive the painter.
    const BitmapView& view_;
    std::vector<RECTL> clip_;
};

}  // namespace

BOOL EngTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque, BRUSHOBJ* pboFore,
                BRUSHOBJ* pboOpaque, POINTL*, MIX) noexcept {
    auto view = pso ? bitmapView(pso) : std::nullopt;
    // An iSolidColor of 0xffffffff marks a brush that is not solid; it is refused before anything
    // is drawn.
    if (!view || !pstro || !pfo || !pboFore || pboFore->iSolidColor == 0xffffffffu) return FALSE;
    try {
        RECTL surface{0, 0, view->width, view->height};
        std::vector<RECTL> clip{surface};
        if (ClipRegion* region = pco ? clipFromObject(pco) : nullptr; region && pco->iDComplexity != DC_TRIVIAL) {
            clip = region->relevant.rectangles();
        }
        Painter paint(*view, clip);
        // The box goes first, since filling it later would cover the glyphs.
        if (prclOpaque) {
            if (!pboOpaque || pboOpaque->iSolidColor == 0xffffffffu) return FALSE;
            paint.fill(*prclOpaque, pboOpaque->iSolidColor);
        }
        STROBJ_vEnumStart(pstro);
        BOOL more = TRUE;
        while (more) {
            ULONG count = 0;
            GLYPHPOS* positions = nullptr;
            // FALSE here means no further batch, yet this one still holds glyphs to draw.
            more = STROBJ_bEnum(pstro, &count, &positions);
            for (ULONG i = 0; i < count; ++i) {
                HGLYPH g = positions[i].hg;
                PVOID data = nullptr;
                // A failure here leaves the box and earlier glyphs on the surface.
                if (FONTOBJ_cGetGlyphs(pfo, FO_GLYPHBITS, 1, &g, &data) != 1) return FALSE;
                paint.glyph(*static_cast<GLYPHDATA*>(data)->gdf.pgb, positions[i].ptl, pboFore->iSolidColor);
            }
        }
        // An all-zero rectangle ends the array; {0,0,0,5} would not.
        for (RECTL* r = prclExtra; r && (r->left | r->top | r->right | r->bottom); ++r) paint.fill(*r, pboFore->iSolidColor);
        return TRUE;
    } catch (...) {
        // An exception leaving this noexcept function would end the process, so it becomes a
        // failed call.
        return FALSE;
    }
}
