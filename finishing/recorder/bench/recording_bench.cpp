// Recording drawing calls into a journal: an A4 page of 24-bit pixels at
// 300 dpi blitted, against zlib's fastest level on the same pixels (time and
// size ratios, journal / zlib), with the private heap's peak while it is
// coded; and a path of 100 000 segments filled.
#include "drawing/drawing_entries.h"
#include "drawing/drawing_test_support.h"
#include "job/journal_output.h"

#include <finishing/private_heap.h>

#include <dxtest/engine_objects.h>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>

namespace {

using Clock = std::chrono::steady_clock;

std::size_t journalBytes = 0;
BOOL countBytes(DWORD length, DWORD* written) {
    journalBytes += length;
    *written = length;
    return TRUE;
}
BOOL countFile(HANDLE, const void*, DWORD length, DWORD* written) noexcept { return countBytes(length, written); }
BOOL countPrinter(HANDLE, void*, DWORD length, DWORD* written) noexcept { return countBytes(length, written); }
constexpr jf::OutputSink kCountingSink{countFile, countPrinter};

// The private heap's bytes in use, through the wrapped allocator.
std::size_t heapLive = 0, heapPeak = 0;
void took(void* block) {
    if (block == nullptr) return;
    heapLive += finishing::PrivateHeap::blockSizeOf(block);
    heapPeak = std::max(heapPeak, heapLive);
}
void gave(void* block) {
    if (block != nullptr) heapLive -= finishing::PrivateHeap::blockSizeOf(block);
}

}  // namespace

extern "C" void* __real__Z11jfHeapAllocm(SIZE_T bytes);
extern "C" void __real__Z10jfHeapFreePv(void* block);
extern "C" void* __real__Z13jfHeapReallocPvm(void* block, SIZE_T bytes);
extern "C" void* __wrap__Z11jfHeapAllocm(SIZE_T bytes) {
    void* block = __real__Z11jfHeapAllocm(bytes);
    took(block);
    return block;
}
extern "C" void __wrap__Z10jfHeapFreePv(void* block) {
    gave(block);
    __real__Z10jfHeapFreePv(block);
}
extern "C" void* __wrap__Z13jfHeapReallocPvm(void* block, SIZE_T bytes) {
    const std::size_t before = block ? finishing::PrivateHeap::blockSizeOf(block) : 0;
    void* grown = __real__Z13jfHeapReallocPvm(block, bytes);
    if (grown != nullptr) {
        heapLive -= before;
        took(grown);
    }
    return grown;
}

namespace {

constexpr LONG kWidth = 2480, kHeight = 3508;

// Smooth gradients with sensor noise, as a scanned photograph has.
void paintPhoto(const jf_test::EngineBitmap& page) {
    std::mt19937 random(7);
    for (LONG y = 0; y < kHeight; ++y) {
        BYTE* row = page.row(y);
        for (LONG x = 0; x < kWidth; ++x)
            for (int c = 0; c < 3; ++c) {
                const double v = 128 + 100 * std::sin((x + 3 * c * 97) / 300.0) * std::cos(y / 410.0);
                row[3 * x + c] = static_cast<BYTE>(v + random() % 5);
            }
    }
}

void PageBlit24(benchmark::State& state) {
    jf_test::RecordedPdev recorded(&kCountingSink, kWidth, kHeight);
    jf_test::EngineBitmap page(kWidth, kHeight, BMF_24BPP);
    paintPhoto(page);
    jf_test::EnginePalette bgr(PAL_BGR, {});
    dxtest::EngineTranslation toDevice(bgr.get(), jf_test::devicePalette());
    const std::size_t pixels = static_cast<std::size_t>(page.so()->cjBits);
    std::vector<BYTE> zipped(compressBound(static_cast<uLong>(pixels)));
    RECTL target{0, 0, kWidth, kHeight};
    POINTL from{0, 0};
    double journalSeconds = 0, zlibSeconds = 0;
    std::size_t zlibBytes = 0, coded = 0, peak = 0;
    for (auto _ : state) {
        recorded.state->bitmapSizeCount = 0;
        journalBytes = 0;
        // The output buffer and size list exist before the peak is taken.
        jf::jfFlush(&recorded.pdev);
        heapPeak = heapLive;
        const std::size_t before = heapLive;
        const auto start = Clock::now();
        const BOOL ok = jfBitBlt(&recorded.surface, page.so(), nullptr, nullptr, toDevice.xo(), &target, &from, nullptr,
                                 nullptr, nullptr, 0xCCCC);
        jf::jfFlush(&recorded.pdev);
        const auto middle = Clock::now();
        uLongf zippedBytes = static_cast<uLongf>(zipped.size());
        compress2(zipped.data(), &zippedBytes, static_cast<const BYTE*>(page.so()->pvBits), static_cast<uLong>(pixels), 1);
        const auto end = Clock::now();
        if (!ok) state.SkipWithError("the blit was not recorded");
        const double seconds = std::chrono::duration<double>(middle - start).count();
        state.SetIterationTime(seconds);
        journalSeconds += seconds;
        zlibSeconds += std::chrono::duration<double>(end - middle).count();
        coded = journalBytes;
        zlibBytes = zippedBytes;
        peak = heapPeak - before;
    }
    state.counters["time_ratio"] = journalSeconds / zlibSeconds;
    state.counters["size_ratio"] = static_cast<double>(coded) / static_cast<double>(zlibBytes);
    state.counters["journal_MB"] = coded / 1e6;
    state.counters["zlib_MB"] = zlibBytes / 1e6;
    state.counters["heap_peak_KB"] = peak / 1024.0;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pixels));
}

void LongPathFill(benchmark::State& state) {
    jf_test::RecordedPdev recorded(&kCountingSink, kWidth, kHeight);
    dxtest::EnginePath path;
    std::vector<POINTFIX> points;
    std::mt19937 random(100);
    for (LONG i = 0; i <= 100000; ++i) points.push_back({static_cast<FIX>(random() % 40000), static_cast<FIX>(random() % 56000)});
    path.add(PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE, points);
    BRUSHOBJ brush{0, nullptr, 0};
    for (auto _ : state) {
        journalBytes = 0;
        if (!jfFillPath(&recorded.surface, path.po(), nullptr, &brush, nullptr, 0x0D0D, FP_WINDINGMODE))
            state.SkipWithError("the fill was not recorded");
        jf::jfFlush(&recorded.pdev);
    }
    state.counters["journal_KB"] = journalBytes / 1024.0;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 100000));
}

BENCHMARK(PageBlit24)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(LongPathFill)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
