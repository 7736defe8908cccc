// Vector drawing costs. The pixels of an ellipse filling a 600-dpi Letter
// page, from its four Béziers, against pixman uniting the same rectangles
// one by one.
#include "engine/path_geometry.h"

#include <benchmark/benchmark.h>

#include <pixman.h>

#include <memory>

namespace {

using namespace dx::gdi;

// 5100 x 6600 pixels.
constexpr double kWidth = 8.5 * 600, kHeight = 11 * 600;

// Maps -1 to 1 on each axis onto the page, in sixteenths of a pixel: x = 0 gives 16 x 2550 = 40800
// and x = 1 gives 81600.
POINTFIX at(double x, double y) {
    return POINTFIX{static_cast<FIX>(16 * (kWidth / 2 * (1 + x))), static_cast<FIX>(16 * (kHeight / 2 * (1 + y)))};
}

std::unique_ptr<PathObject> pageEllipse() {
    // 4/3 x (sqrt(2) - 1), the distance of the control points from the curve's ends, in radii, at
    // which a Bézier closely follows a quarter circle.
    const double k = 0.5522847;
    auto path = std::make_unique<PathObject>();
    path->moveTo(at(1, 0));
    // Each curve starts where the last one ended, and the fourth returns to (1, 0).
    path->bezierTo({at(1, k), at(k, 1), at(0, 1)});
    path->bezierTo({at(-k, 1), at(-1, k), at(-1, 0)});
    path->bezierTo({at(-1, -k), at(-k, -1), at(0, -1)});
    path->bezierTo({at(k, -1), at(1, -k), at(1, 0)});
    path->closeFigure();
    path->finish();
    return path;
}

void BM_EllipseRegionFromPath(benchmark::State& state) {
    auto path = pageEllipse();
    for (auto _ : state) {
        Region region;
        pathRegion(*path, FillRule::Alternate, region);
        benchmark::DoNotOptimize(region.count());
    }
}
BENCHMARK(BM_EllipseRegionFromPath)->Unit(benchmark::kMillisecond);

void BM_EllipseRegionPixmanUnion(benchmark::State& state) {
    auto path = pageEllipse();
    Region reference;
    pathRegion(*path, FillRule::Alternate, reference);
    // The rectangles are worked out before the loop, so the timing covers the uniting and not the
    // path.
    std::vector<RECTL> rectangles = reference.rectangles();
    for (auto _ : state) {
        pixman_region32_t region;
        pixman_region32_init(&region);
        for (const RECTL& r : rectangles) {
            // pixman lets the destination also be the source, so the region grows in place.
            pixman_region32_union_rect(&region, &region, r.left, r.top, static_cast<unsigned>(r.right - r.left),
                                       static_cast<unsigned>(r.bottom - r.top));
        }
        benchmark::DoNotOptimize(pixman_region32_n_rects(&region));
        // Frees the rectangles of this pass; without it each iteration would leak them.
        pixman_region32_fini(&region);
    }
}
BENCHMARK(BM_EllipseRegionPixmanUnion)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
