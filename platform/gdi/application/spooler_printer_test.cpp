// A printer DC on a printer the spooler knows: the driver and interface DLL
// come from the printer's driver, the pages reach the job's output file.
#include "printer_fixture.h"

#include "win/errors.h"
#include "win/gdi.h"
#include "win/spooler.h"

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace dxgdi_test;

namespace {

namespace fs = std::filesystem;

// Gives each test a fresh machine root with one installed printer, whose driver files are named
// only at installation. The tests pass just the printer's name to CreateDCW, so a DC can come
// about only if the spooler's record leads to the driver.
class SpoolerPrinterDc : public ::testing::Test {
protected:
    void SetUp() override {
        root_.installPackageFiles();
        resetEvents();
        // Empties the log so that the indices a test reads count from its own calls.
        takeLog();
        fs::create_directories(root_.path() / "c/out");
        HANDLE added = root_.addPrinter(u"GDI Test Driver", {u"DXGDIDRV.DLL", u"DXGDIUI.DLL", u"TEST.PPD"}, kPrinterName,
                                        u"C:\\OUT\\port.prn");
        ASSERT_NE(added, nullptr) << GetLastError();
        ClosePrinter(added);
    }
    dxtest::MachineRoot root_;
};

std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(SpoolerPrinterDc, PagesOfADocumentReachTheJobsOutput) {
    HDC dc = CreateDCW(nullptr, kPrinterName.c_str(), nullptr, nullptr);
    ASSERT_NE(dc, nullptr) << GetLastError();
    Log created = takeLog();
    ASSERT_GE(created.size(), 4u);
    EXPECT_EQ(created[0], "Event 1 nodc device=NORVA Test Printer dm=null ic=0");
    // CreateDCW was given no output, so the driver's log address is the printer's port.
    EXPECT_NE(created[3].find(" log=C:\\OUT\\port.prn device=NORVA Test Printer "), std::string::npos) << created[3];

    // The document names its own output, job.prn, which takes the place of the port for this job.
    DOCINFOW doc{sizeof(DOCINFOW), u"Spooled", u"C:\\OUT\\job.prn", nullptr, 0};
    ASSERT_GT(StartDocW(dc, &doc), 0) << GetLastError();
    for (int page = 0; page < 2; ++page) {
        EXPECT_GT(StartPage(dc), 0);
        EXPECT_GT(EndPage(dc), 0);
    }
    EXPECT_GT(EndDoc(dc), 0);
    // The driver writes "page\n" once for each SendPage, so two pages give two lines.
    EXPECT_EQ(fileText(root_.path() / "c/out/job.prn"), "page\npage\n");

    // The same output again: the abort must leave the two lines of the finished job as they were.
    ASSERT_GT(StartDocW(dc, &doc), 0);
    EXPECT_GT(StartPage(dc), 0);
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_GT(AbortDoc(dc), 0);
    EXPECT_EQ(fileText(root_.path() / "c/out/job.prn"), "page\npage\n");  // the aborted job left nothing
    EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(SpoolerPrinterDc, UnknownPrintersAreRefused) {
    // Cleared first, so that a nonzero value below can only come from the failing call.
    SetLastError(0);
    EXPECT_EQ(CreateDCW(nullptr, u"Nobody", nullptr, nullptr), nullptr);
    EXPECT_NE(GetLastError(), DWORD(ERROR_SUCCESS));
}

}  // namespace
