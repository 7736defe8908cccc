// The path and shape calls: each adds figures to the DC's path between
// BeginPath and EndPath, or draws them at once with the pen and brush.
#include "logical_pen.h"
#include "engine/path_geometry.h"
#include "path_drawing.h"
#include "shape_paths.h"

#include "win/errors.h"
#include "win/gdi.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace dx::gdi {
namespace {

PointD pointOf(POINT p) { return PointD{static_cast<double>(p.x), static_cast<double>(p.y)}; }

bool invalid() {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
}

// A point count a call can take: above 0 and within an int.
bool countOk(long long count, long long minimum = 1) { return count >= minimum && count <= INT_MAX; }

// What a shape call needs to know about where it draws.
struct Drawing {
    DeviceContext& dc;
    PathObject& path;
    bool intoBracket;
    DcState& state() { return dc.state; }
    Matrix toDevice() const { return dc.state.toDevice(); }
    // The current position as a start: a "To" call goes on from an open
    // figure of the DC's path, or starts one there.
    void startAtCurrentPosition(PathBuilder& b) {
        if (!intoBracket || !dc.state.path.figureOpen) b.moveTo(pointOf(dc.state.currentPosition));
    }
};

// The path a call adds to; on success the call's own path is drawn, on
// failure (false, the last error set) the DC's path is left as it was.
enum class Ends { Figure, OpenAtCurrentPosition };
template <class Build>
BOOL shapeCall(HDC hdc, bool stroke, bool fill, Ends ends, Build&& build) {
    auto dc = dcGet(hdc);
    if (!dc) return FALSE;
    std::lock_guard guard(dc->lock);
    try {
        DcPath& bracket = dc->state.path;
        bool intoBracket = bracket.state == DcPath::State::Open;
        PathObject own;
        PathObject& path = intoBracket ? bracket.figures : own;
        PathMark mark(path);
        Drawing drawing{*dc, path, intoBracket};
        if (!build(drawing)) {
            mark.restore(path);
            return FALSE;
        }
        if (intoBracket) {
            bracket.figureOpen = ends == Ends::OpenAtCurrentPosition;
            return TRUE;
        }
        return drawPath(*dc, own, stroke, fill) ? TRUE : FALSE;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}

// A builder's result: points beyond the device limit fail the call.
bool built(const PathBuilder& b) { return b.ok() || invalid(); }

// Room for the points a call adds to the figure it starts or goes on with.
void reserveFor(PathObject& path, size_t count) {
    if (!path.records.empty()) path.records.back().points.reserve(path.records.back().points.size() + count);
}

// Starts the figure of a Polyline-like call at the current position or at
// its first point; answers the index of the next point to add.
size_t startFigure(Drawing& d, PathBuilder& b, const POINT* points, size_t count, bool fromCurrent) {
    size_t next = 0;
    if (fromCurrent) {
        d.startAtCurrentPosition(b);
    } else {
        b.moveTo(pointOf(points[next++]));
    }
    reserveFor(d.path, count);
    return next;
}

// The figures of a Polyline-like call from the given points.
bool addLines(Drawing& d, const POINT* points, size_t count, bool fromCurrent) {
    PathBuilder b(d.path, d.toDevice());
    for (size_t i = startFigure(d, b, points, count, fromCurrent); i < count; ++i) b.lineTo(pointOf(points[i]));
    return built(b);
}

bool addBeziers(Drawing& d, const POINT* points, size_t count, bool fromCurrent) {
    PathBuilder b(d.path, d.toDevice());
    for (size_t i = startFigure(d, b, points, count, fromCurrent); i + 2 < count; i += 3) {
        b.bezierTo(pointOf(points[i]), pointOf(points[i + 1]), pointOf(points[i + 2]));
    }
    return built(b);
}

void moveCurrentPosition(Drawing& d, POINT to) { d.state().currentPosition = to; }

// PolyDraw's types: moves, lines and Béziers in threes; a close only after
// a line or a Bézier's last point.
bool polyDrawTypesOk(const BYTE* types, int count) {
    for (int i = 0; i < count; ++i) {
        BYTE type = types[i] & ~PT_CLOSEFIGURE;
        bool closes = types[i] & PT_CLOSEFIGURE;
        if (type == PT_MOVETO && !closes) continue;
        if (type == PT_LINETO) continue;
        if (type != PT_BEZIERTO || i + 2 >= count) return false;
        if (closes || (types[i + 1] & ~PT_CLOSEFIGURE) != PT_BEZIERTO || (types[i + 1] & PT_CLOSEFIGURE) ||
            (types[i + 2] & ~PT_CLOSEFIGURE) != PT_BEZIERTO) {
            return false;
        }
        i += 2;
    }
    return true;
}

// A geometric inside-frame pen keeps the line it draws within the box:
// the figure shrinks by half the pen's width on each side, to its centre
// when the pen is wider than the box. A GM_COMPATIBLE box is the centres of
// its first and last pixels, whose outer edges lie half a pixel further
// out: the line reaches them, so the frame fills the box to its last column
// and row.
void keepInsideFrame(const LogicalPen& pen, ShapeFrame& f, bool compatible) {
    if (!pen.geometric() || pen.lineStyle() != PS_INSIDEFRAME) return;
    const Matrix& m = f.fromLogical;
    const double half = pen.width / 2.0, edge = compatible ? 0.5 : 0.0;
    auto shrink = [](double& low, double& high, double by) {
        if (high - low > 2 * by) {
            low += by;
            high -= by;
        } else {
            low = high = (low + high) / 2;
        }
    };
    shrink(f.left, f.right, std::max(0.0, half * std::hypot(m.m11, m.m12) - edge));
    shrink(f.top, f.bottom, std::max(0.0, half * std::hypot(m.m21, m.m22) - edge));
}

bool clockwise(const DcState& state) { return state.arcDirection == AD_CLOCKWISE; }

// The box shapes: the device box by graphics mode, then the figure. Drawn
// at once, the pen may shrink the box; a path bracket keeps the box given.
template <class Add>
BOOL boxShape(HDC hdc, RECT box, bool stroke, bool fill, Add&& add) {
    return shapeCall(hdc, stroke, fill, Ends::Figure, [&](Drawing& d) {
        ShapeFrame frame;
        // GM_COMPATIBLE's box is a rectangle of pixels: its edges go as edges.
        const bool compatible = d.state().graphicsMode == GM_COMPATIBLE;
        if (!shapeFrame(d.state().graphicsMode, compatible ? d.state().edgesToDevice() : d.toDevice(), box, frame)) return invalid();
        if (auto* pen = d.state().pen.as<LogicalPen>(); pen && !d.intoBracket) keepInsideFrame(*pen, frame, compatible);
        PathBuilder b(d.path, frame.toDevice);
        add(b, frame, d.state());
        return built(b);
    });
}

BOOL arcShape(HDC hdc, RECT box, POINT start, POINT end, ArcClosing closing) {
    bool closed = closing != ArcClosing::Open;
    return boxShape(hdc, box, true, closed, [&](PathBuilder& b, const ShapeFrame& f, const DcState& state) {
        addArc(b, f.left, f.top, f.right, f.bottom, f.place(start), f.place(end), clockwise(state), closing);
    });
}

// Marks every figure closed, as a fill closes them.
void closeAllFigures(PathObject& path) {
    path.finish();
    for (PathRecord& record : path.records) {
        if (record.flags & PD_ENDSUBPATH) record.flags |= PD_CLOSEFIGURE;
    }
}

// A path call out of its order: no bracket open, or none finished.
BOOL cannotComplete() {
    SetLastError(ERROR_CAN_NOT_COMPLETE);
    return FALSE;
}

// The bracket calls, on the DC's path under the DC's lock.
template <class F>
BOOL onBracket(HDC hdc, F&& f) {
    auto dc = dcGet(hdc);
    if (!dc) return FALSE;
    std::lock_guard guard(dc->lock);
    return f(dc->state.path);
}

// StrokePath, FillPath, StrokeAndFillPath: the DC's finished path is drawn
// and then gone.
BOOL drawDcPath(HDC hdc, bool stroke, bool fill) {
    auto dc = dcGet(hdc);
    if (!dc) return FALSE;
    std::lock_guard guard(dc->lock);
    DcPath& bracket = dc->state.path;
    if (bracket.state != DcPath::State::Closed) return cannotComplete();
    try {
        // The path leaves the DC: its figures move, not copied.
        PathObject path;
        path.po = bracket.figures.po;
        path.records.swap(bracket.figures.records);
        bracket = DcPath{};
        if (fill) closeAllFigures(path);
        return drawPath(*dc, path, stroke, fill) ? TRUE : FALSE;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}

}  // namespace
}  // namespace dx::gdi

using namespace dx::gdi;

BOOL BeginPath(HDC hdc) noexcept {
    return onBracket(hdc, [](DcPath& path) {
        path = DcPath{};
        path.state = DcPath::State::Open;
        return TRUE;
    });
}

BOOL EndPath(HDC hdc) noexcept {
    return onBracket(hdc, [](DcPath& path) {
        if (path.state != DcPath::State::Open) return cannotComplete();
        path.figures.finish();
        path.state = DcPath::State::Closed;
        path.figureOpen = false;
        return TRUE;
    });
}

BOOL AbortPath(HDC hdc) noexcept {
    return onBracket(hdc, [](DcPath& path) {
        path = DcPath{};
        return TRUE;
    });
}

BOOL CloseFigure(HDC hdc) noexcept {
    return onBracket(hdc, [](DcPath& path) {
        if (path.state != DcPath::State::Open) return cannotComplete();
        path.figures.closeFigure();
        path.figureOpen = false;
        return TRUE;
    });
}

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt) noexcept {
    auto dc = dcGet(hdc);
    if (!dc) return FALSE;
    std::lock_guard guard(dc->lock);
    if (lppt) *lppt = dc->state.currentPosition;
    dc->state.currentPosition = POINT{x, y};
    dc->state.path.figureOpen = false;
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) noexcept {
    POINT to{x, y};
    return shapeCall(hdc, true, false, Ends::OpenAtCurrentPosition, [&](Drawing& d) {
        if (!addLines(d, &to, 1, true)) return false;
        moveCurrentPosition(d, to);
        return true;
    });
}

BOOL Polyline(HDC hdc, const POINT* apt, int cpt) noexcept {
    if (!apt || !countOk(cpt)) return invalid();
    return shapeCall(hdc, true, false, Ends::Figure,
                     [&](Drawing& d) { return addLines(d, apt, static_cast<size_t>(cpt), false); });
}

BOOL PolylineTo(HDC hdc, const POINT* apt, DWORD cpt) noexcept {
    if (!apt || !countOk(cpt)) return invalid();
    return shapeCall(hdc, true, false, Ends::OpenAtCurrentPosition, [&](Drawing& d) {
        if (!addLines(d, apt, cpt, true)) return false;
        moveCurrentPosition(d, apt[cpt - 1]);
        return true;
    });
}

BOOL PolyBezier(HDC hdc, const POINT* apt, DWORD cpt) noexcept {
    if (!apt || !countOk(cpt) || (cpt - 1) % 3 != 0) return invalid();
    return shapeCall(hdc, true, false, Ends::Figure, [&](Drawing& d) { return addBeziers(d, apt, cpt, false); });
}

BOOL PolyBezierTo(HDC hdc, const POINT* apt, DWORD cpt) noexcept {
    if (!apt || !countOk(cpt) || cpt % 3 != 0) return invalid();
    return shapeCall(hdc, true, false, Ends::OpenAtCurrentPosition, [&](Drawing& d) {
        if (!addBeziers(d, apt, cpt, true)) return false;
        moveCurrentPosition(d, apt[cpt - 1]);
        return true;
    });
}

BOOL PolyDraw(HDC hdc, const POINT* apt, const BYTE* aj, int cpt) noexcept {
    if (!apt || !aj || !countOk(cpt) || !polyDrawTypesOk(aj, cpt)) return invalid();
    bool endsOpen = !(aj[cpt - 1] & PT_CLOSEFIGURE);
    return shapeCall(hdc, true, false, endsOpen ? Ends::OpenAtCurrentPosition : Ends::Figure, [&](Drawing& d) {
        PathBuilder b(d.path, d.toDevice());
        if ((aj[0] & ~PT_CLOSEFIGURE) != PT_MOVETO) d.startAtCurrentPosition(b);
        for (int i = 0; i < cpt; ++i) {
            BYTE type = aj[i] & ~PT_CLOSEFIGURE;
            if (type == PT_MOVETO) b.moveTo(pointOf(apt[i]));
            if (type == PT_LINETO) b.lineTo(pointOf(apt[i]));
            if (type == PT_BEZIERTO) {
                b.bezierTo(pointOf(apt[i]), pointOf(apt[i + 1]), pointOf(apt[i + 2]));
                i += 2;
            }
            if (aj[i] & PT_CLOSEFIGURE) b.closeFigure();
        }
        if (!built(b)) return false;
        moveCurrentPosition(d, apt[cpt - 1]);
        return true;
    });
}

BOOL Polygon(HDC hdc, const POINT* apt, int cpt) noexcept {
    if (!apt || !countOk(cpt, 2)) return invalid();
    return shapeCall(hdc, true, true, Ends::Figure, [&](Drawing& d) {
        if (!addLines(d, apt, static_cast<size_t>(cpt), false)) return false;
        d.path.closeFigure();
        return true;
    });
}

BOOL PolyPolygon(HDC hdc, const POINT* apt, const INT* asz, int csz) noexcept {
    if (!apt || !asz || !countOk(csz)) return invalid();
    long long total = 0;
    for (int i = 0; i < csz; ++i) {
        if (!countOk(asz[i], 2)) return invalid();
        total += asz[i];
    }
    if (!countOk(total)) return invalid();
    return shapeCall(hdc, true, true, Ends::Figure, [&](Drawing& d) {
        const POINT* points = apt;
        for (int i = 0; i < csz; ++i) {
            if (!addLines(d, points, static_cast<size_t>(asz[i]), false)) return false;
            d.path.closeFigure();
            points += asz[i];
        }
        return true;
    });
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) noexcept {
    return boxShape(hdc, RECT{left, top, right, bottom}, true, true,
                    [](PathBuilder& b, const ShapeFrame& f, const DcState& state) {
                        addRectangle(b, f.left, f.top, f.right, f.bottom, clockwise(state));
                    });
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) noexcept {
    return boxShape(hdc, RECT{left, top, right, bottom}, true, true,
                    [](PathBuilder& b, const ShapeFrame& f, const DcState& state) {
                        addEllipse(b, f.left, f.top, f.right, f.bottom, clockwise(state));
                    });
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height) noexcept {
    return boxShape(hdc, RECT{left, top, right, bottom}, true, true, [&](PathBuilder& b, const ShapeFrame& f, const DcState& state) {
        // The corner's size goes through the same transform as the box.
        PointD corner = f.place(POINT{width, height});
        PointD origin = f.place(POINT{0, 0});
        addRoundRect(b, f.left, f.top, f.right, f.bottom, corner.x - origin.x, corner.y - origin.y, clockwise(state));
    });
}

BOOL Arc(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) noexcept {
    return arcShape(hdc, RECT{x1, y1, x2, y2}, POINT{x3, y3}, POINT{x4, y4}, ArcClosing::Open);
}

BOOL Pie(HDC hdc, int left, int top, int right, int bottom, int xr1, int yr1, int xr2, int yr2) noexcept {
    return arcShape(hdc, RECT{left, top, right, bottom}, POINT{xr1, yr1}, POINT{xr2, yr2}, ArcClosing::Pie);
}

BOOL Chord(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) noexcept {
    return arcShape(hdc, RECT{x1, y1, x2, y2}, POINT{x3, y3}, POINT{x4, y4}, ArcClosing::Chord);
}

BOOL StrokePath(HDC hdc) noexcept { return drawDcPath(hdc, true, false); }
BOOL FillPath(HDC hdc) noexcept { return drawDcPath(hdc, false, true); }
BOOL StrokeAndFillPath(HDC hdc) noexcept { return drawDcPath(hdc, true, true); }

namespace dx::gdi {
namespace {

// PatBlt under a turning transform: the pixels whose centres the turned
// rectangle covers.
bool turnedPatBlt(DeviceContext& dc, const Matrix& m, int x, int y, int w, int h, DWORD rop) {
    double x0 = x, y0 = y, x1 = x0 + w, y1 = y0 + h;
    Figure figure{{apply(m, {x0, y0}), apply(m, {x1, y0}), apply(m, {x1, y1}), apply(m, {x0, y1})}, true};
    for (const PointD& p : figure.points) {
        if (!(std::fabs(p.x) < kDeviceLimit && std::fabs(p.y) < kDeviceLimit)) return invalid();
    }
    RECTL surface = dc.surfaceBounds();
    Region area;
    if (!figuresRegion({figure}, FillRule::Alternate, area, &surface)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    return patternBlit(dc, area, rop);
}

}  // namespace
}  // namespace dx::gdi

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) noexcept {
    auto dc = dcGet(hdc);
    if (!dc) return FALSE;
    std::lock_guard guard(dc->lock);
    Matrix m = dc->state.edgesToDevice();
    if (m.m12 != 0 || m.m21 != 0) return turnedPatBlt(*dc, m, x, y, w, h, rop) ? TRUE : FALSE;
    PointD a = apply(m, PointD{static_cast<double>(x), static_cast<double>(y)});
    PointD b = apply(m, PointD{static_cast<double>(x) + w, static_cast<double>(y) + h});
    LONG ax, ay, bx, by;
    if (!pixelOf(a.x, ax) || !pixelOf(a.y, ay) || !pixelOf(b.x, bx) || !pixelOf(b.y, by)) return invalid();
    RECTL rect{std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
    return patternBlit(*dc, rect, rop) ? TRUE : FALSE;
}
