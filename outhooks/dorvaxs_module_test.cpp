// DORVAXS.DLL loaded as the generator loads it, writing a job to a printer.
#include "module_info.h"
#include "test_stream.h"

#include <dx/paths.h>
#include <dxtest/root.h>
#include <win/errors.h>
#include <win/modules.h>
#include <win/resources.h>
#include <win/spooler.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace outhooks;
using namespace outhooks::testing;

namespace {

using StartDoc = HANDLE (*)(HANDLE, DWORD) noexcept;
using Write = BOOL (*)(HANDLE, LPVOID, DWORD, LPDWORD) noexcept;
using SessionCall = BOOL (*)(HANDLE) noexcept;
using Close = void (*)(HANDLE) noexcept;
using Info = const ModuleInfoRecord* (*)() noexcept;

// Gives each test a machine root and a freshly loaded library of its own, so that printers and
// files made by one test are not seen by the next.
class Dorvaxs : public ::testing::Test {
protected:
    void SetUp() override {
        // The package files have to be in place before the load, which names the library by its
        // full path in the driver directory.
        root.installPackageFiles();
        module = LoadLibraryW(u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXS.DLL");
        ASSERT_NE(module, nullptr);
    }
    void TearDown() override {
        // GoogleTest runs TearDown even after a failed ASSERT in SetUp, when the module may still
        // be null.
        if (module) FreeLibrary(module);
    }
    template <class F>
    F entry(const char* name) {
        // The cast checks nothing: the type given must match the signature of the export,
        // including its noexcept alias above.
        return reinterpret_cast<F>(GetProcAddress(module, name));
    }

    // Outlives the library, which TearDown frees before the members are destroyed.
    dxtest::MachineRoot root;
    HMODULE module = nullptr;
};

TEST_F(Dorvaxs, ExportsItsEntryPointsByNameAndOrdinal) {
    const struct {
        const char* name;
        WORD ordinal;
    } exports[] = {{"DrvSplAbort", 1},     {"DrvSplClose", 2},     {"DrvSplEndDoc", 3},       {"DrvSplEndPage", 4},
                   {"DrvSplStartDoc", 5},  {"DrvSplStartPage", 6}, {"DrvSplWritePrinter", 7}, {"ModuleInfo", 8}};
    for (const auto& e : exports) {
        SCOPED_TRACE(e.name);
        FARPROC byName = GetProcAddress(module, e.name);
        ASSERT_NE(byName, nullptr);
        // MAKEINTRESOURCEA puts the ordinal where a name is expected; both lookups must give the
        // same address.
        EXPECT_EQ(byName, GetProcAddress(module, MAKEINTRESOURCEA(e.ordinal)));
    }
}

TEST_F(Dorvaxs, StringsAndModuleInfo) {
    WCHAR text[256] = {};
    // LoadStringW returns the number of characters without the closing NUL, so "722" gives 3.
    ASSERT_EQ(LoadStringW(module, 760, text, 256), 3);
    EXPECT_EQ(std::u16string(text), u"722");
    ASSERT_GT(LoadStringW(module, 1000, text, 256), 0);
    EXPECT_EQ(std::u16string(text), u"XXXXXXXX.XXX");
    const ModuleInfoRecord* info = entry<Info>("ModuleInfo")();
    EXPECT_STREQ(info->moduleLine, "Module: User Mode Printer Driver");
    EXPECT_NE(std::string(info->versionLine).find("ZELTRAK"), std::string::npos);
    EXPECT_NE(std::string(info->versionLine).find("4.0.1.13"), std::string::npos);
    EXPECT_NE(std::string(info->versionLine).find("3.0.0.3"), std::string::npos);
}

TEST_F(Dorvaxs, AJobsRecordsReachThePrintersOutputThroughWritePrinter) {
    // This host directory is C:\out for the job, whose output file is named below.
    fs::create_directories(root.path() / "c/out");
    std::u16string printer(u"NORVA Test");
    HANDLE added = root.addPrinter(u"NORVA Test PS", {u"DORVAXS.DLL", u"DORVAXS.DLL", u"DORVAXS.DLL"}, printer);
    ASSERT_NE(added, nullptr) << GetLastError();
    ClosePrinter(added);
    HANDLE h = nullptr;
    // The job runs with the rights of a plain user, not through the handle that adding the printer
    // returned.
    PRINTER_DEFAULTSW use{nullptr, nullptr, PRINTER_ACCESS_USE};
    ASSERT_TRUE(OpenPrinterW(printer.data(), &h, &use));
    // Kept in variables because DOC_INFO_1W takes pointers to writable text, which must stay valid
    // during the call.
    std::u16string doc(u"doc"), output(u"C:\\out\\job.prn"), raw(u"RAW");
    DOC_INFO_1W di{doc.data(), output.data(), raw.data()};
    const DWORD job = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&di));
    ASSERT_NE(job, 0u);

    HANDLE session = entry<StartDoc>("DrvSplStartDoc")(h, job);
    ASSERT_NE(session, nullptr);
    EXPECT_TRUE(entry<SessionCall>("DrvSplStartPage")(session));
    // The text between the two capture records is set aside as a stream instead of being printed.
    // The next records write the size of stream 1 as text and then its bytes: "[captured]" has 10
    // characters, so the output reads "10[captured]".
    Bytes stream = data("%!PS\n") + record(pscore::kSpoolCaptureBegin) + data("[captured]") + record(pscore::kSpoolCaptureEnd) +
                   header(pscore::kSpoolStreamSizeText, 1) + header(pscore::kSpoolStreamReplay, 1) + data("\nshowpage\n");
    DWORD written = 0;
    EXPECT_TRUE(entry<Write>("DrvSplWritePrinter")(session, stream.data(), static_cast<DWORD>(stream.size()), &written));
    // Counts the bytes taken from the buffer, records included, and not the fewer bytes that reach
    // the printer.
    EXPECT_EQ(written, stream.size());
    EXPECT_TRUE(entry<SessionCall>("DrvSplEndPage")(session));
    EXPECT_TRUE(entry<SessionCall>("DrvSplEndDoc")(session));
    // The session was opened on the printer handle, so it is closed before the job is ended and
    // the handle released.
    entry<Close>("DrvSplClose")(session);
    ASSERT_TRUE(EndDocPrinter(h));
    ClosePrinter(h);

    std::ifstream in(root.path() / "c/out/job.prn", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "%!PS\n10[captured]\nshowpage\n");
}

}  // namespace
