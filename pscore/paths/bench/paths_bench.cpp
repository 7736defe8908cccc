// A 10,000-segment polyline stroked and filled through the path slots,
// against the formatter writing the same path text alone: the ratio is what
// the slots cost over the bytes they must produce anyway.
#include <gtest/gtest.h>

#include <benchmark/benchmark.h>

#include <chrono>

#include "output/ps_formatter.h"
#include "paths/path_drawing.h"
#include "paths/path_test_support.h"

namespace {

using pscore::testing::fx;
using Clock = std::chrono::steady_clock;

constexpr LONG kSegments = 10000;

std::vector<POINTFIX> polyline() {
    std::vector<POINTFIX> points;
    for (LONG i = 0; i <= kSegments; ++i) points.push_back(fx(100 + (i % 200) * 20, 100 + (i / 200) * 40 + (i % 2) * 15));
    return points;
}

struct Bench : pscore::testing::PathPdev {
    pscore::testing::TestPath path;
    LINEATTRS attrs{};
    BRUSHOBJ brush{0, nullptr, 0};
    std::vector<POINTFIX> points = polyline();

    Bench() {
        attrs.fl = LA_GEOMETRIC;
        attrs.elWidth.e = 3.0f;
        attrs.eMiterLimit = 10.0f;
        path.add(PD_BEGINSUBPATH, {points.front()});
        path.add(PD_ENDSUBPATH, {points.begin() + 1, points.end()});
    }
    void throughSlots() {
        benchmark::DoNotOptimize(pscore::pdlStrokePath(surface(), path.po(), nullptr, nullptr, &brush, nullptr, &attrs, 0x0D0D));
        benchmark::DoNotOptimize(pscore::pdlFillPath(surface(), path.po(), nullptr, &brush, nullptr, 0x0D0D, FP_WINDINGMODE));
    }
    // The text the two calls write, by the formatter alone.
    void formatterAlone() {
        for (int pass = 0; pass < 2; ++pass) {
            pscore::pdlFormat(&pdev, "n\n%d %d M\n", points[0].x >> 4, points[0].y >> 4);
            for (size_t i = 1; i < points.size(); ++i) pscore::pdlFormat(&pdev, "%d %d L\n", points[i].x >> 4, points[i].y >> 4);
            pscore::pdlFormat(&pdev, pass == 0 ? "s\n" : "f\n");
        }
    }
    void drain() {
        out.flushAll();
        out.wire.printerBuffers.clear();
    }
};

template <class F>
double seconds(F&& f) {
    auto start = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Both sides in the same run, iteration by iteration, so the ratio holds
// whatever else the machine does.
void BM_StrokeAndFillThroughSlotsOverFormatterAlone(benchmark::State& state) {
    Bench b;
    double slots = 0, formatter = 0;
    for (auto _ : state) {
        slots += seconds([&] { b.throughSlots(); });
        b.drain();
        formatter += seconds([&] { b.formatterAlone(); });
        b.drain();
    }
    state.counters["slots_us"] = benchmark::Counter(slots * 1e6 / state.iterations());
    state.counters["formatter_us"] = benchmark::Counter(formatter * 1e6 / state.iterations());
    state.counters["ratio"] = benchmark::Counter(slots / formatter);
    state.SetItemsProcessed(state.iterations() * 2 * kSegments);
}
BENCHMARK(BM_StrokeAndFillThroughSlotsOverFormatterAlone)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
