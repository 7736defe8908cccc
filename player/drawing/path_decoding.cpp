// The point code of paths and clip paths: the journal library decodes it
// (every count bounded by the record); the points reach GDI in batches of
// at most 256, a Bezier's three points never split between two.
#include "imposition/gdi_table.h"
#include "reader/journal_reader.h"
#include "drawing/path_drawing.h"
#include "drawing/turning.h"

#include <journal/path_code.h>
#include <pscore/private_escapes.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>

namespace player {
namespace {

// The size of PointBatch's arrays, and so the most points one call to jpDrawPathPoints gets from
// it.
constexpr std::size_t kBatchPoints = 256;
constexpr int kPathScale = 16;  // the code's points are in sixteenths

// The product is formed unsigned, so a large coordinate wraps round instead of overflowing a
// signed integer. Negative values come out right: -2 gives -32.
int times16(LONG v) { return static_cast<int>(static_cast<std::uint32_t>(v) * 16u); }

// The rectangle shortcut: four or five points going round an axis-aligned
// rectangle, closed.
bool isAxisRectangle(std::span<const POINT> p, std::span<const BYTE> t) {
    const std::size_t n = p.size();
    if (n != 4 && n != 5) return false;
    // The types are compared whole, so a close flag on one of the first three points also rules
    // the shortcut out.
    if (t[0] != PT_MOVETO || t[1] != PT_LINETO || t[2] != PT_LINETO) return false;
    if (n == 5 && (t[3] != PT_LINETO || t[4] != (PT_LINETO | PT_CLOSEFIGURE) || p[4].x != p[0].x || p[4].y != p[0].y))
        return false;
    if (n == 4 && (t[3] != (PT_LINETO | PT_CLOSEFIGURE) || (p[3].x != p[0].x && p[3].y != p[0].y))) return false;
    // The first edge may be vertical (upright) or horizontal (across). For 160,320 800,320 800,640
    // 160,640 it is across: y 320 is shared, then x 800, then y 640, and the last point has the
    // first one's x.
    const bool upright = p[0].x == p[1].x && p[1].y == p[2].y && p[2].x == p[3].x && (n == 4 || p[3].y == p[4].y);
    const bool across = p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && (n == 4 || p[3].x == p[4].x);
    return upright || across;
}

void patBltBounds(PlayerContext& ctx, std::span<const POINT> p) {
    // Starting from the first corner makes the result independent of the corner the path begins at
    // and of its direction. A fifth point only repeats the first, so four are enough.
    LONG left = p[0].x, right = p[0].x, top = p[0].y, bottom = p[0].y;
    for (std::size_t i = 1; i < 4; ++i) {
        left = std::min(left, p[i].x), right = std::max(right, p[i].x);
        top = std::min(top, p[i].y), bottom = std::max(bottom, p[i].y);
    }
    ctx.gdi->patBlt(ctx.printerDC, left, top, right - left, bottom - top, PATCOPY);
}

// The split answer, asked once a journal.
int pathSplitAnswer(PlayerContext& ctx) {
    // 0 means not asked yet, 1 yes and -1 no. A failed escape is stored as -1 as well, so it is
    // not asked again.
    int& answer = ctx.drawing.pathSplitAnswer;
    if (answer == 0)
        answer = ctx.gdi->extEscape(ctx.printerDC, pscore::PDLESC_QUERYPATHSPLIT, 0, nullptr, 0, nullptr) == 1 ? 1 : -1;
    return answer;
}

// The batch as runs of one point type: PolylineTo, PolyBezierTo (whole
// Beziers) and MoveToEx, each closed run followed by CloseFigure.
bool drawRuns(PlayerContext& ctx, std::span<const POINT> p, std::span<const BYTE> t) {
    const PlayerGdi& gdi = *ctx.gdi;
    bool ok = true;
    std::size_t i = 0;
    while (i < p.size()) {
        // The close flag shares the byte with the type and has to be masked off before types are
        // compared.
        const BYTE type = static_cast<BYTE>(t[i] & ~PT_CLOSEFIGURE);
        std::size_t end = i + 1;
        // A closing point ends its run even if the next point has the same type; otherwise
        // CloseFigure would come too late and join two figures.
        bool closes = (t[i] & PT_CLOSEFIGURE) != 0;
        while (!closes && end < p.size() && (t[end] & ~PT_CLOSEFIGURE) == type) closes = (t[end++] & PT_CLOSEFIGURE) != 0;
        std::size_t count = end - i;
        switch (type) {
        case PT_LINETO: ok &= gdi.polylineTo(ctx.printerDC, &p[i], static_cast<DWORD>(count)) != 0; break;
        case PT_BEZIERTO:
            // PolyBezierTo takes points in threes, so the count is rounded up, 4 to 6 for example,
            // but not beyond the points left in the batch.
            count = std::min(p.size() - i, (count + 2) / 3 * 3);
            end = i + count;
            ok &= gdi.polyBezierTo(ctx.printerDC, &p[i], static_cast<DWORD>(count)) != 0;
            break;
        // Of several moves in a row only the last one decides the current position.
        case PT_MOVETO: ok &= gdi.moveToEx(ctx.printerDC, p[end - 1].x, p[end - 1].y, nullptr) != 0; break;
        default: break;
        }
        if (closes) ok &= gdi.closeFigure(ctx.printerDC) != 0;
        i = end;
    }
    return ok;
}

// The DC's window scaled by 16 while a path is built, and back.
class SixteenthsScale {
public:
    // The origin is in logical units, so it is scaled along with the window extents; otherwise the
    // picture would shift. The viewport extents are set again because changing the window's can
    // alter them in an isotropic mapping.
    explicit SixteenthsScale(PlayerContext& ctx) : ctx_(ctx) {
        const PlayerGdi& gdi = *ctx.gdi;
        gdi.getWindowOrgEx(ctx.printerDC, &origin_);
        gdi.getViewportExtEx(ctx.printerDC, &viewport_);
        gdi.setWindowOrgEx(ctx.printerDC, times16(origin_.x), times16(origin_.y), nullptr);
        gdi.scaleWindowExtEx(ctx.printerDC, kPathScale, 1, kPathScale, 1, nullptr);
        gdi.setViewportExtEx(ctx.printerDC, viewport_.cx, viewport_.cy, nullptr);
    }
    // Runs when jpDecodePath returns, before the path is stroked. GDI keeps path points in device
    // units, so they stay where they are while the pen's width is again measured in plain logical
    // units.
    ~SixteenthsScale() {
        const PlayerGdi& gdi = *ctx_.gdi;
        gdi.scaleWindowExtEx(ctx_.printerDC, 1, kPathScale, 1, kPathScale, nullptr);
        gdi.setWindowOrgEx(ctx_.printerDC, origin_.x, origin_.y, nullptr);
        gdi.setViewportExtEx(ctx_.printerDC, viewport_.cx, viewport_.cy, nullptr);
    }
    // A copy would undo the scaling a second time when destroyed.
    SixteenthsScale(const SixteenthsScale&) = delete;
    SixteenthsScale& operator=(const SixteenthsScale&) = delete;

private:
    PlayerContext& ctx_;
    POINT origin_{};
    SIZE viewport_{};
};

// Points gathered for GDI, handed over when the next Bezier would not fit.
class PointBatch {
public:
    // The style is held by reference, so switching the shortcut off in add also holds for the
    // batches that follow.
    PointBatch(PlayerContext& ctx, PathStyle& style) : ctx_(ctx), style_(style) {}
    // beziersLeft is the number of points still to come in the same Bezier. After a move, 85
    // Beziers fill the batch: the last one starts at count 253, and 253 + 2 is below 256. The next
    // starts at 256 and causes a flush first.
    void add(POINT point, BYTE type, int beziersLeft) {
        if (static_cast<std::size_t>(beziersLeft) + count_ >= kBatchPoints) {
            flush();
            // Points left over for a later batch could look like a complete rectangle although
            // they belong to a longer path.
            style_.rectangleAllowed = false;
        }
        points_[count_] = point;
        types_[count_++] = type;
    }
    // add stores its point after any flush, so the last point of a group is still in the batch and
    // can be marked.
    void closeLast() {
        if (count_ > 0) types_[count_ - 1] |= PT_CLOSEFIGURE;
    }
    void flush() {
        if (count_ > 0) jpDrawPathPoints({points_.data(), count_}, {types_.data(), count_}, ctx_, style_);
        count_ = 0;
    }

private:
    PlayerContext& ctx_;
    PathStyle& style_;
    std::array<POINT, kBatchPoints> points_{};
    std::array<BYTE, kBatchPoints> types_{};
    std::size_t count_ = 0;
};

void addGroup(PlayerContext& ctx, const journal::PathRecord& group, PointBatch& batch, LONG pivot) {
    const bool beziers = (group.flags & journal::kPathBeziers) != 0;
    const BYTE groupType = beziers ? PT_BEZIERTO : PT_LINETO;
    // Counts 2, 1, 0 through each Bezier and then starts again. The opening move is not part of a
    // triple and leaves it at 2.
    int beziersLeft = beziers ? 2 : 0;
    bool moveTo = (group.flags & journal::kPathBeginSubpath) != 0;
    for (const journal::PathPoint& p : group.points) {
        POINT point{p.x, p.y};
        if (jpPageTurned(ctx)) point = jpTurnPoint(ctx, point, pivot);
        if (moveTo) {
            batch.add(point, PT_MOVETO, beziersLeft);
            moveTo = false;
            continue;
        }
        batch.add(point, groupType, beziersLeft);
        if (beziers) beziersLeft = beziersLeft == 0 ? 2 : beziersLeft - 1;
    }
    if (group.flags & journal::kPathCloseFigure) batch.closeLast();
}

}  // namespace

bool jpDrawPathPoints(std::span<const POINT> points, std::span<const BYTE> types, PlayerContext& ctx,
                      const PathStyle& style) {
    // Copying the brush opaquely is just what PATCOPY does; under another mix the PatBlt would
    // look different from the filled path.
    if (style.rectangleAllowed && style.rop2 == R2_COPYPEN && style.backgroundMode == OPAQUE &&
        isAxisRectangle(points, types)) {
        patBltBounds(ctx, points);
        return true;
    }
    bool drawn = false;
    if (pathSplitAnswer(ctx) == 1)
        drawn = drawRuns(ctx, points, types);
    else
        drawn = ctx.gdi->polyDraw(ctx.printerDC, points.data(), types.data(), static_cast<int>(points.size())) != 0;
    // A refused batch loses part of the picture, not the job.
    if (!drawn) jpReportError(ctx, kPlayFailed);
    return drawn;
}

// All groups are decoded before the DC is touched, so a malformed code leaves neither a half-built
// path nor a changed scale. The style is a copy, which the batch may change without affecting the
// caller.
bool jpDecodePath(PlayerContext& ctx, std::span<const BYTE> groups, PathStyle style) {
    std::vector<journal::PathRecord> records;
    try {
        if (!journal::readPathGroups(groups, records)) return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    SixteenthsScale scale(ctx);
    // Points are turned after decoding, in sixteenths, so the pivot must be in sixteenths too.
    const LONG pivot = times16(ctx.rotationPivot);
    ctx.gdi->beginPath(ctx.printerDC);
    PointBatch batch(ctx, style);
    for (const journal::PathRecord& group : records) addGroup(ctx, group, batch, pivot);
    // The remaining points have to go out before EndPath closes the bracket.
    batch.flush();
    ctx.gdi->endPath(ctx.printerDC);
    return true;
}

bool jpReadPathCode(PlayerContext& ctx, std::vector<BYTE>& groups) {
    DWORD length = 0;
    return jpReadValue(ctx, length) && jpReadBytes(ctx, length, groups);
}

int jpReadClipPath(PlayerContext& ctx) {
    std::vector<BYTE> groups;
    if (!jpReadPathCode(ctx, groups)) return ctx.fail();
    // The fill mode is changed only while the clip path is built and is put back even when
    // decoding fails.
    const int mode = ctx.gdi->setPolyFillMode(ctx.printerDC, ALTERNATE);
    const bool decoded = jpDecodePath(ctx, groups, PathStyle{});
    ctx.gdi->setPolyFillMode(ctx.printerDC, mode);
    return decoded ? ctx.error() : ctx.fail();
}

}  // namespace player
