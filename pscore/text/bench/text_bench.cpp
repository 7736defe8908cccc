// Device-font text through slot 6, as plain and as placed runs, against the
// formatter writing the same text alone: the ratio is what the slot costs
// over the bytes it must produce anyway.
#include <gtest/gtest.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "output/ps_formatter.h"
#include "text/text_test_support.h"
#include <dxtest/root.h>

namespace {

using Clock = std::chrono::steady_clock;
using pscore::testing::DeviceFontObject;
using pscore::testing::Glyphs;

constexpr LONG kGlyphs = 200;  // one line's run
constexpr int kRuns = 50;      // runs a pass

struct Bench : pscore::testing::TextPdev {
    dxtest::MachineRoot root;
    BRUSHOBJ black{};
    DeviceFontObject font{50, 1};
    Glyphs run;

    explicit Bench(bool placed)
        : run(Glyphs::along(line(), 100, 100, 30, placed ? 0 : SO_FLAG_DEFAULT_PLACEMENT)) {
        deviceFonts({pscore::testing::deviceFont("Courier")});
    }
    static std::u16string line() {
        std::u16string s;
        for (LONG i = 0; i < kGlyphs; ++i) s += static_cast<char16_t>(u'a' + i % 26);
        return s;
    }
    void throughSlot() {
        for (int i = 0; i < kRuns; ++i) {
            benchmark::DoNotOptimize(pscore::pdlTextOut(surface(), run.str(), font.fo(), nullptr, nullptr, nullptr,
                                                        &black, nullptr, nullptr, 0x0D0D));
        }
    }
    // The text the calls write, by the formatter alone.
    void formatterAlone(bool placed) {
        std::string codes(run.text.begin(), run.text.end());
        for (int i = 0; i < kRuns; ++i) {
            pscore::pdlFormat(&pdev, " n (%s)", codes.c_str());
            if (placed) {
                pscore::pdlFormat(&pdev, "[");
                for (LONG g = 1; g < kGlyphs; ++g) pscore::pdlFormat(&pdev, "%d ", 30);
                pscore::pdlFormat(&pdev, "0 ]%d %d M Tx\n", 100, 100);
            } else {
                pscore::pdlFormat(&pdev, "%d %d M _T\n", 100, 100);
            }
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
void BM_DeviceTextThroughSlotOverFormatterAlone(benchmark::State& state) {
    const bool placed = state.range(0) != 0;
    Bench b(placed);
    double slot = 0, formatter = 0;
    for (auto _ : state) {
        slot += seconds([&] { b.throughSlot(); });
        b.drain();
        formatter += seconds([&] { b.formatterAlone(placed); });
        b.drain();
    }
    state.SetLabel(placed ? "placed" : "plain");
    state.counters["slot_us"] = benchmark::Counter(slot * 1e6 / state.iterations());
    state.counters["formatter_us"] = benchmark::Counter(formatter * 1e6 / state.iterations());
    state.counters["ratio"] = benchmark::Counter(slot / formatter);
    state.SetItemsProcessed(state.iterations() * kRuns * kGlyphs);
}
BENCHMARK(BM_DeviceTextThroughSlotOverFormatterAlone)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
