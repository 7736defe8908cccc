// The sample document printed through the installed package and judged by
// Ghostscript at 150 dpi: each page's fills, holes, hatches, images and
// gradients where its drawing puts them; the same document under each image
// compression, page compression and protocol; each page of a job that saves
// its pages, taken alone by psselect.
#include "job_checks.h"
#include "package_root.h"
#include "printer_devmode.h"
#include "sample_document.h"

#include <dx/paths.h>
#include <dx/text.h>
#include <dxtest/command.h>
#include <dxtest/root.h>
#include <settings/field_layout.h>
#include <win/gdi.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace dorvax::e2e {
namespace {

namespace fs = std::filesystem;

constexpr char16_t kPrinter[] = u"NORVA VX-T710 PS";
constexpr char16_t kOutput[] = u"C:\\OUTPUT\\sample.prn";
constexpr int kDpi = 150;
// Levels a flat area may differ from its colour's grey: the printer's grey
// of a colour and Ghostscript's rounding of it.
constexpr int kFlatTolerance = 3;
// Levels a block of a DCT-coded image may differ from its colour's grey.
constexpr int kDctTolerance = 12;

// The grey this black-only printer prints a colour in.
int greyOf(COLORREF c) {
    const int r = c & 0xff, g = (c >> 8) & 0xff, b = (c >> 16) & 0xff;
    return (77 * r + 151 * g + 28 * b + 128) >> 8;
}

constexpr COLORREF kWhite = RGB(255, 255, 255);

// The printer's page geometry, from its DC.
struct Geometry {
    int dpi = 0, offsetX = 0, offsetY = 0, width = 0, height = 0;
};

// A rendered page read in the sample's units: hundredths of an inch or
// device pixels, both from the printable corner.
struct PrintedPage {
    const ColourPage& image;
    Geometry geometry;

    int greyAtPixel(int px, int py) const {
        px = std::clamp(px, 0, image.width - 1);
        py = std::clamp(py, 0, image.height - 1);
        return (77 * image.channel(px, py, 0) + 151 * image.channel(px, py, 1) + 28 * image.channel(px, py, 2) + 128) >> 8;
    }
    int pixelX(int deviceX) const { return (geometry.offsetX + deviceX) * kDpi / geometry.dpi; }
    int pixelY(int deviceY) const { return (geometry.offsetY + deviceY) * kDpi / geometry.dpi; }
    int greyAtDevice(int x, int y) const { return greyAtPixel(pixelX(x), pixelY(y)); }
    int greyAt(int x, int y) const { return greyAtDevice(x * geometry.dpi / 100, y * geometry.dpi / 100); }
};

// A point of a page's drawing, in hundredths of an inch, and the colour it must print in.
struct Probe {
    const char* what;
    int x, y;
    COLORREF colour;
};

void expectProbes(const PrintedPage& page, const std::vector<Probe>& probes, int tolerance = kFlatTolerance) {
    for (const Probe& p : probes) {
        const int level = page.greyAt(p.x, p.y), expected = greyOf(p.colour);
        EXPECT_NEAR(level, expected, tolerance) << p.what << " at (" << p.x << "," << p.y << ")";
    }
}

class SampleDocument : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(installPackagePrinters(root));
        HDC dc = CreateDCW(nullptr, kPrinter, nullptr, nullptr);
        ASSERT_NE(dc, nullptr);
        geometry = {GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, PHYSICALOFFSETX), GetDeviceCaps(dc, PHYSICALOFFSETY),
                    GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)};
        DeleteDC(dc);
        ASSERT_GT(geometry.dpi, 0);
        scratch = root.path() / "e2e";
        fs::create_directories(scratch);
    }

    // The sample document printed with these settings: its PostScript part.
    std::string print(const std::vector<PrivateSetting>& sets, short colour = DMCOLOR_MONOCHROME) {
        std::vector<BYTE> devmode = printerDevmode(kPrinter, sets);
        EXPECT_FALSE(devmode.empty());
        if (devmode.empty()) return {};
        asDevmode(devmode)->dmFields |= DM_COLOR;
        asDevmode(devmode)->dmColor = colour;
        std::string error;
        EXPECT_TRUE(printSampleDocument(kPrinter, *asDevmode(devmode), kOutput, error)) << error;
        std::string postScript = postScriptPart(readFile(*dx::hostPath(kOutput)));
        EXPECT_EQ(dscStructureFaults(postScript), std::vector<std::string>{});
        return postScript;
    }

    std::vector<ColourPage> render(const std::string& postScript) {
        std::string messages;
        std::vector<ColourPage> pages = renderColourPages(postScript, scratch, kDpi, &messages);
        EXPECT_EQ(pages.size(), static_cast<size_t>(kSamplePages)) << messages;
        return pages;
    }

    dxtest::MachineRoot root;
    Geometry geometry;
    fs::path scratch;
};

// Shapes filled in their brush's colour, the alternate star's centre a hole.
void expectVectorPage(const PrintedPage& page) {
    expectProbes(page, {
                           {"rectangle's fill", 200, 175, RGB(255, 230, 150)},
                           {"ellipse's fill", 450, 175, RGB(255, 230, 150)},
                           {"pie's fill", 240, 360, RGB(255, 230, 150)},
                           {"alternate star's centre", 250, 975, kWhite},
                           {"winding star's centre", 550, 975, RGB(0, 120, 200)},
                           {"outside the shapes", 325, 175, kWhite},
                       });
}

// The holed polygons' rings filled and holes white by either rule; the
// exclusive-or clip; the stroked and filled path; the 20-unit pen's width.
void expectPenPage(const PrintedPage& page) {
    expectProbes(page, {
                           {"alternate ring", 125, 780, RGB(0, 150, 100)},
                           {"alternate hole", 200, 780, kWhite},
                           {"winding ring", 375, 780, RGB(0, 150, 100)},
                           {"winding hole", 450, 780, kWhite},
                           {"clip: the rectangle alone", 610, 690, RGB(200, 0, 0)},
                           {"clip: where both overlap", 720, 800, kWhite},
                           {"clip: the ellipse alone", 790, 810, RGB(200, 0, 0)},
                           {"clip: outside both", 650, 870, kWhite},
                           {"path's first figure", 400, 1020, RGB(255, 190, 200)},
                           {"path's second figure", 700, 970, RGB(255, 190, 200)},
                           {"path's stroke", 700, 940, RGB(120, 0, 0)},
                           {"20-unit pen, top", 250, 233, RGB(0, 0, 0)},
                           {"20-unit pen, bottom", 250, 247, RGB(0, 0, 0)},
                           {"below the 20-unit pen", 250, 256, kWhite},
                       });
}

// The centres of the ink runs along a line of pixels.
std::vector<int> inkRuns(const PrintedPage& page, int fromX, int fromY, int steps, bool across, int ink) {
    std::vector<int> centres;
    int start = -1;
    for (int i = 0; i <= steps; ++i) {
        const bool dark = i < steps && page.greyAtPixel(fromX + (across ? i : 0), fromY + (across ? 0 : i)) <= ink;
        if (dark && start < 0) start = i;
        if (!dark && start >= 0) {
            centres.push_back((start + i - 1) / 2);
            start = -1;
        }
    }
    return centres;
}

// Each hatch's lines a grid step of a fifteenth of an inch apart; between
// them the opaque row's background colour, the transparent row's band.
void expectBrushPage(const PrintedPage& page) {
    const int step = kDpi / 15;
    for (int row = 0; row < 2; ++row) {
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(std::string(row == 0 ? "opaque" : "transparent") + " hatch " + std::to_string(i));
            const int left = 100 + 120 * i, top = 110 + 230 * row;
            // Inside the rectangle's border: the most common level is the background.
            std::map<int, int> levels;
            int ink = 0, total = 0;
            const int x0 = page.pixelX((left + 5) * page.geometry.dpi / 100), x1 = page.pixelX((left + 95) * page.geometry.dpi / 100);
            const int y0 = page.pixelY((top + 5) * page.geometry.dpi / 100), y1 = page.pixelY((top + 195) * page.geometry.dpi / 100);
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x) {
                    const int level = page.greyAtPixel(x, y);
                    ++levels[level];
                    ++total;
                    ink += level < 128;
                }
            }
            const auto common = std::max_element(levels.begin(), levels.end(), [](auto& a, auto& b) { return a.second < b.second; });
            EXPECT_NEAR(common->first, greyOf(row == 0 ? kHatchBackground : kHatchBand), kFlatTolerance);
            EXPECT_GT(ink, total / 20) << "the hatch lines";
            // The lines' spacing across (vertical and diagonal) or down (horizontal).
            if (kSampleHatches[i] == HS_CROSS || kSampleHatches[i] == HS_DIAGCROSS) continue;
            const bool across = kSampleHatches[i] != HS_HORIZONTAL;
            const std::vector<int> runs =
                inkRuns(page, across ? x0 : (x0 + x1) / 2, across ? (y0 + y1) / 2 : y0, across ? x1 - x0 : y1 - y0, across, 160);
            ASSERT_GE(runs.size(), 4u);
            for (size_t r = 1; r < runs.size(); ++r) EXPECT_NEAR(runs[r] - runs[r - 1], step, 1) << "between lines " << r;
        }
    }
}

// Each block of each DIB of the table in its colour, at its place; the DIB
// half past the edge printed up to the edge and no further; the memory DC's
// stripes.
void expectImagePage(const PrintedPage& page) {
    const Geometry& g = page.geometry;
    const std::vector<SampleImage> table = sampleImageTable(g.width, g.dpi);
    ASSERT_FALSE(table.empty());
    for (const SampleImage& image : table) {
        SCOPED_TRACE(std::to_string(image.bitCount) + " bits" + (image.topDown ? ", top-down" : "") + ", side " +
                     std::to_string(image.side) + " drawn " + std::to_string(image.drawnSide));
        const int block = image.drawnSide / kSampleImageBlocks;
        const bool dct = image.bitCount >= 8 && image.side == image.drawnSide;
        for (int row = 0; row < kSampleImageBlocks; ++row) {
            for (int column = 0; column < kSampleImageBlocks; ++column) {
                const int x = image.x + column * block + block / 2, y = image.y + row * block + block / 2;
                if (x >= g.width) continue;
                EXPECT_NEAR(page.greyAtDevice(x, y), greyOf(sampleImageColour(image.bitCount, column, row)),
                            dct ? kDctTolerance : kFlatTolerance)
                    << "block (" << column << "," << row << ")";
            }
        }
        if (image.x + image.drawnSide > g.width) {
            for (int row = 0; row < kSampleImageBlocks; ++row)
                EXPECT_EQ(page.greyAtPixel(page.pixelX(g.width) + 2, page.pixelY(image.y + row * block + block / 2)), 255)
                    << "past the printable area, row " << row;
        }
    }
    // The memory DC's stripes, eight device rows each, light then dark.
    const int inch = g.dpi;
    EXPECT_NEAR(page.greyAtDevice(inch + inch / 2, 5 * inch + 2), 0xc0, kFlatTolerance);
    EXPECT_NEAR(page.greyAtDevice(inch + inch / 2, 5 * inch + 10), 0x40, kFlatTolerance);
}

// The gradients' ends in their corners' colours.
void expectGradientPage(const PrintedPage& page) {
    constexpr int kGradientTolerance = 8;
    expectProbes(page,
                 {
                     {"horizontal, left end", 102, 175, RGB(255, 0, 0)},
                     {"horizontal, right end", 698, 175, RGB(0, 0, 255)},
                     {"horizontal, middle", 400, 175, RGB(128, 0, 128)},
                     {"vertical, top", 400, 302, RGB(255, 255, 0)},
                     {"vertical, bottom", 400, 448, RGB(0, 128, 0)},
                     {"triangles, red corner", 103, 503, RGB(255, 0, 0)},
                     {"triangles, green corner", 397, 503, RGB(0, 255, 0)},
                     {"triangles, blue corner", 397, 797, RGB(0, 0, 255)},
                     {"triangles, white corner", 103, 797, kWhite},
                 },
                 kGradientTolerance);
}

// The PASSTHROUGH box's fill and the EPS's disc, in the colours their own PostScript sets.
void expectEscapePage(const PrintedPage& page) {
    expectProbes(page, {
                           {"PASSTHROUGH box", 150, 108, RGB(217, 235, 255)},
                           {"EPS disc", 150, 275, RGB(26, 128, 51)},
                           {"beside the EPS", 350, 275, kWhite},
                       });
}

TEST_F(SampleDocument, EachPagePrintsItsDrawingWhereItPutsIt) {
    const std::string job = print({});
    ASSERT_FALSE(job.empty());
    EXPECT_EQ(dscStructureFaults(job), std::vector<std::string>{});
    const std::vector<ColourPage> pages = render(job);
    ASSERT_EQ(pages.size(), static_cast<size_t>(kSamplePages));
    const struct {
        SamplePage page;
        void (*expect)(const PrintedPage&);
    } checks[] = {{kVectorPage, expectVectorPage},     {kPenPage, expectPenPage},           {kBrushPage, expectBrushPage},
                  {kImagePage, expectImagePage},       {kGradientPage, expectGradientPage}, {kEscapePage, expectEscapePage}};
    for (const auto& c : checks) {
        SCOPED_TRACE("page " + std::to_string(c.page));
        c.expect(PrintedPage{pages[c.page - 1], geometry});
    }
}

// The model prints in black only: a DEVMODE asking for colour prints as one
// asking for monochrome.
TEST_F(SampleDocument, AColourRequestPrintsAsMonochrome) {
    const std::string mono = print({});
    const std::string colour = print({}, DMCOLOR_COLOR);
    ASSERT_FALSE(colour.empty());
    const std::vector<ColourPage> monoPages = render(mono), colourPages = render(colour);
    ASSERT_EQ(colourPages.size(), monoPages.size());
    for (size_t p = 0; p < monoPages.size(); ++p) EXPECT_TRUE(colourPages[p].pixels == monoPages[p].pixels) << "page " << p + 1;
}

// How far two renderings of a page differ: the largest difference of a
// pixel's level, and the share of pixels that differ by more than a few levels.
struct Difference {
    int largest = 0;
    double share = 0;
};

Difference difference(const ColourPage& a, const ColourPage& b) {
    Difference d;
    if (a.width != b.width || a.height != b.height) return {255, 1};
    long over = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        const int delta = std::abs(static_cast<unsigned char>(a.pixels[i]) - static_cast<unsigned char>(b.pixels[i]));
        d.largest = std::max(d.largest, delta);
        over += delta > kFlatTolerance;
    }
    d.share = static_cast<double>(over) / static_cast<double>(a.pixels.size());
    return d;
}

// A setting of the image or page compression or of the protocol, and how
// far DCT coding may move the image pages from the default's.
struct CompressionVariant {
    int share;  // the case that prints it
    std::string what;
    std::vector<PrivateSetting> sets;
    bool lowQuality;  // DCT at quality 50 or 20: blocks move further
};

// The image compression follows iJPEGCompression: none at 0, else by size,
// DCT at that row's quality (1, the default, 100; 2 and 5, 80; 3, 50; 4,
// 20). Then without page compression and in the binary protocol, alone and
// together. The variants come in three shares, each printed beside the
// default job in a case of its own, so that the shares run side by side.
constexpr int kCompressionShares = 3;

std::vector<CompressionVariant> compressionVariants() {
    constexpr DWORD jpeg = ds::devmodeField("iJPEGCompression").offset, lzw = ds::devmodeField("fLZW").offset,
                    protocol = ds::devmodeField("fOutputProtocol").offset;
    std::vector<CompressionVariant> variants;
    for (LONG c : {0, 2, 3, 4, 5})
        variants.push_back({c <= 3 ? 0 : 1, "iJPEGCompression=" + std::to_string(c), {{jpeg, c}}, c == 3 || c == 4});
    variants.push_back({2, "fLZW=0", {{lzw, 0}}, false});
    variants.push_back({2, "fOutputProtocol=0", {{protocol, 0}}, false});
    variants.push_back({2, "fLZW=0 fOutputProtocol=0", {{lzw, 0}, {protocol, 0}}, false});
    return variants;
}

class SampleDocumentCompression : public SampleDocument, public ::testing::WithParamInterface<int> {};

// The pages drawn as images (the image page; the gradients, which go out
// as images) under every image compression, without and with page
// compression, in the binary and the ASCII protocol, equal the default's
// within what DCT coding changes; every other page equals it exactly.
TEST_P(SampleDocumentCompression, PrintsTheSameImagesAsTheDefault) {
    const std::string defaultJob = print({});
    const std::vector<ColourPage> defaults = render(defaultJob);
    ASSERT_EQ(defaults.size(), static_cast<size_t>(kSamplePages));
    for (const CompressionVariant& v : compressionVariants()) {
        if (v.share != GetParam()) continue;
        SCOPED_TRACE(v.what);
        const std::string job = print(v.sets);
        ASSERT_FALSE(job.empty());
        EXPECT_NE(job, defaultJob) << "the setting changes the job";
        const std::vector<ColourPage> pages = render(job);
        ASSERT_EQ(pages.size(), defaults.size());
        for (int p = 1; p <= kSamplePages; ++p) {
            const Difference d = difference(pages[p - 1], defaults[p - 1]);
            if (p != kImagePage && p != kGradientPage) {
                EXPECT_EQ(d.largest, 0) << "page " << p;
                continue;
            }
            EXPECT_LE(d.largest, (v.lowQuality ? 8 : 4) * kDctTolerance) << "page " << p;
            EXPECT_LE(d.share, v.lowQuality ? 0.01 : 0.002) << "page " << p;
        }
        if (!v.lowQuality) expectImagePage(PrintedPage{pages[kImagePage - 1], geometry});
    }
}

INSTANTIATE_TEST_SUITE_P(Shares, SampleDocumentCompression, ::testing::Range(0, kCompressionShares),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Share" + std::to_string(info.param + 1) + "Of" + std::to_string(kCompressionShares);
                         });

// With every page saved and restored (fDSC 2), each page taken alone by
// psselect renders as that page of the whole job.
TEST_F(SampleDocument, EachPageAloneRendersAsInTheWholeJob) {
    const std::string whole = print({{ds::devmodeField("fDSC").offset, 2}});
    ASSERT_FALSE(whole.empty());
    EXPECT_EQ(dscStructureFaults(whole), std::vector<std::string>{});
    const fs::path in = scratch / "whole.ps";
    std::ofstream(in, std::ios::binary) << whole;
    std::vector<std::string> jobs{whole};
    for (int page = 1; page <= kSamplePages; ++page) {
        const fs::path out = scratch / ("page-" + std::to_string(page) + ".ps");
        int status = 0;
        const std::string messages =
            runCommand("psselect -q -p" + std::to_string(page) + " '" + in.string() + "' '" + out.string() + "'", status);
        ASSERT_EQ(status, 0) << messages;
        jobs.push_back(readFile(out));
    }
    const JobBatch batch = ghostscriptJobs(jobs, scratch);
    ASSERT_EQ(batch.jobs.size(), jobs.size()) << batch.output;
    const Rendering& job = batch.jobs[0].handled;
    ASSERT_EQ(job.pageImages.size(), static_cast<size_t>(kSamplePages)) << job.output;
    for (int page = 1; page <= kSamplePages; ++page) {
        const Rendering& alone = batch.jobs[page].handled;
        EXPECT_EQ(alone.status, 0) << "page " << page << ": " << alone.output;
        ASSERT_EQ(alone.pageImages.size(), 1u) << "page " << page;
        EXPECT_TRUE(alone.pageImages[0] == job.pageImages[page - 1]) << "page " << page;
    }
}

// The faces the sample prints in are installed: a missing one is named on
// its page instead of being replaced, and this test fails.
TEST_F(SampleDocument, EveryFaceOfTheSampleIsInstalled) {
    HDC dc = CreateDCW(nullptr, kPrinter, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    for (const char16_t* face : kSampleTextFaces) EXPECT_TRUE(faceInstalled(dc, face)) << dx::utf16ToUtf8(face);
    DeleteDC(dc);
}

// A box of pixels: left, top, right and bottom, inclusive.
struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool empty() const { return right < left; }
};

// The ink box FreeType gives a string of DejaVu Sans at an em of `em`
// device pixels, its origin at device (x, baseline), in 150-dpi pixels.
Box freeTypeBox(const std::u16string& text, int em, int x, int baseline, const PrintedPage& page) {
    Box box;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0) return box;
    if (FT_New_Face(library, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &face) == 0 &&
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em)) == 0) {
        long pen = 0;  // 26.6
        long left = 1L << 40, top = -(1L << 40), right = -(1L << 40), bottom = 1L << 40;
        for (char16_t c : text) {
            if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) != 0) continue;
            FT_BBox b;
            FT_Outline_Get_CBox(&face->glyph->outline, &b);
            if (b.xMax > b.xMin) {
                left = std::min(left, pen + b.xMin), right = std::max(right, pen + b.xMax);
                top = std::max(top, static_cast<long>(b.yMax)), bottom = std::min(bottom, static_cast<long>(b.yMin));
            }
            pen += face->glyph->advance.x;
        }
        box = {page.pixelX(x + static_cast<int>(left / 64)), page.pixelY(baseline - static_cast<int>(top / 64)),
               page.pixelX(x + static_cast<int>((right + 63) / 64)) - 1, page.pixelY(baseline - static_cast<int>(bottom / 64)) - 1};
    }
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(library);
    return box;
}

// The ink inside a box grown by `margin` pixels.
Box inkBox(const PrintedPage& page, const Box& around, int margin) {
    Box ink;
    for (int y = around.top - margin; y <= around.bottom + margin; ++y) {
        for (int x = around.left - margin; x <= around.right + margin; ++x) {
            if (page.greyAtPixel(x, y) >= 160) continue;
            ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x), std::max(ink.bottom, y)};
        }
    }
    return ink;
}

// Each line of the text page's sizes prints its ink where FreeType puts
// the string's glyphs, within 2 pixels at 150 dpi.
TEST_F(SampleDocument, TextInksWhereFreeTypePutsItsGlyphs) {
    const std::string job = print({});
    ASSERT_FALSE(job.empty());
    const std::vector<ColourPage> pages = render(job);
    ASSERT_EQ(pages.size(), static_cast<size_t>(kSamplePages));
    const PrintedPage page{pages[kTextPage - 1], geometry};
    constexpr int kTolerance = 2;
    const int dpi = geometry.dpi;
    for (const SampleTextLine& l : kSampleSizeLines) {
        SCOPED_TRACE(dx::utf16ToUtf8(l.text));
        const Box expected = freeTypeBox(l.text, l.height * dpi / 100, 100 * dpi / 100, l.baseline * dpi / 100, page);
        ASSERT_FALSE(expected.empty());
        const Box ink = inkBox(page, expected, kTolerance + 1);
        ASSERT_FALSE(ink.empty()) << "no ink";
        EXPECT_NEAR(ink.left, expected.left, kTolerance);
        EXPECT_NEAR(ink.top, expected.top, kTolerance);
        EXPECT_NEAR(ink.right, expected.right, kTolerance);
        EXPECT_NEAR(ink.bottom, expected.bottom, kTolerance);
    }
}

// TrueType faces sent as Type 42 fonts (download format 2) print the sample
// as the default's Type 1 and Type 3 fonts do, but for a small share of
// pixels: Ghostscript fills the two font types' outlines by its own rules.
TEST_F(SampleDocument, Type42FontsPrintTheSampleAsTheDefaultFontsDo) {
    // Uncompressed, so that the fonts' types can be read.
    constexpr DWORD lzw = ds::devmodeField("fLZW").offset;
    const std::string defaultJob = print({{lzw, 0}});
    const std::string type42Job = print({{lzw, 0}, {ds::devmodeField("iDSDownloadFontFmt").offset, 2}});
    EXPECT_NE(type42Job.find("/FontType 42"), std::string::npos);
    EXPECT_EQ(defaultJob.find("/FontType 42"), std::string::npos);
    const std::vector<ColourPage> defaults = render(defaultJob), pages = render(type42Job);
    ASSERT_EQ(pages.size(), defaults.size());
    for (size_t p = 0; p < pages.size(); ++p) {
        // Measured: 0.9 % of the text page's samples, 0.4 % of the title's,
        // under 0.06 % of a page whose only text is its caption.
        const bool textPage = static_cast<int>(p) + 1 == kTextPage, titlePage = static_cast<int>(p) + 1 == kTitlePage;
        EXPECT_LE(difference(pages[p], defaults[p]).share, textPage ? 0.02 : titlePage ? 0.008 : 0.002) << "page " << p + 1;
    }
}

// Every font program the sample downloads, in the default formats (Type 1
// and Type 3, big fonts under Type 0 composites) and as Type 42, taken out
// of the job and read again: by t1utils' t1disasm and fontTools for Type 1,
// fontTools against the installed face for Type 42, each glyph entry of a
// Type 3 font, and each composite's sub-fonts (font_programs.py).
TEST_F(SampleDocument, EveryFontProgramOfTheJobReadsBack) {
    if (!dxtest::haveTool("t1disasm")) GTEST_SKIP() << "t1utils is not installed";
    // Uncompressed, so that the font programs can be read.
    constexpr DWORD lzw = ds::devmodeField("fLZW").offset, format = ds::devmodeField("iDSDownloadFontFmt").offset;
    const struct {
        const char* name;
        std::vector<PrivateSetting> sets;
        std::vector<std::string> kinds;
    } jobs[] = {
        {"default", {{lzw, 0}}, {"Type1", "Type3", "Type0"}},
        {"type42", {{lzw, 0}, {format, 2}}, {"Type42", "Type0"}},
    };
    for (const auto& job : jobs) {
        SCOPED_TRACE(job.name);
        const std::string postScript = print(job.sets);
        ASSERT_FALSE(postScript.empty());
        const fs::path file = scratch / (std::string(job.name) + ".ps"), programs = scratch / job.name;
        std::ofstream(file, std::ios::binary) << postScript;
        fs::create_directories(programs);
        int status = 0;
        const std::string said = runCommand(std::string(FONT_PYTHON) + " " + FONT_PROGRAMS + " " + TYPE42_ORACLE + " '" +
                                                file.string() + "' '" + programs.string() + "'",
                                            status);
        EXPECT_EQ(status, 0) << said;
        std::map<std::string, int> fonts;
        std::istringstream lines(said);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string name, kind, verdict;
            words >> name >> kind >> verdict;
            EXPECT_EQ(verdict, "ok") << line;
            ++fonts[kind];
        }
        for (const std::string& kind : job.kinds) EXPECT_GT(fonts[kind], 0) << kind << "\n" << said;
    }
}

}  // namespace
}  // namespace dorvax::e2e
