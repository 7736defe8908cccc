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

namespace {

// A box's point as a figure of the given direction takes it: a clockwise
// figure is the counter-clockwise one mirrored across the box's vertical
// centre line, so it starts at the same height and turns the other way.
struct Side {
    double l, r;
    bool clockwise;
    PointD operator()(double x, double y) const { return {clockwise ? l + r - x : x, y}; }
};

}  // namespace

void addRectangle(PathBuilder& b, double l, double t, double r, double bottom, bool clockwise) {
    Side p{l, r, clockwise};
    b.moveTo(p(r, t));
    b.lineTo(p(l, t));
    b.lineTo(p(l, bottom));
    b.lineTo(p(r, bottom));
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

void addEllipse(PathBuilder& b, double l, double t, double r, double bottom, bool clockwise) {
    Ellipse e = ellipseOf(l, t, r, bottom);
    Side p{l, r, clockwise};
    double kx = kKappa * e.rx, ky = kKappa * e.ry;
    b.moveTo(p(r, e.cy));
    b.bezierTo(p(r, e.cy - ky), p(e.cx + kx, t), p(e.cx, t));
    b.bezierTo(p(e.cx - kx, t), p(l, e.cy - ky), p(l, e.cy));
    b.bezierTo(p(l, e.cy + ky), p(e.cx - kx, bottom), p(e.cx, bottom));
    b.bezierTo(p(e.cx + kx, bottom), p(r, e.cy + ky), p(r, e.cy));
    b.closeFigure();
}

void addRoundRect(PathBuilder& b, double l, double t, double r, double bottom, double width, double height, bool clockwise) {
    double rx = std::min(std::fabs(width), r - l) / 2, ry = std::min(std::fabs(height), bottom - t) / 2;
    double kx = kKappa * rx, ky = kKappa * ry;
    Side p{l, r, clockwise};
    b.moveTo(p(r, t + ry));
    b.bezierTo(p(r, t + ry - ky), p(r - rx + kx, t), p(r - rx, t));
    b.lineTo(p(l + rx, t));
    b.bezierTo(p(l + rx - kx, t), p(l, t + ry - ky), p(l, t + ry));
    b.lineTo(p(l, bottom - ry));
    b.bezierTo(p(l, bottom - ry + ky), p(l + rx - kx, bottom), p(l + rx, bottom));
    b.lineTo(p(r - rx, bottom));
    b.bezierTo(p(r - rx + kx, bottom), p(r, bottom - ry + ky), p(r, bottom - ry));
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
