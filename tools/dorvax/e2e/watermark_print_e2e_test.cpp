// Watermarks on printed pages, end to end on a root the package is
// installed into: a document of three pages with a black bar across each
// centre, printed with the watermark chosen in the job's DEVMODE, plainly and
// through the journal and its player, judged by Ghostscript's rendering.
// Every rendering is kept as a picture under test-output/watermark_print/.
#include "job_checks.h"

#include <dx/paths.h>
#include <dx/text.h>
#include <dxtest/command.h>
#include <dxtest/root.h>
#include <settings/field_layout.h>
#include <watermark/watermark_module.h>
#include <win/gdi_drawing.h>
#include <win/spooler.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>

namespace dorvax::e2e {
namespace {

namespace fs = std::filesystem;

constexpr char16_t kPrinter[] = u"NORVA VX-T710 PS";
constexpr int kDpi = 150;
constexpr auto kPlayerWait = std::chrono::seconds(90);
constexpr DWORD kBlock = ds::kPrivateDevmodeSize;  // the module's block, first behind the private DEVMODE

struct Watermark {
    LONG item = 0, transparent = 0, outline = 0, firstPage = 0;
};

std::string dorvaxProgram() { return (dxtest::binaryBuildDirectory() / "dorvax").string(); }

fs::path pictureDir() {
    const fs::path dir = dxtest::binaryBuildDirectory().parent_path() / "test-output" / "watermark_print";
    fs::create_directories(dir);
    return dir;
}

// The ink a watermark adds: pixels darker than in the page without it, or
// lighter over the bar.
struct Ink {
    double count = 0, cx = 0, cy = 0, angle = 0, spread = 0;
};

Ink inkOf(const GreyPage& with, const GreyPage& without, int x0, int y0, int x1, int y1) {
    Ink ink;
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            if (std::abs(with.at(x, y) - without.at(x, y)) < 48) continue;
            ++ink.count;
            sx += x, sy += y, sxx += double(x) * x, syy += double(y) * y, sxy += double(x) * y;
        }
    if (ink.count == 0) return ink;
    ink.cx = sx / ink.count, ink.cy = sy / ink.count;
    const double vxx = sxx / ink.count - ink.cx * ink.cx, vyy = syy / ink.count - ink.cy * ink.cy;
    const double vxy = sxy / ink.count - ink.cx * ink.cy;
    // The principal axis, counter-clockwise from the x axis with y up.
    ink.angle = -0.5 * std::atan2(2 * vxy, vxx - vyy) * 180 / std::numbers::pi;
    ink.spread = std::sqrt(0.5 * (vxx + vyy) + std::sqrt(0.25 * (vxx - vyy) * (vxx - vyy) + vxy * vxy));
    return ink;
}

class WatermarkPrint : public ::testing::Test {
protected:
    void SetUp() override {
        if (!dxtest::haveTool("gs")) GTEST_SKIP() << "Ghostscript is not installed";
        int status = 0;
        std::string said = runCommand(dorvaxProgram() + " install --root '" + root.path().string() + "'", status);
        ASSERT_EQ(status, 0) << said;
        fs::create_directories(root.path() / "c/output");
        scratch = root.path() / "e2e";
        fs::create_directories(scratch);
    }

    std::string dorvax(const std::string& args, int& status) {
        return runCommand(dorvaxProgram() + " --root '" + root.path().string() + "' " + args, status);
    }

    // Seeds the model's watermarks as the tool does, once.
    void seed() {
        int status = 0;
        const std::string said = dorvax("print --output '" + (scratch / "seed.prn").string() + "' --set wmItem=1", status);
        ASSERT_EQ(status, 0) << said;
    }

    // The printer's own DEVMODE as the printing preferences give it, the
    // watermark words and the private settings written in.
    std::vector<BYTE> devmode(const Watermark& w, const std::vector<std::pair<DWORD, LONG>>& sets = {}) {
        std::u16string name = kPrinter;
        HANDLE printer = nullptr;
        EXPECT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
        const LONG size = DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0);
        std::vector<BYTE> dm(static_cast<std::size_t>(std::max<LONG>(size, 0)));
        EXPECT_GT(DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(dm.data()), nullptr,
                                      DM_OUT_BUFFER),
                  0);
        ClosePrinter(printer);
        EXPECT_GE(dm.size(), kBlock + sizeof(wm::WatermarkBlock));
        if (dm.size() < kBlock + sizeof(wm::WatermarkBlock)) return {};
        const std::pair<DWORD, LONG> words[] = {{wm::kBlockSelected, w.item}, {wm::kBlockTransparent, w.transparent},
                                                {wm::kBlockOutline, w.outline}, {wm::kBlockFirstPageOnly, w.firstPage}};
        for (const auto& [at, value] : words) std::memcpy(dm.data() + kBlock + at, &value, 4);
        for (const auto& [at, value] : sets) std::memcpy(dm.data() + at, &value, 4);
        return dm;
    }

    // Three (or `pages`) pages, each with a black bar across its centre.
    std::string printBars(std::vector<BYTE> dm, const std::u16string& file, int pages = 3) {
        HDC dc = CreateDCW(nullptr, kPrinter, nullptr, reinterpret_cast<DEVMODEW*>(dm.data()));
        EXPECT_NE(dc, nullptr);
        if (!dc) return {};
        return printPages(dc, root.path(), file, pages, [](HDC page, int) {
            const int w = GetDeviceCaps(page, HORZRES), h = GetDeviceCaps(page, VERTRES);
            const int offY = GetDeviceCaps(page, PHYSICALOFFSETY), physH = GetDeviceCaps(page, PHYSICALHEIGHT);
            const int mid = physH / 2 - offY;
            RECT bar{0, mid - h / 40, w, mid + h / 40};
            SelectObject(page, GetStockObject(BLACK_BRUSH));
            SelectObject(page, GetStockObject(NULL_PEN));
            Rectangle(page, bar.left, bar.top, bar.right + 1, bar.bottom + 1);
        });
    }

    std::vector<GreyPage> render(const std::string& postScript, const std::string& picture) {
        std::string messages;
        std::vector<GreyPage> pages = renderFineGreyPages(postScript, scratch, kDpi, &messages);
        EXPECT_FALSE(pages.empty()) << messages;
        const fs::path ps = scratch / (picture + ".ps");
        std::ofstream(ps, std::ios::binary) << postScript;
        int status = 0;
        const std::string said = runCommand("gs -q -dSAFER -dBATCH -dNOPAUSE -r600 -dDownScaleFactor=4 -sDEVICE=pnggray -sOutputFile='" +
                                                (pictureDir() / (picture + "-page-%d.png")).string() + "' '" + ps.string() + "'",
                                            status);
        EXPECT_EQ(status, 0) << said;
        return pages;
    }

    std::string played(const std::u16string& file) {
        const fs::path path = root.path() / "c/output" / dx::utf16ToUtf8(file);
        std::string job;
        const bool done = waitUntil([&] {
            job = readFile(path);
            return job.find("%%EOF") != std::string::npos;
        }, kPlayerWait);
        EXPECT_TRUE(done) << "the player printed no job";
        return postScriptPart(job);
    }

    dxtest::MachineRoot root;
    fs::path scratch;
};

TEST_F(WatermarkPrint, OpaqueTransparentOutlineAndFirstPageOnly) {
    seed();
    if (HasFatalFailure()) return;
    const auto none = render(printBars(devmode({}), u"none.prn"), "none");
    const auto opaque = render(printBars(devmode({1, 0, 0, 0}), u"opaque.prn"), "opaque");
    const auto clear = render(printBars(devmode({1, 1, 0, 0}), u"transparent.prn"), "transparent");
    const auto outline = render(printBars(devmode({1, 0, 1, 0}), u"outline.prn"), "outline");
    const auto first = render(printBars(devmode({1, 0, 0, 1}), u"first-page.prn"), "first-page");
    ASSERT_EQ(none.size(), 3u);
    ASSERT_EQ(opaque.size(), 3u);
    ASSERT_EQ(clear.size(), 3u);
    ASSERT_EQ(outline.size(), 3u);
    ASSERT_EQ(first.size(), 3u);
    const GreyPage& base = none[0];
    const int w = base.width, h = base.height;
    for (int p = 0; p < 3; ++p) {
        const Ink ink = inkOf(opaque[p], none[p], 0, 0, w, h);
        ASSERT_GT(ink.count, 1000) << "page " << p + 1 << " has no watermark";
        EXPECT_NEAR(ink.cx, w / 2.0, 0.02 * w) << p;
        EXPECT_NEAR(ink.cy, h / 2.0, 0.02 * h) << p;
        EXPECT_NEAR(ink.angle, 52, 2) << p;
    }
    // The letters' grey, over white and over the bar.
    int barTop = h, barBottom = 0;
    for (int y = 0; y < h; ++y)
        if (base.at(w / 20, y) < 64) barTop = std::min(barTop, y), barBottom = std::max(barBottom, y);
    ASSERT_LT(barTop, barBottom);
    long long overWhite = 0, whiteSum = 0, overBar = 0, barSum = 0, clearSum = 0;
    const Ink filled = inkOf(opaque[0], none[0], 0, 0, w, h);
    const Ink hollow = inkOf(outline[0], none[0], 0, 0, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool letter = std::abs(opaque[0].at(x, y) - none[0].at(x, y)) >= 48;
            if (!letter) continue;
            // Pixels well inside the letters: their neighbours are letters too.
            if (x < 2 || y < 2 || x >= w - 2 || y >= h - 2 || opaque[0].at(x - 2, y) != opaque[0].at(x + 2, y)) continue;
            const bool onBar = y > barTop + 2 && y < barBottom - 2;
            if (onBar) {
                ++overBar, barSum += opaque[0].at(x, y), clearSum += clear[0].at(x, y);
            } else if (base.at(x, y) > 200) {
                ++overWhite, whiteSum += opaque[0].at(x, y);
            }
        }
    ASSERT_GT(overWhite, 0);
    ASSERT_GT(overBar, 0);
    EXPECT_NEAR(double(whiteSum) / overWhite, 130, 8);
    EXPECT_NEAR(double(barSum) / overBar, 130, 8);
    // The transparent letters are the generator's pattern of dots: between
    // them the bar stays black, so under the letters it stays dark.
    EXPECT_GE(1 - double(clearSum) / overBar / 255, 0.7) << "a transparent watermark leaves the bar black under it";
    // Outline letters are hollow: deep inside the filled letters (every
    // pixel of a 7 x 7 square a letter pixel) the outlined page stays white.
    long long deep = 0, deepWhite = 0;
    auto letter = [&](int x, int y) { return std::abs(opaque[0].at(x, y) - none[0].at(x, y)) >= 48; };
    for (int y = 3; y < h - 3; ++y)
        for (int x = 3; x < w - 3; ++x) {
            if (base.at(x, y) < 200) continue;
            bool inside = true;
            for (int dy = -3; dy <= 3 && inside; ++dy)
                for (int dx = -3; dx <= 3 && inside; ++dx) inside = letter(x + dx, y + dy);
            if (!inside) continue;
            ++deep;
            if (outline[0].at(x, y) > 200) ++deepWhite;
        }
    ASSERT_GT(deep, 100);
    EXPECT_GE(double(deepWhite) / deep, 0.95) << "outline letters are hollow";
    EXPECT_GT(hollow.count, 0.1 * filled.count);
    EXPECT_LT(hollow.count, 0.7 * filled.count);
    EXPECT_GT(inkOf(first[0], none[0], 0, 0, w, h).count, 1000);
    EXPECT_EQ(first[1].pixels, none[1].pixels);
    EXPECT_EQ(first[2].pixels, none[2].pixels);
}

// The letters' grey (130 of 255, antialiased at their edges) against the
// bar's black and the page's white.
int greyPixels(const GreyPage& page) {
    int n = 0;
    for (unsigned char c : page.pixels) n += c > 100 && c < 160 ? 1 : 0;
    return n;
}

TEST_F(WatermarkPrint, AResetToLandscapeBetweenPagesKeepsTheWatermark) {
    seed();
    if (HasFatalFailure()) return;
    std::vector<BYTE> dm = devmode({1, 0, 0, 0});
    std::vector<BYTE> landscape = dm;
    auto* turned = reinterpret_cast<DEVMODEW*>(landscape.data());
    turned->dmOrientation = DMORIENT_LANDSCAPE;
    turned->dmFields |= DM_ORIENTATION;
    HDC dc = CreateDCW(nullptr, kPrinter, nullptr, reinterpret_cast<DEVMODEW*>(dm.data()));
    ASSERT_NE(dc, nullptr);
    const std::u16string path = u"C:\\OUTPUT\\reset.prn";
    DOCINFOW doc{sizeof(DOCINFOW), u"Reset", path.c_str(), nullptr, 0};
    ASSERT_GT(StartDocW(dc, &doc), 0);
    for (int page = 1; page <= 2; ++page) {
        if (page == 2) {
            ASSERT_NE(ResetDCW(dc, turned), nullptr);
        }
        ASSERT_GT(StartPage(dc), 0);
        ASSERT_GT(EndPage(dc), 0);
    }
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    const auto pages = render(postScriptPart(readFile(root.path() / "c/output/reset.prn")), "reset-landscape");
    ASSERT_EQ(pages.size(), 2u);
    // The landscape page is printed turned on the portrait sheet: its
    // watermark, centred still, turns with it.
    EXPECT_GT(greyPixels(pages[0]), 1000);
    EXPECT_NE(pages[0].pixels, pages[1].pixels);
    EXPECT_GT(greyPixels(pages[1]), 1000) << "the watermark is kept after the reset";
}

TEST_F(WatermarkPrint, ToolSettingsChooseTheWatermarkAndRefuseOthers) {
    int status = 0;
    const std::string plain = (scratch / "plain.prn").string(), zero = (scratch / "zero.prn").string();
    std::string said = dorvax("print --output '" + plain + "'", status);
    ASSERT_EQ(status, 0) << said;
    said = dorvax("print --output '" + zero + "' --set wmItem=0", status);
    ASSERT_EQ(status, 0) << said;
    EXPECT_EQ(postScriptPart(readFile(plain)).size(), postScriptPart(readFile(zero)).size());

    const std::string refused = (scratch / "refused.prn").string();
    said = dorvax("print --output '" + refused + "' --set wmItem=9", status);
    EXPECT_NE(status, 0);
    EXPECT_NE(said.find("wmItem=9 is not a stored watermark of the model (1 SECRETO, 2 CONFIDENCIAL"), std::string::npos)
        << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_FALSE(fs::exists(refused));
    said = dorvax("print --output '" + refused + "' --set wmOutline=2", status);
    EXPECT_NE(status, 0);
    EXPECT_NE(said.find("wmOutline=2 is not between 0 and 1"), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(refused));

    const std::string marked = (scratch / "marked.prn").string();
    said = dorvax("print --output '" + marked + "' --set wmItem=1 --set wmTransparent=1", status);
    ASSERT_EQ(status, 0) << said;
    const std::string job = postScriptPart(readFile(marked));
    EXPECT_GT(job.size(), postScriptPart(readFile(plain)).size());
    render(job, "tool-sample");
}

TEST_F(WatermarkPrint, TheJournalRoadDrawsOnTheLogicalPagesOrOnTheSheet) {
    seed();
    if (HasFatalFailure()) return;
    const DWORD layout = ds::devmodeField("iJFOption").offset, nup = ds::devmodeField("iMultiImage").offset;
    const DWORD logical = ds::devmodeField("iJFWatermarkOnLogical").offset;
    printBars(devmode({}, {{layout, 1}, {nup, 2}}), u"road-none.prn", 4);
    const auto none = render(played(u"road-none.prn"), "road-none");
    printBars(devmode({1, 0, 0, 0}, {{layout, 1}, {nup, 2}, {logical, 1}}), u"road-logical.prn", 4);
    const auto cells = render(played(u"road-logical.prn"), "road-logical");
    printBars(devmode({1, 0, 0, 0}, {{layout, 1}, {nup, 2}, {logical, 0}}), u"road-sheet.prn", 4);
    const auto sheet = render(played(u"road-sheet.prn"), "road-sheet");
    ASSERT_EQ(none.size(), 1u);
    ASSERT_EQ(cells.size(), 1u);
    ASSERT_EQ(sheet.size(), 1u);
    const int w = none[0].width, h = none[0].height;
    const Ink whole = inkOf(sheet[0], none[0], 0, 0, w, h);
    ASSERT_GT(whole.count, 1000);
    EXPECT_NEAR(whole.cx, w / 2.0, 0.02 * w);
    EXPECT_NEAR(whole.cy, h / 2.0, 0.02 * h);
    for (int cell = 0; cell < 4; ++cell) {
        const int x0 = (cell % 2) * w / 2, y0 = (cell / 2) * h / 2;
        const Ink ink = inkOf(cells[0], none[0], x0, y0, x0 + w / 2, y0 + h / 2);
        ASSERT_GT(ink.count, 200) << "cell " << cell;
        EXPECT_NEAR(ink.cx, x0 + w / 4.0, 0.03 * w) << cell;
        EXPECT_NEAR(ink.cy, y0 + h / 4.0, 0.03 * h) << cell;
        EXPECT_NEAR(ink.spread, whole.spread / 2, 0.15 * whole.spread) << "each at half size: " << cell;
    }
}

}  // namespace
}  // namespace dorvax::e2e
