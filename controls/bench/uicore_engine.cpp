// A command routed to one item of a 60-item page against a reload of every
// item of the same page, in one run. The routed change refreshes only the
// items that watch the changed setting, then settles; a reload updates all
// sixty. The ratio (`route/reload`) says what the settling costs against
// the brute-force answer.
#include "controls/pool.h"
#include <controlstest/engine_fixture.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

using namespace uic;
using namespace uic::test;

constexpr int kItems = 60;
constexpr int kRounds = 200;
constexpr DWORD kLength = 512;

struct Page {
    std::vector<std::vector<LONG>> watches;
    std::vector<ItemDescription> items;
    PageDescription description{};
    HWND window = nullptr;

    Page() {
        watches.resize(kItems);
        for (int i = 0; i < kItems; ++i) {
            ItemDescription it{};
            it.typeId = ScriptedType::kTypeId;
            it.controlId = 100 + i;
            it.disabledValue = it.hiddenValue = -1;
            it.settingWords = 1;
            it.settingCode = codeAt(static_cast<DWORD>(4 * (i % 8)));
            watches[static_cast<size_t>(i)] = {it.settingCode, -1};
            it.watchList = watches[static_cast<size_t>(i)].data();
            items.push_back(it);
        }
        description.templateId = 100;
        description.openCounter = -1;
        description.itemCount = kItems;
        description.items = items.data();
        window = makePage(items, 640, 480);
    }
    ~Page() { DestroyWindow(window); }
};

template <class Step>
double timed(Step step) {
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < kRounds; ++r) step(r);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_RouteAgainstReload(benchmark::State& state) {
    InitPool();
    InitItemTypeRegistry();
    ScriptedType::install();
    ScriptedType::command = [](HWND, const ItemDescription* item, PageData* d, INT) {
        setCurrentValue(d, item->settingCode, getCurrentValue(d, item->settingCode) + 1);
        return 1;
    };
    double route = 0, reload = 0;
    {
        EngineSheet sheet(kLength);
        Page page;
        for (auto _ : state) {
            route += timed([&](int) { routeCommand(page.window, sheet.data(), 100, 0, 0, &page.description); });
            reload += timed([&](int) { reloadItems(page.window, sheet.data(), &page.description); });
            ScriptedType::log.clear();
        }
    }
    ScriptedType::uninstall();
    ReleaseItemTypeRegistry();
    ReleasePool();
    const double runs = static_cast<double>(state.iterations()) * kRounds;
    state.counters["route_us"] = route / runs * 1e6;
    state.counters["reload_us"] = reload / runs * 1e6;
    state.counters["route/reload"] = route / reload;
}
BENCHMARK(BM_RouteAgainstReload)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
