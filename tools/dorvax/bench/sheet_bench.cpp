// The printing preferences of an installed printer as an application opens
// them: the time from DocumentPropertiesW to the sheet's first picture, and
// the sheet opened, every page shown, and cancelled 100 times in one
// process, with the peak and the resident memory after the 10th and the
// 100th time (a sheet that leaks grows between them).
#include <dx/paths.h>
#include <dx/window_system.h>
#include <dxtest/root.h>
#include <win/commctrl.h>
#include <win/devmode.h>
#include <win/prsht.h>
#include <win/spooler.h>
#include <win/user.h>

#include <benchmark/benchmark.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr char16_t kPrinter[] = u"NORVA VX-T710 PS";

// A line of /proc/self/status in kB ("VmHWM:", "VmRSS:").
double statusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0) return std::atof(line.c_str() + std::char_traits<char>::length(field));
    return 0;
}

// A root with the package installed by the program, as a user has it.
struct Installed {
    dxtest::MachineRoot root;
    HANDLE printer = nullptr;
    std::u16string name = kPrinter;
    std::vector<BYTE> out;

    Installed() {
        const std::string command = std::string(DORVAX_PROGRAM) + " install --root '" + root.path().string() +
                                    "' >/dev/null 2>&1";
        const int raw = std::system(command.c_str());
        if (!WIFEXITED(raw) || WEXITSTATUS(raw) != 0) return;
        PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ACCESS_USE};
        if (!OpenPrinterW(name.data(), &printer, &rights)) return;
        const LONG size = DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0);
        if (size > 0) out.resize(static_cast<size_t>(size));
    }
    ~Installed() {
        if (printer) ClosePrinter(printer);
    }
    bool ready() const { return !out.empty(); }

    // The preferences with `idle` run at each idle of their modal loop.
    void preferences(dx::ModalIdleHook idle) {
        dx::ModalIdleHook before = dx::setModalIdleHook(std::move(idle));
        DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(out.data()), nullptr,
                            DM_IN_PROMPT | DM_OUT_BUFFER);
        dx::setModalIdleHook(before);
    }
};

Installed& installed() {
    static Installed bench;
    return bench;
}

int pageCount(HWND sheet) {
    auto tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    return tab ? static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0)) : 0;
}

// From the call to the first picture of the sheet written; the sheet is
// then left alone, which cancels it.
void BM_PreferencesToFirstPicture(benchmark::State& state) {
    Installed& b = installed();
    if (!b.ready()) {
        state.SkipWithError("the package could not be installed on a root");
        return;
    }
    const fs::path picture = b.root.path() / "first-picture.png";
    double toPicture = 0;
    bool written = true;
    for (auto _ : state) {
        const auto start = Clock::now();
        bool first = true;
        b.preferences([&](HWND sheet) {
            if (!first) return false;
            first = false;
            written = dx::saveWindowPng(sheet, picture.string()) && written;
            toPicture += std::chrono::duration<double>(Clock::now() - start).count();
            return true;
        });
    }
    if (!written) state.SkipWithError("the sheet's picture was not written");
    state.counters["first_picture_ms"] = toPicture * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PreferencesToFirstPicture)->Unit(benchmark::kMillisecond);

// One open: every page selected in turn, then the sheet cancelled.
int openAndClose(Installed& b) {
    int next = 0;
    b.preferences([&](HWND sheet) {
        if (next >= pageCount(sheet)) return false;
        SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(next++), 0);
        return true;
    });
    return next;
}

void BM_PreferencesOpenedAndClosed100Times(benchmark::State& state) {
    Installed& b = installed();
    if (!b.ready()) {
        state.SkipWithError("the package could not be installed on a root");
        return;
    }
    double peak10 = 0, peak100 = 0, resident10 = 0, resident100 = 0, seconds = 0;
    int pages = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int i = 1; i <= 100; ++i) {
            pages = openAndClose(b);
            if (i == 10) peak10 = statusKb("VmHWM:"), resident10 = statusKb("VmRSS:");
        }
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        peak100 = statusKb("VmHWM:");
        resident100 = statusKb("VmRSS:");
    }
    if (pages == 0) state.SkipWithError("the sheet showed no page");
    state.counters["pages"] = pages;
    state.counters["open_close_ms"] = seconds * 1e3 / 100.0 / static_cast<double>(state.iterations());
    state.counters["peak_kb_after_10"] = peak10;
    state.counters["peak_kb_after_100"] = peak100;
    state.counters["rss_kb_after_10"] = resident10;
    state.counters["rss_kb_after_100"] = resident100;
    state.counters["rss_growth_kb_per_open"] = (resident100 - resident10) / 90.0;
}
BENCHMARK(BM_PreferencesOpenedAndClosed100Times)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
