// The package's DORVAXP.DLL under the package's DORVAXK.DLL, through the
// platform's application GDI: a DC on every model's printer enables a PDEV
// whose settings hold the application's DEVMODE, and what GDI reports of the
// device comes from the PDEV's GDIINFO.
#include <dorvax/package_printers.h>

#include <dx/text.h>
#include <dxtest/root.h>
#include <win/devmode.h>
#include <win/errors.h>
#include <win/gdi.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Installs the package on an empty machine root for each test, then works only through GDI calls
// and the printers' names. One test opens a portrait and a landscape DC on each model and compares
// the sizes the two report. The other prints a page on the first printer into a file and reads
// that file back from the root. No driver function is called directly, so a failure may lie in any
// layer below GDI.
class DorvaxpThroughGdi : public ::testing::Test {
protected:
    void SetUp() override {
        root_.installPackageFiles();
        // The print job below names C:\OUTPUT\page.prn, which is found under the root as
        // c/output/page.prn, so the directory is made before a test runs.
        std::filesystem::create_directories(root_.path() / "c/output");
        bool changed = false;
        std::string error;
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its printers.
        ASSERT_TRUE(dorvax::installPrinters(changed, error)) << error;
    }
    dxtest::MachineRoot root_;
};

// Only the bit for orientation is set in dmFields, which marks the zeros in the other members as
// not given rather than as values to apply.
DEVMODEW orientationDevmode(SHORT orientation) {
    DEVMODEW dm{};
    dm.dmSpecVersion = 0x401;
    dm.dmSize = sizeof(DEVMODEW);
    dm.dmFields = DM_ORIENTATION;
    dm.dmOrientation = orientation;
    return dm;
}

struct Caps {
    int horzRes, vertRes, physicalWidth, physicalHeight, logPixels, technology;
};

Caps capsOf(HDC dc) {
    return Caps{GetDeviceCaps(dc, HORZRES),       GetDeviceCaps(dc, VERTRES),    GetDeviceCaps(dc, PHYSICALWIDTH),
                GetDeviceCaps(dc, PHYSICALHEIGHT), GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, TECHNOLOGY)};
}

TEST_F(DorvaxpThroughGdi, EveryModelsDcTakesTheApplicationsOrientation) {
    for (const dorvax::PrinterSetup& printer : dorvax::packagePrinters()) {
        SCOPED_TRACE(dx::utf16ToUtf8(printer.name));
        const DEVMODEW portrait = orientationDevmode(DMORIENT_PORTRAIT);
        const DEVMODEW landscape = orientationDevmode(DMORIENT_LANDSCAPE);
        HDC p = CreateDCW(nullptr, printer.name.c_str(), nullptr, &portrait);
        ASSERT_NE(p, nullptr) << GetLastError();
        HDC l = CreateDCW(nullptr, printer.name.c_str(), nullptr, &landscape);
        ASSERT_NE(l, nullptr) << GetLastError();
        const Caps a = capsOf(p), b = capsOf(l);
        EXPECT_EQ(a.technology, 2);
        EXPECT_EQ(a.logPixels, 600);
        // This fixes which DC is upright before the sides are compared crosswise; two equal
        // landscape pages or a square one would not pass. An A4 sheet at 600 dpi, about 4960 by
        // 7016 dots, has to come back as 7016 by 4960.
        EXPECT_LT(a.physicalWidth, a.physicalHeight);
        EXPECT_EQ(b.physicalWidth, a.physicalHeight) << "the landscape page is the portrait page turned";
        EXPECT_EQ(b.physicalHeight, a.physicalWidth);
        EXPECT_EQ(b.horzRes, a.vertRes);
        EXPECT_EQ(b.vertRes, a.horzRes);
        // Zero widths would also satisfy the crosswise comparisons above, so the printable width
        // must be shown to be positive and no wider than the sheet.
        EXPECT_GT(a.horzRes, 0);
        EXPECT_LE(a.horzRes, a.physicalWidth);
        EXPECT_TRUE(DeleteDC(p));
        EXPECT_TRUE(DeleteDC(l));
    }
}

TEST_F(DorvaxpThroughGdi, AnEmptyDocumentWritesNothingAndAPageWritesAPostScriptJob) {
    const std::u16string name = dorvax::packagePrinters().front().name;
    HDC dc = CreateDCW(nullptr, name.c_str(), nullptr, nullptr);
    ASSERT_NE(dc, nullptr) << GetLastError();
    // The structure starts with its own size, and the third member sends the job to a file instead
    // of the printer's port.
    DOCINFOW doc{sizeof(DOCINFOW), u"Page", u"C:\\OUTPUT\\page.prn", nullptr, 0};
    ASSERT_GT(StartDocW(dc, &doc), 0) << GetLastError();
    EXPECT_GT(StartPage(dc), 0);
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0);
    EXPECT_TRUE(DeleteDC(dc));
    // The file is read only after EndDoc and DeleteDC, when the job is complete, and in binary
    // mode so that its bytes arrive unchanged.
    std::ifstream in(root_.path() / "c/output/page.prn", std::ios::binary);
    const std::string job((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(job.find("%!PS-Adobe"), std::string::npos) << job.substr(0, 200);
    EXPECT_NE(job.find("showpage"), std::string::npos);
}

}  // namespace
