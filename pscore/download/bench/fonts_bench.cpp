// New glyphs downloaded as Type 1 outlines and Type 3 bitmaps, against the
// engine's FreeType loading the same outlines or bitmaps alone: the ratio
// is what the download costs over fetching the glyphs. Each iteration takes
// a fresh realisation, so no glyph comes from a cache. Type 42: preparing
// DejaVu Sans against FreeType opening the face and loading the same
// tables, and each glyph's data sent against FreeType loading its outline.
#include <gtest/gtest.h>

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "download/download_test_support.h"
#include "download/font_download.h"
#include "download/type42_font.h"
#include <dxtest/engine_fonts.h>
#include <dxtest/root.h>
#include <win/modules.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr HGLYPH kGlyphs = 200;

// Runs f once and returns the elapsed seconds as a double, so callers can sum the rounds and scale
// at the end. The clock is steady, so a change of system time doesn't show.
template <class F>
double seconds(F&& f) {
    auto start = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::unique_ptr<dxtest::EngineFont> freshFont(LONG pixels) {
    // A negative height asks GDI for an em of that many pixels; a positive one would set the cell
    // height.
    return std::make_unique<dxtest::EngineFont>(dxtest::logFont(u"DejaVu Sans", -pixels));
}

// Both sides in the same run, iteration by iteration.
void BM_NewGlyphsOverFreeTypeAlone(benchmark::State& state) {
    const BOOL outline = state.range(0) != 0;
    dxtest::MachineRoot root;
    // The generator module holds the Type 0 format that DejaVu Sans's sub-fonts take.
    root.installPackageFiles();
    // Loaded once and held through all rounds, since each round's device takes the handle; a null
    // handle is carried on and just not freed.
    HMODULE module = LoadLibraryW(u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXP.DLL");
    std::vector<HGLYPH> glyphs;
    // Handle 0, the missing glyph in a TrueType font, is left out.
    for (HGLYPH g = 1; g <= kGlyphs; ++g) glyphs.push_back(g);
    dxtest::EngineRun run(glyphs, {});
    double download = 0, freetype = 0;
    size_t bytes = 0;
    bool ok = true;
    for (auto _ : state) {
        // A new device each round keeps one round's downloads from shortening the next; its setup
        // is outside the timed call.
        pscore::testing::GstatePdev t;
        pscore::testing::defaultFontSettings(t);
        t.pdev.iPrinterMemory = 5242880;
        t.pdev.hModule = module;
        auto font = freshFont(outline ? 100 : 40);
        // The call stands before "&& ok" so that it still runs after an earlier failure and each
        // round times the same work.
        download += seconds([&] { ok = pscore::pdlDownloadFont(&t.pdev, font->fo(), nullptr, run.so(), outline, nullptr) && ok; });
        bytes += t.text().size();
        // A second realisation, so FreeType's side gains nothing from glyphs the download has
        // already fetched.
        auto alone = freshFont(outline ? 100 : 40);
        freetype += seconds([&] {
            for (HGLYPH g : glyphs) {
                void* data = nullptr;
                HGLYPH handle = g;
                // Glyphs are fetched one a call; DoNotOptimize keeps the unused result from being
                // optimised away.
                benchmark::DoNotOptimize(FONTOBJ_cGetGlyphs(alone->fo(), outline ? FO_PATHOBJ : FO_GLYPHBITS, 1, &handle, &data));
            }
        });
    }
    if (module) FreeLibrary(module);
    if (!ok) state.SkipWithError("the glyphs were not downloaded");
    // 10 rounds make 2000 glyphs, so 0.05 seconds in total gives 25 microseconds a glyph.
    const double count = static_cast<double>(kGlyphs) * state.iterations();
    state.counters["download_us_per_glyph"] = benchmark::Counter(download / count * 1e6);
    state.counters["freetype_us_per_glyph"] = benchmark::Counter(freetype / count * 1e6);
    state.counters["bytes_per_glyph"] = benchmark::Counter(static_cast<double>(bytes) / count);
    // A ratio of the sums, so long rounds weigh more than short ones.
    state.counters["ratio"] = benchmark::Counter(download / freetype);
    state.SetItemsProcessed(state.iterations() * kGlyphs);
}
// 0: Type 3 at 40 pixels an em; 1: Type 1 at 100.
BENCHMARK(BM_NewGlyphsOverFreeTypeAlone)->ArgName("type1")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

std::vector<BYTE> dejaVu() {
    // A file that can't be opened gives an empty vector, not an error.
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    return std::vector<BYTE>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

constexpr FT_ULong kTags[] = {FT_MAKE_TAG('c', 'v', 't', ' '), FT_MAKE_TAG('f', 'p', 'g', 'm'), FT_MAKE_TAG('h', 'e', 'a', 'd'),
                              FT_MAKE_TAG('h', 'h', 'e', 'a'), FT_MAKE_TAG('h', 'm', 't', 'x'), FT_MAKE_TAG('l', 'o', 'c', 'a'),
                              FT_MAKE_TAG('m', 'a', 'x', 'p'), FT_MAKE_TAG('p', 'r', 'e', 'p'), FT_MAKE_TAG('g', 'l', 'y', 'f'),
                              FT_MAKE_TAG('c', 'm', 'a', 'p'), FT_MAKE_TAG('p', 'o', 's', 't')};

// FreeType opening the face from memory and copying out the tables a Type 42 font carries.
bool freeTypeTables(FT_Library library, const std::vector<BYTE>& file) {
    FT_Face face = nullptr;
    // FreeType reads from file's bytes without copying them, so the vector must outlive the face.
    if (FT_New_Memory_Face(library, file.data(), static_cast<FT_Long>(file.size()), 0, &face)) return false;
    bool ok = true;
    for (FT_ULong tag : kTags) {
        FT_ULong length = 0;
        // With length 0 and no buffer the call only reports the table's size; the second call
        // copies that many bytes. A missing table leaves length at 0 and the second call then
        // fails, so ok turns false.
        FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length);
        std::vector<FT_Byte> copy(length);
        ok = FT_Load_Sfnt_Table(face, tag, 0, copy.data(), &length) == 0 && ok;
        benchmark::DoNotOptimize(copy.data());
    }
    FT_Done_Face(face);
    return ok;
}

void BM_Type42PrepareOverFreeTypeTables(benchmark::State& state) {
    const std::vector<BYTE> file = dejaVu();
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    double prepare = 0, freetype = 0;
    bool ok = !file.empty();
    for (auto _ : state) {
        // The state is made and destroyed inside the timed call, just as freeTypeTables opens and
        // closes its face there.
        prepare += seconds([&] {
            pscore::PdlType42State s{};
            ok = pscore::pdlPrepareType42File(pscore::ByteSpan{file.data(), static_cast<DWORD>(file.size())}, u"DejaVu Sans", 0, s) && ok;
        });
        freetype += seconds([&] { ok = freeTypeTables(library, file) && ok; });
    }
    FT_Done_FreeType(library);
    if (!ok) state.SkipWithError("DejaVu Sans was not prepared");
    state.counters["prepare_ms"] = benchmark::Counter(prepare / state.iterations() * 1e3);
    state.counters["freetype_ms"] = benchmark::Counter(freetype / state.iterations() * 1e3);
    state.counters["ratio"] = benchmark::Counter(prepare / freetype);
}
BENCHMARK(BM_Type42PrepareOverFreeTypeTables)->Unit(benchmark::kMillisecond);

// Each glyph's data sent with AddGlyf (all of DejaVu Sans's glyphs, fresh
// done bits each round) against FreeType loading the glyph's unscaled outline.
void BM_Type42AddGlyfOverFreeTypeGlyphs(benchmark::State& state) {
    const std::vector<BYTE> file = dejaVu();
    pscore::PdlType42State s{};
    // Prepared once, untimed: only sending the glyphs is measured here.
    bool ok = pscore::pdlPrepareType42File(pscore::ByteSpan{file.data(), static_cast<DWORD>(file.size())}, u"DejaVu Sans", 0, s);
    pscore::DownloadedFontEntry entry{};
    // 12 bytes are the 11 characters and the closing null; the entry and the state get the same
    // name.
    std::memcpy(entry.szName, "DejaVu_Sans", 12);
    std::memcpy(s.szName, entry.szName, 12);
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    FT_Face face = nullptr;
    ok = FT_New_Memory_Face(library, file.data(), static_cast<FT_Long>(file.size()), 0, &face) == 0 && ok;
    double sent = 0, freetype = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        pscore::testing::GstatePdev t;
        // s outlives the rounds, so the marks left by the last one are cleared first, outside the
        // timed part.
        std::fill(s.glyphDone.begin(), s.glyphDone.end(), BYTE{0});
        sent += seconds([&] {
            // The first failure ends the loop, and later rounds send nothing, since ok stays
            // false.
            for (DWORD g = 0; g < s.cGlyphs && ok; ++g) ok = pscore::pdlAddGlyf(&t.pdev, entry, s, g) != FALSE;
        });
        bytes += t.text().size();
        freetype += seconds([&] {
            // No size is set on the face, so the outline is loaded in font units; a null face
            // skips the loop.
            for (DWORD g = 0; g < s.cGlyphs && face; ++g) benchmark::DoNotOptimize(FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING));
        });
    }
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (!ok) state.SkipWithError("the glyphs were not sent");
    const double count = static_cast<double>(s.cGlyphs) * state.iterations();
    state.counters["addglyf_us_per_glyph"] = benchmark::Counter(sent / count * 1e6);
    state.counters["freetype_us_per_glyph"] = benchmark::Counter(freetype / count * 1e6);
    state.counters["bytes_per_glyph"] = benchmark::Counter(static_cast<double>(bytes) / count);
    state.counters["ratio"] = benchmark::Counter(sent / freetype);
}
BENCHMARK(BM_Type42AddGlyfOverFreeTypeGlyphs)->Unit(benchmark::kMillisecond);

}  // namespace

// Defines main, which runs the benchmarks registered above; it must stand outside the unnamed
// namespace to be the program's entry.
BENCHMARK_MAIN();
