// Reading RGNDATA: the header is checked against the bytes once, then the
// rectangles are copied out one by one (the caller's buffer need not be
// aligned).
#include "region_data.h"

#include "path_geometry.h"
#include "win/regions.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace dx::gdi {
namespace {

bool regionOfTransformed(const std::vector<RECTL>& rectangles, const Matrix& m, Region& out) {
    std::vector<Figure> figures;
    figures.reserve(rectangles.size());
    auto map = [&](LONG x, LONG y) { return apply(m, PointD{double(x), double(y)}); };
    constexpr double limit = kRegionCoordinateLimit;
    for (const RECTL& r : rectangles) {
        if (r.left >= r.right || r.top >= r.bottom) continue;
        Figure f{{map(r.left, r.top), map(r.right, r.top), map(r.right, r.bottom), map(r.left, r.bottom)}, true};
        for (const PointD& p : f.points) {
            if (!(std::fabs(p.x) < limit && std::fabs(p.y) < limit)) return false;  // NaN fails too
        }
        figures.push_back(std::move(f));
    }
    return figuresRegion(figures, FillRule::Winding, out);
}

}  // namespace

bool regionFromData(std::span<const BYTE> bytes, const Matrix* transform, Region& out) {
    out = Region();
    RGNDATAHEADER header;
    if (bytes.size() < sizeof header) return false;
    std::memcpy(&header, bytes.data(), sizeof header);
    if (header.dwSize != sizeof header || header.iType != RDH_RECTANGLES) return false;
    if (header.nCount > kRegionRectangleLimit) return false;
    if ((bytes.size() - sizeof header) / sizeof(RECTL) < header.nCount) return false;  // the count and the size disagree
    std::vector<RECTL> rectangles(header.nCount);
    if (header.nCount != 0) std::memcpy(rectangles.data(), bytes.data() + sizeof header, header.nCount * sizeof(RECTL));
    for (const RECTL& r : rectangles) {
        if (!Region::inLimit(r)) return false;
    }
    if (!transform) return Region::fromRectangles(rectangles, out);
    return regionOfTransformed(rectangles, *transform, out);
}

}  // namespace dx::gdi
