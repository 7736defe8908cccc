// The printing preferences of an installed printer as a person and an
// application meet them:
// - `dorvax sheet` run as a program, from its start to its first picture on
//   disk (and to its end, every page pictured and the sheet cancelled),
//   paired run by run with `dorvax printers`, the program's own start-up on
//   the same root: what is left over is the sheet's;
// - DocumentPropertiesW in this process to the sheet's first picture;
// - the sheet opened, every page shown and cancelled N and again N times in
//   one process, with the heap in use, the peak and resident memory and the
//   open handles after N and after 2N: a sheet that leaks grows between them.
#include <dx/handles.h>
#include <dx/window_system.h>
#include <dxtest/root.h>
#include <win/commctrl.h>
#include <win/devmode.h>
#include <win/prsht.h>
#include <win/spooler.h>
#include <win/user.h>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr char16_t kPrinter[] = u"NORVA VX-T710 PS";
constexpr int kCommandRuns = 5;
constexpr int kCycles = 50;  // N: the memory is read after N and after 2N

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A line of /proc/self/status in kB ("VmHWM:", "VmRSS:").
double statusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0) return std::atof(line.c_str() + std::char_traits<char>::length(field));
    return 0;
}

// What the process has taken from malloc and not given back, in kB: the
// blocks in use in every arena and the large blocks mapped on their own.
double heapInUseKb() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / 1024.0;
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

// ---- the program ----

// The program with its output thrown away; its process id, or -1.
pid_t spawnProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

bool exitedCleanly(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Waits (at most a minute) until a file named `name` lands in the watched
// directory: the pictures are written beside and renamed into place.
bool waitForFile(int watch, const std::string& name) {
    alignas(inotify_event) char buffer[4096];
    const auto deadline = Clock::now() + std::chrono::minutes(1);
    while (Clock::now() < deadline) {
        pollfd ready{watch, POLLIN, 0};
        if (poll(&ready, 1, 1000) <= 0) continue;
        const ssize_t got = read(watch, buffer, sizeof buffer);
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len && name == event->name) return true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return false;
}

struct CommandRun {
    double firstPictureMs = 0;
    double wholeMs = 0;
    bool ok = false;
};

// `dorvax sheet` from its start to its first picture and to its end.
CommandRun sheetCommand(const fs::path& root, const fs::path& pictures, int run) {
    CommandRun result;
    const int watch = inotify_init1(IN_CLOEXEC);
    if (watch < 0 || inotify_add_watch(watch, pictures.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE) < 0) {
        if (watch >= 0) close(watch);
        return result;
    }
    const std::string prefix = "run-" + std::to_string(run);
    const auto start = Clock::now();
    const pid_t pid =
        spawnProgram({DORVAX_PROGRAM, "--root", root.string(), "sheet", "--output", (pictures / prefix).string()});
    const bool pictured = pid > 0 && waitForFile(watch, prefix + "-page-1.png");
    result.firstPictureMs = msSince(start);
    result.ok = pid > 0 && exitedCleanly(pid) && pictured;
    result.wholeMs = msSince(start);
    close(watch);
    return result;
}

// `dorvax printers`: the program loaded, the root opened and the spooler
// asked, with no sheet.
double programFloorMs(const fs::path& root, bool& ok) {
    const auto start = Clock::now();
    const pid_t pid = spawnProgram({DORVAX_PROGRAM, "--root", root.string(), "printers"});
    ok = pid > 0 && exitedCleanly(pid) && ok;
    return msSince(start);
}

struct Spread {
    double median = 0, least = 0, greatest = 0;
};

Spread spreadOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

void report(benchmark::State& state, const char* name, const std::vector<double>& values) {
    const Spread s = spreadOf(values);
    state.counters[name] = s.median;
    state.counters[std::string(name) + "_min"] = s.least;
    state.counters[std::string(name) + "_max"] = s.greatest;
}

// The program's runs, sheet and floor in turn, so both see the same load.
void BM_SheetCommandToFirstPicture(benchmark::State& state) {
    Installed& b = installed();
    if (!b.ready()) {
        state.SkipWithError("the package could not be installed on a root");
        return;
    }
    const fs::path pictures = b.root.path() / "command-pictures";
    fs::create_directories(pictures);
    std::vector<double> first, whole, floor, ratio;
    bool ok = true;
    for (auto _ : state) {
        for (int run = 0; run < kCommandRuns; ++run) {
            const CommandRun sheet = sheetCommand(b.root.path(), pictures, run);
            ok = sheet.ok && ok;
            first.push_back(sheet.firstPictureMs);
            whole.push_back(sheet.wholeMs);
            floor.push_back(programFloorMs(b.root.path(), ok));
            ratio.push_back(first.back() / floor.back());
        }
    }
    if (!ok) state.SkipWithError("dorvax sheet or dorvax printers failed, or the first picture never came");
    report(state, "first_picture_ms", first);
    report(state, "whole_command_ms", whole);
    report(state, "program_floor_ms", floor);
    report(state, "first_picture_over_floor", ratio);
    state.counters["runs"] = static_cast<double>(first.size());
}
BENCHMARK(BM_SheetCommandToFirstPicture)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- in this process ----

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
            toPicture += msSince(start);
            return true;
        });
    }
    if (!written) state.SkipWithError("the sheet's picture was not written");
    state.counters["first_picture_ms"] = toPicture / static_cast<double>(state.iterations());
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

struct Memory {
    double heapKb = 0, peakKb = 0, residentKb = 0, handles = 0;
};

Memory memoryNow() {
    return {heapInUseKb(), statusKb("VmHWM:"), statusKb("VmRSS:"), static_cast<double>(dx::handleCount())};
}

// The first opening seeds the watermark store and fills the process's
// caches once (fonts, templates): the cycles counted start after it.
void BM_PreferencesOpenedAndClosed(benchmark::State& state) {
    Installed& b = installed();
    if (!b.ready()) {
        state.SkipWithError("the package could not be installed on a root");
        return;
    }
    openAndClose(b);
    Memory afterN, after2N;
    double seconds = 0;
    int pages = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int i = 1; i <= 2 * kCycles; ++i) {
            pages = openAndClose(b);
            if (i == kCycles) afterN = memoryNow();
        }
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        after2N = memoryNow();
    }
    if (pages == 0) state.SkipWithError("the sheet showed no page");
    state.counters["pages"] = pages;
    state.counters["cycles"] = 2 * kCycles;
    state.counters["open_close_ms"] = seconds * 1e3 / (2.0 * kCycles) / static_cast<double>(state.iterations());
    state.counters["heap_kb_after_n"] = afterN.heapKb;
    state.counters["heap_kb_after_2n"] = after2N.heapKb;
    state.counters["heap_growth_bytes_per_open"] = (after2N.heapKb - afterN.heapKb) * 1024.0 / kCycles;
    state.counters["peak_kb_after_n"] = afterN.peakKb;
    state.counters["peak_kb_after_2n"] = after2N.peakKb;
    state.counters["peak_2n_over_n"] = afterN.peakKb > 0 ? after2N.peakKb / afterN.peakKb : 0;
    state.counters["rss_kb_after_n"] = afterN.residentKb;
    state.counters["rss_kb_after_2n"] = after2N.residentKb;
    state.counters["handles_after_n"] = afterN.handles;
    state.counters["handles_after_2n"] = after2N.handles;
}
BENCHMARK(BM_PreferencesOpenedAndClosed)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
