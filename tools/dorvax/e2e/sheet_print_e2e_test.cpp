// Settings chosen in the printing preferences reach the job: on a root the
// package is installed into, `dorvax sheet --do ... --ok` chooses A5
// landscape, four pages a side with borders, duplex (the printer given its
// duplex unit first) and the first stored watermark, and `dorvax print` (which starts from the printer's default
// DEVMODE the sheet stored, as an application's print does) is judged by
// Ghostscript's rendering, against the same settings given with --set, and
// cell by cell against the same pages printed one a side.
// The renderings are kept as pictures under test-output/sheet_print/.
#include "job_checks.h"
#include "replay_compare.h"

#include <dxtest/command.h>
#include <dxtest/root.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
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
// The main job's steps: two pages a side on the Main page and the first
// stored watermark; and the same as DEVMODE fields.
constexpr char kTwoUpSteps[] = " --do choose 1018 2-Up page 'Marcas de agua' choose 19013 SECRETO --ok";
constexpr char kTwoUpFields[] = " --set iJFOption=1 --set iMultiImage=1 --set wmItem=1";
// The paper alone, one page a side.
constexpr char kPageSettings[] = " --set dmPaperSize=11 --set dmOrientation=2";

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

// The sheet as it is read. The generator prints a landscape sheet on the
// paper as it is fed, its drawing a quarter turn anticlockwise: a quarter
// turn clockwise sets it upright.
GreyPage upright(const GreyPage& fed) {
    GreyPage turned;
    turned.width = fed.height;
    turned.height = fed.width;
    turned.pixels.resize(fed.pixels.size());
    for (int y = 0; y < turned.height; ++y)
        for (int x = 0; x < turned.width; ++x)
            turned.pixels[static_cast<std::size_t>(y) * turned.width + x] =
                static_cast<char>(fed.at(y, fed.height - 1 - x));
    return turned;
}

std::vector<GreyPage> upright(const std::vector<GreyPage>& fed) {
    std::vector<GreyPage> turned;
    for (const GreyPage& page : fed) turned.push_back(upright(page));
    return turned;
}

// The share of a line of pixels that is dark: a frame line drawn across
// the sheet is dark all along.
double darkShare(const GreyPage& page, int at, bool vertical) {
    const int length = vertical ? page.height : page.width;
    int dark = 0;
    for (int i = 0; i < length; ++i) dark += (vertical ? page.at(at, i) : page.at(i, at)) < 200 ? 1 : 0;
    return double(dark) / length;
}

// The frame line between `from` and `to` (exclusive): where the darkest line lies.
struct Line {
    int at = 0;
    double share = 0;
};
Line frameLine(const GreyPage& page, int from, int to, bool vertical) {
    Line best;
    for (int at = from; at < to; ++at)
        if (const double share = darkShare(page, at, vertical); share > best.share) best = {at, share};
    return best;
}

// Where a region is inked, a light watermark too (darker than 240); empty
// when nowhere.
Box inkExtent(const GreyPage& page, const Box& region) {
    Box box{region.right, region.bottom, region.left, region.top};
    for (int y = region.top; y < region.bottom; ++y)
        for (int x = region.left; x < region.right; ++x) {
            if (page.at(x, y) >= 240) continue;
            box.left = std::min(box.left, x), box.right = std::max(box.right, x + 1);
            box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y + 1);
        }
    return box;
}

// A picture's likeness on a coarse grid over a box, the same grid however
// large the box: the darkness of a page, or the share of the pixels a
// watermark changes against the page without it.
constexpr int kGridColumns = 24, kGridRows = 16;
std::vector<double> grid(const Box& box, const std::function<double(int, int)>& value) {
    std::vector<double> g(kGridColumns * kGridRows, 0.0), count(g.size(), 0.0);
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x) {
            const int column = (x - box.left) * kGridColumns / box.width(), row = (y - box.top) * kGridRows / box.height();
            g[static_cast<std::size_t>(row * kGridColumns + column)] += value(x, y);
            ++count[static_cast<std::size_t>(row * kGridColumns + column)];
        }
    for (std::size_t i = 0; i < g.size(); ++i) g[i] /= std::max(count[i], 1.0);
    return g;
}
std::vector<double> darkness(const GreyPage& page, const Box& box) {
    return grid(box, [&](int x, int y) { return 255.0 - page.at(x, y); });
}
// A watermark only darkens: where the page with it is lighter, the page
// without it has drawing the other lacks (an EPS, which the journal does not
// keep).
std::vector<double> watermarkInk(const GreyPage& with, const GreyPage& without, const Box& box) {
    return grid(box, [&](int x, int y) { return without.at(x, y) - with.at(x, y) >= 24 ? 1.0 : 0.0; });
}
// The same grid turned half round: what a watermark drawn upside down would leave.
std::vector<double> halfTurned(std::vector<double> g) {
    std::reverse(g.begin(), g.end());
    return g;
}
// ... and mirrored left to right.
std::vector<double> mirrored(std::vector<double> g) {
    for (int row = 0; row < kGridRows; ++row)
        std::reverse(g.begin() + row * kGridColumns, g.begin() + (row + 1) * kGridColumns);
    return g;
}

double correlation(const std::vector<double>& a, const std::vector<double>& b) {
    const double n = double(a.size());
    double ma = 0, mb = 0;
    for (std::size_t i = 0; i < a.size(); ++i) ma += a[i] / n, mb += b[i] / n;
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        ab += (a[i] - ma) * (b[i] - mb), aa += (a[i] - ma) * (a[i] - ma), bb += (b[i] - mb) * (b[i] - mb);
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

// The cells of an upright sheet of 2 x 2 cells, row by row, inside the frame
// lines around and between them; none when a line is missing.
std::vector<Box> framedCells(const GreyPage& sheet) {
    const int w = sheet.width, h = sheet.height;
    const Line xs[3] = {frameLine(sheet, 0, w / 10, true), frameLine(sheet, w / 2 - w / 20, w / 2 + w / 20, true),
                        frameLine(sheet, w - w / 10, w, true)};
    const Line ys[3] = {frameLine(sheet, 0, h / 10, false), frameLine(sheet, h / 2 - h / 20, h / 2 + h / 20, false),
                        frameLine(sheet, h - h / 10, h, false)};
    for (const Line& line : xs) EXPECT_GT(line.share, 0.85) << "a frame line down the sheet near " << line.at;
    for (const Line& line : ys) EXPECT_GT(line.share, 0.85) << "a frame line across the sheet near " << line.at;
    std::vector<Box> cells;
    constexpr int kInside = 4;  // off the frame lines and their antialiasing
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column)
            cells.push_back({xs[column].at + kInside, ys[row].at + kInside, xs[column + 1].at - kInside,
                             ys[row + 1].at - kInside});
    return cells;
}

// The two halves of an upright sheet of two pages side by side.
std::vector<Box> halves(const GreyPage& sheet) {
    return {{0, 0, sheet.width / 2, sheet.height}, {sheet.width / 2, 0, sheet.width, sheet.height}};
}

// Each cell of the upright sheets, read along the rows, shows the next page
// of the job: it looks like that page printed alone and like no other, and
// bears the page's watermark the right way round, neither upside down nor
// mirrored. The pages alone come with the watermark (`marked`) and without
// (`direct`); the sheets with it (`sheets`) and without (`plain`).
void expectCellsShowPages(const std::vector<GreyPage>& sheets, const std::vector<GreyPage>& plain,
                          const std::vector<GreyPage>& marked, const std::vector<GreyPage>& direct,
                          const std::function<std::vector<Box>(const GreyPage&)>& cellsOf) {
    ASSERT_EQ(sheets.size(), plain.size());
    ASSERT_EQ(marked.size(), direct.size());
    std::vector<Box> pageInk;
    for (const GreyPage& page : marked) pageInk.push_back(inkExtent(page, {0, 0, page.width, page.height}));
    std::size_t page = 0;
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        for (const Box& cell : cellsOf(plain[s])) {
            SCOPED_TRACE("sheet " + std::to_string(s + 1) + " page " + std::to_string(page + 1));
            ASSERT_LT(page, marked.size());
            const Box shown = inkExtent(sheets[s], cell);
            ASSERT_GT(shown.width(), cell.width() / 5) << "the cell shows a page";
            const std::vector<double> looks = darkness(sheets[s], shown);
            std::size_t best = 0;
            std::vector<double> likeness;
            for (std::size_t other = 0; other < marked.size(); ++other) {
                likeness.push_back(correlation(looks, darkness(marked[other], pageInk[other])));
                if (likeness[other] > likeness[best]) best = other;
            }
            EXPECT_EQ(best, page) << "likeness " << likeness[best] << " against " << likeness[page];
            EXPECT_GT(likeness[page], 0.9);
            const std::vector<double> ink = watermarkInk(sheets[s], plain[s], shown);
            const std::vector<double> want = watermarkInk(marked[page], direct[page], pageInk[page]);
            const double same = correlation(ink, want);
            EXPECT_GT(same, 0.8) << "the page's watermark";
            EXPECT_GT(same, correlation(ink, halfTurned(want)) + 0.2) << "upside down";
            EXPECT_GT(same, correlation(ink, mirrored(want)) + 0.2) << "mirrored";
            ++page;
        }
    }
    EXPECT_EQ(page, marked.size()) << "every page on a sheet";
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

    // The sample printed on the printer with `settings`, the tool saying
    // how; the job's bytes.
    std::string print(const fs::path& machine, const std::string& name, const std::string& settings,
                      const std::string& how = "on 2 sheets by the journal player") {
        const fs::path job = scratch / (name + ".prn");
        const std::string said =
            run(machine, "print --printer '" + std::string(kPrinter) + "' --output '" + job.string() + "'" + settings);
        EXPECT_NE(said.find(how), std::string::npos) << said;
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
    // The same pages one a side, with the watermark and without: what each cell must show.
    const std::string alone = "printed 8 pages on NORVA";
    const std::string pages = print(given, "pages", std::string(kPageSettings) + " --set wmItem=1", alone);
    const std::string plainPages = print(given, "plain-pages", std::string(kPageSettings) + " --set wmItem=0", alone);

    const std::vector<GreyPage> sheets = upright(render(postScriptPart(fromSheet), "a5-4up-watermark"));
    const std::vector<GreyPage> plain = upright(render(postScriptPart(withoutWatermark), "a5-4up"));
    const std::vector<GreyPage> marked = upright(render(postScriptPart(pages), "a5-watermark"));
    const std::vector<GreyPage> direct = upright(render(postScriptPart(plainPages), "a5"));
    ASSERT_EQ(sheets.size(), 2u) << "8 pages four a side";
    ASSERT_EQ(plain.size(), 2u);
    ASSERT_EQ(marked.size(), 8u);
    ASSERT_EQ(direct.size(), 8u);
    // Landscape A5 sheets, read upright, of 2 x 2 framed cells.
    for (const GreyPage& sheet : sheets) {
        EXPECT_NEAR(sheet.width, kA5Long, 3);
        EXPECT_NEAR(sheet.height, kA5Short, 3);
    }
    expectCellsShowPages(sheets, plain, marked, direct, framedCells);
}

// The main job's choice: two pages a side and the first stored watermark,
// chosen in the sheets, on the printer's own Letter paper. Read upright, the
// landscape sheet shows the pages side by side, each with its watermark as
// the page printed alone has it.
TEST_F(SheetPrint, TwoUpSheetsBearEachPagesWatermarkTheRightWayRound) {
    const fs::path chosen = installed("two-up");
    const std::string said = run(chosen, "sheet --printer '" + std::string(kPrinter) + "'" + kTwoUpSteps);
    ASSERT_NE(said.find("stored the settings as the printer's default"), std::string::npos) << said;
    const std::string fourSheets = "on 4 sheets by the journal player";
    const std::string fromSheet = print(chosen, "two-up", "", fourSheets);
    const std::string fromFields = print(chosen, "two-up-fields", kTwoUpFields, fourSheets);
    EXPECT_EQ(comparable(fromSheet), comparable(fromFields)) << "the sheet's choices and --set give different jobs";
    const std::string withoutWatermark = print(chosen, "two-up-plain", std::string(kTwoUpFields) + " --set wmItem=0",
                                               fourSheets);
    const std::string alone = "printed 8 pages on NORVA";
    const std::string pages = print(chosen, "letter", " --set iJFOption=0 --set iMultiImage=0 --set wmItem=1", alone);
    const std::string plainPages = print(chosen, "letter-plain", " --set iJFOption=0 --set iMultiImage=0 --set wmItem=0", alone);

    const std::vector<GreyPage> sheets = upright(render(postScriptPart(fromSheet), "letter-2up-watermark"));
    const std::vector<GreyPage> plain = upright(render(postScriptPart(withoutWatermark), "letter-2up"));
    const std::vector<GreyPage> marked = render(postScriptPart(pages), "letter-watermark");
    const std::vector<GreyPage> direct = render(postScriptPart(plainPages), "letter");
    ASSERT_EQ(sheets.size(), 4u);
    ASSERT_EQ(marked.size(), 8u);
    for (const GreyPage& sheet : sheets) EXPECT_GT(sheet.width, sheet.height) << "a landscape sheet";
    expectCellsShowPages(sheets, plain, marked, direct, halves);
}

// One page a side through the journal and its player prints what the job
// printed directly does, watermark and all, pixel for pixel.
TEST_F(SheetPrint, OnePageASideThroughTheJournalPrintsTheDirectJob) {
    const fs::path machine = installed("one-up");
    const std::string settings = std::string(kPageSettings) + " --set wmItem=1";
    const std::string played =
        print(machine, "one-up", settings + " --set iJFOption=1 --set iMultiImage=0", "on 8 sheets by the journal player");
    const std::string alone = print(machine, "alone", settings, "printed 8 pages on NORVA");
    const std::vector<GreyPage> fromJournal = render(postScriptPart(played), "a5-journal-watermark");
    const std::vector<GreyPage> direct = render(postScriptPart(alone), "a5-direct-watermark");
    ASSERT_EQ(fromJournal.size(), 8u);
    ASSERT_EQ(direct.size(), 8u);
    for (std::size_t page = 0; page < direct.size(); ++page) {
        EXPECT_EQ(fromJournal[page].width, direct[page].width);
        EXPECT_EQ(fromJournal[page].height, direct[page].height);
        EXPECT_TRUE(fromJournal[page].pixels == direct[page].pixels) << "page " << page + 1;
    }
}

}  // namespace
}  // namespace dorvax::e2e
