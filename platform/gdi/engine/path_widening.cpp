// The outline of a geometric stroke. The pen is round in world space, so the
// path is taken back to world space, each piece of the stroke (a quadrilateral
// per segment, a join at each inner vertex, caps at the ends of open figures
// and of dashes) is built there, and the pieces go to device space again. All
// pieces turn the same way round, so their WINDING fill is their union.
#include "path_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dx::gdi {
namespace {

// The most a transform stretches a vector: its largest singular value.
double stretch(const Matrix& m) {
    double a = m.m11 * m.m11 + m.m12 * m.m12, b = m.m11 * m.m21 + m.m12 * m.m22, c = m.m21 * m.m21 + m.m22 * m.m22;
    double half = (a + c) / 2, root = std::sqrt(std::max(0.0, half * half - (a * c - b * b)));
    return std::sqrt(half + root);
}

PointD operator+(PointD a, PointD b) { return {a.x + b.x, a.y + b.y}; }
PointD operator-(PointD a, PointD b) { return {a.x - b.x, a.y - b.y}; }
PointD operator*(PointD a, double s) { return {a.x * s, a.y * s}; }
double dot(PointD a, PointD b) { return a.x * b.x + a.y * b.y; }
double cross(PointD a, PointD b) { return a.x * b.y - a.y * b.x; }
double norm(PointD a) { return std::hypot(a.x, a.y); }
PointD unit(PointD a) { return a * (1 / norm(a)); }
PointD leftNormal(PointD u) { return {-u.y, u.x}; }

using Piece = std::vector<PointD>;

class Stroker {
public:
    Stroker(const LINEATTRS& line, double halfWidth, double deviceStretch)
        : line_(line), half_(halfWidth) {
        // Sides of a round piece: an inscribed polygon strays r (1 - cos(pi / n)) inside.
        double deviceRadius = halfWidth * deviceStretch;
        double ratio = 1 - kFlatness / std::max(deviceRadius, kFlatness);
        sides_ = std::clamp(static_cast<int>(std::ceil(std::numbers::pi / std::acos(std::max(ratio, -1.0)))), 8, 4096);
    }

    // One polyline of world points without repeated points.
    void stroke(const std::vector<PointD>& points, bool closed) {
        if (points.size() == 1) return dot1(points[0]);
        size_t segments = closed ? points.size() : points.size() - 1;
        for (size_t i = 0; i < segments; ++i) {
            PointD a = points[i], b = points[(i + 1) % points.size()];
            bool startCap = !closed && i == 0, endCap = !closed && i + 1 == segments;
            segment(a, b, startCap, endCap);
            if (i + 1 < segments || closed) join(a, b, points[(i + 2) % points.size()]);
        }
    }

    std::vector<Piece>& pieces() { return pieces_; }

private:
    void add(Piece piece) {
        double area = 0;
        for (size_t i = 0; i < piece.size(); ++i) area += cross(piece[i], piece[(i + 1) % piece.size()]);
        if (std::fabs(area) < 1e-12) return;
        if (area < 0) std::reverse(piece.begin(), piece.end());
        pieces_.push_back(std::move(piece));
    }

    void circle(PointD c) {
        Piece piece;
        for (int i = 0; i < sides_; ++i) {
            double a = 2 * std::numbers::pi * i / sides_;
            piece.push_back(PointD{c.x + half_ * std::cos(a), c.y + half_ * std::sin(a)});
        }
        add(std::move(piece));
    }

    // A figure of one point: a round dot, or a square one.
    void dot1(PointD p) {
        if (line_.iEndCap == ENDCAP_ROUND) return circle(p);
        if (line_.iEndCap == ENDCAP_SQUARE) {
            add({p + PointD{-half_, -half_}, p + PointD{half_, -half_}, p + PointD{half_, half_}, p + PointD{-half_, half_}});
        }
    }

    void cap(PointD end) {
        if (line_.iEndCap == ENDCAP_ROUND) circle(end);
    }

    void segment(PointD a, PointD b, bool startCap, bool endCap) {
        PointD u = unit(b - a), n = leftNormal(u) * half_;
        bool square = line_.iEndCap == ENDCAP_SQUARE;
        PointD from = startCap && square ? a - u * half_ : a, to = endCap && square ? b + u * half_ : b;
        add({from + n, to + n, to - n, from - n});
        if (startCap) cap(a);
        if (endCap) cap(b);
    }

    // The join at b between a-b and b-c, on the outer side of the turn.
    void join(PointD a, PointD b, PointD c) {
        PointD u0 = unit(b - a), u1 = unit(c - b);
        double turn = cross(u0, u1), along = dot(u0, u1);
        if (line_.iJoin == JOIN_ROUND) return circle(b);
        if (std::fabs(turn) < 1e-12 && along > 0) return;  // straight on
        double side = turn > 0 ? -1 : 1;
        PointD p = b + leftNormal(u0) * (side * half_), q = b + leftNormal(u1) * (side * half_);
        // The miter is 1 / cos(t / 2) widths long for a turn t.
        double halfCos = std::sqrt(std::max(0.0, (1 + along) / 2));
        if (line_.iJoin == JOIN_MITER && halfCos > 0 && 1 / halfCos <= line_.eMiterLimit) {
            PointD tip = p + u0 * (half_ * std::fabs(turn) / (1 + along));
            return add({b, p, tip, q});
        }
        add({b, p, q});
    }

    const LINEATTRS& line_;
    double half_;
    int sides_ = 8;
    std::vector<Piece> pieces_;
};

// The dashes of a styled figure: the style entries in world units, dash and
// gap by turns (a gap first with LA_STARTGAP), started elStyleState into the
// pattern at each figure.
class Dasher {
public:
    explicit Dasher(const LINEATTRS& line) {
        for (ULONG i = 0; line.pstyle && i < line.cstyle; ++i) entries_.push_back(std::max(0.0, double(line.pstyle[i].e)));
        // An odd list runs twice to pair every dash with a gap.
        if (entries_.size() % 2) {
            std::vector<double> once = entries_;
            entries_.insert(entries_.end(), once.begin(), once.end());
        }
        for (double e : entries_) cycle_ += e;
        if (!(cycle_ > 0) || !std::isfinite(cycle_)) entries_.clear();
        gapFirst_ = (line.fl & LA_STARTGAP) != 0;
        start_ = std::isfinite(line.elStyleState.e) ? std::max(0.0, double(line.elStyleState.e)) : 0;
    }

    bool styled() const { return !entries_.empty(); }

    // Splits the polyline into its dashes.
    std::vector<std::vector<PointD>> dashes(const std::vector<PointD>& points) const {
        std::vector<std::vector<PointD>> out;
        size_t entry = 0;
        double left = entries_[0];
        double skip = std::fmod(start_, cycle_);
        while (skip >= left) {
            skip -= left;
            entry = (entry + 1) % entries_.size();
            left = entries_[entry];
        }
        left -= skip;
        auto on = [&] { return (entry % 2 == 0) != gapFirst_; };
        if (on()) out.push_back({points[0]});
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            PointD a = points[i], b = points[i + 1];
            double length = norm(b - a), done = 0;
            while (length - done > left) {
                done += left;
                PointD p = a + (b - a) * (done / length);
                if (on()) out.back().push_back(p);
                entry = (entry + 1) % entries_.size();
                left = entries_[entry];
                if (on()) out.push_back({p});
            }
            left -= length - done;
            if (on()) out.back().push_back(b);
        }
        return out;
    }

private:
    std::vector<double> entries_;
    bool gapFirst_ = false;
    double start_ = 0, cycle_ = 0;
};

void dropRepeats(std::vector<PointD>& points) {
    points.erase(std::unique(points.begin(), points.end(), [](PointD a, PointD b) { return norm(b - a) < 1e-9; }),
                 points.end());
}

}  // namespace

bool widenPath(const PathObject& path, const LINEATTRS& line, const XFORML& worldToDevice, PathObject& out) {
    // Vectors only: the path's points carry the offset already.
    Matrix toDevice{worldToDevice.eM11, worldToDevice.eM12, worldToDevice.eM21, worldToDevice.eM22, 0, 0};
    double width = line.elWidth.e;
    Matrix toWorld;
    if (!(width > 0) || !std::isfinite(width) || !invert(toDevice, toWorld)) return false;
    Stroker stroker(line, width / 2, stretch(toDevice));
    Dasher dasher(line);
    for (Figure& figure : flattenPath(path)) {
        for (PointD& p : figure.points) p = apply(toWorld, p);
        bool closed = figure.closed;
        dropRepeats(figure.points);
        if (closed && figure.points.size() > 1 && norm(figure.points.back() - figure.points.front()) < 1e-9) {
            figure.points.pop_back();
        }
        if (figure.points.empty()) continue;
        if (closed && figure.points.size() > 1 && (line.fl & LA_STYLED) && dasher.styled()) {
            figure.points.push_back(figure.points.front());
            closed = false;
        }
        if (closed && figure.points.size() == 2) closed = false;  // there and back: an open line
        if ((line.fl & LA_STYLED) && dasher.styled() && figure.points.size() > 1) {
            for (std::vector<PointD>& dash : dasher.dashes(figure.points)) {
                dropRepeats(dash);
                stroker.stroke(dash, false);
            }
        } else {
            stroker.stroke(figure.points, closed);
        }
    }
    for (const Piece& piece : stroker.pieces()) {
        POINTFIX first{};
        if (!fixOf(apply(toDevice, piece[0]), first)) return false;
        out.moveTo(first);
        for (size_t i = 1; i < piece.size(); ++i) {
            POINTFIX p{};
            if (!fixOf(apply(toDevice, piece[i]), p)) return false;
            out.lineTo(p);
        }
        out.closeFigure();
    }
    out.finish();
    return true;
}

}  // namespace dx::gdi
