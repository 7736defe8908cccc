// One drawing call through the rendering host's hook (registry check, magic,
// cancelled flag, hook-point flag, forward) against calling the core directly.
#include "ddi_hooks.h"
#include "pdev_registry.h"
#include "pdl_table.h"
#include <pscore/pdev_prefix.h>

#include <benchmark/benchmark.h>

namespace {

__attribute__((noinline)) BOOL corePaint(SURFOBJ* so, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX mix) noexcept {
    benchmark::DoNotOptimize(so);
    return mix != 0;
}

struct Fixture {
    rk::PdlFuncTable table{};
    pscore::PdlPdevPrefix pdev{};
    SURFOBJ so{};

    Fixture() {
        table.slots[25] = reinterpret_cast<PFN>(&corePaint);
        pdev.dwMagic = pscore::kPdlPdevMagic;
        pdev.pDdiTable = &table;
        pdev.pWantedHooks = rk::registerPdev(&pdev)->data();
        so.dhpdev = reinterpret_cast<DHPDEV>(&pdev);
        // Other PDEVs in the registry, as in a process with several DCs.
        for (auto& other : others) rk::registerPdev(&other);
    }
    ~Fixture() { rk::resetPdevRegistry(); }
    pscore::PdlPdevPrefix others[8]{};
};

void BM_PaintThroughHook(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) benchmark::DoNotOptimize(DrvPaint(&f.so, nullptr, nullptr, nullptr, 0x0d0d));
}
BENCHMARK(BM_PaintThroughHook);

void BM_PaintDirect(benchmark::State& state) {
    Fixture f;
    auto paint = rk::slotAs<BOOL (*)(SURFOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX) noexcept>(&f.table, 25);
    for (auto _ : state) benchmark::DoNotOptimize(paint(&f.so, nullptr, nullptr, nullptr, 0x0d0d));
}
BENCHMARK(BM_PaintDirect);

}  // namespace

BENCHMARK_MAIN();
