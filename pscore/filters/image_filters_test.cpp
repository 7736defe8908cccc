/*
 * Tests how images are matched to encoding flags and how those flags become stages. Table-driven
 * cases check the flags for a given method, the row size in bytes, and the full choice from the
 * model's compression table. Two further tests push real stages over a capturing device: one
 * decodes the output again, the other checks that a failed push restores the stack.
 */
#include "filters/image_filters.h"

#include <settings/setting_codes.h>
#include <settingstest/test_host.h>

#include <gtest/gtest.h>

#include <limits>

#include "filters/test_support.h"

namespace pscore {
namespace {

using namespace pscore::testing;

TEST(ImageFilters, MethodsToFlagsAndProcedures) {
    // Among the cases, the unknown method 7 falls back to run length, and quoting leaves the
    // procedure at 2. In an open stretch method 3 yields 0x80 & 0x77 = 0, without ASCII85 although
    // the protocol is 1, while DCT survives.
    struct Case {
        LONG protocol;
        LONG stretchOpen;
        LONG method;
        LONG bits;
        BOOL andOp;
        DWORD flags;
        LONG proc;
    } cases[] = {
        {0, 0, 1, 24, FALSE, kImageDct, 4},
        {0, 0, 1, 24, TRUE, kImageRunLength, 2},
        {1, 0, 1, 1, FALSE, kImageRunLength | kImageAscii85, 3},
        {1, 0, 2, 8, FALSE, kImageLzw | kImageAscii85, 9},
        {0, 0, 3, 8, FALSE, kImageFlate, 6},
        {1, 0, 4, 8, FALSE, kImageAscii85, 1},
        {2, 0, 4, 8, FALSE, kImageQuoting, 0},
        {3, 0, 7, 8, FALSE, kImageRunLength | kImageQuoting, 2},
        {1, 1, 3, 8, FALSE, 0, 0},
        {1, 1, 2, 8, FALSE, 0, 0},
        {1, 1, 1, 8, FALSE, kImageDct, 4},
    };
    for (const Case& c : cases) {
        PdlPdev pdev{};
        pdev.iOutputProtocol = c.protocol;
        pdev.fStretchOpen = c.stretchOpen;
        DWORD flags = pdlImageFlagsForMethod(&pdev, c.method, c.bits, c.andOp);
        EXPECT_EQ(flags, c.flags) << c.protocol << " " << c.method;
        EXPECT_EQ(pdlImageProcIndex(flags), c.proc);
    }
}

TEST(ImageFilters, RowBytesOfPackedPixels) {
    constexpr LONG kMaxLong = std::numeric_limits<LONG>::max();
    // 799 one-bit pixels round up to 100 bytes, 33 pixels at 24 bits are exactly 99, and the
    // largest LONG at 32 bits is capped, not wrapped.
    const struct {
        LONG pixels, bits, bytes;
    } cases[] = {{0, 8, 0}, {-5, 8, 0}, {1, 1, 1}, {8, 1, 1}, {9, 1, 2}, {799, 1, 100}, {33, 24, 99},
                 {34, 24, 102}, {3, 4, 2}, {kMaxLong, 32, kMaxLong}};
    for (const auto& c : cases) EXPECT_EQ(pdlImageRowBytes(c.pixels, c.bits), c.bytes) << c.pixels << " " << c.bits;
}

// The image's method from the shipped compression table of the model
// (iBitmapCompression selects the row), then its flags.
TEST(ImageFilters, EncodingFromTheModelsCompressionTable) {
    // The limits are in bytes, not pixels: at 1 bit, 792 pixels are 99 bytes and 799 are 100,
    // either side of table 1's limit. For table 2, 34 pixels at 24 bits make 102 bytes, and 100
    // rows make 10200, above 10000; 800 one-bit pixels by 100 rows reach exactly 10000, but the
    // depth rules DCT out.
    struct Case {
        LONG table, pixels, rows, bits;
        DWORD jobFlags;
        LONG protocol, stretchOpen, compressBitmaps;
        DWORD flags;
    } cases[] = {
        // 0: never compressed.
        {0, 5000, 5000, 8, 0, 0, 0, 1, 0},
        // 1: none below 100 row bytes, else method 0 (RunLength).
        {1, 99, 500, 8, 0, 0, 0, 1, 0},
        {1, 100, 500, 8, 0, 0, 0, 1, kImageRunLength},
        {1, 792, 500, 1, 0, 0, 0, 1, 0},
        {1, 799, 500, 1, 0, 0, 0, 1, kImageRunLength},
        {1, 33, 500, 24, 0, 0, 0, 1, 0},
        {1, 34, 500, 24, 0, 0, 0, 1, kImageRunLength},
        // 2: RunLength below 10000 image bytes, else method 1 (DCT from 8 bits
        // without an AND raster operation, else RunLength).
        {2, 100, 99, 8, 0, 0, 0, 1, kImageRunLength},
        {2, 100, 100, 8, 0, 0, 0, 1, kImageDct},
        {2, 34, 100, 24, 0, 0, 0, 1, kImageDct},
        {2, 100, 100, 8, kImageAndRasterOp, 0, 0, 1, kImageRunLength},
        {2, 800, 100, 1, 0, 0, 0, 1, kImageRunLength},
        // 3: none below 100 row bytes, else method 2 (LZW).
        {3, 99, 500, 8, 0, 0, 0, 1, 0},
        {3, 100, 500, 8, 0, 0, 0, 1, kImageLzw},
        // The transport joins; an open stretch drops LZW and the transport.
        {3, 100, 500, 8, 0, 1, 0, 1, kImageLzw | kImageAscii85},
        {3, 100, 500, 8, 0, 3, 0, 1, kImageLzw | kImageQuoting},
        {3, 100, 500, 8, 0, 1, 1, 1, 0},
        {1, 99, 500, 8, 0, 1, 0, 1, kImageAscii85},
        // No such row: fCompressBitmaps decides between method 0 and 4.
        {4, 100, 500, 8, 0, 0, 0, 1, kImageRunLength},
        {4, 100, 500, 8, 0, 0, 0, 0, 0},
        {-1, 100, 500, 8, 0, 1, 0, 0, kImageAscii85},
    };
    // pdev points to the host's objects, so the host is declared first and outlives it.
    ds::test::TestHost host(0);
    PdlPdev pdev{};
    pdev.prefix.pHostObject = &host.host();
    pdev.prefix.pDevmode = host.defaults();
    for (const Case& c : cases) {
        // Each setting and pdev field that a case varies is written again on each pass, since host
        // and pdev are shared by all cases.
        host.view().write32(ds::devmodeCode("iBitmapCompression"), c.table);
        host.view().write32(dsGetSettingCode(1110), c.compressBitmaps);
        pdev.flags = c.jobFlags;
        pdev.iOutputProtocol = c.protocol;
        pdev.fStretchOpen = c.stretchOpen;
        EXPECT_EQ(pdlImageEncoding(&pdev, c.pixels, c.rows, c.bits), c.flags)
            << "table " << c.table << ", " << c.pixels << " x " << c.rows << " at " << c.bits;
    }
}

TEST(ImageFilters, PushedStagesEncodeInOrder) {
    CapturePdev p;
    // Starts false so that true can only come from the call; the failure test below starts from
    // true.
    bool pushed = false;
    FilterStage* mark = pdlPushImageFilters(&p.pdev, kImageAscii85 | kImageLzw, nullptr, pushed);
    ASSERT_TRUE(pushed);
    Bytes data = sampleData(20000, 12);
    ASSERT_TRUE(p.write(data));
    ASSERT_TRUE(pdlPopFilters(&p.pdev, mark));
    // Undone in reverse: LZW was on top and took the data first, ASCII85 wrote the final text.
    std::optional<Bytes> inner = ascii85Decode(textOf(p.captured));
    ASSERT_TRUE(inner.has_value());
    EXPECT_EQ(lzwDecode(*inner), data);
}

TEST(ImageFilters, AStageThatCannotBeSetUpLeavesTheStackAsItWas) {
    CapturePdev p;
    FilterStage* before = p.pdev.pFilterTop;
    bool pushed = true;
    // DCT without parameters cannot be set up; the ASCII85 stage goes again.
    FilterStage* mark = pdlPushImageFilters(&p.pdev, kImageAscii85 | kImageDct, nullptr, pushed);
    EXPECT_FALSE(pushed);
    // The answer is the old top even on failure, so only pushed tells the caller what happened.
    EXPECT_EQ(mark, before);
    EXPECT_EQ(p.pdev.pFilterTop, before);
}

}  // namespace
}  // namespace pscore
