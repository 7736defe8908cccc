// New glyphs downloaded as Type 1 outlines and Type 3 bitmaps, against the
// engine's FreeType loading the same outlines or bitmaps alone: the ratio
// is what the download costs over fetching the glyphs. Each iteration takes
// a fresh realisation, so no glyph comes from a cache.
#include <gtest/gtest.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "download/download_test_support.h"
#include "download/font_download.h"
#include <dxtest/engine_fonts.h>
#include <dxtest/root.h>
#include <win/modules.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr HGLYPH kGlyphs = 200;

template <class F>
double seconds(F&& f) {
    auto start = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::unique_ptr<dxtest::EngineFont> freshFont(LONG pixels) {
    return std::make_unique<dxtest::EngineFont>(dxtest::logFont(u"DejaVu Sans", -pixels));
}

// Both sides in the same run, iteration by iteration.
void BM_NewGlyphsOverFreeTypeAlone(benchmark::State& state) {
    const BOOL outline = state.range(0) != 0;
    dxtest::MachineRoot root;
    // The generator module holds the Type 0 format that DejaVu Sans's sub-fonts take.
    root.installPackageFiles();
    HMODULE module = LoadLibraryW(u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXP.DLL");
    std::vector<HGLYPH> glyphs;
    for (HGLYPH g = 1; g <= kGlyphs; ++g) glyphs.push_back(g);
    dxtest::EngineRun run(glyphs, {});
    double download = 0, freetype = 0;
    size_t bytes = 0;
    bool ok = true;
    for (auto _ : state) {
        pscore::testing::GstatePdev t;
        pscore::testing::defaultFontSettings(t);
        t.pdev.iPrinterMemory = 5242880;
        t.pdev.hModule = module;
        auto font = freshFont(outline ? 100 : 40);
        download += seconds([&] { ok = pscore::pdlDownloadFont(&t.pdev, font->fo(), nullptr, run.so(), outline, nullptr) && ok; });
        bytes += t.text().size();
        auto alone = freshFont(outline ? 100 : 40);
        freetype += seconds([&] {
            for (HGLYPH g : glyphs) {
                void* data = nullptr;
                HGLYPH handle = g;
                benchmark::DoNotOptimize(FONTOBJ_cGetGlyphs(alone->fo(), outline ? FO_PATHOBJ : FO_GLYPHBITS, 1, &handle, &data));
            }
        });
    }
    if (module) FreeLibrary(module);
    if (!ok) state.SkipWithError("the glyphs were not downloaded");
    const double count = static_cast<double>(kGlyphs) * state.iterations();
    state.counters["download_us_per_glyph"] = benchmark::Counter(download / count * 1e6);
    state.counters["freetype_us_per_glyph"] = benchmark::Counter(freetype / count * 1e6);
    state.counters["bytes_per_glyph"] = benchmark::Counter(static_cast<double>(bytes) / count);
    state.counters["ratio"] = benchmark::Counter(download / freetype);
    state.SetItemsProcessed(state.iterations() * kGlyphs);
}
// 0: Type 3 at 40 pixels an em; 1: Type 1 at 100.
BENCHMARK(BM_NewGlyphsOverFreeTypeAlone)->ArgName("type1")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
