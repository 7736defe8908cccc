// The core's private heap against the C library's allocator: a million
// allocations and frees of 16-256 bytes with 10,000 blocks live, the same
// sequence for both. The heap's search walks its free ring, so it is linear
// in the free blocks; the ratio (`heap/malloc`) says what that costs.
#include "controls/pool.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

constexpr int kSteps = 1000000;
constexpr int kLive = 10000;

struct Step {
    SIZE_T size;
    int slot;  // the live block replaced
};

const std::vector<Step>& steps() {
    static const std::vector<Step> s = [] {
        std::mt19937 random(2026);
        std::vector<Step> v(kSteps);
        for (Step& step : v) step = {16 + random() % 241, static_cast<int>(random() % kLive)};
        return v;
    }();
    return s;
}

template <class Alloc, class Free>
double run(Alloc alloc, Free free) {
    std::vector<void*> live(kLive);
    for (int i = 0; i < kLive; ++i) live[i] = alloc(16 + i % 241);
    const auto start = std::chrono::steady_clock::now();
    for (const Step& step : steps()) {
        free(live[step.slot]);
        live[step.slot] = alloc(step.size);
        benchmark::DoNotOptimize(live[step.slot]);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (void* p : live) free(p);
    return seconds;
}

double runPool() {
    uic::InitPool();
    const double s = run([](SIZE_T n) { return uic::PoolAlloc(n); }, [](void* p) { uic::PoolFree(p); });
    uic::ReleasePool();
    return s;
}

double runMalloc() {
    return run([](SIZE_T n) { return std::malloc(n); }, [](void* p) { std::free(p); });
}

// Both allocators in one run, so that the ratio compares like with like on
// a loaded machine.
void BM_PoolAgainstMalloc(benchmark::State& state) {
    double pool = 0, libc = 0;
    for (auto _ : state) {
        pool += runPool();
        libc += runMalloc();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["heap_ns_per_step"] = pool / runs / kSteps * 1e9;
    state.counters["malloc_ns_per_step"] = libc / runs / kSteps * 1e9;
    state.counters["heap/malloc"] = pool / libc;
}
BENCHMARK(BM_PoolAgainstMalloc)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
