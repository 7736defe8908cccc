// User-defined papers end to end: records stored as printer data on an
// installed printer, and a job printed on one of them at that paper's size.
#include <dx/paths.h>
#include <dx/text.h>
#include <dxtest/root.h>
#include <settings/setting_codes.h>
#include "job_checks.h"
#include "model_host.h"

#include <win/devmode.h>
#include <win/gdi.h>
#include <win/registry.h>
#include <win/spooler.h>

#include <gtest/gtest.h>

#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace dorvax::e2e {
namespace {

namespace fs = std::filesystem;

constexpr char16_t kPrinter[] = u"NORVA VX-T710 PS";
constexpr INT kModelIndex = 2;
constexpr DWORD kRecordSize = 188;
constexpr WORD kFirstUserPaper = 259;
constexpr LONG kUnitsPerInch = 300;

// A stored paper: name, portrait width and length in 1/300 inch, even
// margins, the index of the model paper it is based on.
struct UserPaper {
    std::u16string name;
    LONG width;
    LONG length;
    LONG margin;
    DWORD base = 0;
};

const UserPaper kPapers[] = {
    {u"Ticket 6x9", 1800, 2700, 60},
    {u"Board 7x10", 2100, 3000, 75},
    {u"Card 5x8", 1500, 2400, 50},
};

void putLong(std::vector<BYTE>& bytes, std::size_t at, LONG value) { std::memcpy(bytes.data() + at, &value, 4); }

// The stored records: name, the portrait and landscape blocks {width,
// length, left, top, right, bottom}, base paper index.
std::vector<BYTE> storedRecords(std::span<const UserPaper> papers) {
    std::vector<BYTE> all;
    for (const UserPaper& p : papers) {
        std::vector<BYTE> r(kRecordSize, 0);
        std::memcpy(r.data(), p.name.data(), p.name.size() * 2);
        const LONG blocks[2][2] = {{p.width, p.length}, {p.length, p.width}};
        for (std::size_t b = 0; b < 2; ++b) {
            const std::size_t at = 128 + 24 * b;
            putLong(r, at, blocks[b][0]);
            putLong(r, at + 4, blocks[b][1]);
            for (std::size_t m = 2; m < 6; ++m) putLong(r, at + 4 * m, p.margin);
        }
        std::memcpy(r.data() + 180, &p.base, 4);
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
        storePapers(kPapers);
    }

    static HANDLE openPrinter() {
        std::u16string name(kPrinter);
        PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
        HANDLE printer = nullptr;
        EXPECT_TRUE(OpenPrinterW(name.data(), &printer, &access)) << GetLastError();
        return printer;
    }

    static void storePapers(std::span<const UserPaper> papers) {
        std::u16string value(u"UserDefinedPaperMetrics");
        HANDLE printer = openPrinter();
        std::vector<BYTE> records = storedRecords(papers);
        EXPECT_EQ(SetPrinterDataW(printer, value.data(), REG_BINARY, records.data(), static_cast<DWORD>(records.size())),
                  static_cast<DWORD>(ERROR_SUCCESS));
        ClosePrinter(printer);
    }

    // A DEVMODE of the driver's own layout, as a document keeps it, naming
    // the user paper in place `place` of the stored list in both its views.
    static std::vector<BYTE> storedDevmode(DWORD place) {
        ModelHost model(kModelIndex);
        EXPECT_TRUE(model.valid());
        if (!model.valid()) return {};
        std::vector<BYTE> settings = model.defaults();
        const ds::SettingsView view = ds::hostView(model.host(), settings.data());
        view.write16(ds::devmodeCode("dmPaperSize"), static_cast<WORD>(kFirstUserPaper + place));
        view.write32(ds::devmodeCode("iPaperSize"), model.host().pModelRecord->iPaperCount + static_cast<LONG>(place));
        settings.resize(model.host().iPrinterBlockOffset);
        return settings;
    }

    // One page printed through a DC made with `devmode` (the printer's own
    // when null); its page size in points as Ghostscript renders it.
    std::pair<int, int> printedPageSize(const DEVMODEW* devmode) {
        const std::u16string output = u"C:\\WINDOWS\\TEMP\\user-paper.prn";
        HDC dc = CreateDCW(u"WINSPOOL", kPrinter, nullptr, devmode);
        EXPECT_NE(dc, nullptr) << GetLastError();
        if (dc == nullptr) return {0, 0};
        DOCINFOW doc{sizeof(DOCINFOW), u"User paper", output.c_str(), nullptr, 0};
        EXPECT_GT(StartDocW(dc, &doc), 0);
        EXPECT_GT(StartPage(dc), 0);
        EXPECT_GT(EndPage(dc), 0);
        EXPECT_GT(EndDoc(dc), 0);
        DeleteDC(dc);
        const std::string postScript = postScriptPart(readFile(*dx::hostPath(output)));
        EXPECT_FALSE(postScript.empty());
        EXPECT_EQ(dscStructureFaults(postScript), std::vector<std::string>{});
        const Rendering run = ghostscript(postScript, scratch, false);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_FALSE(run.errorReported()) << run.output;
        EXPECT_EQ(run.pageSizes.size(), 1u) << run.output;
        return run.pageSizes.empty() ? std::pair<int, int>{0, 0} : run.pageSizes[0];
    }

    static std::string program() { return (dxtest::binaryBuildDirectory() / "dorvax").string(); }

    dxtest::MachineRoot root;
    fs::path scratch;
};

// The job of a DC created with a DEVMODE naming the paper: the DEVMODE goes
// to the rendering host as it is, which takes the paper from the printer's
// stored records.
TEST_F(UserPapers, AJobOnAUserPaperHasItsSize) {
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
            // The page keeps the paper's portrait size; landscape turns the drawing.
            const std::pair<int, int> page = printedPageSize(&devmode);
            EXPECT_NEAR(page.first, toPoints(p.width), 2);
            EXPECT_NEAR(page.second, toPoints(p.length), 2);
        }
    }
}

// A record that cannot be used (its base paper is not one of the model's)
// moves no other paper's id: a stored DEVMODE naming the third record, 261,
// still prints at that paper, and 260 names none.
TEST_F(UserPapers, AStoredDevmodeKeepsItsPaperPastABadRecord) {
    const UserPaper papers[] = {kPapers[0], {u"Broken", 2100, 3000, 75, 20}, kPapers[2]};
    storePapers(papers);
    std::vector<BYTE> third = storedDevmode(2);
    ASSERT_FALSE(third.empty());
    const std::pair<int, int> stored = printedPageSize(reinterpret_cast<const DEVMODEW*>(third.data()));
    EXPECT_NEAR(stored.first, toPoints(papers[2].width), 2);
    EXPECT_NEAR(stored.second, toPoints(papers[2].length), 2);

    std::vector<BYTE> second = storedDevmode(1);
    ASSERT_FALSE(second.empty());
    const std::pair<int, int> none = printedPageSize(reinterpret_cast<const DEVMODEW*>(second.data()));
    EXPECT_FALSE(std::abs(none.first - toPoints(papers[1].width)) <= 2 &&
                 std::abs(none.second - toPoints(papers[1].length)) <= 2)
        << "260 names no paper";
}

}  // namespace
}  // namespace dorvax::e2e
