// A write that fails in the middle of an entry point fails that entry point,
// with the last error the failed write left: for each entry point below, the
// output fails at its first write, then at its second, and so on to its last.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "access/ps_model_data.h"
#include "access/settings_by_id.h"
#include "blits/blit_test_support.h"
#include "escapes/escape_call.h"
#include "escapes/escapes.h"
#include "filters/filter_stage.h"
#include "gstate/graphics_state.h"
#include "jobctl/job_control.h"
#include "jobctl/job_test_pdev.h"
#include "paths/path_drawing.h"
#include "paths/path_test_support.h"
#include "text/text_test_support.h"
#include <dxtest/root.h>
#include <win/engraster.h>
#include <win/errors.h>
#include <win/gdi.h>
#include <win/winddi.h>

namespace pscore {
namespace {

constexpr MIX kCopyPen = 0x0D0D;
constexpr DWORD kSinkError = ERROR_DISK_FULL;

// A stage over the top of the output stack that fails its failAt-th write
// (counted from 1; 0: none fails) and passes every other one down.
struct FailingSink {
    DWORD failAt = 0;
    DWORD writes = 0;
    std::vector<std::string> seen;  // each write's bytes, the failed one too
    FilterStage stage{};

    static BOOL write(PdlPdev* pdev, FilterStage* stage, const BYTE* bytes, DWORD count) noexcept {
        FailingSink& self = *static_cast<FailingSink*>(stage->state);
        self.seen.emplace_back(reinterpret_cast<const char*>(bytes), count);
        if (++self.writes == self.failAt) {
            SetLastError(kSinkError);
            return FALSE;
        }
        return filterWriteNext(pdev, stage, bytes, count);
    }
    static BOOL flush(PdlPdev* pdev, FilterStage* stage) noexcept { return filterFlushNext(pdev, stage); }

    void install(PdlPdev& pdev) {
        stage = FilterStage{0x10000, pdev.pFilterTop, &write, nullptr, &flush, nullptr, this};
        pdev.pFilterTop = &stage;
    }
    // Whatever the failed call left above the sink goes without its closes.
    void remove(PdlPdev& pdev) {
        if (pdev.pFilterTop != &stage) pdlDropFilters(&pdev, &stage);
        pdev.pFilterTop = stage.next;
    }
};

// One entry point on a fixture of its own: answers the call's result with
// the sink failing at failAt, and the writes the sink saw.
struct EntryRun {
    BOOL result;
    DWORD writes;
    std::vector<std::string> seen;
};

template <typename Call>
EntryRun runOn(PdlPdev& pdev, DWORD failAt, Call call) {
    FailingSink sink;
    sink.failAt = failAt;
    sink.install(pdev);
    SetLastError(0);
    const BOOL result = call();
    const DWORD error = GetLastError();
    sink.remove(pdev);
    if (failAt != 0) {
        EXPECT_EQ(error, kSinkError) << "at write " << failAt;
    }
    return {result, sink.writes, sink.seen};
}

struct Triangle : testing::TestPath {
    Triangle() {
        add(PD_BEGINSUBPATH, {testing::fx(10, 10)});
        add(PD_ENDSUBPATH | PD_CLOSEFIGURE, {testing::fx(50, 10), testing::fx(30, 40)});
    }
};

EntryRun strokePath(DWORD failAt) {
    testing::PathPdev t;
    LINEATTRS a{};
    a.elWidth.l = 1;
    BRUSHOBJ red{0x0000FF, nullptr, 0};
    Triangle p;
    return runOn(t.pdev, failAt,
                 [&] { return pdlStrokePath(t.surface(), p.po(), nullptr, nullptr, &red, nullptr, &a, kCopyPen); });
}

EntryRun textOut(DWORD failAt) {
    dxtest::MachineRoot root;
    testing::TextPdev t;
    t.deviceFonts({testing::deviceFont("Courier")});
    testing::DeviceFontObject font(100, 1);
    testing::Glyphs g = testing::Glyphs::along(u"Hi", 100, 200, 60, SO_FLAG_DEFAULT_PLACEMENT);
    BRUSHOBJ black{};
    return runOn(t.pdev, failAt, [&] {
        return pdlTextOut(t.surface(), g.str(), font.fo(), nullptr, nullptr, nullptr, &black, nullptr, nullptr,
                          kCopyPen);
    });
}

// A 24-bit engine bitmap, painted as an image.
EntryRun copyBits(DWORD failAt) {
    testing::BlitPdev t;
    t.gs().procsetsSent |= kSentUtilities | kSentBwImage | kSentPattern;
    HSURF handle = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{16, 16}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr));
    SURFOBJ* source = handle ? EngLockSurface(handle) : nullptr;
    EXPECT_NE(source, nullptr);
    RECTL rect{0, 0, 16, 16};
    POINTL from{0, 0};
    EntryRun run = runOn(t.pdev, failAt,
                         [&] { return pdlCopyBits(t.surface(), source, nullptr, nullptr, &rect, &from); });
    if (source) EngUnlockSurface(source);
    if (handle) EngDeleteSurface(handle);
    return run;
}

EntryRun sendPage(DWORD failAt) {
    testing::JobPdev job(false);
    EXPECT_TRUE(pdlStartDoc(&job.surface, const_cast<LPWSTR>(u"Failing"), 3));
    EXPECT_TRUE(pdlStartPage(&job.surface));
    EXPECT_TRUE(pdlWriteString(job.pdev, "page\n", kModeGenerator));
    return runOn(*job.pdev, failAt, [&] { return pdlSendPage(&job.surface); });
}

// A model whose StartDoc sends the document setup (its switch word's bit 15):
// the model record's other fields are the shipped ones.
struct SetupAtStartDoc {
    static inline ds::PsModelRecord record{};
    static inline const ds::PsModelRecord* pointer = &record;
    static const void* field(const ds::ModelRecord* model, INT index) noexcept {
        return index == 59 ? static_cast<const void*>(&pointer) : dsGetModelField(model, index);
    }
    explicit SetupAtStartDoc(PdlPdev& pdev) {
        auto& host = const_cast<ds::HostObject&>(*pdev.prefix.pHostObject);
        record = psModelRecord(&host);
        record.dwSwitches |= 1u << 15;
        host.pfnGetModelField = &field;
    }
};

EntryRun startDoc(DWORD failAt) {
    testing::JobPdev job(false);
    const SetupAtStartDoc model(*job.pdev);
    return runOn(*job.pdev, failAt,
                 [&] { return pdlStartDoc(&job.surface, const_cast<LPWSTR>(u"Failing"), 3); });
}

// The first page's StartPage writes the whole job header before the page's setup.
EntryRun startPage(DWORD failAt) {
    testing::JobPdev job(false);
    EXPECT_TRUE(pdlStartDoc(&job.surface, const_cast<LPWSTR>(u"Failing"), 3));
    return runOn(*job.pdev, failAt, [&] { return pdlStartPage(&job.surface); });
}

EntryRun endDoc(DWORD failAt) {
    testing::JobPdev job(false);
    EXPECT_TRUE(pdlStartDoc(&job.surface, const_cast<LPWSTR>(u"Failing"), 3));
    EXPECT_TRUE(pdlStartPage(&job.surface));
    EXPECT_TRUE(pdlWriteString(job.pdev, "page\n", kModeGenerator));
    EXPECT_TRUE(pdlSendPage(&job.surface));
    return runOn(*job.pdev, failAt, [&] { return pdlEndDoc(&job.surface, 0); });
}

// An escape's answer as a call's: neither 0 nor the escape failure.
BOOL escapeAnswered(ULONG answer) { return answer != 0 && answer != escapes::kEscapeFailed ? TRUE : FALSE; }

// An EPS file placed on a begun page: its bracket, placement and data.
EntryRun drawEscape(DWORD failAt) {
    testing::JobPdev job(false);
    EXPECT_TRUE(pdlStartDoc(&job.surface, const_cast<LPWSTR>(u"Failing"), 3));
    EXPECT_TRUE(pdlStartPage(&job.surface));
    writeSetting(liveSettings(job.pdev), settings::k_fPassThrough, 1);
    job.pdev->iPostScriptEscape = 0;
    const std::string text = "%%BoundingBox: 0 0 10 10\n0 0 moveto\n";
    std::vector<BYTE> in(sizeof(EPSDATA) + text.size());
    const EPSDATA header{static_cast<DWORD>(in.size()), 1, {{0, 0}, {1600, 0}, {0, 1600}}};
    std::memcpy(in.data(), &header, sizeof header);
    std::memcpy(in.data() + sizeof header, text.data(), text.size());
    EXPECT_TRUE(pdlGraphicsStateCreate(job.pdev));  // the EPS bracket saves and restores
    EntryRun run = runOn(*job.pdev, failAt, [&] {
        return escapeAnswered(pdlDrawEscape(&job.surface, ENCAPSULATED_POSTSCRIPT, nullptr, nullptr,
                                            static_cast<ULONG>(in.size()), in.data()));
    });
    pdlGraphicsStateFree(job.pdev);
    return run;
}

struct EntryCase {
    const char* name;
    EntryRun (*run)(DWORD failAt);
};

const EntryCase kEntryPoints[] = {
    {"DrvStrokePath", strokePath},
    {"DrvTextOut", textOut},
    {"DrvCopyBits", copyBits},
    {"DrvSendPage", sendPage},
    {"DrvStartDoc, the setup at StartDoc", startDoc},
    {"DrvStartPage", startPage},
    {"DrvEndDoc", endDoc},
    {"DrvDrawEscape ENCAPSULATED_POSTSCRIPT", drawEscape},
};

TEST(OutputFailure, AFailedWriteAnywhereInAnEntryPointFailsTheCall) {
    for (const EntryCase& c : kEntryPoints) {
        SCOPED_TRACE(c.name);
        const EntryRun whole = c.run(0);
        ASSERT_TRUE(whole.result);
        ASSERT_GT(whole.writes, 1u) << "the call writes more than once";
        for (DWORD failAt = 1; failAt <= whole.writes; ++failAt) {
            SCOPED_TRACE(failAt);
            const EntryRun failed = c.run(failAt);
            SCOPED_TRACE("failed write: " + whole.seen[failAt - 1]);
            EXPECT_FALSE(failed.result);
        }
    }
}

}  // namespace
}  // namespace pscore
