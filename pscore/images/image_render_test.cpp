// Images rendered by Ghostscript: every source format on a colour and a grey
// page, in every encoding with and without ASCII85, each source pixel a
// block of rendered pixels whose colour is computed here from the source.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "filters/image_filters.h"
#include "images/image_parts.h"
#include "images/image_test_support.h"

namespace pscore {
namespace {

using testing::ImagePdev;
using testing::TestBitmap;
using testing::TestXlate;
using Rgb = std::array<BYTE, 3>;

constexpr LONG kWidth = 13, kHeight = 5, kBlock = 6;
// A cell is 84 by 36 pixels: the image's 78 by 30 and a gap of 6, so neighbouring images do not
// touch.
constexpr LONG kCellWidth = kWidth * kBlock + 6, kCellHeight = kHeight * kBlock + 6;

// Red is in the low byte, as in a COLORREF: 0x0000FF is pure red and 0xFF8000 is red 0, green 128,
// blue 255.
Rgb rgbOf(ULONG c) { return {static_cast<BYTE>(c), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c >> 16)}; }

// Smooth colours: DCT keeps them within its tolerance.
Rgb smooth(LONG x, LONG y) {
    // The largest values are 240, 170 and 200, so nothing wraps within 13 by 5 pixels.
    return {static_cast<BYTE>(20 * x), static_cast<BYTE>(40 * y + 10), static_cast<BYTE>(200 - 10 * x)};
}

// A source bitmap, its translation and the colour each pixel stands for.
struct Source {
    std::unique_ptr<TestBitmap> bitmap;
    // May be empty; the image is then emitted with a null XLATEOBJ.
    std::unique_ptr<TestXlate> xlate;
    // The first bitmap column the image reads. The coordinates given to colour count from this
    // column, not from the bitmap's edge.
    LONG originX = 0;
    std::function<Rgb(LONG, LONG)> colour;
};

std::vector<ULONG> rampPalette(int n, ULONG (*f)(int)) {
    std::vector<ULONG> p;
    for (int i = 0; i < n; ++i) p.push_back(f(i));
    return p;
}

// A 24- or 32-bit source of the smooth colours, each pixel packed by pack;
// translated from a palette of mode, or untranslated for mode 0.
Source deep(ULONG format, LONG bpp, ULONG mode, ULONG (*pack)(Rgb)) {
    Source s;
    s.bitmap = std::make_unique<TestBitmap>(format, bpp, kWidth, kHeight, mode != PAL_RGB);
    // The byte order that pack produces has to agree with mode, because the expected colours are
    // the smooth ones whatever the mode.
    if (mode) s.xlate = std::make_unique<TestXlate>(mode, std::vector<ULONG>{});
    for (LONG y = 0; y < kHeight; ++y)
        for (LONG x = 0; x < kWidth; ++x) s.bitmap->set(x, y, pack(smooth(x, y)));
    s.colour = smooth;
    return s;
}

struct Format {
    const char* name;
    std::function<Source()> make;
};

Source oneBit(std::vector<ULONG> palette, LONG originX) {
    Source s;
    s.originX = originX;
    // The bitmap is wider by originX, so the 13 columns read end exactly at its right edge. With
    // originX 3 each row starts at bit 3 of its first byte and spans 2 bytes, which sends it
    // through the bit shift.
    s.bitmap = std::make_unique<TestBitmap>(BMF_1BPP, 1, kWidth + originX, kHeight, false);
    s.xlate = std::make_unique<TestXlate>(PAL_INDEXED, palette);
    // Row 0 repeats 1 0 0 1 0. The term 3 * y gives each of the five rows a different phase, so no
    // row equals the one before it and the emitter cannot reuse a converted row.
    auto bit = [](LONG x, LONG y) -> ULONG { return (x * 7 + y * 3) % 5 < 2 ? 1 : 0; };
    for (LONG y = 0; y < kHeight; ++y)
        for (LONG x = 0; x < kWidth; ++x) s.bitmap->set(x + originX, y, bit(x, y));
    // Palette and pattern are captured by value, as the function is called long after this one has
    // returned.
    s.colour = [palette, bit](LONG x, LONG y) { return rgbOf(palette[bit(x, y)]); };
    return s;
}

// Each entry is a maker, not a finished source, because a source is built anew for each encoding
// and then moved away.
const Format kFormats[] = {
    {"1 bit black and white", [] { return oneBit({0x000000, 0xFFFFFF}, 0); }},
    {"1 bit two colours", [] { return oneBit({0x0000FF, 0xFF8000}, 0); }},
    {"1 bit at x = 3", [] { return oneBit({0x00C000, 0x400040}, 3); }},
    {"4 bits", [] {
         Source s;
         s.bitmap = std::make_unique<TestBitmap>(BMF_4BPP, 4, kWidth, kHeight);
         // Red rises and green falls with the index while blue wraps: entry 15 is 240, 15, 88. A
         // wrong index or swapped components therefore show as a wrong colour.
         auto palette = rampPalette(16, [](int i) { return static_cast<ULONG>(i * 16 | (255 - i * 16) << 8 | (i * 40 & 255) << 16); });
         s.xlate = std::make_unique<TestXlate>(PAL_INDEXED, palette);
         for (LONG y = 0; y < kHeight; ++y)
             for (LONG x = 0; x < kWidth; ++x) s.bitmap->set(x, y, static_cast<ULONG>((x + 3 * y) % 16));
         s.colour = [palette](LONG x, LONG y) { return rgbOf(palette[(x + 3 * y) % 16]); };
         return s;
     }},
    {"8 bits palette", [] {
         Source s;
         s.bitmap = std::make_unique<TestBitmap>(BMF_8BPP, 8, kWidth, kHeight, false);
         // Not an identity ramp, for example entry 100 is 100, 155, 188, so the colour setup
         // leaves DCT for RunLength with this source.
         auto palette = rampPalette(256, [](int i) { return static_cast<ULONG>(i | (255 - i) << 8 | (i * 7 & 255) << 16); });
         s.xlate = std::make_unique<TestXlate>(PAL_INDEXED, palette);
         for (LONG y = 0; y < kHeight; ++y)
             for (LONG x = 0; x < kWidth; ++x) s.bitmap->set(x, y, static_cast<ULONG>((x * 19 + y * 53) & 255));
         s.colour = [palette](LONG x, LONG y) { return rgbOf(palette[(x * 19 + y * 53) & 255]); };
         return s;
     }},
    {"8 bits grey", [] {
         Source s;
         s.bitmap = std::make_unique<TestBitmap>(BMF_8BPP, 8, kWidth, kHeight);
         // The levels reach 224 at the last pixel and do not wrap. With no translation the sample
         // is itself the grey level, so this 8-bit source can stay with DCT.
         for (LONG y = 0; y < kHeight; ++y)
             for (LONG x = 0; x < kWidth; ++x) s.bitmap->set(x, y, static_cast<ULONG>(12 * x + 20 * y));
         s.colour = [](LONG x, LONG y) {
             const BYTE v = static_cast<BYTE>(12 * x + 20 * y);
             return Rgb{v, v, v};
         };
         return s;
     }},
    {"16 bits 5-6-5", [] {
         Source s;
         s.bitmap = std::make_unique<TestBitmap>(BMF_16BPP, 16, kWidth, kHeight);
         s.xlate = std::make_unique<TestXlate>(PAL_BITFIELDS, std::vector<ULONG>{}, 0xF800, 0x07E0, 0x001F);
         // Each field stays in its range: red is at most 24 of 31, green at most 50 of 63, and
         // blue goes from 31 down to 7.
         auto value = [](LONG x, LONG y) { return static_cast<ULONG>((2 * x) << 11 | (12 * y + 2) << 5 | (31 - 2 * x)); };
         for (LONG y = 0; y < kHeight; ++y)
             for (LONG x = 0; x < kWidth; ++x) s.bitmap->set(x, y, value(x, y));
         // The colour function keeps this raw pointer, so the translation must live until the
         // pixels are compared. Moving the Source does not move the object its unique_ptr holds.
         XLATEOBJ* xo = s.xlate->xo();
         s.colour = [xo, value](LONG x, LONG y) { return rgbOf(XLATEOBJ_iXlate(xo, value(x, y))); };
         return s;
     }},
    {"24 bits BGR", [] { return deep(BMF_24BPP, 24, PAL_BGR, [](Rgb c) { return ULONG(c[2] | c[1] << 8 | c[0] << 16); }); }},
    {"24 bits RGB", [] { return deep(BMF_24BPP, 24, PAL_RGB, [](Rgb c) { return ULONG(c[0] | c[1] << 8 | c[2] << 16); }); }},
    {"24 bits untranslated", [] { return deep(BMF_24BPP, 24, 0, [](Rgb c) { return ULONG(c[0] | c[1] << 8 | c[2] << 16); }); }},
    {"32 bits BGR",
     [] { return deep(BMF_32BPP, 32, PAL_BGR, [](Rgb c) { return 0xA5000000u | c[2] | c[1] << 8 | ULONG(c[0]) << 16; }); }},
    {"32 bits untranslated",
     [] { return deep(BMF_32BPP, 32, 0, [](Rgb c) { return 0x5A000000u | c[0] | c[1] << 8 | ULONG(c[2]) << 16; }); }},
};

struct Encoding {
    const char* name;
    LONG method;  // of the model's compression table: 4 none, 0 RunLength, 2 LZW, 3 Flate, 1 DCT
};
constexpr Encoding kEncodings[] = {{"none", 4}, {"RunLength", 0}, {"LZW", 2}, {"Flate", 3}, {"DCT", 1}};

// What the comparison needs once the images are written: where each one lies, its expected colours
// and whether DCT loss is allowed.
struct Placed {
    std::string name;
    LONG left, top;
    std::function<Rgb(LONG, LONG)> colour;
    bool dct;
};

// Pure red becomes 77 * 255 >> 8 = 76. On a grey page this must match the rendered level exactly
// wherever DCT is not used.
BYTE greyOf(const Rgb& c) { return static_cast<BYTE>((77 * c[0] + 151 * c[1] + 28 * c[2]) >> 8); }

// Writes 12 formats by 5 encodings, with and without ASCII85, as 120 images into one job, renders
// it once and then compares the pixels. Sharing one PDEV also shows whether an image leaves the
// output fit for the next. It returns void because the fatal assertions and the skip return from
// it.
void renderEveryFormat(bool colourPage) {
    ImagePdev t(colourPage);
    t.storeCode(ds::devmodeCode("iJPEGCompression"), 0);  // quality 100
    std::vector<Placed> placed;
    // Keeps the sources alive to the end of the function, as a 16-bit colour function still calls
    // its translation during the comparison.
    std::vector<Source> sources;
    int index = 0;
    for (const Format& f : kFormats) {
        for (const Encoding& e : kEncodings) {
            for (bool ascii85 : {false, true}) {
                Source s = f.make();
                const LONG bits = s.bitmap->bitsPerPixel;
                // The same depth rule as in pdlEmitImage, repeated because the encoding is set
                // here and not chosen by the data's size.
                const LONG depth = bits < 16 ? bits : colourPage ? 24 : 8;
                // Set before the flags are chosen and the image is emitted, as both calls get it
                // through the PDEV.
                t.pdev.iOutputProtocol = ascii85 ? 1 : 0;
                // The emitter takes this by value, so a switch to RunLength in the colour setup is
                // not seen here. The dct flag below has to work that case out again.
                DWORD encoding = pdlImageFlagsForMethod(&t.pdev, e.method, depth, FALSE);
                // Ten images to a row, and each format makes ten, so a row holds one format. Index
                // 37 lies at left 4 + 7 * 84 = 592 and top 4 + 3 * 36 = 112.
                const LONG left = 4 + (index % 10) * kCellWidth, top = 4 + (index / 10) * kCellHeight;
                const RECTL destination{left, top, left + kWidth * kBlock, top + kHeight * kBlock};
                const POINTL origin{s.originX, 0};
                const std::string name = std::string(f.name) + ", " + e.name + (ascii85 ? ", ASCII85" : "");
                ASSERT_TRUE(pdlEmitImageEncoded(&t.pdev, &s.bitmap->so, kWidth, kHeight, origin, destination,
                                                s.xlate ? s.xlate->xo() : nullptr, encoding))
                    << name;
                // The encoding after the colour setup: a palette that is not a ramp leaves DCT.
                const bool dct = (encoding & kImageDct) && !(bits == 8 && s.xlate);
                placed.push_back({name, left, top, s.colour, dct});
                // Moved only after its colour function has been copied into placed.
                sources.push_back(std::move(s));
                ++index;
            }
        }
    }
    // The row count is rounded up: 120 images make 12 rows, for a page of 848 by 440 pixels.
    const LONG pageWidth = 8 + 10 * kCellWidth, pageHeight = 8 + (index + 9) / 10 * kCellHeight;
    const std::string job = testing::imageProlog(colourPage, pageWidth, pageHeight) + t.text() + "showpage\n";
    std::string log;
    auto raster = testing::render(job, pageWidth, pageHeight, &log);
    if (!raster && !testing::ghostscriptInstalled()) GTEST_SKIP() << "Ghostscript is not installed";
    ASSERT_TRUE(raster) << log;
    for (const Placed& p : placed) {
        // Counted for each image, so one bad image gives at most three failures and does not hide
        // the others.
        int bad = 0;
        for (LONG y = 0; y < kHeight && bad < 3; ++y) {
            for (LONG x = 0; x < kWidth && bad < 3; ++x) {
                Rgb want = p.colour(x, y);
                // The raster has three components on a grey page too, so the grey level is
                // expected in each.
                if (!colourPage) want.fill(greyOf(want));
                // Samples 3 pixels into the 6-pixel block, away from its edges, where rounding or
                // a neighbour could show.
                const Rgb got = raster->at(p.left + x * kBlock + kBlock / 2, p.top + y * kBlock + kBlock / 2);
                const int tolerance = p.dct ? 24 : 0;
                for (int k = 0; k < 3; ++k) {
                    if (std::abs(int(got[k]) - int(want[k])) > tolerance) {
                        ADD_FAILURE() << p.name << (colourPage ? ", colour" : ", grey") << " at " << x << "," << y
                                      << " component " << k << ": " << int(got[k]) << " for " << int(want[k]);
                        ++bad;
                        break;
                    }
                }
            }
        }
    }
    // Checked last and without stopping, so that wrong pixels are reported by image name even when
    // the interpreter has also written messages.
    EXPECT_EQ(log, "");
}

TEST(ImageRender, EveryFormatAndEncodingOnAColourPage) { renderEveryFormat(true); }
TEST(ImageRender, EveryFormatAndEncodingOnAGreyPage) { renderEveryFormat(false); }

}  // namespace
}  // namespace pscore
