// A 2000 x 1500 24-bit DIB printed by StretchDIBits, from the application
// through GDI, the driver and the spooler into the job file, against the
// image writer alone on the same rows: the ratio is what everything around
// the writer costs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <dorvax/package_printers.h>
#include <dxtest/root.h>
#include <win/gdi.h>
#include <win/gdi_blits.h>

#include "escapes/gdi_job_test_support.h"
#include "images/image_test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr LONG kWidth = 2000, kHeight = 1500;
constexpr double kSourceBytes = 3.0 * kWidth * kHeight;
constexpr LONG kUncompressed = 0;  // the iBitmapCompression row that writes images as they are

// The rows of a photograph-like DIB, bottom-up as applications hand them.
std::vector<BYTE> photograph() {
    std::vector<BYTE> bits(static_cast<size_t>(kWidth) * 3 * kHeight);
    unsigned seed = 7;
    for (LONG y = 0; y < kHeight; ++y) {
        BYTE* row = bits.data() + static_cast<size_t>(y) * kWidth * 3;
        for (LONG x = 0; x < kWidth; ++x) {
            seed = seed * 1103515245u + 12345u;
            row[3 * x] = static_cast<BYTE>(x / 8 + (seed >> 28));
            row[3 * x + 1] = static_cast<BYTE>(y / 6);
            row[3 * x + 2] = static_cast<BYTE>((x + y) / 14);
        }
    }
    return bits;
}

template <class F>
double seconds(F&& f) {
    auto start = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// One document of one page holding the DIB, into the output folder.
bool printDib(const std::vector<BYTE>& bits, const BITMAPINFO& info) {
    HDC dc = CreateDCW(nullptr, u"NORVA VX-T710 PS", nullptr, nullptr);
    if (!dc) return false;
    pscore::testing::setPrivateSetting(dc, ds::devmodeField("iBitmapCompression"), kUncompressed);
    pscore::testing::startDocInto(dc, u"dib.prn", u"Bench");
    bool ok = StartPage(dc) > 0 &&
              StretchDIBits(dc, 0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, bits.data(), &info, DIB_RGB_COLORS,
                            SRCCOPY) == kHeight &&
              EndPage(dc) > 0;
    ok = EndDoc(dc) > 0 && ok;
    DeleteDC(dc);
    return ok;
}

// Both sides in the same run, iteration by iteration. The printer is a
// black-only model, so the writer alone writes to a grey page too.
void BM_StretchDibitsOverTheImageWriter(benchmark::State& state) {
    dxtest::MachineRoot root;
    root.installPackageFiles();
    std::filesystem::create_directories(root.path() / "c/output");
    bool changed = false;
    std::string error;
    if (!dorvax::installPrinters(changed, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::vector<BYTE> bits = photograph();
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{static_cast<DWORD>(sizeof(BITMAPINFOHEADER)), kWidth, kHeight, 1, 24, BI_RGB,
                                      0, 0, 0, 0, 0};

    pscore::testing::ImagePdev writer(false);
    writer.storeCode(ds::devmodeCode("iBitmapCompression"), kUncompressed);
    pscore::testing::TestBitmap bitmap(BMF_24BPP, 24, kWidth, kHeight, false);
    std::memcpy(bitmap.bits.get(), bits.data(), bits.size());
    pscore::testing::TestXlate bgr(PAL_BGR, {});
    const POINTL origin{0, 0};
    const RECTL destination{0, 0, kWidth, kHeight};

    double printed = 0, alone = 0;
    bool ok = true;
    for (auto _ : state) {
        printed += seconds([&] { ok = printDib(bits, info) && ok; });
        alone += seconds([&] {
            ok = pscore::pdlClipAndEmitImage(&writer.pdev, nullptr, &bitmap.so, kWidth, kHeight, &origin,
                                             &destination, bgr.xo()) &&
                 ok;
            writer.out.flushAll();
        });
        writer.out.wire.printerBuffers.clear();
    }
    if (!ok) state.SkipWithError("the DIB was not printed");
    state.counters["printed_bytes_per_s"] = benchmark::Counter(kSourceBytes * state.iterations() / printed);
    state.counters["writer_bytes_per_s"] = benchmark::Counter(kSourceBytes * state.iterations() / alone);
    state.counters["ratio"] = benchmark::Counter(printed / alone);
    state.SetBytesProcessed(static_cast<int64_t>(kSourceBytes) * state.iterations());
}
BENCHMARK(BM_StretchDibitsOverTheImageWriter)->Unit(benchmark::kMillisecond);

}  // namespace
