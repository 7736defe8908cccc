// Settings chosen in the printing preferences reach the job: on a root the
// package is installed into, `dorvax sheet --do ... --ok` chooses A5
// landscape, four pages a side with borders, duplex (the printer given its
// duplex unit first) and the first stored watermark, and `dorvax print` (which starts from the printer's default
// DEVMODE the sheet stored, as an application's print does) is judged by
// Ghostscript's rendering and against the same settings given with --set.
// The rendering is kept as a picture under test-output/sheet_print/.
#include "job_checks.h"

#include <dxtest/command.h>
#include <dxtest/root.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace dorvax::e2e {
namespace {

namespace fs = std::filesystem;

constexpr char kPrinter[] = "NORVA VX-T710 PS";
constexpr int kDpi = 150;
// A5 at 150 dpi: 148 x 210 mm.
constexpr int kA5Short = 874, kA5Long = 1240;

// The steps a person takes: the Paper page's size list (2005) and its
// Landscape button (2013), the Main page's pages-per-sheet list (1018), its
// borders box (1019) and its long-edge duplex button (1007), and the
// watermark page's list (19013) with the first stored watermark.
constexpr char kSheetSteps[] =
    " --do page Papel choose 2005 A5 click 2013"
    " page Principal choose 1018 4-Up check 1019 click 1007"
    " page 'Marcas de agua' choose 19013 SECRETO --ok";
// The same settings as DEVMODE fields: A5 (11), landscape (2), long-edge
// duplex (2), four up (iMultiImage 2) with borders, and watermark 1.
constexpr char kFieldSettings[] =
    " --set dmPaperSize=11 --set dmOrientation=2 --set dmDuplex=2"
    " --set iJFOption=1 --set iMultiImage=2 --set iBorderType=1 --set wmItem=1";

std::string dorvaxProgram() { return (dxtest::binaryBuildDirectory() / "dorvax").string(); }

fs::path pictureDir() {
    const fs::path dir = dxtest::binaryBuildDirectory().parent_path() / "test-output" / "sheet_print";
    fs::create_directories(dir);
    return dir;
}

// The PostScript part without its creation date, which two runs need not share.
std::string comparable(const std::string& job) {
    std::istringstream in(postScriptPart(job));
    std::string line, kept;
    while (std::getline(in, line))
        if (line.rfind("%%CreationDate:", 0) != 0) kept += line + "\n";
    return kept;
}

// The share of a line of pixels near `at` (within 3 pixels) that is dark,
// the best of those lines: a frame line drawn across the sheet is dark all along.
double darkLineShare(const GreyPage& page, int at, bool vertical) {
    double best = 0;
    const int length = vertical ? page.height : page.width;
    for (int offset = -3; offset <= 3; ++offset) {
        int dark = 0;
        for (int i = 0; i < length; ++i) {
            const int v = vertical ? page.at(at + offset, i) : page.at(i, at + offset);
            if (v < 200) ++dark;
        }
        best = std::max(best, double(dark) / length);
    }
    return best;
}

// Grey pixels of a rectangle (neither black nor white) that differ from
// the page without the watermark.
int inkBetween(const GreyPage& with, const GreyPage& without, int x0, int y0, int x1, int y1) {
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (with.at(x, y) >= 64 && with.at(x, y) <= 224 && std::abs(with.at(x, y) - without.at(x, y)) >= 48) {
                ++count;
            }
    return count;
}

class SheetPrint : public ::testing::Test {
protected:
    void SetUp() override {
        if (!dxtest::haveTool("gs")) GTEST_SKIP() << "Ghostscript is not installed";
        scratch = root.path() / "e2e";
        fs::create_directories(scratch);
    }

    // A fresh machine root with the package installed, the printer given
    // its duplex unit in its properties: two-sided printing needs it.
    fs::path installed(const std::string& name) {
        const fs::path path = root.path() / name;
        int status = 0;
        const std::string said = runCommand(dorvaxProgram() + " install --root '" + path.string() + "'", status);
        EXPECT_EQ(status, 0) << said;
        run(path, "sheet --printer '" + std::string(kPrinter) + "' --properties --do page Configuración check 5015 --ok");
        return path;
    }

    std::string run(const fs::path& machine, const std::string& arguments) {
        int status = 0;
        const std::string said = runCommand(dorvaxProgram() + " --root '" + machine.string() + "' " + arguments, status);
        EXPECT_EQ(status, 0) << arguments << ": " << said;
        return said;
    }

    // The sample printed on the printer with `settings`; the job's bytes.
    std::string print(const fs::path& machine, const std::string& name, const std::string& settings) {
        const fs::path job = scratch / (name + ".prn");
        const std::string said =
            run(machine, "print --printer '" + std::string(kPrinter) + "' --output '" + job.string() + "'" + settings);
        EXPECT_NE(said.find("on 2 sheets by the journal player"), std::string::npos) << said;
        return readFile(job);
    }

    std::vector<GreyPage> render(const std::string& postScript, const std::string& picture) {
        std::string messages;
        std::vector<GreyPage> pages = renderFineGreyPages(postScript, scratch, kDpi, &messages);
        EXPECT_FALSE(pages.empty()) << messages;
        const fs::path ps = scratch / (picture + ".ps");
        std::ofstream(ps, std::ios::binary) << postScript;
        int status = 0;
        const std::string said = runCommand("gs -q -dSAFER -dBATCH -dNOPAUSE -r600 -dDownScaleFactor=4 -dFirstPage=1 "
                                            "-dLastPage=1 -sDEVICE=pnggray -sOutputFile='" +
                                                (pictureDir() / (picture + "-page-1.png")).string() + "' '" +
                                                ps.string() + "'",
                                            status);
        EXPECT_EQ(status, 0) << said;
        return pages;
    }

    dxtest::MachineRoot root;
    fs::path scratch;
};

TEST_F(SheetPrint, SettingsChosenInTheSheetsReachTheJobAsFieldSettingsDo) {
    const fs::path chosen = installed("chosen");
    const std::string said = run(chosen, "sheet --printer '" + std::string(kPrinter) + "'" + kSheetSteps);
    ASSERT_NE(said.find("stored the settings as the printer's default"), std::string::npos) << said;
    // No --set: the job starts from the printer's default DEVMODE the sheet stored.
    const std::string fromSheet = print(chosen, "sheet", "");
    const fs::path given = installed("given");
    const std::string fromFields = print(given, "fields", kFieldSettings);
    const std::string withoutWatermark = print(given, "plain", std::string(kFieldSettings) + " --set wmItem=0");
    ASSERT_FALSE(postScriptPart(fromSheet).empty());
    EXPECT_EQ(comparable(fromSheet), comparable(fromFields)) << "the sheet's choices and --set give different jobs";

    const std::vector<GreyPage> sheets = render(postScriptPart(fromSheet), "a5-4up-watermark");
    const std::vector<GreyPage> plain = render(postScriptPart(withoutWatermark), "a5-4up");
    ASSERT_EQ(sheets.size(), 2u) << "8 pages four a side";
    ASSERT_EQ(plain.size(), 2u);
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        const GreyPage& page = sheets[s];
        const int shorter = std::min(page.width, page.height), longer = std::max(page.width, page.height);
        EXPECT_NEAR(shorter, kA5Short, 3) << "sheet " << s + 1;
        EXPECT_NEAR(longer, kA5Long, 3) << "sheet " << s + 1;
        // The borders: the frame lines between the cells cross the sheet's middle.
        EXPECT_GT(darkLineShare(page, page.width / 2, true), 0.85) << "sheet " << s + 1;
        EXPECT_GT(darkLineShare(page, page.height / 2, false), 0.85) << "sheet " << s + 1;
        // The watermark on every page: grey ink in each cell the plain job
        // lacks (the plain job is the same job otherwise, so it differs nowhere
        // else; over the dark content of a cell few of its pixels stay grey).
        const int w = page.width / 2, h = page.height / 2;
        for (int cell = 0; cell < 4; ++cell) {
            const int x0 = (cell % 2) * w, y0 = (cell / 2) * h;
            EXPECT_GT(inkBetween(page, plain[s], x0 + 8, y0 + 8, x0 + w - 8, y0 + h - 8), 150)
                << "sheet " << s + 1 << " cell " << cell + 1;
        }
    }
}

}  // namespace
}  // namespace dorvax::e2e
