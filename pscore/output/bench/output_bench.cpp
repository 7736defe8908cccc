// Bytes per second through the formatter and through the compressed-stretch
// stages, against zlib's raw deflate at the same level.
#include <benchmark/benchmark.h>

#include <zlib.h>

#include "filters/filter_stage.h"
#include "filters/test_decoders.h"
#include <finishing/private_heap.h>
#include "output/output_core.h"
#include "output/ps_formatter.h"
#include "spool/spool_stream.h"

namespace {

using namespace pscore;

// Reports every byte as written, so the runs measure formatting and filtering rather than a
// device.
BOOL discardWrite(HANDLE, const void*, DWORD count, DWORD* written) noexcept {
    *written = count;
    return TRUE;
}
// The bench binds no output hooks: no library loads.
void* noLibrary(const WCHAR*) noexcept { return nullptr; }
void* noEntry(void*, const char*) noexcept { return nullptr; }
BOOL noFree(void*) noexcept { return FALSE; }

// A plain-stream PdlPdev whose printer discards everything.
struct BenchPdev {
    PdlPdev pdev{};
    BYTE settings[0x100]{};
    // The heap and the spooler services are in place before pdlSpoolInit, and the device sink is
    // pushed first so that later stages lie above it. With no pfnBeginPage set, a write would fail
    // at page begin; kPageOutputBegun makes pdlEnsurePageBegun succeed at once.
    BenchPdev() {
        jfHeapInit();
        pdlSetSpoolerServices({discardWrite, noLibrary, noEntry, noFree});
        // Points into this object, so a copied BenchPdev would still refer to the settings of the
        // first.
        pdev.prefix.pDevmode = settings;
        pdev.flags2 = kPageOutputBegun;
        pdlSpoolInit(&pdev, SpoolModelInputs{nullptr, nullptr, nullptr});
        pdlPushFilter(&pdev, kFilterDeviceSink, nullptr);
    }
    ~BenchPdev() {
        pdlPopAllFilters(&pdev);
        pdlSpoolFree(&pdev);
    }
};

// The two runs differ only in fBinaryTokens; throughput is summed from the lengths pdlFormat
// returns.
void Formatter(benchmark::State& state) {
    BenchPdev b;
    b.pdev.fBinaryTokens = static_cast<LONG>(state.range(0));
    b.pdev.fPageOpen = 1;
    size_t bytes = 0;
    for (auto _ : state) {
        LONG n = pdlFormat(&b.pdev, "%d %d M %f %f L %x %s\n", 1234, -5678, 98765, -384, 255, "S");
        bytes += static_cast<size_t>(n);
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(Formatter)->Arg(0)->Arg(1);

// Pushing and popping inside the loop puts stage set-up and end marks in the measured time.
void Stages(benchmark::State& state, DWORD compressor) {
    BenchPdev b;
    const pscore::testing::Bytes data = pscore::testing::sampleData(1 << 20, 17);
    const FlateParams level{6};
    for (auto _ : state) {
        FilterStage* mark = pdlPushFilter(&b.pdev, kFilterAscii85, nullptr);
        pdlPushFilter(&b.pdev, compressor, &level);
        // 1 << 20 bytes make 256 writes of 4096; a data size that is no multiple of 4096 would
        // read past the end.
        for (size_t at = 0; at < data.size(); at += 4096) pdlTopWrite(&b.pdev, data.data() + at, 4096);
        pdlPopFilters(&b.pdev, mark);
    }
    // Counts the bytes before compression, as RawDeflate does, so the rates compare.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}
void Ascii85Flate(benchmark::State& state) { Stages(state, kFilterFlate); }
void Ascii85Lzw(benchmark::State& state) { Stages(state, kFilterLzw); }
BENCHMARK(Ascii85Flate);
BENCHMARK(Ascii85Lzw);

void RawDeflate(benchmark::State& state) {
    const pscore::testing::Bytes data = pscore::testing::sampleData(1 << 20, 17);
    pscore::testing::Bytes out(compressBound(static_cast<uLong>(data.size())));
    for (auto _ : state) {
        z_stream z{};
        // Negative window bits select raw deflate without the zlib header and trailer.
        deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        z.next_in = const_cast<Bytef*>(data.data());
        z.avail_in = static_cast<uInt>(data.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        // The output buffer has compressBound's worst-case size, so a single Z_FINISH call can
        // complete the stream.
        deflate(&z, Z_FINISH);
        benchmark::DoNotOptimize(z.total_out);
        deflateEnd(&z);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}
BENCHMARK(RawDeflate);

}  // namespace

BENCHMARK_MAIN();
