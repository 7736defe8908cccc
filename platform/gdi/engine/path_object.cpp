// PATHOBJ: building an engine path and enumerating it for a driver.
#include "path_object.h"

#include "win/winddi_glyph_outlines.h"

#include <algorithm>
#include <new>

namespace dx::gdi {

PathObject* pathFromObject(PATHOBJ* ppo) {
    // The cast relies on po being the first member of PathObject, so it has to stay there.
    return liveIs(ppo, kPathTag) ? reinterpret_cast<PathObject*>(ppo) : nullptr;
}

void PathObject::countCurves(ULONG n, bool bezier, const POINTFIX* points, size_t count) {
    po.cCurves += n;
    if (bezier) po.fl |= PO_BEZIERS;
    for (size_t i = 0; i < count; ++i) {
        // The low four bits are the fraction of a 28.4 coordinate. One fractional point clears the
        // flag for the whole path, and later whole points do not bring it back.
        if ((points[i].x & 15) || (points[i].y & 15)) po.fl &= ~PO_ALL_INTEGERS;
    }
}

void PathObject::finish() {
    // Marks the end without PD_CLOSEFIGURE, so the figure stays open. Calling it again changes
    // nothing.
    if (!records.empty() && !(records.back().flags & PD_ENDSUBPATH)) records.back().flags |= PD_ENDSUBPATH;
}

void PathObject::moveTo(POINTFIX p) {
    // Set on the first move alone and before the point is checked, so countCurves can clear it and
    // later figures cannot restore it.
    if (records.empty()) po.fl |= PO_ALL_INTEGERS;
    finish();
    records.push_back(PathRecord{PD_BEGINSUBPATH, {p}});
    countCurves(0, false, &p, 1);
}

PathRecord& PathObject::runOf(FLONG kind) {
    if (records.empty() || (records.back().flags & PD_ENDSUBPATH)) {
        // A figure without a move starts where the last one did.
        POINTFIX start = records.empty() ? POINTFIX{0, 0} : records.back().points.back();
        moveTo(start);
    }
    // The reference holds until another record is added, so callers append their points at once.
    PathRecord& last = records.back();
    bool lastBezier = (last.flags & PD_BEZIERS) != 0;
    // The start point joins the run that follows it: a move and two lines make one record of three
    // points.
    bool onlyStart = (last.flags & PD_BEGINSUBPATH) && last.points.size() == 1;
    if (onlyStart) {
        last.flags |= kind;
        return last;
    }
    // A run of the other kind gets its own record without repeating the point it starts from,
    // which is the last one of the record before.
    if (lastBezier != (kind == PD_BEZIERS)) records.push_back(PathRecord{kind, {}});
    return records.back();
}

void PathObject::lineTo(POINTFIX p) {
    runOf(0).points.push_back(p);
    countCurves(1, false, &p, 1);
}

void PathObject::bezierTo(const POINTFIX (&p)[3]) {
    PathRecord& run = runOf(PD_BEZIERS);
    for (const POINTFIX& point : p) run.points.push_back(point);
    countCurves(1, true, p, 3);
}

void PathObject::closeFigure() {
    if (records.empty() || (records.back().flags & PD_ENDSUBPATH)) return;
    // With the end mark set, the next line or curve makes runOf begin a new figure.
    records.back().flags |= PD_ENDSUBPATH | PD_CLOSEFIGURE;
}

}  // namespace dx::gdi

using namespace dx::gdi;

DX_API PATHOBJ* EngCreatePath() noexcept {
    auto* path = new (std::nothrow) PathObject;
    if (!path) return nullptr;
    path->ownedByDriver = true;
    return &path->po;
}

void EngDeletePath(PATHOBJ* ppo) noexcept {
    PathObject* path = pathFromObject(ppo);
    // A path the engine made itself is left alone.
    if (path && path->ownedByDriver) {
        path->tag = 0;
        delete path;
    }
}

void PATHOBJ_vEnumStart(PATHOBJ* ppo) noexcept {
    if (PathObject* path = pathFromObject(ppo)) path->next = 0;
}

BOOL PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd) noexcept {
    PathObject* path = pathFromObject(ppo);
    if (!ppd) return FALSE;
    if (!path || path->next >= path->records.size()) {
        *ppd = PATHDATA{0, 0, nullptr};
        return FALSE;
    }
    // The last record comes with FALSE, so a driver must use the data before it looks at the
    // result: two records give TRUE, then FALSE, and a third call gives no points.
    PathRecord& record = path->records[path->next++];
    ppd->flags = record.flags;
    ppd->count = static_cast<ULONG>(record.points.size());
    // Points into the record's own storage, so it is good only until the path is changed or
    // deleted.
    ppd->pptfx = record.points.data();
    return path->next < path->records.size() ? TRUE : FALSE;
}

namespace {

// A path change by a driver: FALSE for no path, or no memory for the points.
template <class Change>
BOOL changePath(PATHOBJ* ppo, Change&& change) {
    PathObject* path = pathFromObject(ppo);
    if (!path) return FALSE;
    // No exception may leave the noexcept entry points. Points added before a failure stay in the
    // path.
    try {
        change(*path);
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

}  // namespace

BOOL PATHOBJ_bMoveTo(PATHOBJ* ppo, POINTFIX ptfx) noexcept {
    return changePath(ppo, [&](PathObject& path) { path.moveTo(ptfx); });
}

BOOL PATHOBJ_bPolyLineTo(PATHOBJ* ppo, POINTFIX* pptfx, ULONG cptfx) noexcept {
    if (!pptfx && cptfx) return FALSE;
    return changePath(ppo, [&](PathObject& path) {
        for (ULONG i = 0; i < cptfx; ++i) path.lineTo(pptfx[i]);
    });
}

BOOL PATHOBJ_bPolyBezierTo(PATHOBJ* ppo, POINTFIX* pptfx, ULONG cptfx) noexcept {
    // Refusing counts that are not a multiple of three keeps i + 2 within the array below.
    if ((!pptfx && cptfx) || cptfx % 3) return FALSE;
    return changePath(ppo, [&](PathObject& path) {
        for (ULONG i = 0; i < cptfx; i += 3) path.bezierTo({pptfx[i], pptfx[i + 1], pptfx[i + 2]});
    });
}

BOOL PATHOBJ_bCloseFigure(PATHOBJ* ppo) noexcept {
    return changePath(ppo, [](PathObject& path) { path.closeFigure(); });
}

void PATHOBJ_vGetBounds(PATHOBJ* ppo, PRECTFX prectfx) noexcept {
    if (!prectfx) return;
    *prectfx = RECTFX{0, 0, 0, 0};
    PathObject* path = pathFromObject(ppo);
    if (!path) return;
    bool first = true;
    for (const PathRecord& record : path->records) {
        // Control points count too. A Bézier lies within the hull of its points, so the box holds
        // the curve but may be larger than it.
        for (const POINTFIX& p : record.points) {
            // Starting from the first point keeps the zero rectangle, the answer for an empty
            // path, from pulling the origin into the bounds.
            if (first) {
                *prectfx = RECTFX{p.x, p.y, p.x, p.y};
                first = false;
            }
            prectfx->xLeft = std::min(prectfx->xLeft, p.x);
            prectfx->yTop = std::min(prectfx->yTop, p.y);
            prectfx->xRight = std::max(prectfx->xRight, p.x);
            prectfx->yBottom = std::max(prectfx->yBottom, p.y);
        }
    }
}
