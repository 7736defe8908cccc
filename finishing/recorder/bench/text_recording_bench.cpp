// Recording text: 2000 glyphs of a TrueType face in 40 calls into the
// journal of a recorded job, against the generator writing the same calls
// as PostScript on a job of the same printer that is not recorded (time
// ratio, recorded / generator). Both PDEVs come from the installed package.
#include "job/document_test_support.h"
#include "job/recorder_entries.h"

#include <dxtest/engine_fonts.h>
#include <pscore/pdl_slots.h>
#include <win/spooler.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCalls = 40;
constexpr LONG kGlyphsPerCall = 50;
constexpr LONG kPitch = 24;

// The document fixture outside a test: its package, host object and in-process recorder.
class Jobs : public jf_test::DocumentTest {
public:
    void TestBody() override {}
    void start() { SetUp(); }
    void stop() { TearDown(); }

    jf_test::RecordedJob recorded() { return startJob(false); }
    // A job of the same printer that the recorder leaves to the generator.
    jf_test::RecordedJob plain() {
        jf_test::RecordedJob job;
        std::vector<BYTE> dm = devmode(jf_test::kDocumentModel, {});
        job.e = enable(jf_test::kDocumentModel, &dm);
        job.surface.dhpdev = job.e.dh();
        return job;
    }
    // A job the generator writes goes into a spooled document of its printer.
    bool open(jf_test::RecordedJob& job) {
        if (job.state() == nullptr) {
            DOC_INFO_1W info{const_cast<LPWSTR>(u"Text"), nullptr, nullptr};
            if (StartDocPrinterW(job.pdev()->hPdevPrinter, 1, reinterpret_cast<LPBYTE>(&info)) == 0) return false;
        }
        return startDoc(job) && startPage(job);
    }
    bool finish(jf_test::RecordedJob& job) {
        bool ok = sendPage(job) && endDoc(job);
        if (job.state() == nullptr) ok = EndDocPrinter(job.pdev()->hPdevPrinter) && ok;
        sink_.spooled.clear();
        return ok;
    }
    ds::HostObject* host() const { return host_; }
    using DocumentTest::disableJob;
};

// The runs of one pass: 40 lines of 50 glyphs.
struct Runs {
    explicit Runs(dxtest::EngineFont& font) {
        std::vector<HGLYPH> glyphs;
        for (LONG i = 0; i < kGlyphsPerCall; ++i) glyphs.push_back(font.glyphOf(static_cast<char16_t>(u'a' + i % 26)));
        for (int line = 0; line < kCalls; ++line) {
            std::vector<POINTL> at;
            for (LONG i = 0; i < kGlyphsPerCall; ++i) at.push_back({200 + i * kPitch, 300 + line * 60});
            runs.push_back(std::make_unique<dxtest::EngineRun>(glyphs, at));
            STROBJ* so = runs.back()->so();
            so->flAccel = SO_HORIZONTAL;
            so->rclBkGround = {200, 260 + line * 60, 200 + kGlyphsPerCall * kPitch, 310 + line * 60};
        }
    }
    std::vector<std::unique_ptr<dxtest::EngineRun>> runs;
};

template <class TextOut>
double pass(Runs& runs, SURFOBJ* surface, FONTOBJ* font, TextOut textOut, bool& ok) {
    BRUSHOBJ black{0, nullptr, 0};
    const auto start = Clock::now();
    for (auto& run : runs.runs)
        ok = textOut(surface, run->so(), font, nullptr, nullptr, nullptr, &black, nullptr, nullptr, 0x0D0D) && ok;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// One document a job and an iteration: each pays what its first use of the
// face costs (the embedded file, the download) inside the timing.
void TextRecordedOverGenerator(benchmark::State& state) {
    Jobs jobs;
    jobs.start();
    dxtest::EngineFont font(dxtest::logFont(u"DejaVu Sans", -40));
    jf_test::RecordedJob recorded = jobs.recorded();
    jf_test::RecordedJob plain = jobs.plain();
    auto generatorTextOut = reinterpret_cast<PFN_DrvTextOut>(
        static_cast<const PFN*>(jobs.host()->pPdlFuncTable)[pscore::kSlotTextOut]);
    if (font.fo() == nullptr || recorded.state() == nullptr || plain.pdev() == nullptr || plain.e.state() != nullptr) {
        state.SkipWithError("the jobs could not be enabled");
        jobs.stop();
        return;
    }
    Runs runs(font);
    bool ok = true;
    double journal = 0, generator = 0;
    for (auto _ : state) {
        ok = jobs.open(recorded) && jobs.open(plain) && ok;
        const double seconds = pass(runs, &recorded.surface, font.fo(), jfTextOut, ok);
        state.SetIterationTime(seconds);
        journal += seconds;
        generator += pass(runs, &plain.surface, font.fo(), generatorTextOut, ok);
        ok = jobs.finish(recorded) && jobs.finish(plain) && ok;
        if (!ok) break;
    }
    if (!ok) state.SkipWithError("a document or a text call failed");
    state.counters["recorded_over_generator"] = generator > 0 ? journal / generator : 0;
    state.counters["glyphs"] = kCalls * kGlyphsPerCall;
    jobs.disableJob(recorded);
    jobs.disableJob(plain);
    jobs.stop();
}
BENCHMARK(TextRecordedOverGenerator)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
