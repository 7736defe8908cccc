// Coding a whole A4 page at 300 dpi into journal bitmap data, against zlib's
// fastest level on the same bytes: the time and size ratios of each kind of
// page in one run (journal / zlib; below 1 the journal is faster or smaller).
#include <journal/bitmap_code.h>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

namespace {

using namespace journal;
using Clock = std::chrono::steady_clock;

// A 24-bit row takes 2480 * 3 = 7440 bytes, so a colour page is about 26 MB.
constexpr DWORD kWidth = 2480, kHeight = 3508;

// Smooth gradients with sensor noise.
std::vector<BYTE> photoPage(const TileLayout& layout) {
    std::vector<BYTE> bits(layout.stride() * layout.rows);
    // The fixed seed gives the same page in every run, so ratios from different runs can be
    // compared.
    std::mt19937 random(7);
    for (DWORD y = 0; y < layout.rows; ++y)
        for (DWORD x = 0; x < layout.width; ++x)
            for (DWORD c = 0; c < 3; ++c) {
                // The waves stay within 28 to 228 and the noise adds at most 4, so the value fits
                // a byte without wrapping. Each channel is shifted by 291 pixels so that the
                // planes differ.
                const double v = 128 + 100 * std::sin((x + 3 * c * 97) / 300.0) * std::cos(y / 410.0);
                bits[y * layout.stride() + 3 * x + c] = static_cast<BYTE>(v + random() % 5);
            }
    return bits;
}

// White paper with black lines of glyph-like strokes.
std::vector<BYTE> textPage(const TileLayout& layout) {
    // 0xFF is white at both depths: full channels at 24 bits, set bits at 1 bit.
    std::vector<BYTE> bits(layout.stride() * layout.rows, 0xFF);
    std::mt19937 random(11);
    // The margins of 40 rows and 30 columns keep strokes on the page: a stroke is at most 37 rows
    // high and, with its slant, reaches at most 13 pixels right of x.
    for (DWORD line = 150; line + 40 < layout.rows; line += 60)
        for (DWORD x = 150; x + 30 < layout.width; x += 22 + random() % 6)
            for (DWORD y = line; y < line + 30 + random() % 8; ++y)
                for (DWORD dx = 0; dx < 3 + random() % 3; ++dx) {
                    // The stroke leans right by one pixel every four rows. At 1 bit the leftmost
                    // pixel is the top bit: px 10 clears 0x20 in byte 1.
                    const DWORD px = x + dx + (y - line) / 4;
                    if (layout.bitsPerPixel == 1)
                        bits[y * layout.stride() + px / 8] &= static_cast<BYTE>(~(0x80u >> (px % 8)));
                    else
                        for (DWORD c = 0; c < 3; ++c) bits[y * layout.stride() + 3 * px + c] = 0;
                }
    return bits;
}

void codePage(benchmark::State& state, DWORD bitsPerPixel, bool photo) {
    const TileLayout layout{kWidth, kHeight, bitsPerPixel};
    // photoPage writes three bytes per pixel, so photo may be true only at 24 bits.
    const std::vector<BYTE> bits = photo ? photoPage(layout) : textPage(layout);
    // Both outputs are allocated once at their worst-case size, which keeps allocation out of the
    // timings.
    std::vector<BYTE> coded(maxCodedBytes(layout));
    std::vector<BYTE> zipped(compressBound(static_cast<uLong>(bits.size())));
    double journalSeconds = 0, zlibSeconds = 0;
    std::size_t journalBytes = 0, zlibBytes = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        ByteWriter w(coded);
        encodeBitmap(layout, bits, layout.stride(), PlaneOrder::kByteOrder, w);
        const auto middle = Clock::now();
        // compress2 reads the capacity from this variable and overwrites it with the result's
        // length, so it is set again in each iteration.
        uLongf zippedBytes = static_cast<uLongf>(zipped.size());
        compress2(zipped.data(), &zippedBytes, bits.data(), static_cast<uLong>(bits.size()), 1);
        const auto end = Clock::now();
        const double seconds = std::chrono::duration<double>(middle - start).count();
        // Only the journal's share becomes the reported time; the zlib time enters through the
        // ratio alone.
        state.SetIterationTime(seconds);
        journalSeconds += seconds;
        zlibSeconds += std::chrono::duration<double>(end - middle).count();
        journalBytes = w.position();
        zlibBytes = zippedBytes;
        benchmark::DoNotOptimize(coded.data());
        benchmark::DoNotOptimize(zipped.data());
    }
    state.counters["time_ratio"] = journalSeconds / zlibSeconds;
    state.counters["size_ratio"] = static_cast<double>(journalBytes) / static_cast<double>(zlibBytes);
    state.counters["journal_MB"] = journalBytes / 1e6;
    state.counters["zlib_MB"] = zlibBytes / 1e6;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bits.size()));
}

void PhotoPage24(benchmark::State& state) { codePage(state, 24, true); }
void TextPage24(benchmark::State& state) { codePage(state, 24, false); }
void TextPage1(benchmark::State& state) { codePage(state, 1, false); }

BENCHMARK(PhotoPage24)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TextPage24)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TextPage1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
