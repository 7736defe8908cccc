// Text through the engine: glyph bitmaps of 1000 DejaVu glyphs at 12 points
// and 600 dpi, made fresh (a new realisation each time) and from the cache,
// against FreeType loading and rendering the same glyphs bare; and
// ExtTextOutW of 1000 characters to a driver whose DrvTextOut does nothing,
// against measuring them with GetTextExtentPoint32W.
#include "hooked_bench_dc.h"
#include "application/font_object.h"

#include "win/gdi_text.h"

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace dx::gdi;

// Glyph indices 1 to 1000 are used, which leaves out index 0, the missing-glyph shape.
constexpr HGLYPH kGlyphs = 1000;
// 12 x 600 / 72 = 100 pixels.
constexpr LONG kEm = 100;  // 12 points at 600 dpi

BOOL emptyTextOut(SURFOBJ* so, STROBJ* pstro, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*, POINTL*, MIX) {
    benchmark::DoNotOptimize(so);
    benchmark::DoNotOptimize(pstro->cGlyphs);
    return TRUE;
}

// Holds a 600-dpi DC with the empty text hook, and the font selected into it. dc must stay
// declared before hdc: members are initialised in declaration order, and hdc is made from dc.
struct BenchFont {
    BenchFont()
        : dc(std::make_shared<HookedBenchDc>(BenchHook{INDEX_DrvTextOut, reinterpret_cast<PFN>(&emptyTextOut), HOOK_TEXTOUT},
                                             SIZEL{5000, 7000}, SIZE{600, 600})),
          hdc(static_cast<HDC>(dx::handleInsert(dc))) {}
    ~BenchFont() {
        // The stock font displaces the last selected one, so that font is out of the DC before it
        // is deleted.
        HGDIOBJ old = SelectObject(hdc, GetStockObject(SYSTEM_FONT));
        DeleteObject(old);
        dx::handleRemove(hdc);
    }
    // Creates a new logical font on each call, though its values are the same, and deletes the one
    // it replaces unless that is the stock font the DC started with. BM_GlyphBitsCold depends on
    // this to begin each pass without glyphs.
    std::shared_ptr<FontRealization> select() {
        LOGFONTW lf{};
        // A negative height asks for the em size itself, which matches the FT_Set_Pixel_Sizes call
        // in BM_BareFreeType. A positive one would count the internal leading and give smaller
        // glyphs.
        lf.lfHeight = -kEm;
        std::u16string face = u"DejaVu Sans";
        // copy() writes no terminator; the zeroed lf supplies it after the 11 characters.
        face.copy(lf.lfFaceName, face.size());
        HGDIOBJ old = SelectObject(hdc, CreateFontIndirectW(&lf));
        if (old != GetStockObject(SYSTEM_FONT)) DeleteObject(old);
        std::lock_guard guard(dc->lock);
        return realizeSelectedFont(*dc);
    }
    std::shared_ptr<HookedBenchDc> dc;
    HDC hdc;
};

void makeBits(FontRealization& font) {
    // One lock covers the whole run, so its cost is spread over 1000 glyphs.
    std::lock_guard guard(font.lock);
    for (HGLYPH g = 1; g <= kGlyphs; ++g) benchmark::DoNotOptimize(font.glyph(g, FO_GLYPHBITS));
}

void BM_GlyphBitsCold(benchmark::State& state) {
    BenchFont bench;
    bench.select();  // the font table is read once per process, not measured here
    for (auto _ : state) {
        auto font = bench.select();
        makeBits(*font);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kGlyphs));
}
BENCHMARK(BM_GlyphBitsCold)->Unit(benchmark::kMillisecond);

void BM_GlyphBitsCached(benchmark::State& state) {
    BenchFont bench;
    auto font = bench.select();
    // Fills the cache before the timing starts, so the loop below asks only for glyphs already
    // made.
    makeBits(*font);
    for (auto _ : state) makeBits(*font);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kGlyphs));
}
BENCHMARK(BM_GlyphBitsCached)->Unit(benchmark::kMillisecond);

void BM_BareFreeType(benchmark::State& state) {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    // FT_New_Memory_Face reads from this buffer without copying it, so bytes must outlive face.
    std::vector<FT_Byte> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // FreeType returns 0 for success, so the chain stops at the first call that fails.
    if (FT_Init_FreeType(&library) || FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face) ||
        FT_Set_Pixel_Sizes(face, kEm, kEm)) {
        state.SkipWithError("FreeType cannot open DejaVu Sans");
        return;
    }
    for (auto _ : state) {
        for (FT_UInt g = 1; g <= kGlyphs; ++g) {
            // Each load overwrites the face's single glyph slot, so no bitmap carries over from
            // one glyph or pass to the next.
            FT_Load_Glyph(face, g, FT_LOAD_NO_HINTING | FT_LOAD_TARGET_MONO);
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO);
            benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kGlyphs));
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_BareFreeType)->Unit(benchmark::kMillisecond);

std::u16string thousandCharacters() {
    std::u16string text;
    // The sentence and its space are 45 characters: 22 copies make 990, the 23rd makes 1035, and
    // the cut leaves 1000.
    const std::u16string words = u"The quick brown fox jumps over the lazy dog. ";
    while (text.size() < 1000) text += words;
    return text.substr(0, 1000);
}

void BM_ExtTextOutToANoOpDriver(benchmark::State& state) {
    BenchFont bench;
    // The returned realisation is dropped; the call is made to put the font into the DC.
    bench.select();
    std::u16string text = thousandCharacters();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ExtTextOutW(bench.hdc, 100, 200, 0, nullptr, reinterpret_cast<LPCWSTR>(text.c_str()), 1000, nullptr));
    }
    // Items are characters here and in BM_GetTextExtentPoint32W, so the two rates compare
    // directly.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 1000));
}
BENCHMARK(BM_ExtTextOutToANoOpDriver)->Unit(benchmark::kMicrosecond);

void BM_GetTextExtentPoint32W(benchmark::State& state) {
    BenchFont bench;
    bench.select();
    std::u16string text = thousandCharacters();
    SIZE size{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetTextExtentPoint32W(bench.hdc, reinterpret_cast<LPCWSTR>(text.c_str()), 1000, &size));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 1000));
}
BENCHMARK(BM_GetTextExtentPoint32W)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
