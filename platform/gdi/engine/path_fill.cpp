// The pixels a path fills: a scan line through each row of pixel centres,
// spans between the edges' crossings by the fill rule, rows with the same
// spans joined into bands. Pixel centres sit on integer points, as they do
// for cosmetic lines: a pixel is inside when its centre is, a centre on a
// top or left edge counting as inside and one on a bottom or right edge as
// outside.
#include "path_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dx::gdi {
namespace {

struct Edge {
    LONG firstRow;  // the rows the edge crosses: [firstRow, endRow)
    LONG endRow;
    double x0, y0;  // the upper end
    double slope;   // dx / dy
    int direction;  // +1 downwards, -1 upwards

    double xAt(double y) const { return x0 + (y - y0) * slope; }
};

// The first row at or below y.
LONG rowAtOrBelow(double y) {
    double row = std::ceil(y);
    constexpr double limit = kRegionCoordinateLimit;
    return static_cast<LONG>(std::clamp(row, -limit, limit));
}

// The first pixel at or right of x.
LONG pixelAtOrRight(double x) {
    double pixel = std::ceil(x);
    constexpr double limit = kRegionCoordinateLimit;
    return static_cast<LONG>(std::clamp(pixel, -limit, limit));
}

std::vector<Edge> edgesOf(const std::vector<Figure>& figures) {
    std::vector<Edge> edges;
    for (const Figure& figure : figures) {
        const std::vector<PointD>& p = figure.points;
        for (size_t i = 0; i < p.size(); ++i) {
            PointD a = p[i], b = p[(i + 1) % p.size()];  // every figure closes for filling
            if (a.y == b.y) continue;
            int direction = a.y < b.y ? 1 : -1;
            if (direction < 0) std::swap(a, b);
            Edge e{rowAtOrBelow(a.y), rowAtOrBelow(b.y), a.x, a.y, (b.x - a.x) / (b.y - a.y), direction};
            if (e.firstRow < e.endRow) edges.push_back(e);
        }
    }
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.firstRow < b.firstRow; });
    return edges;
}

struct Crossing {
    double x;
    int direction;
};

using Spans = std::vector<std::pair<LONG, LONG>>;

// The runs of pixels inside on one row, from its sorted crossings.
void spansOf(const std::vector<Crossing>& crossings, FillRule rule, LONG left, LONG right, Spans& out) {
    out.clear();
    int winding = 0;
    for (size_t i = 0; i + 1 < crossings.size(); ++i) {
        winding += crossings[i].direction;
        bool inside = rule == FillRule::Winding ? winding != 0 : (winding & 1) != 0;
        if (!inside) continue;
        LONG from = std::max(left, pixelAtOrRight(crossings[i].x));
        LONG to = std::min(right, pixelAtOrRight(crossings[i + 1].x));
        if (from >= to) continue;
        if (!out.empty() && out.back().second >= from) {
            out.back().second = std::max(out.back().second, to);
        } else {
            out.emplace_back(from, to);
        }
    }
}

// Collects bands of equal spans as boxes in band order.
class BandBuilder {
public:
    bool add(LONG row, LONG endRow, const Spans& spans) {
        if (row != end_ || spans != spans_) {
            if (!flush()) return false;
            top_ = row;
            spans_ = spans;
        }
        end_ = endRow;
        return true;
    }
    bool flush() {
        for (const auto& [from, to] : spans_) boxes_.push_back(pixman_box32_t{from, top_, to, end_});
        spans_.clear();
        return boxes_.size() <= kRegionRectangleLimit;
    }
    std::vector<pixman_box32_t>& boxes() { return boxes_; }

private:
    std::vector<pixman_box32_t> boxes_;
    Spans spans_;
    LONG top_ = 0, end_ = std::numeric_limits<LONG>::min();
};

}  // namespace

bool figuresRegion(const std::vector<Figure>& figures, FillRule rule, Region& out, const RECTL* limit) {
    out = Region();
    std::vector<Edge> edges = edgesOf(figures);
    if (edges.empty()) return true;
    LONG lo = -kRegionCoordinateLimit, hi = kRegionCoordinateLimit;
    LONG left = limit ? limit->left : lo, right = limit ? limit->right : hi;
    LONG top = limit ? limit->top : lo, bottom = limit ? limit->bottom : hi;
    std::vector<const Edge*> active;
    std::vector<Crossing> crossings;
    Spans spans;
    BandBuilder bands;
    size_t waiting = 0;
    LONG row = std::max(top, edges.front().firstRow);
    while (row < bottom && (waiting < edges.size() || !active.empty())) {
        std::erase_if(active, [&](const Edge* e) { return e->endRow <= row; });
        while (waiting < edges.size() && edges[waiting].firstRow <= row) {
            if (edges[waiting].endRow > row) active.push_back(&edges[waiting]);
            ++waiting;
        }
        if (active.empty()) {
            if (waiting >= edges.size()) break;
            row = std::max(row, edges[waiting].firstRow);
            continue;
        }
        // Until the next edge starts or ends, upright edges cross every row
        // at the same place.
        LONG next = waiting < edges.size() ? edges[waiting].firstRow : bottom;
        bool upright = true;
        for (const Edge* e : active) {
            next = std::min(next, e->endRow);
            upright = upright && e->slope == 0;
        }
        LONG rows = upright ? std::min(next, bottom) : row + 1;
        crossings.clear();
        for (const Edge* e : active) crossings.push_back(Crossing{e->xAt(row), e->direction});
        std::sort(crossings.begin(), crossings.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
        spansOf(crossings, rule, left, right, spans);
        if (!bands.add(row, rows, spans)) return false;
        row = rows;
    }
    if (!bands.flush()) return false;
    std::vector<pixman_box32_t>& boxes = bands.boxes();
    std::vector<RECTL> rectangles;
    rectangles.reserve(boxes.size());
    for (const pixman_box32_t& b : boxes) rectangles.push_back(RECTL{b.x1, b.y1, b.x2, b.y2});
    return Region::fromRectangles(rectangles, out);
}

bool pathRegion(const PathObject& path, FillRule rule, Region& out, const RECTL* limit) {
    return figuresRegion(flattenPath(path), rule, out, limit);
}

void regionPath(const Region& region, PathObject& out) {
    for (const pixman_box32_t& b : region.boxes()) {
        out.moveTo(POINTFIX{b.x2 * 16, b.y1 * 16});
        out.lineTo(POINTFIX{b.x1 * 16, b.y1 * 16});
        out.lineTo(POINTFIX{b.x1 * 16, b.y2 * 16});
        out.lineTo(POINTFIX{b.x2 * 16, b.y2 * 16});
        out.closeFigure();
    }
    out.finish();
}

}  // namespace dx::gdi
