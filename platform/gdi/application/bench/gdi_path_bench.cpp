// Vector drawing through the engine: a PolyBezier of 100 000 points taken
// into a DC's path and handed to a driver's (empty) DrvFillPath, against
// only copying the points.
#include "hooked_bench_dc.h"

#include "win/gdi.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace dx::gdi;

// Returning TRUE reports the path as filled, so that no fallback drawing enters the timing.
BOOL emptyFill(SURFOBJ* so, PATHOBJ* ppo, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX, FLONG) {
    benchmark::DoNotOptimize(so);
    benchmark::DoNotOptimize(ppo);
    return TRUE;
}

std::vector<POINT> curvePoints() {
    std::vector<POINT> points(100000);
    // PolyBezier needs a start point and three more for each curve, 1 + 3n in all. 100000 already
    // fits, with n = 33333; the line keeps the rule if the number changes.
    points.resize(1 + 3 * ((points.size() - 1) / 3));
    for (size_t i = 0; i < points.size(); ++i) {
        // The points stay between 500 and 4500 on both axes, inside the 5000 x 5000 surface.
        double a = static_cast<double>(i) / 50;
        points[i] = POINT{static_cast<LONG>(2500 + 2000 * std::cos(a)), static_cast<LONG>(2500 + 2000 * std::sin(a * 1.01))};
    }
    return points;
}

void BM_PolyBezierToFillPath(benchmark::State& state) {
    BenchHook fill{INDEX_DrvFillPath, reinterpret_cast<PFN>(&emptyFill), HOOK_FILLPATH, GCAPS_BEZIERS};
    auto dc = std::make_shared<HookedBenchDc>(fill, SIZEL{5000, 5000}, SIZE{96, 96});
    HDC hdc = static_cast<HDC>(dx::handleInsert(dc));
    std::vector<POINT> points = curvePoints();
    for (auto _ : state) {
        // FillPath uses up the DC's path, so each pass has to record it again.
        BeginPath(hdc);
        PolyBezier(hdc, points.data(), static_cast<DWORD>(points.size()));
        EndPath(hdc);
        benchmark::DoNotOptimize(FillPath(hdc));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * points.size()));
    dx::handleRemove(hdc);
}
BENCHMARK(BM_PolyBezierToFillPath)->Unit(benchmark::kMicrosecond);

void BM_CopyThePoints(benchmark::State& state) {
    std::vector<POINT> points = curvePoints();
    std::vector<POINTFIX> copy;
    for (auto _ : state) {
        copy.resize(points.size());
        // Both types are two 32-bit values, so the bytes fit, but nothing is scaled to the
        // sixteenths of a pixel that POINTFIX holds.
        std::memcpy(copy.data(), points.data(), points.size() * sizeof(POINT));
        benchmark::DoNotOptimize(copy.data());
        // Makes the compiler treat the copied bytes as read, or it could drop the copy.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * points.size()));
}
BENCHMARK(BM_CopyThePoints)->Unit(benchmark::kMicrosecond);

}  // namespace

