// The printing preferences opened through DocumentPropertiesW, each of their
// five pages visited and the sheet cancelled, against the same five
// templates of the language library (the four model pages and the watermark
// page) in a platform property sheet whose pages have an empty dialog
// procedure, in one run. The ratio says what the sheet window, the page
// procedures and the items cost over the bare sheet.
#include <dx/spooler.h>
#include <dx/window_system.h>
#include <dxtest/root.h>
#include <settings/model.h>
#include <win/commctrl.h>
#include <win/modules.h>
#include <win/prsht.h>
#include <win/spooler.h>
#include <win/user.h>

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr char16_t kLanguageLibrary[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXL.DLL";
constexpr std::array<WORD, 5> kPreferencePages = {1000, 2000, 3000, 4000, 19000};

INT_PTR CALLBACK emptyPage(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

// The bare sheet's dialog manager makes the templates' controls itself: the
// core's image and spinner classes stand in as plain windows. They are
// there only while the bare sheet runs: the preferences must make their
// controls of the core's own classes, and the core, finding a class of the
// name already there, would take it for its own and remove it when it is
// unloaded.
constexpr const char16_t* kStandIns[] = {u"DORVAXC_4_0_1_13_IMAGE", u"DORVAXC_4_0_1_13_SPINNER"};

LRESULT CALLBACK standIn(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

struct StandIns {
    StandIns() {
        for (const char16_t* name : kStandIns) {
            WNDCLASSW wc{};
            wc.style = CS_GLOBALCLASS;
            wc.lpfnWndProc = standIn;
            wc.lpszClassName = name;
            RegisterClassW(&wc);
        }
    }
    ~StandIns() {
        for (const char16_t* name : kStandIns) UnregisterClassW(name, nullptr);
    }
};

// While a sheet's modal loop idles: the next page, until every page was
// shown; then the sheet is left alone, which cancels it.
struct PageVisits {
    int next = 0;
    int visited = 0;
    bool operator()(HWND sheet) {
        auto tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
        const int pages = tab ? static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0)) : 0;
        if (next >= pages) return false;
        SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(next++), 0);
        ++visited;
        return true;
    }
};

// A root with the package and one printer of the first model.
struct Bench {
    dxtest::MachineRoot root;
    HANDLE printer = nullptr;
    HMODULE language = nullptr;
    std::u16string name = u"Office printer";
    std::vector<BYTE> out;

    Bench() {
        root.installPackageFiles();
        printer = root.addPackagePrinter(ds::kModelTable.rows[0].name, name);
        const LONG size = printer ? DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0) : -1;
        if (size > 0) out.resize(static_cast<std::size_t>(size));
        language = LoadLibraryW(kLanguageLibrary);
    }
    ~Bench() {
        if (printer) ClosePrinter(printer);
        if (language) FreeLibrary(language);
    }
    bool ready() const { return !out.empty() && language != nullptr; }

    int preferences() {
        PageVisits visits;
        dx::ModalIdleHook before = dx::setModalIdleHook([&](HWND sheet) { return visits(sheet); });
        DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(out.data()), nullptr,
                            DM_IN_PROMPT | DM_OUT_BUFFER);
        dx::setModalIdleHook(before);
        return visits.visited;
    }
    int bareSheet() {
        std::array<PROPSHEETPAGEW, kPreferencePages.size()> pages{};
        for (std::size_t i = 0; i < pages.size(); ++i) {
            pages[i].dwSize = sizeof(PROPSHEETPAGEW);
            pages[i].hInstance = language;
            pages[i].pszTemplate = MAKEINTRESOURCEW(kPreferencePages[i]);
            pages[i].pfnDlgProc = &emptyPage;
        }
        PROPSHEETHEADERW header{};
        header.dwSize = sizeof header;
        header.dwFlags = PSH_PROPSHEETPAGE;
        header.pszCaption = u"Printing preferences";
        header.nPages = static_cast<UINT>(pages.size());
        header.ppsp = pages.data();
        PageVisits visits;
        StandIns standIns;
        dx::ModalIdleHook before = dx::setModalIdleHook([&](HWND sheet) { return visits(sheet); });
        PropertySheetW(&header);
        dx::setModalIdleHook(before);
        return visits.visited;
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
void BM_PreferencesOverBareSheet(benchmark::State& state) {
    Bench b;
    if (!b.ready()) {
        state.SkipWithError("the package could not be installed on a root");
        return;
    }
    double road = 0, bare = 0;
    int visited = 0, bareVisited = 0;
    for (auto _ : state) {
        road += seconds([&] { visited = b.preferences(); });
        bare += seconds([&] { bareVisited = b.bareSheet(); });
    }
    const int pages = static_cast<int>(kPreferencePages.size());
    if (visited != pages || bareVisited != pages)
        state.SkipWithError(("pages shown: " + std::to_string(visited) + " and " + std::to_string(bareVisited)).c_str());
    state.counters["preferences_us"] = benchmark::Counter(road * 1e6 / state.iterations());
    state.counters["bare_sheet_us"] = benchmark::Counter(bare * 1e6 / state.iterations());
    state.counters["ratio"] = benchmark::Counter(road / bare);
}
BENCHMARK(BM_PreferencesOverBareSheet)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
