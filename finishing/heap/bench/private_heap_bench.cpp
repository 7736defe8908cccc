// The private heap against the platform's HeapAlloc, for the small records a
// job allocates by the thousand and frees in no particular order.
#include "finishing/private_heap.h"

#include <win/memory.h>

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

constexpr int kLive = 4096;

// Each pass empties one random slot and refills it, so at most kLive blocks are live and their
// ages are mixed.
template <class Alloc, class Free>
void churn(benchmark::State& state, Alloc alloc, Free release) {
    // The fixed seed gives both heaps the same sequence of sizes and slots.
    std::mt19937 random(7);
    std::vector<void*> slots(kLive, nullptr);
    std::vector<size_t> sizes(1 << 16), picks(1 << 16);
    // Sizes run from 8 to 255 bytes. Both tables are drawn before the timed loop, which wraps
    // round them after 65536 passes.
    for (auto& s : sizes) s = 8 + random() % 248;
    for (auto& p : picks) p = random() % kLive;
    size_t i = 0;
    for (auto _ : state) {
        size_t k = i & 0xffff;
        void*& slot = slots[picks[k]];
        if (slot) release(slot);
        slot = alloc(sizes[k]);
        benchmark::DoNotOptimize(slot);
        ++i;
    }
    for (void* p : slots)
        if (p) release(p);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void PrivateHeapChurn(benchmark::State& state) {
    finishing::PrivateHeap heap;
    heap.init();
    churn(state, [&](size_t n) { return heap.alloc(n); }, [&](void* p) { heap.free(p); });
    heap.term();
}
BENCHMARK(PrivateHeapChurn);

void PlatformHeapChurn(benchmark::State& state) {
    // Without HEAP_NO_SERIALIZE this heap locks on each call, as the private one does.
    HANDLE heap = HeapCreate(0, 0, 0);
    churn(state, [&](size_t n) { return HeapAlloc(heap, 0, n); }, [&](void* p) { HeapFree(heap, 0, p); });
    HeapDestroy(heap);
}
BENCHMARK(PlatformHeapChurn);

}  // namespace

BENCHMARK_MAIN();
