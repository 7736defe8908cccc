// User-defined papers end to end: records stored as printer data on an
// installed printer, and a job printed on one of them at that paper's size.
#include "dx/paths.h"
#include "dx/text.h"
#include "dxtest/root.h"
#include "job_checks.h"

#include "win/devmode.h"
#include "win/gdi.h"
#include "win/registry.h"
#include "win/spooler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace dorvax::e2e {
namespace {

namespace fs = std::filesystem;

constexpr char16_t kPrinter[] = u"NORVA VX-T710 PS";
constexpr DWORD kRecordSize = 188;
constexpr WORD kFirstUserPaper = 259;
constexpr LONG kUnitsPerInch = 300;

// A stored paper: name, portrait width and length in 1/300 inch, even margins.
struct UserPaper {
    std::u16string name;
    LONG width;
    LONG length;
    LONG margin;
};

const UserPaper kPapers[] = {
    {u"Ticket 6x9", 1800, 2700, 60},
    {u"Board 7x10", 2100, 3000, 75},
    {u"Card 5x8", 1500, 2400, 50},
};

void putLong(std::vector<BYTE>& bytes, std::size_t at, LONG value) { std::memcpy(bytes.data() + at, &value, 4); }

// The stored record: name, the portrait and landscape blocks {width, length,
// left, top, right, bottom}, base paper index 0.
std::vector<BYTE> storedRecords() {
    std::vector<BYTE> all;
    for (const UserPaper& p : kPapers) {
        std::vector<BYTE> r(kRecordSize, 0);
        std::memcpy(r.data(), p.name.data(), p.name.size() * 2);
        const LONG blocks[2][2] = {{p.width, p.length}, {p.length, p.width}};
        for (std::size_t b = 0; b < 2; ++b) {
            const std::size_t at = 128 + 24 * b;
            putLong(r, at, blocks[b][0]);
            putLong(r, at + 4, blocks[b][1]);
            for (std::size_t m = 2; m < 6; ++m) putLong(r, at + 4 * m, p.margin);
        }
        all.insert(all.end(), r.begin(), r.end());
    }
    return all;
}

int toPoints(LONG units) { return static_cast<int>((units * 72 + kUnitsPerInch / 2) / kUnitsPerInch); }

class UserPapers : public ::testing::Test {
protected:
    void SetUp() override {
        int status = 0;
        const std::string output = runCommand(program() + " install --root '" + root.path().string() + "'", status);
        ASSERT_EQ(status, 0) << output;
        scratch = root.path() / "e2e";
        fs::create_directories(scratch);
        dx::setMachineRoot(root.path().string());
        std::u16string name(kPrinter), value(u"UserDefinedPaperMetrics");
        PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
        HANDLE printer = nullptr;
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer, &access)) << GetLastError();
        std::vector<BYTE> records = storedRecords();
        EXPECT_EQ(SetPrinterDataW(printer, value.data(), REG_BINARY, records.data(), static_cast<DWORD>(records.size())),
                  static_cast<DWORD>(ERROR_SUCCESS));
        ClosePrinter(printer);
    }

    static std::string program() { return (dxtest::binaryBuildDirectory() / "dorvax").string(); }

    dxtest::MachineRoot root;
    fs::path scratch;
};

// The job of a DC created with a DEVMODE naming the paper: the DEVMODE goes
// to the rendering host as it is, which takes the paper from the printer's
// stored records.
TEST_F(UserPapers, AJobOnAUserPaperHasItsSize) {
    const std::u16string output = u"C:\\WINDOWS\\TEMP\\user-paper.prn";
    for (std::size_t n = 0; n < std::size(kPapers); ++n) {
        const UserPaper& p = kPapers[n];
        for (SHORT orientation : {SHORT{DMORIENT_PORTRAIT}, SHORT{DMORIENT_LANDSCAPE}}) {
            SCOPED_TRACE(testing::Message() << "paper " << kFirstUserPaper + n << " orientation " << orientation);
            DEVMODEW devmode{};
            std::memcpy(devmode.dmDeviceName, kPrinter, sizeof kPrinter);
            devmode.dmSpecVersion = 0x401;
            devmode.dmSize = sizeof(DEVMODEW);
            devmode.dmFields = DM_PAPERSIZE | DM_ORIENTATION;
            devmode.dmPaperSize = static_cast<SHORT>(kFirstUserPaper + n);
            devmode.dmOrientation = orientation;
            HDC dc = CreateDCW(u"WINSPOOL", kPrinter, nullptr, &devmode);
            ASSERT_NE(dc, nullptr) << GetLastError();
            DOCINFOW doc{sizeof(DOCINFOW), u"User paper", output.c_str(), nullptr, 0};
            ASSERT_GT(StartDocW(dc, &doc), 0);
            ASSERT_GT(StartPage(dc), 0);
            ASSERT_GT(EndPage(dc), 0);
            ASSERT_GT(EndDoc(dc), 0);
            DeleteDC(dc);
            const std::string postScript = postScriptPart(readFile(*dx::hostPath(output)));
            ASSERT_FALSE(postScript.empty());
            const Rendering run = ghostscript(postScript, scratch, false);
            EXPECT_EQ(run.status, 0) << run.output;
            EXPECT_FALSE(run.errorReported()) << run.output;
            ASSERT_EQ(run.pageSizes.size(), 1u) << run.output;
            // The page keeps the paper's portrait size; landscape turns the drawing.
            EXPECT_NEAR(run.pageSizes[0].first, toPoints(p.width), 2);
            EXPECT_NEAR(run.pageSizes[0].second, toPoints(p.length), 2);
        }
    }
}

}  // namespace
}  // namespace dorvax::e2e
