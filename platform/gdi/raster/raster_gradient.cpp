// Gradient fills: rectangles shaded along x or y, and triangles shaded
// across their three vertices, each pixel coloured at its centre.
#include "gradient_colours.h"
#include "raster_blit.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace dx::gdi {
namespace {

static_assert(std::endian::native == std::endian::little);  // pixel values are stored as their low bytes

// A colour (0x00BBGGRR) with its red and blue bytes exchanged.
constexpr ULONG exchangeRedBlue(COLORREF c) { return ((c & 0xff) << 16) | (c & 0xff00) | ((c >> 16) & 0xff); }

// Where the colours go: dithered to an indexed palette the engine knows,
// else through the translation. Most translations only place a colour's
// bytes, as they are or with red and blue exchanged, and are worked out at
// each pixel; for the others neighbouring pixels of a gradient mostly share
// a colour, so the last translation is kept.
class ColorWriter {
public:
    explicit ColorWriter(const GradientRequest& r)
        : r_(r), translation_(translationFromObject(r.xlate)), placement_(placementOf(r.xlate, translation_)) {
        const Palette* target = translation_ ? translation_->target.get() : nullptr;
        if (target && target->mode == PAL_INDEXED) palette_ = target;
    }
    // Whether a pixel's value depends on its place as well as its colour.
    bool dithered() const { return palette_ != nullptr; }
    ULONG value(LONG x, LONG y, COLORREF rgb) {
        if (dithered()) return ditherToPalette(*palette_, rgb, x - r_.ditherOrigin.x, y - r_.ditherOrigin.y);
        if (placement_ == Placement::AsIs) return rgb;
        if (placement_ == Placement::Exchanged) return exchangeRedBlue(rgb);
        if (!haveLast_ || rgb != lastRgb_) {
            lastRgb_ = rgb;
            lastValue_ = translation_ ? translateColor(*translation_, rgb) : rgb;
            haveLast_ = true;
        }
        return lastValue_;
    }
    void putRun(LONG y, LONG x, const std::vector<ULONG>& values, size_t count) const {
        if (count) writePixels(r_.dest, y, x, static_cast<LONG>(count), values.data());
    }
    // Where pixel (x, y) starts when colours go into the row as their bytes,
    // blue first when `exchanged`, 3 or 4 bytes a pixel; else null.
    BYTE* placedBytes(LONG y, LONG x, size_t& bytes, bool& exchanged) const {
        if (dithered() || placement_ == Placement::Translated || (r_.dest.bits != 24 && r_.dest.bits != 32)) return nullptr;
        bytes = static_cast<size_t>(r_.dest.bits / 8);
        exchanged = placement_ == Placement::Exchanged;
        return r_.dest.row(y) + static_cast<size_t>(x) * bytes;
    }
    // Pixels [x, x + n) of row y, their colours from next() left to right.
    template <typename NextColour>
    void putColours(LONG y, LONG x, LONG n, NextColour&& next) {
        if (n <= 0) return;
        if (placement_ == Placement::AsIs && !dithered()) {
            store(y, x, n, next);
        } else if (placement_ == Placement::Exchanged && !dithered()) {
            store(y, x, n, [&] { return exchangeRedBlue(next()); });
        } else {
            store(y, x, n, [&, at = x]() mutable { return value(at++, y, next()); });
        }
    }

private:
    enum class Placement { AsIs, Exchanged, Translated };
    static Placement placementOf(XLATEOBJ* xlate, const Translation* t) {
        if (!xlate) return Placement::Exchanged;  // no translation: blue, green, red
        if (!t || (t->xo.flXlate & XO_TRIVIAL)) return Placement::AsIs;
        if ((t->xo.flXlate & XO_TABLE) || t->monoBackground || !t->source || !t->target) return Placement::Translated;
        auto bytes = [](const Palette& p) { return p.mode == PAL_RGB || p.mode == PAL_BGR; };
        if (!bytes(*t->source) || !bytes(*t->target)) return Placement::Translated;
        return (t->source->mode == PAL_BGR) == (t->target->mode == PAL_BGR) ? Placement::AsIs : Placement::Exchanged;
    }
    // Values straight into rows of 24 and 32 bits, a 4-byte store a pixel
    // (a 24-bit pixel's fourth byte is the next one's first, written over in
    // turn); through writePixels for the others.
    template <typename NextValue>
    void store(LONG y, LONG x, LONG n, NextValue&& next) {
        if (r_.dest.bits == 24 || r_.dest.bits == 32) {
            const size_t bytes = static_cast<size_t>(r_.dest.bits / 8);
            BYTE* at = r_.dest.row(y) + static_cast<size_t>(x) * bytes;
            for (LONG i = 1; i < n; ++i, at += bytes) {
                const ULONG v = next();
                std::memcpy(at, &v, 4);
            }
            const ULONG last = next();
            std::memcpy(at, &last, bytes);
            return;
        }
        run_.resize(static_cast<size_t>(n));
        for (ULONG& v : run_) v = next();
        writePixels(r_.dest, y, x, n, run_.data());
    }
    const GradientRequest& r_;
    Translation* translation_;
    Placement placement_;
    const Palette* palette_ = nullptr;  // the indexed target dithered to
    bool haveLast_ = false;
    COLORREF lastRgb_ = 0;
    ULONG lastValue_ = 0;
    std::vector<ULONG> run_;
};

void fillRect(const GradientRequest& r, ColorWriter& out, const TRIVERTEX& a, const TRIVERTEX& b, std::span<const RECTL> clips) {
    RECTL box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    bool vertical = r.mode == GRADIENT_FILL_RECT_V;
    GradientRgb ca = vertexColor(a, r.swapRedBlue), cb = vertexColor(b, r.swapRedBlue);
    double from = vertical ? a.y : a.x, span = vertical ? double(b.y) - a.y : double(b.x) - a.x;
    auto colourAt = [&](LONG at) { return toColorRef(mix(ca, cb, std::clamp((at + 0.5 - from) / span, 0.0, 1.0))); };
    std::vector<ULONG> row;
    for (const RECTL& c : clips) {
        LONG left = std::max(c.left, box.left), right = std::min(c.right, box.right);
        LONG top = std::max(c.top, box.top), bottom = std::min(c.bottom, box.bottom);
        if (left >= right) continue;
        row.resize(static_cast<size_t>(right - left));
        const LONG n = right - left;
        for (LONG y = top; y < bottom; ++y) {
            if (out.dithered()) {
                for (LONG x = left; x < right; ++x) row[static_cast<size_t>(x - left)] = out.value(x, y, colourAt(vertical ? y : x));
                out.putRun(y, left, row, row.size());
            } else if (vertical) {
                // Undithered, a vertical gradient's row is one colour...
                fillPixels(r.dest, y, left, n, out.value(left, y, colourAt(y)));
            } else if (y == top) {
                // ...and a horizontal gradient's rows are all alike: the
                // first is worked out, the others are its copies.
                for (LONG x = left; x < right; ++x) row[static_cast<size_t>(x - left)] = out.value(x, y, colourAt(x));
                out.putRun(y, left, row, row.size());
            } else if (r.dest.bits % 8 == 0) {
                const size_t bytes = static_cast<size_t>(r.dest.bits / 8);
                std::memcpy(r.dest.row(y) + static_cast<size_t>(left) * bytes, r.dest.row(top) + static_cast<size_t>(left) * bytes,
                            static_cast<size_t>(n) * bytes);
            } else {
                out.putRun(y, left, row, row.size());
            }
        }
    }
}

// Exact integer maths for triangles: with pixel centres at half units, twice
// an edge function is an integer, and a channel at a centre is the exact
// quotient N / D of such integers. Along a row N grows by a constant, so the
// quotient is kept as a whole part and a remainder, stepped without division.
using Wide = __int128;

Wide floorDiv(Wide n, Wide d) {  // d > 0
    Wide q = n / d;
    return q * d > n ? q - 1 : q;
}

// Twice the edge function of a -> b at the centre of pixel (x, y): which
// side of the edge the centre lies on, times twice the edge's length.
struct Edge {
    Wide atOrigin;  // at pixel (0, 0)
    Wide stepX, stepY;
    Wide at(LONG x, LONG y) const { return atOrigin + stepX * x + stepY * y; }
};

Edge edgeOf(const TRIVERTEX& a, const TRIVERTEX& b, int sign) {
    // (bx - ax)(2y + 1 - 2ay) - (by - ay)(2x + 1 - 2ax)
    const Wide dx = Wide{b.x} - a.x, dy = Wide{b.y} - a.y;
    const Wide origin = dx * (1 - 2 * Wide{a.y}) - dy * (1 - 2 * Wide{a.x});
    return {sign * origin, sign * -2 * dy, sign * 2 * dx};
}

// An edge owns the centres on it when it is a top edge or a left edge.
bool ownsBoundary(const TRIVERTEX& a, const TRIVERTEX& b, bool clockwise) {
    LONGLONG dx = LONGLONG{b.x} - a.x, dy = LONGLONG{b.y} - a.y;  // far-apart vertices overflow 32 bits
    if (!clockwise) dx = -dx, dy = -dy;
    return (dy == 0 && dx > 0) || dy < 0;
}

// The pixels [first, last) of [left, right) whose centres lie inside an edge
// whose value at left is w and grows by step a pixel: w > 0, or w = 0 on an
// owned edge.
void cutToEdge(Wide w, Wide step, bool owns, LONG left, LONG& first, LONG& last) {
    const Wide least = owns ? 0 : 1;  // the smallest value inside
    if (step == 0) {
        if (w < least) last = first;
        return;
    }
    if (step > 0) {
        const Wide from = left + floorDiv(least - w + step - 1, step);
        if (from > first) first = static_cast<LONG>(std::min<Wide>(from, last));
    } else {
        const Wide to = left + floorDiv(w - least, -step) + 1;
        if (to < last) last = static_cast<LONG>(std::max<Wide>(to, first));
    }
}

// A quotient as its floor and the remainder left.
struct Quotient {
    Wide whole, rest;
};

Quotient quotient(Wide n, Wide d) {
    const Wide q = floorDiv(n, d);
    return {q, n - q * d};
}

// One channel along a row: value = N / D, kept as whole and remainder, the
// remainder in Rest: 64 bits where D allows, which is all but absurd sizes.
template <typename Rest>
class ChannelStep {
public:
    ChannelStep(Wide n, const Quotient& step, Wide d)
        : d_(static_cast<Rest>(d)), stepRest_(static_cast<Rest>(step.rest)), stepWhole_(static_cast<LONGLONG>(step.whole)) {
        const Quotient q = quotient(n, d);
        whole_ = static_cast<LONGLONG>(q.whole), rest_ = static_cast<Rest>(q.rest);
    }
    LONGLONG value() const { return whole_; }
    Rest rest() const { return rest_; }
    void next() {
        whole_ += stepWhole_, rest_ += stepRest_;
        // The carry without a branch: along a row it comes about as often
        // as not, in no pattern a branch could guess.
        const Rest carry = rest_ >= d_;
        whole_ += static_cast<LONGLONG>(carry), rest_ -= d_ & -carry;
    }

private:
    Rest d_, stepRest_;
    LONGLONG stepWhole_;
    Rest rest_;
    LONGLONG whole_;
};

// Four pixels at a time, for rows whose remainders and values fit 32 bits:
// each lane a pixel, each step four pixels on. Inside a triangle a value is
// a weighted mean of the vertices' 16-bit channels, so no clamp is needed;
// lanes past the run's end are never stored.
using Lanes = std::int32_t __attribute__((vector_size(16)));

void fillFourAtATime(BYTE* at, size_t bytes, LONG n, std::array<ChannelStep<LONGLONG>, 3>& channels,
                     const std::array<Quotient, 3>& fourSteps, LONGLONG d) {
    Lanes whole[3], rest[3], stepWhole[3], stepRest[3];
    for (size_t c = 0; c < 3; ++c) {
        std::int32_t wholes[4], rests[4];
        for (int i = 0; i < 4; ++i) {
            wholes[i] = static_cast<std::int32_t>(channels[c].value()), rests[i] = static_cast<std::int32_t>(channels[c].rest());
            channels[c].next();
        }
        whole[c] = Lanes{wholes[0], wholes[1], wholes[2], wholes[3]};
        rest[c] = Lanes{rests[0], rests[1], rests[2], rests[3]};
        stepWhole[c] = Lanes{} + static_cast<std::int32_t>(fourSteps[c].whole);
        stepRest[c] = Lanes{} + static_cast<std::int32_t>(fourSteps[c].rest);
    }
    const Lanes divisor = Lanes{} + static_cast<std::int32_t>(d), largest = divisor - 1;
    for (LONG i = 0; i < n; i += 4) {
        const Lanes pixels = (whole[0] >> 8) | (whole[1] & 0xff00) | ((whole[2] & 0xff00) << 8);
        if (bytes == 4) {
            std::memcpy(at, &pixels, static_cast<size_t>(std::min<LONG>(4, n - i)) * 4);
            at += 16;
        } else {
            // A 4-byte store a pixel, its fourth byte the next one's first;
            // the row's last pixel takes three.
            for (LONG j = 0; j < 4 && i + j < n; ++j, at += 3) {
                const std::int32_t pixel = pixels[j];
                std::memcpy(at, &pixel, i + j + 1 < n ? 4 : 3);
            }
        }
        for (size_t c = 0; c < 3; ++c) {
            rest[c] += stepRest[c], whole[c] += stepWhole[c];
            const Lanes carry = rest[c] > largest;  // all ones or zero
            rest[c] -= divisor & carry, whole[c] -= carry;
        }
    }
}

// Pixels [first, last) of row y, whose channels at first are n / d and grow
// by step a pixel; fourSteps, when set, is four pixels' step of a triangle
// whose sums fit the lanes of fillFourAtATime.
template <typename Rest>
void fillRun(ColorWriter& out, LONG y, LONG first, LONG last, const std::array<Wide, 3>& n, const std::array<Quotient, 3>& step, Wide d,
             const std::optional<std::array<Quotient, 3>>& fourSteps) {
    std::array<ChannelStep<Rest>, 3> channels{ChannelStep<Rest>(n[0], step[0], d), ChannelStep<Rest>(n[1], step[1], d),
                                              ChannelStep<Rest>(n[2], step[2], d)};
    if constexpr (std::is_same_v<Rest, LONGLONG>) {
        size_t bytes = 0;
        bool exchanged = false;
        if (BYTE* at = fourSteps ? out.placedBytes(y, first, bytes, exchanged) : nullptr) {
            if (exchanged) std::swap(channels[0], channels[2]);
            std::array<Quotient, 3> steps = *fourSteps;
            if (exchanged) std::swap(steps[0], steps[2]);
            fillFourAtATime(at, bytes, last - first, channels, steps, static_cast<LONGLONG>(d));
            return;
        }
    }
    auto level = [](LONGLONG v) { return static_cast<COLORREF>(std::clamp<LONGLONG>(v, 0, 65535)) >> 8; };
    out.putColours(y, first, last - first, [&] {
        const COLORREF c = level(channels[0].value()) | level(channels[1].value()) << 8 | level(channels[2].value()) << 16;
        for (ChannelStep<Rest>& channel : channels) channel.next();
        return c;
    });
}

// A vertex's 16-bit red, green and blue.
std::array<LONG, 3> vertexChannels(const TRIVERTEX& v, bool swap) {
    return swap ? std::array<LONG, 3>{v.Blue, v.Green, v.Red} : std::array<LONG, 3>{v.Red, v.Green, v.Blue};
}

// Where a triangle's pixel centres lie: its edges, oriented so that the
// inside is positive, and which of them own the centres on them.
struct TriangleShape {
    TriangleShape(const TRIVERTEX& v1, const TRIVERTEX& v2, const TRIVERTEX& v3)
        : area((Wide{v2.x} - v1.x) * (Wide{v3.y} - v1.y) - (Wide{v2.y} - v1.y) * (Wide{v3.x} - v1.x)) {
        const bool clockwise = area > 0;  // in device space, y down
        const int sign = clockwise ? 1 : -1;
        edges = {edgeOf(v2, v3, sign), edgeOf(v3, v1, sign), edgeOf(v1, v2, sign)};
        owns = {ownsBoundary(v2, v3, clockwise), ownsBoundary(v3, v1, clockwise), ownsBoundary(v1, v2, clockwise)};
        box = {std::min({v1.x, v2.x, v3.x}), std::min({v1.y, v2.y, v3.y}), std::max({v1.x, v2.x, v3.x}), std::max({v1.y, v2.y, v3.y})};
    }
    // The pixels [first, last) of [left, right) on row y whose centres are
    // inside: one run, as the triangle is convex; empty when first >= last.
    void span(LONG y, LONG left, LONG right, LONG& first, LONG& last) const {
        first = left, last = right;
        for (size_t i = 0; i < 3; ++i) cutToEdge(edges[i].at(left, y), edges[i].stepX, owns[i], left, first, last);
    }
    Wide area;  // twice the signed area; 0 for a triangle without inside
    std::array<Edge, 3> edges;
    std::array<bool, 3> owns;
    RECTL box;
};

void fillTriangle(const GradientRequest& r, ColorWriter& out, const TRIVERTEX& v1, const TRIVERTEX& v2,
                  const TRIVERTEX& v3, std::span<const RECTL> clips) {
    const TriangleShape shape(v1, v2, v3);
    if (shape.area == 0) return;
    // Each vertex weighs by the edge opposite it; the weights, none negative
    // inside, sum to twice the area.
    const Wide d = 2 * (shape.area > 0 ? shape.area : -shape.area);
    const bool narrow = d < (Wide{1} << 62);  // a remainder plus its step stays within 64 bits
    const std::array<std::array<LONG, 3>, 3> colours{vertexChannels(v1, r.swapRedBlue), vertexChannels(v2, r.swapRedBlue),
                                                     vertexChannels(v3, r.swapRedBlue)};
    auto weighted = [&](const std::array<Wide, 3>& w) {
        std::array<Wide, 3> sum{};
        for (size_t c = 0; c < 3; ++c) sum[c] = w[0] * colours[0][c] + w[1] * colours[1][c] + w[2] * colours[2][c];
        return sum;
    };
    const std::array<Edge, 3>& e = shape.edges;
    const std::array<Wide, 3> colourSteps = weighted({e[0].stepX, e[1].stepX, e[2].stepX});
    const std::array<Quotient, 3> steps{quotient(colourSteps[0], d), quotient(colourSteps[1], d), quotient(colourSteps[2], d)};
    // Four pixels at a time where the remainders and the values' steps fit
    // 32-bit lanes: any triangle a page holds but the thinnest slivers.
    std::optional<std::array<Quotient, 3>> fourSteps;
    const bool lanesHold = d < (Wide{1} << 30) && std::all_of(steps.begin(), steps.end(), [](const Quotient& q) {
        return q.whole > -(Wide{1} << 20) && q.whole < (Wide{1} << 20);
    });
    if (lanesHold) fourSteps = {quotient(4 * colourSteps[0], d), quotient(4 * colourSteps[1], d), quotient(4 * colourSteps[2], d)};
    for (const RECTL& c : clips) {
        LONG left = std::max(c.left, shape.box.left), right = std::min(c.right, shape.box.right);
        LONG top = std::max(c.top, shape.box.top), bottom = std::min(c.bottom, shape.box.bottom);
        if (left >= right) continue;
        for (LONG y = top; y < bottom; ++y) {
            LONG first, last;
            shape.span(y, left, right, first, last);
            if (first >= last) continue;
            const std::array<Wide, 3> n = weighted({e[0].at(first, y), e[1].at(first, y), e[2].at(first, y)});
            if (narrow) {
                fillRun<LONGLONG>(out, y, first, last, n, steps, d, fourSteps);
            } else {
                fillRun<Wide>(out, y, first, last, n, steps, d, std::nullopt);
            }
        }
    }
}

}  // namespace

bool gradientMeshValid(const GradientRequest& r) {
    const size_t n = r.vertices.size();
    if (r.mode == GRADIENT_FILL_TRIANGLE) {
        for (const GRADIENT_TRIANGLE& t : r.triangles) {
            if (t.Vertex1 >= n || t.Vertex2 >= n || t.Vertex3 >= n) return false;
        }
    } else {
        for (const GRADIENT_RECT& g : r.rects) {
            if (g.UpperLeft >= n || g.LowerRight >= n) return false;
        }
    }
    return true;
}

RECTL gradientBounds(const GradientRequest& r) {
    RECTL box{0, 0, 0, 0};
    bool first = true;
    auto add = [&](ULONG i) {
        const TRIVERTEX& v = r.vertices[i];
        if (first) box = {v.x, v.y, v.x, v.y}, first = false;
        box = {std::min(box.left, v.x), std::min(box.top, v.y), std::max(box.right, v.x), std::max(box.bottom, v.y)};
    };
    for (const GRADIENT_TRIANGLE& t : r.triangles) add(t.Vertex1), add(t.Vertex2), add(t.Vertex3);
    for (const GRADIENT_RECT& g : r.rects) add(g.UpperLeft), add(g.LowerRight);
    return box;
}

std::vector<RECTL> gradientCoverage(const GradientRequest& r, const RECTL& within) {
    std::vector<RECTL> out;
    if (r.mode != GRADIENT_FILL_TRIANGLE || !gradientMeshValid(r)) return out;
    for (const GRADIENT_TRIANGLE& t : r.triangles) {
        const TriangleShape shape(r.vertices[t.Vertex1], r.vertices[t.Vertex2], r.vertices[t.Vertex3]);
        if (shape.area == 0) continue;
        const LONG left = std::max(within.left, shape.box.left), right = std::min(within.right, shape.box.right);
        const LONG top = std::max(within.top, shape.box.top), bottom = std::min(within.bottom, shape.box.bottom);
        if (left >= right) continue;
        const size_t start = out.size();  // this triangle's rectangles; the last one grows down while rows agree
        for (LONG y = top; y < bottom; ++y) {
            LONG first, last;
            shape.span(y, left, right, first, last);
            if (first >= last) continue;
            RECTL* previous = out.size() > start ? &out.back() : nullptr;
            if (previous && previous->bottom == y && previous->left == first && previous->right == last) {
                previous->bottom = y + 1;
            } else {
                out.push_back({first, y, last, y + 1});
            }
        }
    }
    return out;
}

bool rasterGradient(const GradientRequest& r, std::span<const RECTL> clips) {
    if (!gradientMeshValid(r)) return false;
    ColorWriter out(r);
    if (r.mode == GRADIENT_FILL_TRIANGLE) {
        for (const GRADIENT_TRIANGLE& t : r.triangles) fillTriangle(r, out, r.vertices[t.Vertex1], r.vertices[t.Vertex2], r.vertices[t.Vertex3], clips);
    } else {
        for (const GRADIENT_RECT& g : r.rects) fillRect(r, out, r.vertices[g.UpperLeft], r.vertices[g.LowerRight], clips);
    }
    return true;
}

}  // namespace dx::gdi
