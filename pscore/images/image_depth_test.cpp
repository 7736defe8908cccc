// Deep images by the page's colour mode: a grey page takes one sample a
// pixel and a colour page three, in the header, in the choice of encoding
// the model's table makes by the data's size, and in the rendering.
#include <gtest/gtest.h>

#include <cstdlib>

#include "filters/image_filters.h"
#include "images/image_test_support.h"
#include "images/image_writer.h"

namespace pscore {
namespace {

using testing::ImagePdev;
using testing::TestBitmap;
using testing::TestXlate;
using Rgb = std::array<BYTE, 3>;

// 60 x 60 pixels: 3600 bytes of grey samples, 10800 of colour ones, on
// each side of the 10000-byte limit where the shipped table (2) turns from
// RunLength to DCT.
constexpr LONG kSide = 60, kBlock = 2;
constexpr LONG kCompressionTable = 2;

// Over x and y from 0 to 59 red climbs to 236, green runs from 20 to 197 and blue falls to 122, so
// no component wraps in its BYTE. The small steps between neighbours keep DCT loss low.
Rgb smooth(LONG x, LONG y) { return {static_cast<BYTE>(4 * x), static_cast<BYTE>(3 * y + 20), static_cast<BYTE>(240 - 2 * x)}; }
// The weights add up to 256, so after the shift white stays 255 and equal components keep their
// level. The sum is worked out here, apart from the PDEV's weight tables, so the two can be
// compared.
BYTE greyOf(const Rgb& c) { return static_cast<BYTE>((77 * c[0] + 151 * c[1] + 28 * c[2]) >> 8); }

struct Deep {
    const char* name;
    ULONG format;
    LONG bpp;
};

TEST(ImageDepth, SamplesAPixelFollowThePagesColourMode) {
    const Deep sources[] = {{"16 bits", BMF_16BPP, 16}, {"24 bits", BMF_24BPP, 24}, {"32 bits", BMF_32BPP, 32}};
    for (bool colourPage : {false, true}) {
        for (const Deep& d : sources) {
            SCOPED_TRACE(std::string(d.name) + (colourPage ? " on a colour page" : " on a grey page"));
            ImagePdev t(colourPage);
            // Both codes must be stored before the image is emitted, since the encoding is chosen
            // and the DCT parameters are read from the PDEV during that call.
            t.storeCode(ds::devmodeCode("iBitmapCompression"), kCompressionTable);
            t.storeCode(ds::devmodeCode("iJPEGCompression"), 0);  // quality 100
            TestBitmap bitmap(d.format, d.bpp, kSide, kSide);
            // The 16-bit source needs a translation with its 5-6-5 masks, as the emitter refuses
            // 16 bits without an XLATEOBJ.
            std::unique_ptr<TestXlate> xlate = d.bpp == 16
                                                   ? std::make_unique<TestXlate>(PAL_BITFIELDS, std::vector<ULONG>{}, 0xF800, 0x07E0, 0x001F)
                                                   : std::make_unique<TestXlate>(PAL_BGR, std::vector<ULONG>{});
            std::vector<Rgb> colours;
            for (LONG y = 0; y < kSide; ++y) {
                for (LONG x = 0; x < kSide; ++x) {
                    Rgb c = smooth(x, y);
                    if (d.bpp == 16) {
                        // At x = 25, y = 10 the colour 100, 50, 190 packs to fields 12, 12 and 23,
                        // which is the value 24983.
                        const ULONG v = (c[0] >> 3) << 11 | (c[1] >> 2) << 5 | c[2] >> 3;
                        bitmap.set(x, y, v);
                        // Packing drops the low bits, so the expected colour is what the
                        // translation gives back, not the smooth colour itself.
                        const ULONG rgb = XLATEOBJ_iXlate(xlate->xo(), v);
                        c = {static_cast<BYTE>(rgb), static_cast<BYTE>(rgb >> 8), static_cast<BYTE>(rgb >> 16)};
                    } else {
                        bitmap.set(x, y, ULONG{c[2]} | ULONG{c[1]} << 8 | ULONG{c[0]} << 16);
                    }
                    colours.push_back(c);
                }
            }
            const RECTL destination{0, 0, kSide * kBlock, kSide * kBlock};
            const POINTL origin{0, 0};
            // The encoding is left to this call on purpose: it passes a depth of 8 on a grey page
            // and 24 on a colour page, which puts the data on either side of the limit.
            ASSERT_TRUE(pdlEmitImage(&t.pdev, &bitmap.so, kSide, kSide, &origin, &destination, xlate->xo()));
            const std::string text = t.text();
            // One grey sample a pixel, RunLength-coded; three colour samples, DCT-coded.
            const std::string header = colourPage ? "[0 1 0 1 0 1] 4 bi cCol\n" : "[0 1] 2 bi cGrey\n";
            EXPECT_NE(text.find("60 60 8 120 120 0 0 "), std::string::npos) << text.substr(0, 300);
            EXPECT_NE(text.find(header), std::string::npos) << text.substr(0, 300);
            const std::string job = testing::imageProlog(colourPage, kSide * kBlock, kSide * kBlock) + text + "showpage\n";
            std::string log;
            auto raster = testing::render(job, kSide * kBlock, kSide * kBlock, &log);
            // Only a missing Ghostscript skips, and that ends the whole test in its first case,
            // after the header checks. A render that fails with Ghostscript installed goes on to
            // the assertion.
            if (!raster && !testing::ghostscriptInstalled()) GTEST_SKIP() << "Ghostscript is not installed";
            ASSERT_TRUE(raster) << log;
            EXPECT_EQ(log, "");
            // RunLength gives back the exact bytes, so grey must match exactly; DCT is lossy.
            const int tolerance = colourPage ? 24 : 0;
            int bad = 0;
            for (LONG y = 0; y < kSide && bad < 3; ++y) {
                for (LONG x = 0; x < kSide && bad < 3; ++x) {
                    Rgb want = colours[static_cast<size_t>(y * kSide + x)];
                    if (!colourPage) want.fill(greyOf(want));
                    const Rgb got = raster->at(x * kBlock + kBlock / 2, y * kBlock + kBlock / 2);
                    for (int k = 0; k < 3; ++k) {
                        if (std::abs(int(got[k]) - int(want[k])) > tolerance) {
                            ADD_FAILURE() << "at " << x << "," << y << " component " << k << ": " << int(got[k])
                                          << " for " << int(want[k]);
                            ++bad;
                            break;
                        }
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace pscore
