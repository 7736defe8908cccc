// Blits and gradients as applications draw them: through the platform's GDI
// to the package's printer, into a job that Ghostscript renders and
// psselect splits; every block of a stretched DIB is its source pixel's grey.
#include <dorvax/package_printers.h>

#include <dxtest/root.h>
#include <settings/field_layout.h>
#include <win/errors.h>
#include <win/gdi.h>
#include <win/bitmaps.h>
#include <win/gdi_blits.h>
#include <win/sysinfo.h>
#include <win/winddi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "escapes/gdi_job_test_support.h"
#include "filters/test_decoders.h"
#include "images/image_test_support.h"

namespace pscore {
namespace {

namespace fs = std::filesystem;
using Rgb = std::array<BYTE, 3>;

constexpr char16_t kPrinter[] = u"NORVA VX-T710 PS";
constexpr int kDpi = 150;  // of the renders; the printer's is 600

// The grey a colour prints as on this black-only model.
int greyOf(const Rgb& c) { return (77 * c[0] + 151 * c[1] + 28 * c[2]) >> 8; }

// One page of a job rendered at dpi (kDpi unless told), and the device
// pixels it shows.
struct Page {
    testing::Raster raster;
    int offsetX = 0, offsetY = 0, resolution = 600, dpi = kDpi;
    int x(int device) const { return (device + offsetX) * dpi / resolution; }
    int y(int device) const { return (device + offsetY) * dpi / resolution; }
    int grey(int px, int py) const { return raster.at(px, py)[1]; }
};

class BlitsThroughGdi : public ::testing::Test {
protected:
    void SetUp() override {
        root_.installPackageFiles();
        fs::create_directories(root_.path() / "c/output");
        bool changed = false;
        std::string error;
        ASSERT_TRUE(dorvax::installPrinters(changed, error)) << error;
    }

    // A DC whose images go out unencoded or run-length coded: lossless.
    HDC createDc() {
        HDC dc = CreateDCW(nullptr, kPrinter, nullptr, nullptr);
        EXPECT_NE(dc, nullptr) << GetLastError();
        if (dc) setSetting(dc, ds::devmodeField("iBitmapCompression"), 99);
        return dc;
    }

    static void setSetting(HDC dc, const ds::PlacedField& field, LONG value) {
        testing::setPrivateSetting(dc, field, value);
    }

    // The job's PostScript, the DC deleted.
    std::string finish(HDC dc, const char* file) {
        EXPECT_GT(EndDoc(dc), 0);
        EXPECT_TRUE(DeleteDC(dc));
        std::ifstream in(root_.path() / "c/output" / file, std::ios::binary);
        const std::string job{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const std::size_t start = job.find("%!PS-Adobe");
        const std::size_t end = job.find("\x1B%-12345X", start);
        return start == std::string::npos ? std::string() : job.substr(start, end - start);
    }

    // Page `page` of the job as the DC's device pixels show it, at dpi.
    std::optional<Page> render(const std::string& postScript, const Page& geometry, int page = 0, int dpi = kDpi) {
        Page p = geometry;
        p.dpi = dpi;
        const LONG width = p.x(widthPx_ - p.offsetX), height = p.y(heightPx_ - p.offsetY);
        std::string log;
        auto raster = testing::render(postScript, width, height, &log, dpi, page);
        EXPECT_TRUE(raster || !testing::ghostscriptInstalled()) << log;
        if (!raster) return std::nullopt;
        p.raster = std::move(*raster);
        return p;
    }

    Page geometryOf(HDC dc) {
        widthPx_ = GetDeviceCaps(dc, PHYSICALWIDTH);
        heightPx_ = GetDeviceCaps(dc, PHYSICALHEIGHT);
        Page p;
        p.offsetX = GetDeviceCaps(dc, PHYSICALOFFSETX);
        p.offsetY = GetDeviceCaps(dc, PHYSICALOFFSETY);
        p.resolution = GetDeviceCaps(dc, LOGPIXELSX);
        return p;
    }

    // A page of one rectangle gradient across and one triangle into `file`:
    // the job's PostScript, and the page's geometry.
    std::string printGradients(const char* file, TRIVERTEX (&across)[2], TRIVERTEX (&corners)[3], Page& geometry) {
        HDC dc = createDc();
        if (!dc) return {};
        const std::string name(file);
        testing::startDocInto(dc, std::u16string(name.begin(), name.end()).c_str(), u"Blits");
        EXPECT_GT(StartPage(dc), 0);
        geometry = geometryOf(dc);
        GRADIENT_RECT rect{0, 1};
        EXPECT_TRUE(GradientFill(dc, across, 2, &rect, 1, GRADIENT_FILL_RECT_H));
        GRADIENT_TRIANGLE triangle{0, 1, 2};
        EXPECT_TRUE(GradientFill(dc, corners, 3, &triangle, 1, GRADIENT_FILL_TRIANGLE));
        EXPECT_GT(EndPage(dc), 0);
        return finish(dc, file);
    }

    dxtest::MachineRoot root_;
    int widthPx_ = 0, heightPx_ = 0;
};

// A DIB of 8 x 6 pixels at a bit count, rows top-down or bottom-up, and
// the colour each pixel stands for.
constexpr int kDibWidth = 8, kDibHeight = 6;

struct TestDib {
    std::vector<BYTE> info;
    std::vector<BYTE> bits;
    std::function<Rgb(int, int)> colour;
    const BITMAPINFO* bmi() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
};

Rgb smooth(int x, int y) {
    return {static_cast<BYTE>(30 * x + 10), static_cast<BYTE>(40 * y + 5), static_cast<BYTE>((x * y * 13) % 256)};
}

// The palette's colour i, for 1-, 4- and 8-bit DIBs.
Rgb paletteColour(int i, int entries) {
    if (entries == 2) return i ? Rgb{220, 200, 180} : Rgb{40, 40, 40};
    return {static_cast<BYTE>(i * 16 % 256), static_cast<BYTE>(255 - i * 11 % 256), static_cast<BYTE>(i * 40 % 256)};
}

TestDib makeDib(WORD bitCount, bool topDown) {
    TestDib dib;
    const int entries = bitCount <= 8 ? (bitCount == 1 ? 2 : bitCount == 4 ? 16 : 23) : 0;
    BITMAPINFOHEADER header{static_cast<DWORD>(sizeof(BITMAPINFOHEADER)), kDibWidth, topDown ? -kDibHeight : kDibHeight,
                            1, bitCount, BI_RGB, 0, 0, 0, static_cast<DWORD>(entries), 0};
    dib.info.resize(sizeof header + static_cast<size_t>(entries) * sizeof(RGBQUAD));
    std::memcpy(dib.info.data(), &header, sizeof header);
    for (int i = 0; i < entries; ++i) {
        const Rgb c = paletteColour(i, entries);
        const RGBQUAD q{c[2], c[1], c[0], 0};
        std::memcpy(dib.info.data() + sizeof header + i * sizeof q, &q, sizeof q);
    }
    const size_t stride = (static_cast<size_t>(kDibWidth) * bitCount + 31) / 32 * 4;
    dib.bits.assign(stride * kDibHeight, 0);
    auto index = [entries](int x, int y) { return (x + 3 * y) % entries; };
    // 5 bits a channel, spread over the range.
    auto five = [](int x, int y, int k) { return (k == 0 ? 4 * x : k == 1 ? 6 * y : 3 * (x + y)) % 32; };
    for (int y = 0; y < kDibHeight; ++y) {
        BYTE* row = dib.bits.data() + stride * static_cast<size_t>(topDown ? y : kDibHeight - 1 - y);
        for (int x = 0; x < kDibWidth; ++x) {
            const Rgb c = smooth(x, y);
            switch (bitCount) {
                case 1: row[x / 8] |= static_cast<BYTE>(index(x, y) << (7 - x % 8)); break;
                case 4: row[x / 2] |= static_cast<BYTE>(index(x, y) << (x % 2 ? 0 : 4)); break;
                case 8: row[x] = static_cast<BYTE>(index(x, y)); break;
                case 16: {
                    const WORD v = static_cast<WORD>(five(x, y, 0) << 10 | five(x, y, 1) << 5 | five(x, y, 2));
                    std::memcpy(row + 2 * x, &v, 2);
                    break;
                }
                default: {
                    BYTE* p = row + x * (bitCount / 8);
                    p[0] = c[2], p[1] = c[1], p[2] = c[0];
                    if (bitCount == 32) p[3] = 0x5A;
                }
            }
        }
    }
    if (bitCount <= 8) {
        dib.colour = [index, entries](int x, int y) { return paletteColour(index(x, y), entries); };
    } else if (bitCount == 16) {
        dib.colour = [five](int x, int y) {
            Rgb c;
            for (int k = 0; k < 3; ++k) c[k] = static_cast<BYTE>(five(x, y, k) * 255 / 31);
            return c;
        };
    } else {
        dib.colour = smooth;
    }
    return dib;
}

// A DIB placed on the page: its corner and block size in device pixels.
struct Placed {
    std::string what;
    int left, top, block;
    std::function<Rgb(int, int)> colour;
    int tolerance;
};

// Every block wholly inside `visible` is its pixel's grey inside a rendered
// pixel of its edges; the rest of `visible` beyond the DIB is white.
void expectBlocks(const Page& page, const Placed& p, RECTL visible) {
    int wrong = 0;
    for (int sy = 0; sy < kDibHeight && wrong < 3; ++sy) {
        for (int sx = 0; sx < kDibWidth && wrong < 3; ++sx) {
            const int l = p.left + sx * p.block, t = p.top + sy * p.block;
            if (l < visible.left || t < visible.top || l + p.block > visible.right || t + p.block > visible.bottom)
                continue;
            const int want = greyOf(p.colour(sx, sy));
            for (int py = page.y(t) + 1; py < page.y(t + p.block) - 1 && wrong < 3; ++py) {
                for (int px = page.x(l) + 1; px < page.x(l + p.block) - 1 && wrong < 3; ++px) {
                    if (std::abs(page.grey(px, py) - want) > p.tolerance) {
                        ADD_FAILURE() << p.what << ": pixel " << sx << "," << sy << " prints " << page.grey(px, py)
                                      << " for " << want;
                        ++wrong;
                    }
                }
            }
        }
    }
}

TEST_F(BlitsThroughGdi, StretchDibitsPrintsEveryDepthAndOrientationScaledAndCutByThePageEdge) {
    HDC dc = createDc();
    ASSERT_NE(dc, nullptr);
    testing::startDocInto(dc, u"dibs.prn", u"Blits");
    ASSERT_GT(StartPage(dc), 0);
    SetStretchBltMode(dc, COLORONCOLOR);
    const Page geometry = geometryOf(dc);
    const int right = GetDeviceCaps(dc, HORZRES), bottom = GetDeviceCaps(dc, VERTRES);
    std::vector<Placed> placed;
    const WORD counts[] = {1, 4, 8, 16, 24, 32};
    for (int i = 0; i < 6; ++i) {
        for (int cell = 0; cell < 4; ++cell) {
            const bool topDown = cell / 2 == 1;
            const int block = cell % 2 ? 60 : 24;  // scale 1 and 2.5 of a 24-pixel block
            const TestDib dib = makeDib(counts[i], topDown);
            const int left = 300 + cell * 560, top = 300 + i * 420;
            EXPECT_EQ(StretchDIBits(dc, left, top, kDibWidth * block, kDibHeight * block, 0, 0, kDibWidth, kDibHeight,
                                    dib.bits.data(), dib.bmi(), DIB_RGB_COLORS, SRCCOPY),
                      kDibHeight);
            placed.push_back({std::to_string(counts[i]) + " bits" + (topDown ? " top-down" : " bottom-up") +
                                  (block == 60 ? " at 2.5" : " at 1"),
                              left, top, block, dib.colour, counts[i] == 16 ? 2 : 1});
        }
    }
    // Over the right and bottom edges, and over the left one.
    const TestDib cut = makeDib(24, false);
    const int cutLeft = right - 5 * 60 - 30, cutTop = bottom - 3 * 60 - 20;
    StretchDIBits(dc, cutLeft, cutTop, kDibWidth * 60, kDibHeight * 60, 0, 0, kDibWidth, kDibHeight, cut.bits.data(),
                  cut.bmi(), DIB_RGB_COLORS, SRCCOPY);
    StretchDIBits(dc, -150, 3000, kDibWidth * 60, kDibHeight * 60, 0, 0, kDibWidth, kDibHeight, cut.bits.data(),
                  cut.bmi(), DIB_RGB_COLORS, SRCCOPY);
    EXPECT_GT(EndPage(dc), 0);
    const std::string ps = finish(dc, "dibs.prn");
    ASSERT_FALSE(ps.empty());
    EXPECT_EQ(ps.find("DCTDecode"), std::string::npos) << "lossless images";
    auto page = render(ps, geometry);
    if (!page) GTEST_SKIP() << "Ghostscript is not installed";
    const RECTL all{0, 0, right, bottom};
    for (const Placed& p : placed) expectBlocks(*page, p, all);
    expectBlocks(*page, {"cut at the right and bottom", cutLeft, cutTop, 60, cut.colour, 1}, all);
    expectBlocks(*page, {"cut at the left", -150, 3000, 60, cut.colour, 1}, all);
    // Nothing of them beyond the printable area.
    for (int py = page->y(cutTop) + 1; py < page->y(bottom + 60) && py < page->raster.height; ++py)
        for (int px = page->x(right) + 1; px < page->x(right + 60) && px < page->raster.width; ++px)
            ASSERT_EQ(page->grey(px, py), 255) << "past the right edge at " << px << "," << py;
}


// The first page's PostScript: the ASCII85 and Flate coded page text decoded.
std::string pageText(const std::string& ps) {
    const std::string opening = "currentfile /ASCII85Decode filter /FlateDecode filter cvx exec\n";
    const std::size_t from = ps.find(opening, ps.find("%%Page:")), to = ps.find("~>", from);
    if (from == std::string::npos || to == std::string::npos) return {};
    const auto coded = testing::ascii85Decode(ps.substr(from + opening.size(), to + 2 - from - opening.size()));
    const auto text = coded ? testing::inflateAll(*coded) : std::nullopt;
    return text ? testing::textOf(*text) : std::string();
}

TRIVERTEX vertex(LONG x, LONG y, const Rgb& c) {
    return TRIVERTEX{x, y, static_cast<COLOR16>(c[0] << 8), static_cast<COLOR16>(c[1] << 8),
                     static_cast<COLOR16>(c[2] << 8), 0};
}

// The grey near a device point, (dx, dy) rendered pixels from it.
int greyNear(const Page& page, int x, int y, int dx, int dy) {
    return page.grey(page.x(x) + dx, page.y(y) + dy);
}

TEST_F(BlitsThroughGdi, GradientCornersHaveTheirVertexColoursOnEveryVersion) {
    const Rgb red{255, 0, 0}, blue{0, 0, 255}, green{0, 200, 0}, grey{90, 90, 90}, white{255, 255, 255};
    for (bool windows2000 : {false, true}) {
        SCOPED_TRACE(windows2000 ? "5.0" : "5.1");
        if (windows2000) dx::setWindowsVersion(5, 0, 2195, u"Service Pack 4");
        // Across a rectangle from red to blue; down a triangle of three colours.
        TRIVERTEX across[2] = {vertex(600, 600, red), vertex(1800, 1200, blue)};
        TRIVERTEX corners[3] = {vertex(600, 1800, green), vertex(2400, 1800, grey), vertex(600, 3000, white)};
        Page geometry;
        const std::string ps = printGradients("gradients.prn", across, corners, geometry);
        EXPECT_EQ(across[0].Red, 0xFF00) << "the caller's vertices are as they were";
        dx::resetWindowsVersion();
        auto page = render(ps, geometry);
        if (!page) GTEST_SKIP() << "Ghostscript is not installed";
        struct Corner {
            const char* what;
            int x, y, dx, dy;
            Rgb colour;
        } cornersToSee[] = {
            {"rectangle's left", 600, 600, 2, 2, red},        {"rectangle's left bottom", 600, 1200, 2, -3, red},
            {"rectangle's right", 1800, 600, -3, 2, blue},    {"rectangle's right bottom", 1800, 1200, -3, -3, blue},
            {"triangle's first", 600, 1800, 2, 2, green},     {"triangle's second", 2400, 1800, -4, 1, grey},
            {"triangle's third", 600, 3000, 1, -4, white},
        };
        for (const Corner& c : cornersToSee)
            EXPECT_NEAR(greyNear(*page, c.x, c.y, c.dx, c.dy), greyOf(c.colour), 5) << c.what;
        EXPECT_EQ(greyNear(*page, 600, 600, -2, -2), 255) << "nothing outside the rectangle";
    }
}

// A rectangle gradient, and a triangle of two colours, print as fills of
// one colour each: the job holds no image, and a fill goes for each colour
// the gradient passes, not for each column of pixels.
TEST_F(BlitsThroughGdi, GradientsOfOneDirectionPrintAsFillsOfOneColourWithoutAnImage) {
    const Rgb red{255, 0, 0}, black{0, 0, 0}, grey{90, 90, 90}, white{255, 255, 255};
    TRIVERTEX across[2] = {vertex(600, 600, red), vertex(1800, 1200, black)};
    TRIVERTEX corners[3] = {vertex(600, 1800, grey), vertex(2400, 1800, white), vertex(600, 3000, grey)};
    Page geometry;
    const std::string ps = printGradients("grey-fills.prn", across, corners, geometry);
    ASSERT_FALSE(ps.empty());
    const std::string body = pageText(ps);
    ASSERT_NE(body.find(" g\nf\n"), std::string::npos) << body.substr(0, 400);
    EXPECT_EQ(body.find("%%BeginData"), std::string::npos) << "no image";
    EXPECT_EQ(body.find(" bi "), std::string::npos) << "no image";
    // Red to black over 1200 columns passes 256 colours but 77 greys, which
    // this black-only model prints; grey to white over 1800, 166.
    std::size_t fills = 0;
    for (std::size_t at = body.find("\nf\n"); at != std::string::npos; at = body.find("\nf\n", at + 1)) ++fills;
    EXPECT_GE(fills, std::size_t{100});
    EXPECT_LE(fills, std::size_t{77 + 166 + 4}) << "a fill for each grey, not for each column";
    // The rectangle's runs ("w h x y B", written to their last pixel's edge)
    // meet: no hairline of paper shows between two colours.
    std::vector<std::array<long, 2>> runs;  // x and width of each fill along the rectangle's top
    for (std::size_t at = body.find(" B\n"); at != std::string::npos; at = body.find(" B\n", at + 1)) {
        long w = 0, h = 0, x = 0, y = 0;
        const std::size_t line = body.rfind('\n', at) + 1;
        if (std::sscanf(body.c_str() + line, "%ld %ld %ld %ld B", &w, &h, &x, &y) == 4 && y == 600) runs.push_back({x, w});
    }
    ASSERT_GE(runs.size(), std::size_t{70});
    std::sort(runs.begin(), runs.end());
    for (std::size_t i = 1; i < runs.size(); ++i)
        EXPECT_LE(runs[i][0], runs[i - 1][0] + runs[i - 1][1]) << "a gap before the run at " << runs[i][0];
    auto shown = render(ps, geometry);
    if (!shown) GTEST_SKIP() << "Ghostscript is not installed";
    struct Probe {
        const char* what;
        int x, y;
        Rgb colour;
    } probes[] = {
        {"rectangle's left", 610, 900, red},
        {"rectangle's middle", 1200, 900, {128, 0, 0}},
        {"rectangle's right", 1790, 900, black},
        {"triangle's grey edge", 610, 2400, grey},
        {"triangle's white corner", 2380, 1805, white},
        {"triangle's middle", 1000, 2000, {127, 127, 127}},
    };
    for (const Probe& p : probes) EXPECT_NEAR(greyNear(*shown, p.x, p.y, 0, 0), greyOf(p.colour), 5) << p.what;
    EXPECT_EQ(greyNear(*shown, 600, 600, -2, -2), 255) << "nothing outside the rectangle";
    EXPECT_EQ(greyNear(*shown, 2000, 2900, 0, 0), 255) << "nothing outside the triangle";
}

// A gradient as the raster road draws it: each pixel whose centre it
// covers, coloured at that centre, in a DIB of `window` (device pixels).
struct RasterRoad {
    RECTL window;
    std::vector<Rgb> pixels;
    std::vector<bool> painted;
};

RasterRoad rasterRoad(std::vector<TRIVERTEX> vertices, ULONG mode, const RECTL& window) {
    RasterRoad road{window, {}, {}};
    const LONG w = window.right - window.left, h = window.bottom - window.top;
    BITMAPINFOHEADER header{static_cast<DWORD>(sizeof header), w, -h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP dib = CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dc || !dib || !bits) {
        ADD_FAILURE() << "no DIB section for the raster road";
        return road;
    }
    HGDIOBJ old = SelectObject(dc, dib);
    const size_t stride = (static_cast<size_t>(w) * 3 + 3) / 4 * 4;
    // A colour no gradient below passes marks the pixels left alone.
    constexpr BYTE kUntouched[3] = {3, 250, 7};
    auto* bytes = static_cast<BYTE*>(bits);
    for (LONG y = 0; y < h; ++y)
        for (LONG x = 0; x < w; ++x) std::memcpy(bytes + stride * y + 3 * x, kUntouched, 3);
    for (TRIVERTEX& v : vertices) v.x -= window.left, v.y -= window.top;
    GRADIENT_TRIANGLE triangle{0, 1, 2};
    GRADIENT_RECT rect{0, 1};
    const bool triangular = mode == GRADIENT_FILL_TRIANGLE;
    EXPECT_TRUE(GradientFill(dc, vertices.data(), static_cast<ULONG>(vertices.size()),
                             triangular ? static_cast<void*>(&triangle) : static_cast<void*>(&rect), 1, mode));
    for (LONG y = 0; y < h; ++y) {
        for (LONG x = 0; x < w; ++x) {
            const BYTE* p = bytes + stride * y + 3 * x;
            road.painted.push_back(std::memcmp(p, kUntouched, 3) != 0);
            road.pixels.push_back({p[2], p[1], p[0]});
        }
    }
    SelectObject(dc, old);
    DeleteObject(dib);
    DeleteDC(dc);
    return road;
}

// The fills of a page's text in order, each with the grey level it is
// painted in ("%f g" of a level, 129 and up written one higher).
std::vector<int> fillGreys(const std::string& body) {
    std::vector<int> greys;
    int current = -1;
    std::size_t line = 0;
    while (line < body.size()) {
        const std::size_t end = std::min(body.find('\n', line), body.size());
        const std::string text = body.substr(line, end - line);
        double value = 0;
        char tail[4] = {};
        if (std::sscanf(text.c_str(), "%lf %3s", &value, tail) == 2 && std::string(tail) == "g") {
            const int written = static_cast<int>(std::lround(value * 256));
            current = written > 129 ? written - 1 : written;
        } else if (text == "f") {
            greys.push_back(current);
        }
        line = end + 1;
    }
    return greys;
}

// Gradients with more colours than pixels, and fewer, printed on the
// black-only model's default DEVMODE (which asks for colour, printed in
// grey): every pixel the raster road paints prints its grey, a band at
// most a pixel wide along the shading, and no fill in the grey of the
// fill before it.
TEST_F(BlitsThroughGdi, GradientFillsPrintThePixelsOfTheRasterRoadInFewestFills) {
    const Rgb black{0, 0, 0}, white{255, 255, 255}, red{255, 0, 0};
    TRIVERTEX whitest = vertex(1112, 600, white);  // every channel 0xFFFF: the last level 255 shows
    whitest.Red = whitest.Green = whitest.Blue = 0xFFFF;
    TRIVERTEX whitestBelow = whitest;
    whitestBelow.y = 700;
    // The triangles' slanted edges face up and left: the driver writes a
    // path's corners to whole pixels, down, which only widens them there.
    struct Case {
        const char* what;
        std::vector<TRIVERTEX> vertices;
        ULONG mode;
        std::size_t leastFills, mostFills;
        bool levelApart;  // each fill one grey level from the one before
    } cases[] = {
        {"black to white over 6 pixels", {vertex(600, 640, black), vertex(606, 600, white), vertex(606, 640, white)},
         GRADIENT_FILL_TRIANGLE, 6, 6, false},
        {"black to white over a pixel", {vertex(600, 620, black), vertex(601, 600, white), vertex(601, 620, white)},
         GRADIENT_FILL_TRIANGLE, 1, 1, false},
        {"white to black down 5 pixels", {vertex(640, 600, white), vertex(640, 605, black), vertex(600, 605, black)},
         GRADIENT_FILL_TRIANGLE, 5, 5, false},
        {"black to white over 512 pixels", {vertex(600, 700, black), whitest, whitestBelow}, GRADIENT_FILL_TRIANGLE, 256,
         256, true},
        {"red to black across 1200 pixels", {vertex(600, 600, red), vertex(1800, 640, black)}, GRADIENT_FILL_RECT_H,
         77, 77, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HDC dc = CreateDCW(nullptr, kPrinter, nullptr, nullptr);
        ASSERT_NE(dc, nullptr);
        setSetting(dc, ds::devmodeField("iBitmapCompression"), 99);
        testing::startDocInto(dc, u"exact.prn", u"Blits");
        ASSERT_GT(StartPage(dc), 0);
        const Page geometry = geometryOf(dc);
        std::vector<TRIVERTEX> vertices = c.vertices;
        GRADIENT_TRIANGLE triangle{0, 1, 2};
        GRADIENT_RECT rect{0, 1};
        EXPECT_TRUE(GradientFill(dc, vertices.data(), static_cast<ULONG>(vertices.size()),
                                 c.mode == GRADIENT_FILL_TRIANGLE ? static_cast<void*>(&triangle) : static_cast<void*>(&rect), 1,
                                 c.mode));
        EXPECT_GT(EndPage(dc), 0);
        const std::string ps = finish(dc, "exact.prn");
        const std::string body = pageText(ps);
        EXPECT_EQ(body.find(" bi "), std::string::npos) << "no image";
        const std::vector<int> greys = fillGreys(body);
        EXPECT_GE(greys.size(), c.leastFills);
        EXPECT_LE(greys.size(), c.mostFills);
        EXPECT_EQ(std::set<int>(greys.begin(), greys.end()).size(), greys.size()) << "no more fills than greys written";
        for (std::size_t i = 1; i < greys.size(); ++i) {
            EXPECT_NE(greys[i], greys[i - 1]) << "fill " << i << " in the grey of the fill before";
            if (c.levelApart) EXPECT_EQ(std::abs(greys[i] - greys[i - 1]), 1) << "fill " << i;
        }
        RECTL window{599, 599, 599, 599};
        for (const TRIVERTEX& v : c.vertices)
            window.right = std::max(window.right, v.x + 2), window.bottom = std::max(window.bottom, v.y + 2);
        const RasterRoad road = rasterRoad(c.vertices, c.mode, window);
        auto page = render(ps, geometry, 0, 600);
        if (!page) GTEST_SKIP() << "Ghostscript is not installed";
        int wrong = 0;
        for (LONG y = window.top; y < window.bottom && wrong < 3; ++y) {
            for (LONG x = window.left; x < window.right && wrong < 3; ++x) {
                const std::size_t i = static_cast<std::size_t>((y - window.top) * (window.right - window.left) + x - window.left);
                // A blit's rectangle is written to its last pixel's edge,
                // which Ghostscript leaves blank: its last column and row.
                const bool blitEdge = c.mode != GRADIENT_FILL_TRIANGLE && (x + 1 == c.vertices[1].x || y + 1 == c.vertices[1].y);
                if (!road.painted[i] || blitEdge) continue;
                const int want = greyOf(road.pixels[i]), got = page->grey(page->x(x), page->y(y));
                if (std::abs(got - want) > 1) {
                    ADD_FAILURE() << "pixel " << x << "," << y << " prints " << got << " where the raster road has " << want;
                    ++wrong;
                }
            }
        }
    }
}

// A job of three pages, blits on the first and the third, with DSC comments
// that let a page be taken out alone.
TEST_F(BlitsThroughGdi, PagesWithBlitsRenderAloneAsInTheWholeJob) {
    if (!testing::ghostscriptInstalled() || std::system("command -v psselect > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "Ghostscript or psselect is not installed";
    HDC dc = createDc();
    ASSERT_NE(dc, nullptr);
    setSetting(dc, ds::devmodeField("fDSC"), 2);
    testing::startDocInto(dc, u"pages.prn", u"Blits");
    const Page geometry = geometryOf(dc);
    const TestDib dib = makeDib(8, false), mono = makeDib(1, true);
    ASSERT_GT(StartPage(dc), 0);
    StretchDIBits(dc, 600, 600, 480, 360, 0, 0, kDibWidth, kDibHeight, dib.bits.data(), dib.bmi(), DIB_RGB_COLORS,
                  SRCCOPY);
    StretchDIBits(dc, 600, 600, 480, 360, 0, 0, kDibWidth, kDibHeight, mono.bits.data(), mono.bmi(), DIB_RGB_COLORS,
                  SRCAND);
    EXPECT_GT(EndPage(dc), 0);
    ASSERT_GT(StartPage(dc), 0);
    PatBlt(dc, 600, 600, 600, 600, BLACKNESS);
    EXPECT_GT(EndPage(dc), 0);
    ASSERT_GT(StartPage(dc), 0);
    const TestDib deep = makeDib(24, true);
    StretchDIBits(dc, 1200, 1800, 600, 450, 0, 0, kDibWidth, kDibHeight, deep.bits.data(), deep.bmi(), DIB_RGB_COLORS,
                  SRCCOPY);
    EXPECT_GT(EndPage(dc), 0);
    const std::string ps = finish(dc, "pages.prn");
    // Compressed image data, whose length is not known before it is written,
    // goes without a data comment: a bare one would tell a reader nothing.
    for (std::size_t at = ps.find("%%BeginData"); at != std::string::npos; at = ps.find("%%BeginData", at + 1))
        EXPECT_EQ(ps.compare(at, 13, "%%BeginData: "), 0) << "a data comment states its count";
    const fs::path whole = root_.path() / "whole.ps", one = root_.path() / "one.ps";
    std::ofstream(whole, std::ios::binary) << ps;
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        auto inJob = render(ps, geometry, n);
        ASSERT_TRUE(inJob);
        const std::string command = "psselect -q -p" + std::to_string(n) + " '" + whole.string() + "' '" +
                                    one.string() + "' 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        std::ifstream in(one, std::ios::binary);
        const std::string alone{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        auto page = render(alone, geometry);
        ASSERT_TRUE(page);
        EXPECT_TRUE(page->raster.rgb == inJob->raster.rgb);
        int dark = 0;
        for (BYTE v : page->raster.rgb) dark += v < 128;
        EXPECT_GT(dark, 0) << "the page prints something";
    }
}

}  // namespace
}  // namespace pscore
