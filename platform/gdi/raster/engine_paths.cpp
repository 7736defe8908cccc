// The engine's path services: EngPaint, EngFillPath, EngStrokePath and
// EngStrokeAndFillPath on any surface the raster services draw, each
// turned into a region painted through EngBitBlt.
#include "engine/breakdown.h"
#include "cosmetic_lines.h"
#include "engine/brush_object.h"
#include "engine/clip_region.h"
#include "engine/path_geometry.h"
#include "engine/rectangles.h"
#include "raster_bitmap.h"
#include "raster_blit.h"
#include "win/engraster.h"
#include "win/errors.h"

namespace dx::gdi {
namespace {

// Returns FALSE so that a caller can set the error and leave in one statement.
BOOL fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// The pixels a CLIPOBJ lets through, on the surface.
Region clipPixels(CLIPOBJ* clip, const RECTL& surface) {
    Region out;
    // The path services intersect their regions with this result, so a clip of many rectangles is
    // cut to exactly, not just to its bounding box.
    std::vector<RECTL> rectangles = clipRectangles(clip, surface);
    if (!Region::fromRectangles(rectangles, out)) return Region();
    return out;
}

// A one-bit mask over rect: 1 where the brush, tiled from origin, has ink.
bool inkMask(const EnginePattern& pattern, const RECTL& rect, POINTL origin, ScratchBitmap& mask) {
    auto view = bitmapView(mask.so());
    if (!view) return false;
    // One row is gathered as pixel values and written in one call; the mask's size, not rect, sets
    // how far the loops run, so the mask must be made as large as rect.
    std::vector<ULONG> row(static_cast<size_t>(view->width));
    for (LONG y = 0; y < view->height; ++y) {
        LONG py = (rect.top + y - origin.y) % pattern.height;
        // The remainder takes the sign of the dividend, so pixels above or left of the origin need
        // a shift: with row 2, origin 5 and height 8, -3 becomes 5.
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
    // Nothing to paint counts as success, so a path clipped away entirely does not fail its
    // caller.
    if (region.empty()) return TRUE;
    // The region becomes the clip of an ordinary EngPaint, which is how fills, dashes and gaps all
    // reach the surface. The clip object lives only for that call.
    ClipRegion clip(region, surfaceBounds(*pso), 0);
    return EngPaint(pso, &clip.co, pbo, origin, mix);
}

// The gaps of a styled line: the MIX's background operation in the DC's
// background colour; nothing when transparent (R2_NOP) or when the colour
// is not known (a brush the engine did not make).
BOOL paintGaps(SURFOBJ* pso, const std::vector<Region>& gaps, BRUSHOBJ* pbo, POINTL* origin, MIX mix) {
    MIX back = (mix >> 8) & 0xff;
    BrushObject* stroke = brushFromObject(pbo);
    if (gaps.empty() || back == 0 || back == R2_NOP || !stroke || stroke->background == 0xffffffffu) return TRUE;
    BrushObject gap;
    gap.bo.iSolidColor = stroke->background;
    BOOL painted = TRUE;
    // The layer is painted before painted is tested, so one failure does not stop the later layers
    // but still shows in the result. The operation goes into both bytes of the MIX: 0x0d becomes
    // 0x0d0d.
    for (const Region& layer : gaps) painted = paintRegion(pso, layer, &gap.bo, origin, back | back << 8) && painted;
    return painted;
}

// The style steps of the device a surface belongs to.
StyleSteps styleStepsOf(SURFOBJ* pso) {
    // The surface's own steps come first, then those of the device named by hdev; the default
    // steps serve when neither is found.
    if (Surface* surface = surfaceFromObject(pso)) return surface->style;
    if (EngineDevice* device = deviceGet(pso->hdev)) return device->style;
    return StyleSteps{};
}

XFORML transformOf(XFORMOBJ* pxo) {
    XFORML m{1, 0, 0, 1, 0, 0};
    // A failed query is treated like a missing transform: m is set back to the identity, whatever
    // the call left in it.
    if (pxo && XFORMOBJ_iGetXform(pxo, &m) == DDI_ERROR_XFORM) m = XFORML{1, 0, 0, 1, 0, 0};
    return m;
}

}  // namespace
}  // namespace dx::gdi

using namespace dx::gdi;

BOOL EngPaint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix) noexcept {
    try {
        if (!pso || !pbo) return fail(ERROR_INVALID_PARAMETER);
        // A trivial clip's rclBounds is not consulted; the whole surface is the limit then.
        RECTL bounds = pco && pco->iDComplexity != DC_TRIVIAL ? intersection(pco->rclBounds, surfaceBounds(*pso)) : surfaceBounds(*pso);
        if (isEmpty(bounds)) return TRUE;
        ROP4 rop4 = patternRop4(mix);
        // The low byte is the operation for ink, the high byte the one for gaps.
        BYTE fore = static_cast<BYTE>(rop4), back = static_cast<BYTE>(rop4 >> 8);
        POINTL origin = pptlBrushOrg ? *pptlBrushOrg : POINTL{0, 0};
        // 0xffffffff marks a brush that is not one solid colour; only such a brush can have a
        // pattern with gaps.
        const EnginePattern* pattern = pbo->iSolidColor == 0xffffffffu ? enginePatternOf(pbo) : nullptr;
        if (fore == back || !pattern || !pattern->gaps) {
            // Multiplying by 0x101 puts the same ROP3 in both bytes, 0xf0 giving 0xf0f0, so the
            // blit needs no mask to choose between them.
            return EngBitBlt(pso, nullptr, nullptr, pco, nullptr, &bounds, nullptr, nullptr, pbo, &origin, ROP4{fore} * 0x101u);
        }
        // The gaps of a hatch take the MIX's background operation.
        ScratchBitmap mask(SIZEL{bounds.right - bounds.left, bounds.bottom - bounds.top}, BMF_1BPP);
        if (!mask.so() || !inkMask(*pattern, bounds, origin, mask)) return FALSE;
        // The mask starts at the corner of bounds, so it is read from 0,0, while the brush origin
        // stays in surface coordinates. A 1 in the mask selects the low byte of rop4, a 0 the high
        // one.
        POINTL maskAt{0, 0};
        return EngBitBlt(pso, nullptr, mask.so(), pco, nullptr, &bounds, nullptr, &maskAt, pbo, &origin, rop4);
    } catch (const std::bad_alloc&) {
        // The entry points are noexcept, so an allocation failure that escaped would end the
        // process; it is turned into an error here.
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

BOOL EngFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix, FLONG flOptions) noexcept {
    try {
        PathObject* path = pathFromObject(ppo);
        if (!pso || !path || !pbo) return fail(ERROR_INVALID_PARAMETER);
        Region visible = clipPixels(pco, surfaceBounds(*pso));
        // The bounding box only limits the work of building the region; the intersection below
        // does the exact cut.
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
        // elWidth is a union, so its float member is read only after LA_GEOMETRIC is seen. A
        // geometric line of width 1 or less is drawn as a cosmetic one.
        if ((plineattrs->fl & LA_GEOMETRIC) && plineattrs->elWidth.e > 1) {
            PathObject outline;
            if (!widenPath(*path, *plineattrs, transformOf(pxo), outline)) return fail(ERROR_INVALID_PARAMETER);
            // Winding mode keeps places the outline covers twice filled, where alternate mode
            // would leave holes. Each pixel is painted once here, unlike in the layers of a
            // cosmetic stroke.
            return EngFillPath(pso, &outline.po, pco, pbo, pptlBrushOrg, mix, FP_WINDINGMODE);
        }
        CosmeticStroke stroke;
        Region visible = clipPixels(pco, surfaceBounds(*pso));
        if (!cosmeticStroke(*path, *plineattrs, styleStepsOf(pso), stroke)) return fail(ERROR_NOT_ENOUGH_MEMORY);
        // All layers are clipped before any is painted, so running out of memory here leaves the
        // surface untouched.
        for (auto* layers : {&stroke.dashes, &stroke.gaps}) {
            for (Region& layer : *layers) {
                if (!layer.intersect(visible)) return fail(ERROR_NOT_ENOUGH_MEMORY);
            }
        }
        BOOL drawn = TRUE;
        // The layers go one after the other, so a pixel crossed twice meets the operation twice
        // and an XOR pen cancels there.
        for (const Region& layer : stroke.dashes) drawn = paintRegion(pso, layer, pbo, pptlBrushOrg, mix) && drawn;
        // paintGaps stands left of the && so that the gaps are painted even when a dash layer
        // failed.
        return paintGaps(pso, stroke.gaps, pbo, pptlBrushOrg, mix) && drawn;
    } catch (const std::bad_alloc&) {
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

BOOL EngStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pboStroke, LINEATTRS* plineattrs,
                          BRUSHOBJ* pboFill, POINTL* pptlBrushOrg, MIX mixFill, FLONG flOptions) noexcept {
    // The fill goes first so that the stroke lies on top. Both run even if one fails, and mixFill
    // serves the two of them, its high byte also deciding the gaps of a styled stroke.
    BOOL filled = EngFillPath(pso, ppo, pco, pboFill, pptlBrushOrg, mixFill, flOptions);
    BOOL stroked = EngStrokePath(pso, ppo, pco, pxo, pboStroke, pptlBrushOrg, plineattrs, mixFill);
    return filled && stroked;
}
