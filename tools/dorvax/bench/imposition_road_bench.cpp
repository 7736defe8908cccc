// The imposition road against the direct print: a document of numbered
// squares printed four pages a side, recorded into its journal and played
// by the journal player in a process of its own, against the same pages
// printed one a side straight to the generator. Both are timed from
// CreateDC until the job is in its file (the road: until the player has
// deleted its journal too), in pairs of runs taken in turn, and reported as
// the median of the pairs' ratios with the least and greatest. Beside them
// the peak memory of each road at 10, 100 and 1000 pages, each printed by a
// child process of its own: the direct road's is that process's peak, the
// journal road's the player's (the one child that process waits for).
#include "e2e/printer_devmode.h"
#include "e2e/road_document.h"

#include <dx/paths.h>
#include <settings/field_layout.h>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <fstream>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace e2e = dorvax::e2e;
using Clock = std::chrono::steady_clock;

constexpr char16_t kPrinter[] = u"NORVA VX-T710 PS";
constexpr int kPairs = 5;
constexpr auto kPlayerWait = std::chrono::seconds(300);

std::string g_root;

bool installRoot() {
    char dir[] = "/tmp/dorvax-road-bench-XXXXXX";
    if (!mkdtemp(dir)) return false;
    g_root = dir;
    const std::string command = std::string(DORVAX_PROGRAM) + " install --root '" + g_root + "' > /dev/null";
    if (std::system(command.c_str()) != 0) return false;
    dx::setMachineRoot(g_root);
    std::error_code error;
    fs::create_directories(fs::path(g_root) / "c/output", error);
    return !error;
}

bool journalsLeft() {
    for (const auto& entry : fs::directory_iterator(fs::path(g_root) / "c/windows/temp")) {
        std::string head = entry.path().filename().string().substr(0, 3);
        for (char& c : head) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (head == "TQK") return true;
    }
    return false;
}

// Seconds from CreateDC until the job is whole in C:\OUTPUT\name and no
// journal is left; a negative figure when it never got there.
double printAndWait(const std::vector<e2e::PrivateSetting>& sets, const std::u16string& name, int pages) {
    const std::u16string output = u"C:\\OUTPUT\\" + name;
    const fs::path job = *dx::hostPath(output);
    std::error_code ignored;
    fs::remove(job, ignored);
    std::vector<BYTE> devmode = e2e::printerDevmode(kPrinter, sets);
    const auto start = Clock::now();
    HDC dc = CreateDCW(u"WINSPOOL", kPrinter, nullptr, e2e::asDevmode(devmode));
    if (!dc || !e2e::printRoadDocument(dc, output, pages)) return -1;
    while (!fs::exists(job) || journalsLeft()) {
        if (Clock::now() - start > kPlayerWait) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

const std::vector<e2e::PrivateSetting>& fourUp() {
    static const std::vector<e2e::PrivateSetting> sets = {{ds::devmodeField("iJFOption").offset, 1},
                                                          {ds::devmodeField("iMultiImage").offset, 2}};
    return sets;
}

struct Spread {
    double median = 0, least = 0, most = 0;
};

Spread spreadOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return {n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2, v.front(), v.back()};
}

void setSpread(benchmark::State& state, const std::string& name, const Spread& s) {
    state.counters[name] = s.median;
    state.counters[name + "_min"] = s.least;
    state.counters[name + "_max"] = s.most;
}

void BM_FourUpThroughTheJournalAgainstDirect(benchmark::State& state) {
    const int pages = static_cast<int>(state.range(0));
    std::vector<double> direct, road, ratio;
    for (auto _ : state) {
        for (int pair = 0; pair < kPairs; ++pair) {
            const double d = printAndWait({}, u"direct.prn", pages), r = printAndWait(fourUp(), u"four-up.prn", pages);
            if (d <= 0 || r <= 0) {
                state.SkipWithError("a job was not printed");
                return;
            }
            direct.push_back(d * 1e3), road.push_back(r * 1e3), ratio.push_back(r / d);
        }
    }
    setSpread(state, "direct_ms", spreadOf(direct));
    setSpread(state, "journal_ms", spreadOf(road));
    setSpread(state, "journal_over_direct", spreadOf(ratio));
    state.SetLabel(std::to_string(pages) + " pages, 4 up through the journal against 1 up direct");
}
BENCHMARK(BM_FourUpThroughTheJournalAgainstDirect)->Arg(10)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

long ownPeakKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// The peak of the children this process has waited for: the player, once
// the platform's reaper has waited for it (it ends just after it deletes
// its journal); 0 when it was not reaped in time.
long reapedChildPeakKb() {
    const auto start = Clock::now();
    for (;;) {
        rusage usage{};
        if (getrusage(RUSAGE_CHILDREN, &usage) == 0 && usage.ru_maxrss > 0) return usage.ru_maxrss;
        if (Clock::now() - start > std::chrono::seconds(30)) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// A child process prints `pages` pages by one road and answers the peak
// (kB) its road is measured by.
double childPeakKb(int pages, bool journal) {
    int fds[2];
    if (pipe(fds) != 0) return 0;
    const pid_t child = fork();
    if (child == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        const std::string pagesArg = "--child-pages=" + std::to_string(pages), rootArg = "--child-root=" + g_root;
        execl("/proc/self/exe", "imposition_road_bench", pagesArg.c_str(), rootArg.c_str(), journal ? "--child-journal" : "--child-direct",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string answer;
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? std::atof(answer.c_str()) : 0;
}

void BM_PeakMemory(benchmark::State& state) {
    const int pages = static_cast<int>(state.range(0));
    double direct = 0, player = 0;
    for (auto _ : state) direct = childPeakKb(pages, false), player = childPeakKb(pages, true);
    if (direct <= 0 || player <= 0) state.SkipWithError("a road printed no job");
    state.counters["direct_peak_kb"] = direct;
    state.counters["player_peak_kb"] = player;
    state.SetLabel(std::to_string(pages) + " pages");
}
BENCHMARK(BM_PeakMemory)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The child's side of BM_PeakMemory; -1 when this is not a child.
int runChild(int argc, char** argv) {
    int pages = -1;
    bool journal = false;
    std::string root;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--child-pages=", 14) == 0) pages = std::atoi(argv[i] + 14);
        if (std::strncmp(argv[i], "--child-root=", 13) == 0) root = argv[i] + 13;
        if (std::strcmp(argv[i], "--child-journal") == 0) journal = true;
    }
    if (pages < 0) return -1;
    g_root = root;
    dx::setMachineRoot(root);
    const double seconds = journal ? printAndWait(fourUp(), u"peak-four-up.prn", pages) : printAndWait({}, u"peak-direct.prn", pages);
    if (seconds <= 0) return 1;
    const long kb = journal ? reapedChildPeakKb() : ownPeakKb();
    if (kb <= 0) return 1;
    std::printf("%ld\n", kb);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (const int child = runChild(argc, argv); child >= 0) return child;
    if (!installRoot()) {
        std::fprintf(stderr, "imposition_road_bench: could not install the package into a machine root\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(g_root, ignored);
    return 0;
}
