// Line attributes, width, the world transform of geometric lines, and the
// fill and clip operators.
#include <cmath>
#include <cstring>

#include <finishing/private_heap.h>
#include "gstate/graphics_state.h"
#include "output/output_core.h"
#include "output/ps_formatter.h"

namespace pscore {
namespace {

// Indexed by the GDI join value, each entry is PostScript's operand for that join: 0 miter, 1
// round, 2 bevel. The caps below map likewise: 0 butt, 1 round, 2 square.
constexpr LONG kJoinOperand[] = {1, 2, 0};  // JOIN_ROUND, JOIN_BEVEL, JOIN_MITER
constexpr LONG kCapOperand[] = {1, 2, 0};   // ENDCAP_ROUND, ENDCAP_SQUARE, ENDCAP_BUTT

// v x unit, saturated at the LONG range.
LONG times(LONG v, LONG unit) {
    long long product = static_cast<long long>(v) * unit;
    if (product > 0x7FFFFFFFLL) return 0x7FFFFFFF;
    if (product < -0x80000000LL) return static_cast<LONG>(0x80000000u);
    return static_cast<LONG>(product);
}

// A value past the table gives 0, a miter join or a butt cap, so the operand is valid either way.
LONG operandOf(const LONG (&table)[3], ULONG value) { return value < 3 ? table[value] : 0; }

DWORD styleCount(const LINEATTRS& attrs) { return attrs.pstyle ? attrs.cstyle : 0; }

// Compares bit patterns, so it serves float and integer styles alike. Equal bits mean different
// lengths in the two kinds, so callers first check through fl that the cached dash is of their own
// kind.
bool sameDash(const LINEATTRS& cached, const LINEATTRS& attrs) {
    DWORD count = styleCount(attrs);
    if (styleCount(cached) != count || cached.elStyleState.l != attrs.elStyleState.l) return false;
    return count == 0 || std::memcmp(cached.pstyle, attrs.pstyle, sizeof(FLOAT_LONG) * count) == 0;
}

// "[e1 e2 ... ]phase sd\n", each value already in 24.8. The output keeps a
// failed write and refuses the rest: the last write answers for all.
template <class ToFixed>
bool writeDash(PdlPdev* pdev, const LINEATTRS& attrs, ToFixed toFixed) {
    DWORD count = styleCount(attrs);
    if (count == 0) return pdlFormat(pdev, "[]0 sd\n") >= 0;
    pdlFormat(pdev, "[");
    for (DWORD i = 0; i < count; ++i) pdlFormat(pdev, "%f ", toFixed(attrs.pstyle[i]));
    return pdlFormat(pdev, "]%f sd\n", toFixed(attrs.elStyleState)) >= 0;
}

// The cache takes the record's style: a private copy of at least one element.
bool cacheStyle(PdlGraphicsStateCache& cache, const LINEATTRS& attrs) {
    DWORD count = styleCount(attrs);
    // The array only grows: a shorter style reuses it, and an empty one keeps it with a count of
    // 0. The capacity, not cstyle, tells how much fits.
    if (cache.lineAttrs.pstyle && cache.cStyleCapacity < count) {
        jfHeapFree(cache.lineAttrs.pstyle);
        cache.lineAttrs.pstyle = nullptr;
        cache.cStyleCapacity = 0;
    }
    if (count == 0) {
        cache.lineAttrs.cstyle = 0;
        return true;
    }
    if (!cache.lineAttrs.pstyle) {
        cache.lineAttrs.pstyle = static_cast<FLOAT_LONG*>(jfHeapAlloc(sizeof(FLOAT_LONG) * count));
        if (!cache.lineAttrs.pstyle) {
            cache.lineAttrs.cstyle = 0;
            return false;
        }
        cache.cStyleCapacity = count;
    }
    std::memcpy(cache.lineAttrs.pstyle, attrs.pstyle, sizeof(FLOAT_LONG) * count);
    cache.lineAttrs.cstyle = count;
    return true;
}

void cacheGeometric(PdlGraphicsStateCache& cache, const LINEATTRS& attrs) {
    FLOAT_LONG* style = cache.lineAttrs.pstyle;
    ULONG count = cache.lineAttrs.cstyle;
    // Assigning the whole record brings in the caller's style pointer, which the cache must not
    // own or free, so the private array and its count are put back.
    cache.lineAttrs = attrs;
    cache.lineAttrs.pstyle = style;
    cache.lineAttrs.cstyle = count;
}

// Writes just the attributes that differ from the cache. Join, cap and miter limit are cached only
// after their write succeeds, so after a failure the next call still sees the difference.
BOOL geometricAttrs(PdlPdev* pdev, PdlGraphicsStateCache& cache, LINEATTRS& attrs) {
    LINEATTRS& old = cache.lineAttrs;
    if (old.iJoin != attrs.iJoin) {
        if (pdlFormat(pdev, "%d j\n", operandOf(kJoinOperand, attrs.iJoin)) < 0) return FALSE;
        old.iJoin = attrs.iJoin;
    }
    if (old.iEndCap != attrs.iEndCap) {
        if (pdlFormat(pdev, "%d setlinecap\n", operandOf(kCapOperand, attrs.iEndCap)) < 0) return FALSE;
        old.iEndCap = attrs.iEndCap;
    }
    // The negated test also catches NaN. PostScript rejects a limit below 1; the raised value is
    // stored in the caller's record, and the comparison and the cache use it.
    if (!(attrs.eMiterLimit >= 1.0f)) attrs.eMiterLimit = 1.0f;
    if (old.eMiterLimit != attrs.eMiterLimit) {
        if (pdlFormat(pdev, "%f setmiterlimit\n", pdlFloatToFixed8(attrs.eMiterLimit)) < 0) return FALSE;
        old.eMiterLimit = attrs.eMiterLimit;
    }
    if (!pdlSetLineWidth(pdev, pdlFloatToFixed8(attrs.elWidth.e))) return FALSE;
    // The cached dash counts only if it was written for a plain geometric line. After a cosmetic
    // or alternate one it is written again even when the bits agree.
    if ((old.fl & (LA_GEOMETRIC | LA_ALTERNATE)) == LA_GEOMETRIC && sameDash(old, attrs)) return TRUE;
    if (!writeDash(pdev, attrs, [](FLOAT_LONG v) { return pdlFloatToFixed8(v.e); })) return FALSE;
    bool styled = cacheStyle(cache, attrs);
    cacheGeometric(cache, attrs);
    return styled ? TRUE : FALSE;
}

BOOL cosmeticAttrs(PdlPdev* pdev, PdlGraphicsStateCache& cache, const LINEATTRS& attrs) {
    if (!pdlSetLineWidth(pdev, times(attrs.elWidth.l, 256))) return FALSE;
    LINEATTRS& old = cache.lineAttrs;
    if (attrs.fl & LA_ALTERNATE) {
        // The cached dash no longer is the printer's: the flag makes the next call write its own.
        old.fl = attrs.fl;
        return pdlFormat(pdev, "[1] %f sd\n", times(attrs.elStyleState.l, 256)) >= 0;
    }
    if (!(old.fl & (LA_GEOMETRIC | LA_ALTERNATE)) && sameDash(old, attrs)) return TRUE;
    // One style unit is 1/25 inch in whole device pixels. At 600 dpi that is 24 pixels, 6144 in
    // 24.8, so an element of 3 is written as 72. Dividing first drops the remainder: 180 dpi gives
    // 7 pixels.
    const LONG unit = pdlEffectiveResolution(pdev) / 25 * 256;
    if (!writeDash(pdev, attrs, [unit](FLOAT_LONG v) { return times(v.l, unit); })) return FALSE;
    bool styled = cacheStyle(cache, attrs);
    old.fl = attrs.fl;
    old.elWidth = attrs.elWidth;
    old.elStyleState = attrs.elStyleState;
    return styled ? TRUE : FALSE;
}

}  // namespace

LONG pdlFloatToFixed8(FLOATL value) noexcept {
    // Truncates toward zero: 1.5 becomes 384 and -0.001 becomes 0. NaN gives 0, and the range
    // tests precede the cast because casting a double outside the LONG range is undefined.
    double scaled = static_cast<double>(value) * 256.0;
    if (!(scaled == scaled)) return 0;
    if (scaled >= 2147483647.0) return 0x7FFFFFFF;
    if (scaled <= -2147483648.0) return static_cast<LONG>(0x80000000u);
    return static_cast<LONG>(scaled);
}

BOOL pdlSetLineWidth(PdlPdev* pdev, LONG width) noexcept {
    PdlGraphicsState* gs = pdev ? pdev->pGraphicsState : nullptr;
    if (!gs) return FALSE;
    // A reset leaves 0 in the cache, so a zero width then writes nothing.
    if (gs->cache.iLineWidth == width) return TRUE;
    if (pdlFormat(pdev, "%f sl\n", width) < 0) return FALSE;
    gs->cache.iLineWidth = width;
    return TRUE;
}

BOOL pdlSetLineAttrs(PdlPdev* pdev, LINEATTRS* attrs, XFORMOBJ*) noexcept {
    PdlGraphicsState* gs = pdev ? pdev->pGraphicsState : nullptr;
    if (!gs || !attrs) return FALSE;
    // The flag decides which member of the width and style unions is read. The transform is not
    // applied here but at the stroke, by pdlWriteStroke.
    return (attrs->fl & LA_GEOMETRIC) ? geometricAttrs(pdev, gs->cache, *attrs) : cosmeticAttrs(pdev, gs->cache, *attrs);
}

BOOL pdlConcatTransform(PdlPdev* pdev, const LINEATTRS* attrs, XFORMOBJ* xform) noexcept {
    PdlGraphicsState* gs = pdev ? pdev->pGraphicsState : nullptr;
    // TRUE here means there is nothing to apply. Null attrs do not stop the transform; only a
    // record without LA_GEOMETRIC does.
    if (!gs || !xform || (attrs && !(attrs->fl & LA_GEOMETRIC))) return TRUE;
    XFORML m{};
    ULONG kind = XFORMOBJ_iGetXform(xform, &m);
    if (kind == DDI_ERROR_XFORM || kind == GX_IDENTITY) return TRUE;
    LONG written;
    if (kind == GX_SCALE) {
        written = pdlFormat(pdev, "CM %f %f scale\n", pdlFloatToFixed8(m.eM11), pdlFloatToFixed8(m.eM22));
    } else {
        written = pdlFormat(pdev, "CM [%f %f %f %f %f %f] concat\n", pdlFloatToFixed8(m.eM11), pdlFloatToFixed8(m.eM12),
                            pdlFloatToFixed8(m.eM21), pdlFloatToFixed8(m.eM22), pdlFloatToFixed8(m.eDx),
                            pdlFloatToFixed8(m.eDy));
    }
    gs->cache.worldXform = m;
    gs->cache.flags |= kStateTransformOwed;
    return written >= 0;
}

LONG pdlWatermarkPenPoints(const PdlPdev* pdev) noexcept {
    // slwmark divides by the page's scale from the default user space, so
    // its width is in points: device pixels at the job's resolution become
    // 72nds of an inch.
    const LONG width = pdev && pdev->pGraphicsState ? pdev->pGraphicsState->iWatermarkOutlineWidth : 0;
    const LONG resolution = pdev && pdev->iResolution > 0 ? pdev->iResolution : 72;
    // A width of 10 at 600 dpi is 2560 x 72 / 600 = 307 in 24.8, about 1.2 points. The 64-bit
    // product keeps even a saturated width from overflowing.
    return static_cast<LONG>(static_cast<long long>(times(width, 256)) * 72 / resolution);
}

BOOL pdlFillOp(PdlPdev* pdev, FLONG fillFlags) noexcept {
    PdlGraphicsState* gs = pdev ? pdev->pGraphicsState : nullptr;
    if (!gs) return FALSE;
    if (gs->iWatermarkOutlineWidth != 0) {
        // slwmark sets a width the cache does not hold, so the cached one is made invalid and the
        // next pdlSetLineWidth writes its own. The outline is stroked, so the fill rule plays no
        // part.
        gs->cache.iLineWidth = -1;
        return pdlFormat(pdev, "%f slwmark s\n", pdlWatermarkPenPoints(pdev)) >= 0;
    }
    constexpr FLONG kWindingMode = 2;  // FP_WINDINGMODE
    return pdlFormat(pdev, (fillFlags & kWindingMode) ? "f\n" : "e\n") >= 0;
}

BOOL pdlClipOp(PdlPdev* pdev, BOOL winding) noexcept {
    return pdlFormat(pdev, winding ? "clip\n" : "eoclip\n") >= 0;
}

}  // namespace pscore
