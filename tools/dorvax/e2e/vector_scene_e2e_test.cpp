// Pages drawn twice: by the platform's engine into a 600-dpi DIB section,
// and printed through the package and rendered by Ghostscript at the
// printer's 600 dpi. The two agree but on the edges of what they draw: the
// sample's vector page, and a page of the path and region calls.
#include "job_checks.h"
#include "sample_document.h"
#include "sample_pages.h"

#include <dorvax/package_printers.h>
#include <dxtest/root.h>
#include <win/errors.h>
#include <win/gdi.h>
#include <win/gdi_blits.h>
#include <win/gdi_drawing.h>
#include <win/gdi_text.h>
#include <win/regions.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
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

// What the engine's drawing and the printed page differ by.
struct Comparison {
    long inked = 0, differing = 0, offEdge = 0, forgiven = 0;
    std::string where;
};

// The page `draw` makes drawn by the engine into a white DIB section of the
// printable area, and printed through the package and rendered by
// Ghostscript at the printer's 600 dpi: the pixels that differ, apart from
// those on the engine's edges and on the rows `forgivenRow` (hundredths
// of an inch; negative for none) and the one either side.
void compareWithPrinted(const std::function<void(HDC)>& draw, const char16_t* file, int forgivenRow, Comparison& out) {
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
    draw(memory);
    const std::vector<unsigned char> drawn = dibGreys(static_cast<const unsigned char*>(bits), width, height);
    SelectObject(memory, old);
    DeleteObject(section);
    DeleteDC(memory);

    // The printer's: the same calls in a job.
    const std::u16string output = u"C:\\OUTPUT\\" + std::u16string(file);
    DOCINFOW doc{sizeof(DOCINFOW), file, output.c_str(), nullptr, 0};
    ASSERT_GT(StartDocW(printer, &doc), 0) << GetLastError();
    ASSERT_GT(StartPage(printer), 0);
    draw(printer);
    EXPECT_GT(EndPage(printer), 0);
    EXPECT_GT(EndDoc(printer), 0);
    DeleteDC(printer);
    const std::string postScript = postScriptPart(readFile(root.path() / "c/output" / fs::path(file)));
    ASSERT_FALSE(postScript.empty());
    EXPECT_EQ(dscStructureFaults(postScript), std::vector<std::string>{});
    std::string messages;
    // Ghostscript flattens curves to within a pixel or so, the engine far
    // finer: on a long shallow curve (the bottom of a large O) the two
    // then part by more than an edge's width. The judge renders with a
    // flatness finer than the engine's, set before the job begins.
    std::string judged = postScript;
    judged.insert(judged.find('\n') + 1, "<< /BeginPage { pop 0.02 setflat } >> setpagedevice\n");
    const GreyPage page = renderGreyPage(judged, 1, root.path(), dpi, &messages);
    if (page.width == 0 && std::system("gs --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no Ghostscript";
    ASSERT_GT(page.width, 0) << messages;

    const std::vector<unsigned char> edges = edgesOf(drawn, width, height);
    const int rowForgiven = forgivenRow < 0 ? -10 : forgivenRow * dpi / 100;
    for (int y = 0; y < height && y + offsetY < page.height; ++y) {
        for (int x = 0; x < width && x + offsetX < page.width; ++x) {
            const size_t i = static_cast<size_t>(y) * width + x;
            const int printed = page.at(x + offsetX, y + offsetY);
            out.inked += drawn[i] < 250;
            if (std::abs(printed - drawn[i]) <= kLevelTolerance) continue;
            ++out.differing;
            if (edges[i]) continue;
            if (std::abs(y - rowForgiven) <= 1) {
                ++out.forgiven;
                continue;
            }
            if (++out.offEdge <= 8)
                out.where += " (" + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(printed) +
                             " for " + std::to_string(drawn[i]) + ")";
        }
    }
}

TEST(VectorScene, ADibSectionAndThePrintedPageDifferOnlyOnEdges) {
    // The thin dash-dot line (y = 7.30 inches): the printer's dash pattern
    // may end on a dash where the engine's ends in a gap.
    Comparison c;
    compareWithPrinted(drawVectorPage, u"scene.prn", 730, c);
    if (::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure()) return;
    EXPECT_GT(c.inked, 1000000) << "the scene is drawn";
    EXPECT_LE(c.forgiven, 4) << "the dash-dot line's last dash";
    EXPECT_EQ(c.offEdge, 0) << c.differing << " pixels differ, " << c.offEdge << " of them off the edges:" << c.where;
}

// Hundredths of an inch in device pixels: regions are in device units
// whatever the mapping.
int device(HDC dc, int hundredths) { return hundredths * GetDeviceCaps(dc, LOGPIXELSX) / 100; }

// The path and region calls: a path filled by each fill rule, stroked, and
// stroked and filled; text as a path, filled and stroked; regions of
// every shape filled, framed and painted with the DC's brush.
void drawPathsAndRegions(HDC dc) {
    SaveDC(dc);
    hundredthsOfAnInch(dc);
    const POINT star[] = {{200, 100}, {259, 281}, {105, 169}, {295, 169}, {141, 281}};
    withObject(dc, CreateSolidBrush(RGB(0, 120, 200)), [&] {
        for (int mode : {ALTERNATE, WINDING}) {
            SetPolyFillMode(dc, mode);
            BeginPath(dc);
            Polygon(dc, star, 5);
            EndPath(dc);
            FillPath(dc);
            OffsetViewportOrgEx(dc, device(dc, 220), 0, nullptr);
        }
        SetViewportOrgEx(dc, 0, 0, nullptr);
    });
    const POINT wave[] = {{560, 200}, {620, 80}, {680, 320}, {740, 200}};
    LOGBRUSH purple{BS_SOLID, RGB(120, 0, 120), 0};
    withObject(dc, ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_ROUND | PS_JOIN_ROUND, 14, &purple, 0, nullptr), [&] {
        BeginPath(dc);
        PolyBezier(dc, wave, 4);
        EndPath(dc);
        StrokePath(dc);
    });
    // A ring: the ellipse inside the rectangle is a hole by the alternate rule.
    SetPolyFillMode(dc, ALTERNATE);
    withObject(dc, CreatePen(PS_SOLID, 4, RGB(0, 0, 0)), [&] {
        withObject(dc, CreateSolidBrush(RGB(255, 200, 0)), [&] {
            BeginPath(dc);
            Rectangle(dc, 100, 320, 300, 480);
            Ellipse(dc, 130, 340, 270, 460);
            EndPath(dc);
            StrokeAndFillPath(dc);
        });
    });
    // Text as a path: filled, then its outlines stroked.
    SetBkMode(dc, TRANSPARENT);
    withObject(dc, sampleFont(u"DejaVu Sans", 140, FW_BOLD, false), [&] {
        withObject(dc, CreateSolidBrush(RGB(200, 0, 0)), [&] {
            BeginPath(dc);
            TextOutW(dc, 340, 320, u"Path", 4);
            EndPath(dc);
            FillPath(dc);
        });
        withObject(dc, CreatePen(PS_SOLID, 3, RGB(0, 90, 0)), [&] {
            BeginPath(dc);
            TextOutW(dc, 100, 480, u"Outline", 7);
            EndPath(dc);
            StrokePath(dc);
        });
    });
    // Regions, in device units: an ellipse filled, a rounded rectangle
    // crossed with a triangle by XOR, an ellipse framed, and a winding
    // pentagram painted with the selected brush.
    auto at = [&](int x, int y) { return POINT{device(dc, x), device(dc, y)}; };
    HRGN ellipse = CreateEllipticRgn(device(dc, 100), device(dc, 660), device(dc, 300), device(dc, 820));
    HBRUSH teal = CreateSolidBrush(RGB(0, 160, 160));
    FillRgn(dc, ellipse, teal);
    HRGN rounded = CreateRoundRectRgn(device(dc, 340), device(dc, 660), device(dc, 540), device(dc, 820), device(dc, 60),
                                      device(dc, 60));
    const POINT triangle[] = {at(440, 620), at(580, 860), at(300, 860)};
    HRGN crossed = CreatePolygonRgn(triangle, 3, ALTERNATE);
    CombineRgn(crossed, crossed, rounded, RGN_XOR);
    HBRUSH grey = CreateSolidBrush(RGB(90, 90, 90));
    FillRgn(dc, crossed, grey);
    HRGN framed = CreateEllipticRgn(device(dc, 580), device(dc, 660), device(dc, 780), device(dc, 820));
    FrameRgn(dc, framed, grey, device(dc, 8), device(dc, 4));
    const POINT pentagram[] = {at(200, 850), at(259, 1031), at(105, 919), at(295, 919), at(141, 1031)};
    HRGN painted = CreatePolygonRgn(pentagram, 5, WINDING);
    withObject(dc, CreateSolidBrush(RGB(255, 140, 0)), [&] { PaintRgn(dc, painted); });
    for (HGDIOBJ object : {HGDIOBJ(ellipse), HGDIOBJ(rounded), HGDIOBJ(crossed), HGDIOBJ(framed), HGDIOBJ(painted), HGDIOBJ(grey),
                            HGDIOBJ(teal)})
        DeleteObject(object);
    RestoreDC(dc, -1);
}

TEST(VectorScene, PathsAndRegionsPrintAsTheEngineDrawsThem) {
    Comparison c;
    compareWithPrinted(drawPathsAndRegions, u"paths.prn", -1, c);
    if (::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure()) return;
    EXPECT_GT(c.inked, 1000000) << "the page is drawn";
    EXPECT_EQ(c.offEdge, 0) << c.differing << " pixels differ, " << c.offEdge << " of them off the edges:" << c.where;
}

}  // namespace
}  // namespace dorvax::e2e
