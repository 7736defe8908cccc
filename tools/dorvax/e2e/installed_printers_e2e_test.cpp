// Every printer of an installed package answers its capabilities and its
// DEVMODE through the spooler, the interface module and the UI control core
// it loads, with nothing of the tests put in between.
#include <dorvax/package_printers.h>
#include <dx/paths.h>
#include <dx/text.h>
#include <dxtest/root.h>
#include "job_checks.h"

#include <win/devmode.h>
#include <win/errors.h>
#include <win/modules.h>
#include <win/spooler.h>
#include <win/user.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace dorvax::e2e {
namespace {

constexpr BYTE kGuard = 0xcd;
constexpr size_t kPrivateSettingsStart = 556;  // after the public part and the private header
constexpr char16_t kInterfaceModule[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXU.DLL";
using CapabilitiesFn = DWORD (*)(HANDLE printer, LPWSTR deviceName, WORD index, void* output, DEVMODEW* devmode) noexcept;

// The bytes one entry of an index's list takes; 0 for an index answered by
// its value alone.
size_t entrySize(WORD index) {
    switch (index) {
        case DC_PAPERS:
        case DC_BINS: return 2;
        case DC_PAPERSIZE:
        case DC_ENUMRESOLUTIONS: return 8;
        case DC_MEDIATYPES:
        case DC_NUP: return 4;
        case DC_BINNAMES: return 24 * 2;
        case DC_PERSONALITY: return 32 * 2;
        case DC_FILEDEPENDENCIES:
        case DC_PAPERNAMES:
        case DC_MEDIATYPENAMES: return 64 * 2;
        default: return 0;
    }
}

// Where two DEVMODEs first differ; the length of `b` when `a` starts with it.
size_t firstDifference(const std::vector<BYTE>& a, const std::vector<BYTE>& b) {
    size_t i = 0;
    while (i < b.size() && i < a.size() && a[i] == b[i]) ++i;
    return i;
}

class InstalledPrinters : public ::testing::Test {
protected:
    void SetUp() override {
        int status = 0;
        const std::string program = (dxtest::binaryBuildDirectory() / "dorvax").string();
        const std::string output = runCommand(program + " install --root '" + root.path().string() + "'", status);
        ASSERT_EQ(status, 0) << output;
        dx::setMachineRoot(root.path().string());
        module = LoadLibraryW(kInterfaceModule);
        ASSERT_NE(module, nullptr) << GetLastError();
        capabilities = reinterpret_cast<CapabilitiesFn>(GetProcAddress(module, "DrvDeviceCapabilities"));
        ASSERT_NE(capabilities, nullptr);
    }
    void TearDown() override {
        if (module) FreeLibrary(module);
    }
    static HANDLE open(std::u16string name) {
        HANDLE printer = nullptr;
        EXPECT_TRUE(OpenPrinterW(name.data(), &printer, nullptr)) << GetLastError();
        return printer;
    }
    // The printer's DEVMODE as the spooler keeps it.
    static std::vector<BYTE> keptDevmode(HANDLE printer) {
        DWORD needed = 0;
        GetPrinterW(printer, 2, nullptr, 0, &needed);
        std::vector<BYTE> info(needed);
        if (!GetPrinterW(printer, 2, info.data(), needed, &needed)) return {};
        PRINTER_INFO_2W p;
        std::memcpy(&p, info.data(), sizeof p);
        if (!p.pDevMode) return {};
        const BYTE* dm = reinterpret_cast<const BYTE*>(p.pDevMode);
        return std::vector<BYTE>(dm, dm + p.pDevMode->dmSize + p.pDevMode->dmDriverExtra);
    }

    // Runs `check` with each package printer's name and an open handle.
    template <class Check>
    static void forEachPrinter(Check check) {
        for (const PrinterSetup& setup : packagePrinters()) {
            std::u16string name = setup.name;
            SCOPED_TRACE(dx::utf16ToUtf8(name));
            HANDLE printer = open(name);
            ASSERT_NE(printer, nullptr);
            check(name, printer);
            ClosePrinter(printer);
        }
    }

    dxtest::MachineRoot root;
    HMODULE module = nullptr;
    CapabilitiesFn capabilities = nullptr;
};

TEST_F(InstalledPrinters, EveryCapabilityCountsWhatItWrites) {
    forEachPrinter([&](std::u16string& name, HANDLE printer) {
        for (WORD index = DC_FIELDS; index <= DC_MEDIATYPES; ++index) {
            SCOPED_TRACE(index);
            const INT count = DeviceCapabilitiesW(name.c_str(), u"FILE:", index, nullptr, nullptr);
            EXPECT_EQ(count, static_cast<INT>(capabilities(printer, name.data(), index, nullptr, nullptr)));
            const size_t entry = entrySize(index);
            if (entry == 0 || count <= 0) continue;
            std::vector<BYTE> output((static_cast<size_t>(count) + 4) * entry, kGuard);
            EXPECT_EQ(DeviceCapabilitiesW(name.c_str(), u"FILE:", index, reinterpret_cast<LPWSTR>(output.data()), nullptr), count);
            for (size_t at = static_cast<size_t>(count) * entry; at < output.size(); ++at)
                ASSERT_EQ(output[at], kGuard) << "written past entry " << count << " at byte " << at;
        }
    });
}

TEST_F(InstalledPrinters, DocumentPropertiesAnswerWithoutAPrompt) {
    forEachPrinter([&](std::u16string& name, HANDLE printer) {
        const LONG size = DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0);
        ASSERT_GT(size, static_cast<LONG>(sizeof(DEVMODEW))) << GetLastError();

        std::vector<BYTE> out(static_cast<size_t>(size) + 64, kGuard);
        ASSERT_EQ(DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(out.data()), nullptr,
                                      DM_OUT_BUFFER),
                  IDOK);
        for (size_t at = static_cast<size_t>(size); at < out.size(); ++at) ASSERT_EQ(out[at], kGuard) << at;
        const std::vector<BYTE> kept = keptDevmode(printer);
        ASSERT_EQ(kept.size(), static_cast<size_t>(size));
        // The public part and the private header (names, model index, sizes,
        // block offsets) are the printer's; the private settings pass the
        // public-to-private mapping again, which can set a setting the
        // stored defaults left unmapped (iColour).
        EXPECT_GE(firstDifference(out, kept), kPrivateSettingsStart) << "the printer's DEVMODE";

        // An application's public choices merge into the printer's DEVMODE.
        DEVMODEW app{};
        app.dmSpecVersion = DM_SPECVERSION;
        app.dmSize = sizeof app;
        app.dmFields = DM_ORIENTATION | DM_COPIES | DM_PAPERSIZE;
        app.dmOrientation = DMORIENT_LANDSCAPE;
        app.dmCopies = 3;
        std::vector<WORD> papers(static_cast<size_t>(DeviceCapabilitiesW(name.c_str(), u"FILE:", DC_PAPERS, nullptr, nullptr)));
        ASSERT_GE(papers.size(), 2u);
        DeviceCapabilitiesW(name.c_str(), u"FILE:", DC_PAPERS, reinterpret_cast<LPWSTR>(papers.data()), nullptr);
        DEVMODEW kept0;
        std::memcpy(&kept0, kept.data(), sizeof kept0);
        app.dmPaperSize = static_cast<SHORT>(papers[0] == static_cast<WORD>(kept0.dmPaperSize) ? papers[1] : papers[0]);
        std::fill(out.begin(), out.end(), kGuard);
        ASSERT_EQ(DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(out.data()), &app,
                                      DM_IN_BUFFER | DM_OUT_BUFFER),
                  IDOK);
        for (size_t at = static_cast<size_t>(size); at < out.size(); ++at) ASSERT_EQ(out[at], kGuard) << at;
        DEVMODEW merged;
        std::memcpy(&merged, out.data(), sizeof merged);
        EXPECT_EQ(merged.dmOrientation, DMORIENT_LANDSCAPE);
        EXPECT_EQ(merged.dmCopies, 3);
        EXPECT_EQ(merged.dmPaperSize, app.dmPaperSize);
        EXPECT_EQ(merged.dmSize, kept0.dmSize);
        EXPECT_EQ(merged.dmDriverExtra, kept0.dmDriverExtra);
    });
}

}  // namespace
}  // namespace dorvax::e2e
