// The player's drawing at page scale: turning an A4 page image at 600 dpi a
// quarter round against the plain pixel-by-pixel turn (time_ratio below 1:
// the kernels are faster).
#include "testing/dib_reference.h"
#include "drawing/turning.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

constexpr LONG kA4Width = 4960, kA4Height = 7016;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void turnPage(benchmark::State& state, WORD bitsPerPixel) {
    const player_test::Dib page = player_test::randomDib(kA4Width, kA4Height, bitsPerPixel, 5);
    const BITMAPINFOHEADER header = page.header();
    double kernelSeconds = 0, referenceSeconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        BITMAPINFOHEADER turned{};
        DWORD bytes = 0;
        BYTE* out = player::jpTurnDib(page.bits, header, turned, bytes, 90);
        const double seconds = secondsSince(start);
        benchmark::DoNotOptimize(out);
        player::jpGlobalFree(out);
        state.SetIterationTime(seconds);
        kernelSeconds += seconds;
        const auto referenceStart = Clock::now();
        const player_test::Dib reference = player_test::turnedReference(page, 90);
        referenceSeconds += secondsSince(referenceStart);
        benchmark::DoNotOptimize(reference.bits.data());
    }
    state.counters["time_ratio"] = kernelSeconds / referenceSeconds;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.bits.size()));
}

void TurnA4Page1(benchmark::State& state) { turnPage(state, 1); }
void TurnA4Page24(benchmark::State& state) { turnPage(state, 24); }

BENCHMARK(TurnA4Page1)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(TurnA4Page24)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
