// Cosmetic lines: which pixels a line lights, which of them its style
// leaves as gaps, and how often each is met.
#include "cosmetic_lines.h"

#include <algorithm>
#include <cmath>

namespace dx::gdi {
namespace {

// The pixel whose diamond holds the point, if any.
bool inDiamond(PointD p, POINTL& pixel) {
    double i = std::floor(p.x + 0.5), j = std::floor(p.y + 0.5);
    if (std::fabs(p.x - i) + std::fabs(p.y - j) >= 0.5) return false;
    pixel = POINTL{static_cast<LONG>(i), static_cast<LONG>(j)};
    return true;
}

bool xMajor(PointD a, PointD b) { return std::fabs(b.x - a.x) >= std::fabs(b.y - a.y); }

// Where a cosmetic line's style stands, in 1/den of a style step: each pixel
// is a dash or a gap by the step it falls in (dash, gap, dash, ...;
// LA_STARTGAP starts with a gap), every other pixel for LA_ALTERNATE, every
// pixel for an unstyled line. The state carried in the line's attributes
// (whole steps in its high word, 1/den in its low word) is where it starts.
class CosmeticStyle {
public:
    CosmeticStyle(const LINEATTRS& line, StyleSteps steps)
        : steps_(steps), alternate_((line.fl & LA_ALTERNATE) != 0), startGap_((line.fl & LA_STARTGAP) != 0) {
        if (!(line.fl & LA_STYLED) || !line.pstyle) return;
        for (ULONG i = 0; i < line.cstyle; ++i) {
            long long length = static_cast<long long>(std::max<LONG>(line.pstyle[i].l, 0)) * steps.den;
            lengths_.push_back(length);
            period_ += length;
        }
        auto state = static_cast<ULONG>(line.elStyleState.l);
        position_ = static_cast<long long>(state >> 16) * steps.den + (state & 0xffff);
    }
    // Whether the next pixel is a dash; the style moves on by one pixel of
    // a line that is x-major or not.
    bool next(bool alongX) {
        if (alternate_) return pixel_++ % 2 == 0;
        if (period_ <= 0) return true;
        long long at = position_ % period_;
        position_ = at + (alongX ? steps_.x : steps_.y);
        size_t i = 0;
        while (at >= lengths_[i]) at -= lengths_[i++];
        return (i % 2 == 0) != startGap_;
    }

private:
    StyleSteps steps_;
    bool alternate_, startGap_;
    std::vector<long long> lengths_;
    long long period_ = 0, position_ = 0, pixel_ = 0;
};

bool before(const POINTL& a, const POINTL& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; }

// One-pixel runs of sorted, distinct pixels as a region.
bool pixelRegion(const std::vector<POINTL>& pixels, Region& out) {
    std::vector<RECTL> runs;
    for (const POINTL& p : pixels) {
        if (!runs.empty() && runs.back().top == p.y && runs.back().right == p.x) {
            runs.back().right = p.x + 1;
        } else {
            runs.push_back(RECTL{p.x, p.y, p.x + 1, p.y + 1});
        }
    }
    return Region::fromRectangles(runs, out);
}

// The pixels as layers: a pixel met n times is in the first n.
bool pixelLayers(std::vector<POINTL> pixels, std::vector<Region>& layers) {
    layers.clear();
    std::sort(pixels.begin(), pixels.end(), before);
    while (!pixels.empty()) {
        std::vector<POINTL> layer, again;
        for (size_t i = 0; i < pixels.size(); ++i) {
            bool repeat = i > 0 && pixels[i].x == pixels[i - 1].x && pixels[i].y == pixels[i - 1].y;
            (repeat ? again : layer).push_back(pixels[i]);
        }
        layers.emplace_back();
        if (!pixelRegion(layer, layers.back())) return false;
        pixels = std::move(again);
    }
    return true;
}

}  // namespace

void linePixels(PointD a, PointD b, std::vector<POINTL>& out) {
    double dx = b.x - a.x, dy = b.y - a.y;
    if (dx == 0 && dy == 0) return;
    bool alongX = xMajor(a, b);
    double from = alongX ? a.x : a.y, to = alongX ? b.x : b.y;
    double slope = alongX ? dy / dx : dx / dy;
    double base = alongX ? a.y : a.x;
    POINTL first{}, last{};
    bool startsInside = inDiamond(a, first), endsInside = inDiamond(b, last);
    size_t begin = out.size();
    if (startsInside) out.push_back(first);
    int step = to > from ? 1 : -1;
    double lo = std::ceil(std::min(from, to)), hi = std::floor(std::max(from, to));
    // Along its major axis it crosses each pixel column (or row) through the
    // diamond's middle; one too short to cross any lights only its start.
    for (double i = step > 0 ? lo : hi; lo <= hi && (step > 0 ? i <= hi : i >= lo); i += step) {
        double minor = std::floor(base + (i - from) * slope + 0.5);
        POINTL p = alongX ? POINTL{static_cast<LONG>(i), static_cast<LONG>(minor)} : POINTL{static_cast<LONG>(minor), static_cast<LONG>(i)};
        if (out.size() > begin && out.back().x == p.x && out.back().y == p.y) continue;
        out.push_back(p);
    }
    if (endsInside) {
        out.erase(std::remove_if(out.begin() + static_cast<std::ptrdiff_t>(begin), out.end(),
                                 [&](const POINTL& p) { return p.x == last.x && p.y == last.y; }),
                  out.end());
    }
}

bool cosmeticStroke(const PathObject& path, const LINEATTRS& line, StyleSteps steps, CosmeticStroke& out) {
    CosmeticStyle style(line, steps);
    std::vector<POINTL> segment, inked, skipped;
    auto stroke = [&](PointD a, PointD b) {
        segment.clear();
        linePixels(a, b, segment);
        bool alongX = xMajor(a, b);
        for (const POINTL& p : segment) (style.next(alongX) ? inked : skipped).push_back(p);
    };
    for (const Figure& figure : flattenPath(path)) {
        const auto& p = figure.points;
        for (size_t i = 1; i < p.size(); ++i) stroke(p[i - 1], p[i]);
        if (figure.closed && p.size() > 1) stroke(p.back(), p.front());
    }
    return pixelLayers(std::move(inked), out.dashes) && pixelLayers(std::move(skipped), out.gaps);
}

}  // namespace dx::gdi
