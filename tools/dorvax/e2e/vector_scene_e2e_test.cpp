// The sample's vector page drawn twice: by the platform's engine into a
// 600-dpi DIB section, and printed through the package and rendered by
// Ghostscript at the printer's 600 dpi. The two agree but on the edges of
// what they draw.
#include "job_checks.h"
#include "sample_document.h"

#include <dorvax/package_printers.h>
#include <dxtest/root.h>
#include <win/errors.h>
#include <win/gdi.h>
#include <win/gdi_blits.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace dorvax::e2e {
namespace {

namespace fs = std::filesystem;

constexpr char16_t kPrinter[] = u"NORVA VX-T710 PS";
// Levels a pixel may differ by anywhere: the printer's grey of a colour
// rounds by its own tables.
constexpr int kLevelTolerance = 12;
// Pixels around an edge of the engine's drawing where the two may differ:
// each rasteriser places an edge by its own rule.
constexpr int kEdgeRadius = 2;

// Where the image changes within kEdgeRadius pixels: the spread of its
// levels around each pixel.
std::vector<unsigned char> edgesOf(const std::vector<unsigned char>& grey, int width, int height) {
    auto spread = [](const std::vector<unsigned char>& lo, const std::vector<unsigned char>& hi, int w, int h,
                     bool across, std::vector<unsigned char>& outLo, std::vector<unsigned char>& outHi) {
        outLo.assign(lo.size(), 0);
        outHi.assign(hi.size(), 0);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                unsigned char a = 255, b = 0;
                for (int d = -kEdgeRadius; d <= kEdgeRadius; ++d) {
                    const int px = across ? std::clamp(x + d, 0, w - 1) : x;
                    const int py = across ? y : std::clamp(y + d, 0, h - 1);
                    const size_t i = static_cast<size_t>(py) * w + px;
                    a = std::min(a, lo[i]);
                    b = std::max(b, hi[i]);
                }
                outLo[static_cast<size_t>(y) * w + x] = a;
                outHi[static_cast<size_t>(y) * w + x] = b;
            }
        }
    };
    std::vector<unsigned char> lo1, hi1, lo2, hi2;
    spread(grey, grey, width, height, true, lo1, hi1);
    spread(lo1, hi1, width, height, false, lo2, hi2);
    std::vector<unsigned char> edge(grey.size());
    for (size_t i = 0; i < grey.size(); ++i) edge[i] = hi2[i] - lo2[i] > kLevelTolerance ? 1 : 0;
    return edge;
}

TEST(VectorScene, ADibSectionAndThePrintedPageDifferOnlyOnEdges) {
    dxtest::MachineRoot root;
    root.installPackageFiles();
    fs::create_directories(root.path() / "c/output");
    bool changed = false;
    std::string error;
    ASSERT_TRUE(installPrinters(changed, error)) << error;

    HDC printer = CreateDCW(nullptr, kPrinter, nullptr, nullptr);
    ASSERT_NE(printer, nullptr) << GetLastError();
    const int width = GetDeviceCaps(printer, HORZRES), height = GetDeviceCaps(printer, VERTRES);
    const int offsetX = GetDeviceCaps(printer, PHYSICALOFFSETX), offsetY = GetDeviceCaps(printer, PHYSICALOFFSETY);
    const int dpi = GetDeviceCaps(printer, LOGPIXELSX);
    ASSERT_EQ(dpi, 600);

    // The engine's drawing: a white DIB section of the printable area.
    HDC memory = CreateCompatibleDC(printer);
    ASSERT_NE(memory, nullptr);
    ASSERT_EQ(GetDeviceCaps(memory, LOGPIXELSX), dpi);
    BITMAPINFOHEADER header{static_cast<DWORD>(sizeof(BITMAPINFOHEADER)), width, -height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(memory, reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits,
                                       nullptr, 0);
    ASSERT_NE(section, nullptr);
    HGDIOBJ old = SelectObject(memory, section);
    ASSERT_TRUE(PatBlt(memory, 0, 0, width, height, WHITENESS));
    drawVectorPage(memory);
    const std::vector<unsigned char> drawn = dibGreys(static_cast<const unsigned char*>(bits), width, height);
    SelectObject(memory, old);
    DeleteObject(section);
    DeleteDC(memory);

    // The printer's: the same calls in a job.
    DOCINFOW doc{sizeof(DOCINFOW), u"Vector scene", u"C:\\OUTPUT\\scene.prn", nullptr, 0};
    ASSERT_GT(StartDocW(printer, &doc), 0) << GetLastError();
    ASSERT_GT(StartPage(printer), 0);
    drawVectorPage(printer);
    EXPECT_GT(EndPage(printer), 0);
    EXPECT_GT(EndDoc(printer), 0);
    DeleteDC(printer);
    const std::string postScript = postScriptPart(readFile(root.path() / "c/output/scene.prn"));
    ASSERT_FALSE(postScript.empty());
    EXPECT_EQ(dscStructureFaults(postScript), std::vector<std::string>{});
    std::string messages;
    const GreyPage page = renderGreyPage(postScript, 1, root.path(), dpi, &messages);
    if (page.width == 0 && std::system("gs --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no Ghostscript";
    ASSERT_GT(page.width, 0) << messages;

    const std::vector<unsigned char> edges = edgesOf(drawn, width, height);
    // The thin dash-dot line (y = 7.30 inches): the printer's dash pattern
    // may end on a dash where the engine's ends in a gap.
    const int dashDotRow = 730 * dpi / 100;
    long inked = 0, differing = 0, offEdge = 0, dashEnd = 0;
    std::string where;
    for (int y = 0; y < height && y + offsetY < page.height; ++y) {
        for (int x = 0; x < width && x + offsetX < page.width; ++x) {
            const size_t i = static_cast<size_t>(y) * width + x;
            const int printed = page.at(x + offsetX, y + offsetY);
            inked += drawn[i] < 250;
            if (std::abs(printed - drawn[i]) <= kLevelTolerance) continue;
            ++differing;
            if (edges[i]) continue;
            if (std::abs(y - dashDotRow) <= 1) {
                ++dashEnd;
                continue;
            }
            if (++offEdge <= 8)
                where += " (" + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(printed) +
                         " for " + std::to_string(drawn[i]) + ")";
        }
    }
    EXPECT_GT(inked, 1000000) << "the scene is drawn";
    EXPECT_LE(dashEnd, 4) << "the dash-dot line's last dash";
    EXPECT_EQ(offEdge, 0) << differing << " pixels differ, " << offEdge << " of them off the edges:" << where;
}

}  // namespace
}  // namespace dorvax::e2e
