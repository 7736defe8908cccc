// Shapes as path figures.
#include "shape_paths.h"

#include <algorithm>
#include <cmath>

namespace dx::gdi {

bool PathBuilder::device(PointD p, POINTFIX& out) {
    if (!ok_) return false;
    ok_ = fixOf(apply(toDevice_, p), out);
    return ok_;
}

void PathBuilder::moveTo(PointD p) {
    POINTFIX fx;
    if (device(p, fx)) path_.moveTo(fx);
}

void PathBuilder::lineTo(PointD p) {
    POINTFIX fx;
    if (device(p, fx)) path_.lineTo(fx);
}

void PathBuilder::bezierTo(PointD c1, PointD c2, PointD end) {
    POINTFIX fx[3];
    if (device(c1, fx[0]) && device(c2, fx[1]) && device(end, fx[2])) path_.bezierTo(fx);
}

PathMark::PathMark(const PathObject& path)
    : po_(path.po),
      records_(path.records.size()),
      lastPoints_(path.records.empty() ? 0 : path.records.back().points.size()),
      lastFlags_(path.records.empty() ? 0 : path.records.back().flags) {}

void PathMark::restore(PathObject& path) const {
    path.po = po_;
    path.records.resize(records_);
    if (!path.records.empty()) {
        path.records.back().points.resize(lastPoints_);
        path.records.back().flags = lastFlags_;
    }
}

void addRectangle(PathBuilder& b, double l, double t, double r, double bottom) {
    b.moveTo({r, t});
    b.lineTo({l, t});
    b.lineTo({l, bottom});
    b.lineTo({r, bottom});
    b.closeFigure();
}

namespace {

// A point of the box's ellipse at an angle (radians, counter-clockwise as
// the page shows it: y grows downwards).
struct Ellipse {
    double cx, cy, rx, ry;
    PointD at(double angle) const { return {cx + rx * std::cos(angle), cy - ry * std::sin(angle)}; }
    PointD tangent(double angle) const { return {-rx * std::sin(angle), -ry * std::cos(angle)}; }
};

Ellipse ellipseOf(double l, double t, double r, double bottom) {
    return Ellipse{(l + r) / 2, (t + bottom) / 2, (r - l) / 2, (bottom - t) / 2};
}

// One Bézier from a0 to a1 (|a1 - a0| <= 90 degrees).
void arcSegment(PathBuilder& b, const Ellipse& e, double a0, double a1) {
    double k = 4.0 / 3.0 * std::tan((a1 - a0) / 4);
    PointD p0 = e.at(a0), p1 = e.at(a1), d0 = e.tangent(a0), d1 = e.tangent(a1);
    b.bezierTo({p0.x + k * d0.x, p0.y + k * d0.y}, {p1.x - k * d1.x, p1.y - k * d1.y}, p1);
}

}  // namespace

void addEllipse(PathBuilder& b, double l, double t, double r, double bottom) {
    Ellipse e = ellipseOf(l, t, r, bottom);
    double kx = kKappa * e.rx, ky = kKappa * e.ry;
    b.moveTo({r, e.cy});
    b.bezierTo({r, e.cy - ky}, {e.cx + kx, t}, {e.cx, t});
    b.bezierTo({e.cx - kx, t}, {l, e.cy - ky}, {l, e.cy});
    b.bezierTo({l, e.cy + ky}, {e.cx - kx, bottom}, {e.cx, bottom});
    b.bezierTo({e.cx + kx, bottom}, {r, e.cy + ky}, {r, e.cy});
    b.closeFigure();
}

void addRoundRect(PathBuilder& b, double l, double t, double r, double bottom, double width, double height) {
    double rx = std::min(std::fabs(width), r - l) / 2, ry = std::min(std::fabs(height), bottom - t) / 2;
    double kx = kKappa * rx, ky = kKappa * ry;
    b.moveTo({r, t + ry});
    b.bezierTo({r, t + ry - ky}, {r - rx + kx, t}, {r - rx, t});
    b.lineTo({l + rx, t});
    b.bezierTo({l + rx - kx, t}, {l, t + ry - ky}, {l, t + ry});
    b.lineTo({l, bottom - ry});
    b.bezierTo({l, bottom - ry + ky}, {l + rx - kx, bottom}, {l + rx, bottom});
    b.lineTo({r - rx, bottom});
    b.bezierTo({r - rx + kx, bottom}, {r, bottom - ry + ky}, {r, bottom - ry});
    b.closeFigure();
}

void addArc(PathBuilder& b, double l, double t, double r, double bottom, PointD start, PointD end, bool clockwise,
            ArcClosing closing) {
    Ellipse e = ellipseOf(l, t, r, bottom);
    // Angles of the radials, taken on the circle the ellipse is squeezed from.
    auto angleOf = [&](PointD p) {
        double x = e.rx ? (p.x - e.cx) / e.rx : 0, y = e.ry ? (e.cy - p.y) / e.ry : 0;
        return std::atan2(y, x);
    };
    constexpr double kTurn = 2 * M_PI;
    double a0 = angleOf(start), a1 = angleOf(end);
    double sweep = clockwise ? a0 - a1 : a1 - a0;
    sweep = std::fmod(sweep + 2 * kTurn, kTurn);
    if (sweep <= 0) sweep = kTurn;  // the same radial twice: the whole ellipse
    int segments = static_cast<int>(std::ceil(sweep / (M_PI / 2) - 1e-9));
    double step = (clockwise ? -sweep : sweep) / segments;
    b.moveTo(e.at(a0));
    for (int i = 0; i < segments; ++i) arcSegment(b, e, a0 + i * step, i + 1 == segments ? a0 + (clockwise ? -sweep : sweep) : a0 + (i + 1) * step);
    if (closing == ArcClosing::Pie) b.lineTo({e.cx, e.cy});
    if (closing != ArcClosing::Open) b.closeFigure();
}

}  // namespace dx::gdi
