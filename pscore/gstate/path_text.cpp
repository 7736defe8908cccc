// PATHOBJ records to PostScript path text: closed axis-aligned quadrilaterals
// as one rectangle, long strokes cut every split-limit points.
#include "gstate/path_text.h"

#include "access/ps_model_data.h"
#include "gstate/graphics_state.h"
#include "output/output_core.h"
#include "output/ps_formatter.h"
#include <win/errors.h>

namespace pscore {
namespace {

// The shift rounds down, also below zero: 31 becomes 1, and -1 stays -1 instead of becoming 0.
POINTL device(const POINTFIX& p) { return POINTL{p.x >> 4, p.y >> 4}; }

// Compares the unshifted 28.4 values and wants the first edge horizontal: a rectangle whose points
// start along a vertical edge is written as lines.
bool isRectangle(const PATHDATA& pd) {
    if (pd.count != 4 || (pd.flags & PD_BEZIERS) || !(pd.flags & PD_CLOSEFIGURE)) return false;
    const POINTFIX* p = pd.pptfx;
    return p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x;
}

struct PathWriter {
    PdlPdev* pdev;
    PdlGraphicsState* gs;
    XFORMOBJ* xform;
    const LINEATTRS* attrs;
    bool split;
    LONG limit;
    // Points written since the last cut, carried from record to record, so a figure spread over
    // several records is still cut.
    LONG counter = 0;
    bool wrote = false;

    // Strokes the part so far and goes on from the current point.
    void splitIfDue() {
        // Curves add three points at a time, so a part can pass the limit: with 1500, a move and
        // 500 curves reach 1501 before the cut.
        if (!split || counter < limit) return;
        counter = 0;
        pdlWriteStroke(pdev, attrs, xform, "a\ns\nM\n");
    }

    // A failed write is kept and refuses the rest: the caller answers once.
    bool record(const PATHDATA& pd) {
        ULONG at = 0;
        // Only a record that begins a subpath spends its first point on a move. A continuing one
        // draws all its points from the current point.
        if ((pd.flags & PD_BEGINSUBPATH) && pd.count > 0) {
            if (isRectangle(pd)) {
                // From the first corner towards the second, so that the
                // rectangle turns the way its points do (winding fills).
                POINTL p0 = device(pd.pptfx[0]), p1 = device(pd.pptfx[1]), p2 = device(pd.pptfx[2]);
                // The edges may be reversed: 30,10 then 10,10 then 10,40 give left 30 and right
                // 10, hence a width of -20 and a height of 30.
                RECTL r{p0.x, p0.y, p1.x, p2.y};
                pdlRectPath(pdev, &r, FALSE);
                counter += 4;
                at = 4;
            } else {
                pdlMoveTo(pdev, device(pd.pptfx[0]));
                counter += 1;
                at = 1;
            }
            wrote = true;
        }
        const bool bezier = (pd.flags & PD_BEZIERS) != 0;
        // Tested after the move is taken off, so a record that begins a subpath needs 3n + 1
        // points and a continuing one 3n.
        if (bezier && (pd.count - at) % 3 != 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        while (at < pd.count) {
            splitIfDue();
            if (bezier) {
                const POINTL c[3] = {device(pd.pptfx[at]), device(pd.pptfx[at + 1]), device(pd.pptfx[at + 2])};
                pdlCurveTo(pdev, c);
                at += 3;
                counter += 3;
            } else {
                pdlLineTo(pdev, device(pd.pptfx[at]));
                at += 1;
                counter += 1;
            }
            wrote = true;
        }
        // The loop checks only before a segment. A rectangle never enters it, so its four points
        // are measured against the limit here.
        splitIfDue();
        if ((pd.flags & PD_ENDSUBPATH) && (pd.flags & PD_CLOSEFIGURE)) pdlFormat(pdev, "cp\n");
        return true;
    }
};

LONG splitLimit(const PdlPdev* pdev) {
    LONG word = psModelRecord(pdev->prefix.pHostObject).iWord52;
    return word > 0 ? word : kDefaultStrokeSplit;
}

}  // namespace

RECTL pdlPathBounds(PATHOBJ* path) noexcept {
    RECTFX b{};
    PATHOBJ_vGetBounds(path, &b);
    return RECTL{b.xLeft >> 4, b.yTop >> 4, (b.xRight >> 4) + 1, (b.yBottom >> 4) + 1};
}

BOOL pdlRectPath(PdlPdev* pdev, const RECTL* rect, BOOL clip) noexcept {
    if (!pdev || !rect) return FALSE;
    LONG w = static_cast<LONG>(static_cast<DWORD>(rect->right) - static_cast<DWORD>(rect->left));
    LONG h = static_cast<LONG>(static_cast<DWORD>(rect->bottom) - static_cast<DWORD>(rect->top));
    return pdlFormat(pdev, clip == 1 ? "%d %d %d %d CB\n" : "%d %d %d %d B\n", w, h, rect->left, rect->top) >= 0;
}

BOOL pdlMoveTo(PdlPdev* pdev, POINTL point) noexcept { return pdlFormat(pdev, "%d %d M\n", point.x, point.y) >= 0; }

BOOL pdlLineTo(PdlPdev* pdev, POINTL point) noexcept { return pdlFormat(pdev, "%d %d L\n", point.x, point.y) >= 0; }

BOOL pdlCurveTo(PdlPdev* pdev, const POINTL (&p)[3]) noexcept {
    return pdlFormat(pdev, "%d %d %d %d %d %d c\n", p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y) >= 0;
}

BOOL pdlWriteStroke(PdlPdev* pdev, const LINEATTRS* attrs, XFORMOBJ* xform, const char* stroke) noexcept {
    // The path is already built when the transform is written, so it shapes the pen and leaves the
    // points where they are. SM has to follow the stroke, or the coordinates after a cut would be
    // transformed too.
    if (attrs && (attrs->fl & LA_GEOMETRIC) && !pdlConcatTransform(pdev, attrs, xform)) return FALSE;
    if (pdlFormat(pdev, "%s", stroke) < 0) return FALSE;
    PdlGraphicsState* gs = pdev->pGraphicsState;
    if (gs && (gs->cache.flags & kStateTransformOwed)) {
        gs->cache.flags &= ~static_cast<DWORD>(kStateTransformOwed);
        if (pdlFormat(pdev, "SM\n") < 0) return FALSE;
    }
    return TRUE;
}

BOOL pdlEmitPath(PdlPdev* pdev, PATHOBJ* path, BOOL split, BOOL* wrote, XFORMOBJ* xform, const LINEATTRS* attrs) noexcept {
    if (wrote) *wrote = FALSE;
    if (!pdev || !path) return FALSE;
    PdlGraphicsState* gs = pdev->pGraphicsState;
    const bool collecting = pdlCollectingPath(pdev);
    // While collecting, several paths join into one, so only the first writes newpath; another
    // would discard what was gathered. A cut is off for the same reason, as it would stroke the
    // unfinished path.
    if (!collecting || (gs && !gs->fPathNewpathWritten)) {
        if (pdlFormat(pdev, "n\n") < 0) return FALSE;
        if (collecting && gs) gs->fPathNewpathWritten = 1;
    }
    PathWriter writer{pdev, gs, xform, attrs, split && !collecting, splitLimit(pdev)};
    PATHOBJ_vEnumStart(path);
    PATHDATA pd{};
    BOOL more;
    // A path of many points stops at its first failed write.
    do {
        more = PATHOBJ_bEnum(path, &pd);
        // The last batch comes together with a FALSE result from the enumeration, so it is written
        // before the loop condition is tested.
        if (pd.count > 0 && pd.pptfx && !writer.record(pd)) return FALSE;
    } while (more && pdlOutputOk(pdev));
    if (!pdlOutputOk(pdev)) return FALSE;
    if (wrote) *wrote = writer.wrote ? TRUE : FALSE;
    return TRUE;
}

}  // namespace pscore
