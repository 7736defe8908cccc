// Vector drawing through the engine: a PolyBezier of 100 000 points taken
// into a DC's path and handed to a driver's (empty) DrvFillPath, against
// only copying the points.
#include "dc_state.h"
#include "engine_objects.h"
#include "graphics_driver.h"

#include "win/gdi.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace dx::gdi;

BOOL emptyFill(SURFOBJ* so, PATHOBJ* ppo, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX, FLONG) {
    benchmark::DoNotOptimize(so);
    benchmark::DoNotOptimize(ppo);
    return TRUE;
}

// A DC over a device surface whose driver hooks only the fill.
class BenchDc final : public DeviceContext {
public:
    BenchDc() {
        driver.functions[INDEX_DrvFillPath] = reinterpret_cast<PFN>(&emptyFill);
        device = deviceCreate();
        handle = EngCreateDeviceSurface(nullptr, SIZEL{5000, 5000}, BMF_24BPP);
        EngAssociateSurface(handle, device, HOOK_FILLPATH);
        so = EngLockSurface(handle);
        palette = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
    }
    ~BenchDc() override {
        EngUnlockSurface(so);
        EngDeleteSurface(handle);
        EngDeletePalette(palette);
        deviceDelete(device);
    }
    DrawingTarget drawingTarget() override { return DrawingTarget{so, HOOK_FILLPATH, GCAPS_BEZIERS, &driver, palette}; }

    GraphicsDriver driver;
    HDEV device = nullptr;
    HSURF handle = nullptr;
    SURFOBJ* so = nullptr;
    HPALETTE palette = nullptr;
};

std::vector<POINT> curvePoints() {
    std::vector<POINT> points(100000);
    points.resize(1 + 3 * ((points.size() - 1) / 3));
    for (size_t i = 0; i < points.size(); ++i) {
        double a = static_cast<double>(i) / 50;
        points[i] = POINT{static_cast<LONG>(2500 + 2000 * std::cos(a)), static_cast<LONG>(2500 + 2000 * std::sin(a * 1.01))};
    }
    return points;
}

void BM_PolyBezierToFillPath(benchmark::State& state) {
    auto dc = std::make_shared<BenchDc>();
    HDC hdc = static_cast<HDC>(dx::handleInsert(dc));
    std::vector<POINT> points = curvePoints();
    for (auto _ : state) {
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
        std::memcpy(copy.data(), points.data(), points.size() * sizeof(POINT));
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * points.size()));
}
BENCHMARK(BM_CopyThePoints)->Unit(benchmark::kMicrosecond);

}  // namespace

