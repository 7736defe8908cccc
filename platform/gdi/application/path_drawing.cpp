// The driver calls of path drawing and PatBlt.
#include "path_drawing.h"

#include "brush_realization.h"
#include "clip_state.h"
#include "engine/breakdown.h"
#include "engine/graphics_driver.h"
#include "engine/path_geometry.h"
#include "engine/rectangles.h"
#include "engine/transform_object.h"
#include "logical_pen.h"
#include "win/errors.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace dx::gdi {

// The foreground ROP2 goes in the low byte and the background one in the next. R2_COPYPEN (0x0d)
// gives 0x0d0d when the background is opaque and, with R2_NOP (0x0b), 0x0b0d when it is
// transparent.
MIX mixOf(const DcState& state) {
    MIX rop2 = static_cast<MIX>(state.rop2);
    return rop2 | ((state.bkMode == TRANSPARENT ? R2_NOP : rop2) << 8);
}

namespace {

// Pixels the path's points touch, widened by a margin for the pen.
RECTL pathBounds(PathObject& path, LONG margin) {
    // The bounds come in 28.4 fixed point, so a shift by 4 rounds down to whole pixels. The 1
    // added on the right and bottom makes those edges exclusive: an xRight of 29.5 is 472, 472 >>
    // 4 is 29, and the edge becomes 30.
    RECTFX fx;
    PATHOBJ_vGetBounds(&path.po, &fx);
    return RECTL{(fx.xLeft >> 4) - margin, (fx.yTop >> 4) - margin, (fx.xRight >> 4) + 1 + margin,
                 (fx.yBottom >> 4) + 1 + margin};
}

// How far a stroke reaches beyond the path: half the width in device
// units, more at miter joins, and a pixel for rounding.
LONG penMargin(const LogicalPen& pen, const DcState& state) {
    if (!pen.geometric()) return 1;
    Matrix m = state.toDevice();
    // The larger device length of a one unit step along x and along y. A pure turn keeps it at 1,
    // since hypot(cos, sin) is 1.
    double scale = std::max(std::hypot(m.m11, m.m12), std::hypot(m.m21, m.m22));
    // The floor of 1.5 lies above the 1.41 half widths that the corner of a square cap reaches. A
    // pen 12 wide at scale 1 with a miter limit of 3 reaches 18 pixels, so the margin is 19.
    double reach = pen.width * scale / 2 * std::max<double>(state.miterLimit, 1.5);
    // The limit is tested before the cast because a double too large for LONG has no defined
    // conversion. A NaN fails the comparison too and gets the cap, which is small enough for
    // pathBounds to add without overflow.
    return reach < 1e6 ? static_cast<LONG>(std::ceil(reach)) + 1 : 1000000;
}

template <class F>
F hooked(const DrawingTarget& target, FLONG hook, ULONG index) {
    // Null tells the caller to take its other way of drawing, so a result must be tested before it
    // is called.
    if (!(target.hooks & hook) || !target.driver) return nullptr;
    return target.driver->function<F>(index);
}

// Returns false so that it can end a chain of || after the last attempt has failed.
bool notTaken() {
    SetLastError(ERROR_NOT_SUPPORTED);
    return false;
}

// Everything a path call hands the driver, made once per call.
struct PathCall {
    // Holds references to the target, the path and the DC's clip, so these must outlive it.
    // Without a pen or a brush its part keeps the default members; drawPath asks inks first, so
    // that part is not drawn.
    PathCall(DeviceContext& dc, PathObject& p, const DrawingTarget& t)
        : target(t), path(p), clip(dc.state.clip), xform(xformlOf(dc.state.toDevice())) {
        const DcState& state = dc.state;
        pen = state.pen.as<LogicalPen>();
        auto* brush = state.brush.as<LogicalBrush>();
        if (pen) {
            lines = lineAttributesOf(*pen, state.miterLimit);
            brushForCall(strokeBrush, brushAsDrawn(pen->brush, state.dcPenColor), state.bkColor, target);
        }
        if (brush) brushForCall(fillBrush, drawnBrushOf(state), state.bkColor, target);
        mix = mixOf(state);
        options = state.polyFillMode == WINDING ? FP_WINDINGMODE : FP_ALTERNATEMODE;
        origin = POINTL{state.brushOrigin.x, state.brushOrigin.y};
        strokeBounds = pathBounds(path, pen ? penMargin(*pen, state) : 1);
        fillBounds = pathBounds(path, 0);
    }

    FallbackCall fallback(ClipRegion& region, BrushObject& brush) {
        return FallbackCall{target.surface, target.driver, target.hooks, &region, &brush.bo, origin, mix, target.graphicsCaps};
    }

    // DrvStrokePath, else a wide geometric line's outline filled.
    bool stroke() {
        // A clip that leaves nothing to draw counts as success, and the driver is not called.
        ClipRegion region = clipForCall(clip, surfaceBounds(*target.surface), &strokeBounds);
        if (region.drawsNothing()) return true;
        // Starts the path's enumeration over, as an earlier call on the same path may have moved
        // it: strokeAndFill can run three attempts in a row.
        path.next = 0;
        auto fn = hooked<PFN_DrvStrokePath>(target, HOOK_STROKEPATH, INDEX_DrvStrokePath);
        if (fn && fn(target.surface, &path.po, &region.co, &xform.xo, &strokeBrush.bo, &origin, &lines.attrs, mix)) return true;
        // elWidth is a union that holds a float for geometric lines and an integer for cosmetic
        // ones, so LA_GEOMETRIC has to be tested before e is read. Cosmetic lines and widths up to
        // 1 have no breakdown here and fail.
        if ((lines.attrs.fl & LA_GEOMETRIC) && lines.attrs.elWidth.e > 1) {
            return strokeBrokenDown(fallback(region, strokeBrush), path, lines.attrs, xform.matrix) || notTaken();
        }
        return notTaken();
    }

    // DrvFillPath, else the path's region painted.
    bool fill() {
        ClipRegion region = clipForCall(clip, surfaceBounds(*target.surface), &fillBounds);
        if (region.drawsNothing()) return true;
        path.next = 0;
        return fillPath(fallback(region, fillBrush), path, options) || notTaken();
    }

    // Stroke and fill in one call when the device takes the fill mode, else
    // the fill, then the stroke.
    bool strokeAndFill() {
        // A device without the capability bit of this fill mode is not asked, even if it hooks the
        // call.
        auto fn = (target.graphicsCaps & fillModeCap(options))
                      ? hooked<PFN_DrvStrokeAndFillPath>(target, HOOK_STROKEANDFILLPATH, INDEX_DrvStrokeAndFillPath)
                      : nullptr;
        if (fn) {
            // The stroke's bounds serve both parts, because they are the fill's bounds widened by
            // at least a pixel.
            ClipRegion region = clipForCall(clip, surfaceBounds(*target.surface), &strokeBounds);
            if (region.drawsNothing()) return true;
            path.next = 0;
            if (fn(target.surface, &path.po, &region.co, &xform.xo, &strokeBrush.bo, &lines.attrs, &fillBrush.bo, &origin, mix,
                   options)) {
                return true;
            }
        }
        // The fill comes first so that the stroke lies on top of it. Both results are stored
        // before they are combined, so a failed fill does not keep the stroke from being drawn.
        bool filled = fill();
        bool stroked = stroke();
        return filled && stroked;
    }

    const DrawingTarget& target;
    PathObject& path;
    const DcClip& clip;
    TransformObject xform;
    LogicalPen* pen = nullptr;
    LineAttributes lines;
    BrushObject strokeBrush;
    BrushObject fillBrush;
    MIX mix = 0;
    FLONG options = 0;
    POINTL origin{};
    RECTL strokeBounds{}, fillBounds{};
};

bool inks(const Selection& selection) {
    if (auto* pen = selection.as<LogicalPen>()) return pen->lineStyle() != PS_NULL && pen->brush && pen->brush->style != BS_NULL;
    if (auto* brush = selection.as<LogicalBrush>()) return brush->style != BS_NULL;
    return false;
}

// Raster operations by what they read.
bool readsSource(BYTE rop3) { return ((rop3 >> 2) ^ rop3) & 0x33; }
// A ROP3 is a truth table whose high nibble holds the results for a set pattern bit, so equal
// nibbles mean the pattern has no effect. PATCOPY (0xf0) leaves 0x0f and reads it; DSTINVERT
// (0x55) leaves 0.
bool readsPattern(BYTE rop3) { return ((rop3 >> 4) ^ rop3) & 0x0f; }

}  // namespace

bool drawPath(DeviceContext& dc, PathObject& path, bool stroke, bool fill) {
    DrawingTarget target = dc.drawingTarget();
    if (!target.surface) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    // The path is finished before its records are tested and its flags and bounds are read.
    path.finish();
    stroke = stroke && inks(dc.state.pen);
    fill = fill && inks(dc.state.brush);
    if (path.records.empty() || (!stroke && !fill)) return true;
    try {
        // A device without Béziers is handed their lines.
        PathObject lines;
        // The flattened copy is declared before the PathCall, which refers to it, and so is
        // destroyed after it.
        bool flatten = !(target.graphicsCaps & GCAPS_BEZIERS) && (path.po.fl & PO_BEZIERS);
        if (flatten) lines = flattenedPath(path);
        PathCall call(dc, flatten ? lines : path, target);
        if (stroke && fill) return call.strokeAndFill();
        return stroke ? call.stroke() : call.fill();
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
}

namespace {

// PatBlt's DrvBitBlt: paint(target, blit) finds the pixels to paint and
// calls blit(clip, bounds) for them, or answers true when none are seen.
template <class Paint>
bool blitPattern(DeviceContext& dc, DWORD rop, Paint&& paint) {
    BYTE rop3 = static_cast<BYTE>(rop >> 16);
    if (readsSource(rop3)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    DrawingTarget target = dc.drawingTarget();
    if (!target.surface) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    // An operation such as DSTINVERT, which ignores the pattern, goes ahead even with a null brush
    // selected.
    bool pattern = readsPattern(rop3);
    if (pattern && !inks(dc.state.brush)) return true;  // a null brush paints nothing
    auto blit = [&](CLIPOBJ* clip, RECTL visible) {
        auto fn = hooked<PFN_DrvBitBlt>(target, HOOK_BITBLT, INDEX_DrvBitBlt);
        if (!fn) return notTaken();
        BrushObject brush;
        if (pattern) brushForCall(brush, drawnBrushOf(dc.state), dc.state.bkColor, target);
        POINTL origin{dc.state.brushOrigin.x, dc.state.brushOrigin.y};
        // Multiplying by 0x101 repeats the byte, so 0xf0 becomes 0xf0f0: the same operation for
        // foreground and background, as no mask is passed.
        ROP4 rop4 = static_cast<ROP4>(rop3) * 0x101;
        return fn(target.surface, nullptr, nullptr, clip, nullptr, &visible, nullptr, nullptr, pattern ? &brush.bo : nullptr,
                  &origin, rop4) ||
               notTaken();
    };
    try {
        return paint(target, blit);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
}

}  // namespace

bool patternBlit(DeviceContext& dc, RECTL rect, DWORD rop) {
    return blitPattern(dc, rop, [&](const DrawingTarget& target, auto& blit) {
        RECTL visible = intersection(rect, surfaceBounds(*target.surface));
        // A rectangle wholly off the surface succeeds without a driver call.
        if (isEmpty(visible)) return true;
        ClipRegion clip = clipForCall(dc.state.clip, surfaceBounds(*target.surface), &visible);
        return clip.drawsNothing() || blit(&clip.co, visible);
    });
}

bool patternBlit(DeviceContext& dc, const Region& area, DWORD rop) {
    return blitPattern(dc, rop, [&](const DrawingTarget& target, auto& blit) {
        Region seen = dc.state.clip.visible(surfaceBounds(*target.surface));
        // The exception carries the failure to the catch in blitPattern, which reports it as
        // ERROR_NOT_ENOUGH_MEMORY.
        if (!seen.intersect(area)) throw std::bad_alloc();
        if (seen.empty()) return true;
        // The bounds must be read here, before seen is moved into the clip.
        RECTL visible = seen.bounds();
        // Not the DC's clip: a clip of this call alone, which no driver keeps.
        ClipRegion clip(std::move(seen), visible, 0);
        return blit(&clip.co, visible);
    });
}

}  // namespace dx::gdi
