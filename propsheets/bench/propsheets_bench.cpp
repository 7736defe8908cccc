// DocumentPropertiesW validating one application DEVMODE (DM_IN_BUFFER |
// DM_OUT_BUFFER: the spooler, DORVAXU, a SheetSession, merge and copy)
// against DrvConvertDevMode converting the same DEVMODE directly: the ratio
// is what the property-sheet road costs over the conversion.
#include <dx/spooler.h>
#include <dxtest/root.h>
#include <settings/model.h>
#include <win/modules.h>
#include <win/spooler.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr char16_t kDorvaxu[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXU.DLL";

// A root with the package, the tests' UI control core and one printer.
struct Bench {
    dxtest::MachineRoot root;
    HMODULE module = nullptr;
    HANDLE printer = nullptr;
    PFN_DrvConvertDevMode convert = nullptr;
    std::u16string name = u"Office printer";
    DEVMODEW input{};
    std::vector<BYTE> out;

    Bench() {
        root.installPackageFiles();
        std::filesystem::copy_file(dxtest::packageBuildDirectory() / "DXUICORE.DLL", root.driverDirectory() / "dorvaxc.dll",
                                   std::filesystem::copy_options::overwrite_existing);
        module = LoadLibraryW(kDorvaxu);
        convert = module ? reinterpret_cast<PFN_DrvConvertDevMode>(GetProcAddress(module, "DrvConvertDevMode")) : nullptr;
        printer = root.addPackagePrinter(ds::kModelTable.rows[0].name, name);
        input.dmSpecVersion = DM_SPECVERSION;
        input.dmSize = sizeof input;
        input.dmFields = DM_ORIENTATION | DM_COPIES | DM_PAPERSIZE;
        input.dmOrientation = DMORIENT_LANDSCAPE;
        input.dmCopies = 3;
        input.dmPaperSize = DMPAPER_A4;
        const LONG size = printer ? DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0) : -1;
        if (size > 0) out.resize(static_cast<std::size_t>(size));
    }
    ~Bench() {
        if (printer) ClosePrinter(printer);
        if (module) FreeLibrary(module);
    }
    bool ready() const { return convert != nullptr && !out.empty(); }

    LONG documentProperties() {
        return DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(out.data()), &input,
                                   DM_IN_BUFFER | DM_OUT_BUFFER);
    }
    BOOL conversion() {
        LONG size = static_cast<LONG>(out.size());
        return convert(name.data(), &input, reinterpret_cast<DEVMODEW*>(out.data()), &size, CDM_CONVERT);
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
void BM_DocumentPropertiesOverConversion(benchmark::State& state) {
    Bench b;
    if (!b.ready()) {
        state.SkipWithError("the package could not be installed on a root");
        return;
    }
    double road = 0, direct = 0;
    for (auto _ : state) {
        road += seconds([&] { benchmark::DoNotOptimize(b.documentProperties()); });
        direct += seconds([&] { benchmark::DoNotOptimize(b.conversion()); });
    }
    state.counters["document_properties_us"] = benchmark::Counter(road * 1e6 / state.iterations());
    state.counters["conversion_us"] = benchmark::Counter(direct * 1e6 / state.iterations());
    state.counters["ratio"] = benchmark::Counter(road / direct);
}
BENCHMARK(BM_DocumentPropertiesOverConversion)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
