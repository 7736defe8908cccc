// Flattening an engine path's Béziers into lines.
#include "path_geometry.h"

#include <algorithm>
#include <cmath>

namespace dx::gdi {
namespace {

PointD pixels(POINTFIX p) { return PointD{p.x / 16.0, p.y / 16.0}; }

double length(double x, double y) { return std::hypot(x, y); }

// Lines through a cubic Bézier from p0. With n equal steps of the parameter
// the chords stray at most |B''|max / (8 n^2), and |B''| <= 6 max(|p0 - 2p1 +
// p2|, |p1 - 2p2 + p3|), so n = sqrt(3 M / (4 kFlatness)) steps suffice.
void flattenBezier(PointD p0, PointD p1, PointD p2, PointD p3, std::vector<PointD>& out) {
    double m = std::max(length(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y),
                        length(p1.x - 2 * p2.x + p3.x, p1.y - 2 * p2.y + p3.y));
    int steps = std::max(1, static_cast<int>(std::ceil(std::sqrt(3 * m / (4 * kFlatness)))));
    for (int i = 1; i < steps; ++i) {
        double t = static_cast<double>(i) / steps, s = 1 - t;
        double a = s * s * s, b = 3 * s * s * t, c = 3 * s * t * t, d = t * t * t;
        out.push_back(PointD{a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
    }
    out.push_back(p3);
}

}  // namespace

std::vector<Figure> flattenPath(const PathObject& path) {
    std::vector<Figure> figures;
    for (const PathRecord& record : path.records) {
        size_t first = 0;
        if ((record.flags & PD_BEGINSUBPATH) || figures.empty()) {
            if (record.points.empty()) continue;
            figures.push_back(Figure{{pixels(record.points[0])}, false});
            first = 1;
        }
        std::vector<PointD>& points = figures.back().points;
        if (record.flags & PD_BEZIERS) {
            for (size_t i = first; i + 3 <= record.points.size(); i += 3) {
                flattenBezier(points.back(), pixels(record.points[i]), pixels(record.points[i + 1]),
                              pixels(record.points[i + 2]), points);
            }
        } else {
            for (size_t i = first; i < record.points.size(); ++i) points.push_back(pixels(record.points[i]));
        }
        if (record.flags & PD_CLOSEFIGURE) figures.back().closed = true;
    }
    return figures;
}

PathObject flattenedPath(const PathObject& path) {
    PathObject out;
    auto fix = [](PointD p) {
        POINTFIX f{};
        fixOf(p, f);  // points made from 28.4 ones stay within its range
        return f;
    };
    for (const Figure& figure : flattenPath(path)) {
        out.moveTo(fix(figure.points[0]));
        for (size_t i = 1; i < figure.points.size(); ++i) out.lineTo(fix(figure.points[i]));
        if (figure.closed) out.closeFigure();
    }
    out.finish();
    return out;
}

}  // namespace dx::gdi
