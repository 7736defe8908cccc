// A 2000 x 1500 24-bit bitmap through the image writer in each encoding,
// against zlib deflating the same rows alone: the ratio is what the writer
// costs over a compressor that does nothing but compress.
#include <gtest/gtest.h>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <vector>

#include "filters/image_filters.h"
#include "images/image_parts.h"
#include "images/image_test_support.h"

namespace {

using Clock = std::chrono::steady_clock;
using pscore::testing::ImagePdev;
using pscore::testing::TestBitmap;
using pscore::testing::TestXlate;

constexpr LONG kWidth = 2000, kHeight = 1500;

struct Bench {
    ImagePdev t{true};
    TestBitmap bitmap{BMF_24BPP, 24, kWidth, kHeight, false};
    TestXlate bgr{PAL_BGR, {}};
    std::vector<BYTE> deflated = std::vector<BYTE>(compressBound(kWidth * 3) + 64);

    Bench() {
        // A photograph-like mix: smooth ramps with some noise.
        unsigned seed = 7;
        for (LONG y = 0; y < kHeight; ++y) {
            BYTE* row = bitmap.row(y);
            for (LONG x = 0; x < kWidth; ++x) {
                seed = seed * 1103515245u + 12345u;
                row[3 * x] = static_cast<BYTE>(x / 8 + (seed >> 28));
                row[3 * x + 1] = static_cast<BYTE>(y / 6);
                row[3 * x + 2] = static_cast<BYTE>((x + y) / 14);
            }
        }
    }
    // The writer as the blits call it, the method from the settings; Flate,
    // which the shipped compression table never picks, with its flags given.
    bool write(LONG method) {
        const POINTL origin{0, 0};
        const RECTL destination{0, 0, kWidth, kHeight};
        if (method == 3) {
            const DWORD flags = pscore::pdlImageFlagsForMethod(&t.pdev, 3, 24, FALSE);
            return pscore::pdlEmitImageEncoded(&t.pdev, &bitmap.so, kWidth, kHeight, origin, destination, bgr.xo(), flags);
        }
        // iBitmapCompression rows of the shipped table: 0 none, 1 RunLength,
        // 2 DCT (large images), 3 LZW (wide rows).
        const LONG row = method == 4 ? 0 : method == 0 ? 1 : method == 1 ? 2 : 3;
        t.storeCode(ds::devmodeCode("iBitmapCompression"), row);
        return pscore::pdlClipAndEmitImage(&t.pdev, nullptr, &bitmap.so, kWidth, kHeight, &origin, &destination, bgr.xo());
    }
    // The same rows deflated with zlib's default level, nothing else.
    void deflateRows() {
        z_stream z{};
        deflateInit(&z, Z_DEFAULT_COMPRESSION);
        for (LONG y = 0; y < kHeight; ++y) {
            z.next_in = bitmap.row(y);
            z.avail_in = kWidth * 3;
            do {
                z.next_out = deflated.data();
                z.avail_out = static_cast<uInt>(deflated.size());
                deflate(&z, y + 1 == kHeight ? Z_FINISH : Z_NO_FLUSH);
            } while (z.avail_out == 0);
        }
        deflateEnd(&z);
    }
    void drain() {
        t.out.flushAll();
        t.out.wire.printerBuffers.clear();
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
void BM_ImageRowsOverZlibAlone(benchmark::State& state) {
    const LONG method = static_cast<LONG>(state.range(0));
    Bench b;
    double writer = 0, zlib = 0;
    bool ok = true;
    for (auto _ : state) {
        writer += seconds([&] { ok = b.write(method) && ok; });
        b.drain();
        zlib += seconds([&] { b.deflateRows(); });
    }
    if (!ok) state.SkipWithError("the image was not written");
    state.counters["writer_rows_per_s"] = benchmark::Counter(kHeight * state.iterations() / writer);
    state.counters["zlib_rows_per_s"] = benchmark::Counter(kHeight * state.iterations() / zlib);
    state.counters["ratio"] = benchmark::Counter(writer / zlib);
    state.SetItemsProcessed(state.iterations() * kHeight);
}
// Methods: 4 none, 0 RunLength, 2 LZW, 3 Flate, 1 DCT.
BENCHMARK(BM_ImageRowsOverZlibAlone)->ArgName("method")->Arg(4)->Arg(0)->Arg(2)->Arg(3)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
