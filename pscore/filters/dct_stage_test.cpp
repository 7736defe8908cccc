/*
 * Tests the JPEG-encoding stage through the filter stack's own push, write and pop calls. encode
 * pushes the stage over a capturing device, feeds it pixels in pieces of a chosen size and pops
 * it. The output is then either decoded with libjpeg and compared within a tolerance, or matched
 * byte for byte against a JPEG that referenceJpeg makes directly. Other cases feed partial,
 * surplus or missing rows and check which step reports the failure.
 */
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "filters/test_support.h"

namespace pscore {
namespace {

using namespace pscore::testing;

// Rows are packed without padding and samples are interleaved by component. The values form a
// smooth ramp that keeps JPEG loss small: x 3, y 2, component 1 gives 6 + 2 + 20 = 28. The widest
// image used here, 100 x 17 in colour, peaks at 198 + 16 + 40 = 254, so no sample wraps.
Bytes image(DWORD width, DWORD height, DWORD components) {
    Bytes pixels;
    for (DWORD y = 0; y < height; ++y) {
        for (DWORD x = 0; x < width; ++x) {
            for (DWORD c = 0; c < components; ++c) pixels.push_back(static_cast<BYTE>(x * 2 + y + c * 20));
        }
    }
    return pixels;
}

struct Decoded {
    DWORD width = 0, height = 0, components = 0;
    Bytes pixels;
};

std::optional<Decoded> jpegDecode(const Bytes& data) {
    jpeg_decompress_struct d{};
    jpeg_error_mgr err{};
    d.err = jpeg_std_error(&err);
    // libjpeg's default handler ends the process, and a replacement must not return; the throw
    // reaches the catch below, which turns a bad stream into nullopt.
    err.error_exit = [](j_common_ptr) { throw 1; };
    Decoded out;
    try {
        jpeg_create_decompress(&d);
        jpeg_mem_src(&d, data.data(), static_cast<unsigned long>(data.size()));
        jpeg_read_header(&d, TRUE);
        jpeg_start_decompress(&d);
        // The output sizes are settled by jpeg_start_decompress, so they are read, and the row
        // buffer sized, only after it.
        out.width = d.output_width;
        out.height = d.output_height;
        out.components = static_cast<DWORD>(d.output_components);
        Bytes row(out.width * out.components);
        while (d.output_scanline < d.output_height) {
            JSAMPROW r = row.data();
            jpeg_read_scanlines(&d, &r, 1);
            out.pixels.insert(out.pixels.end(), row.begin(), row.end());
        }
        jpeg_finish_decompress(&d);
    } catch (int) {
        jpeg_destroy_decompress(&d);
        return std::nullopt;
    }
    jpeg_destroy_decompress(&d);
    return out;
}

// Only the common length is compared and empty input gives 0, so callers must check the sizes
// separately.
int maxDifference(const Bytes& a, const Bytes& b) {
    int worst = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) worst = std::max(worst, std::abs(int{a[i]} - int{b[i]}));
    return worst;
}

struct DctRun {
    bool pushed = false, wrote = false, closed = false;
    Bytes output;
};

// Any step not reached stays false in the result: a refused push returns at once with no output.
DctRun encode(const DctParams& params, const Bytes& pixels, size_t piece) {
    CapturePdev p;
    DctRun run;
    FilterStage* mark = pdlPushFilter(&p.pdev, kFilterDct, &params);
    run.pushed = pdlPushed(&p.pdev, mark);
    if (!run.pushed) return run;
    run.wrote = p.writeInPieces(pixels, piece);
    run.closed = pdlPopFilters(&p.pdev, mark);
    // Taken after the pop, because closing the stage still writes the end of the JPEG.
    run.output = p.captured;
    return run;
}

TEST(DctStage, WholeRowsEncodeAJpegThatDecodesClose) {
    for (DWORD colour : {0u, 1u}) {
        DctParams params{64, 48, colour, 90, 0, 0};
        DWORD components = colour ? 3 : 1;
        Bytes pixels = image(64, 48, components);
        DctRun run = encode(params, pixels, 64 * components * 5);
        ASSERT_TRUE(run.pushed && run.wrote && run.closed);
        std::optional<Decoded> back = jpegDecode(run.output);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->width, 64u);
        EXPECT_EQ(back->height, 48u);
        EXPECT_EQ(back->components, components);
        EXPECT_LT(maxDifference(back->pixels, pixels), 40);
        // The Adobe marker is written.
        EXPECT_NE(std::search(run.output.begin(), run.output.end(), std::begin("Adobe"), std::end("Adobe") - 1),
                  run.output.end());
    }
}

// The library's own encoding of the rows, one scanline a call, with the
// stage's settings: what the stage must write byte for byte.
Bytes referenceJpeg(const DctParams& p, const Bytes& pixels) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = p.width;
    c.image_height = p.height;
    c.input_components = p.colour ? 3 : 1;
    c.in_color_space = p.colour ? JCS_RGB : JCS_GRAYSCALE;
    // The defaults depend on in_color_space, so that is set first; they also overwrite quality,
    // DCT method, smoothing and the Adobe marker, so those follow.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, p.quality, TRUE);
    c.dct_method = p.fastDct ? JDCT_IFAST : JDCT_ISLOW;
    c.smoothing_factor = p.smoothing;
    c.write_Adobe_marker = TRUE;
    jpeg_start_compress(&c, TRUE);
    const size_t rowBytes = static_cast<size_t>(p.width) * c.input_components;
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + c.next_scanline * rowBytes);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    // jpeg_mem_dest allocates the buffer itself, and out and size are final only after
    // jpeg_finish_compress. Destroying the compressor does not release it, hence the free after
    // the copy.
    Bytes jpeg(out, out + size);
    jpeg_destroy_compress(&c);
    std::free(out);
    return jpeg;
}

TEST(DctStage, RowsInAnyWholePiecesEncodeAsTheLibraryDoesRowByRow) {
    // The sizes lie on and off the 8-sample block edge, so partial blocks at the right and bottom
    // are covered too.
    struct Size {
        DWORD width, height;
    } sizes[] = {{1, 1}, {7, 3}, {8, 8}, {13, 11}, {64, 9}, {100, 17}, {9, 16}};
    for (const Size& size : sizes) {
        for (DWORD colour : {0u, 1u}) {
            for (const DctParams& settings : {DctParams{0, 0, 0, 100, 0, 0}, DctParams{0, 0, 0, 50, 1, 0},
                                              DctParams{0, 0, 0, 80, 0, 20}}) {
                DctParams params = settings;
                params.width = size.width;
                params.height = size.height;
                params.colour = colour;
                const DWORD components = colour ? 3 : 1;
                Bytes pixels = image(size.width, size.height, components);
                const Bytes expected = referenceJpeg(params, pixels);
                // 40 exceeds the tallest image, 17 rows, so that run hands over everything in one
                // write.
                for (DWORD rowsAWrite : {1u, 5u, 40u}) {
                    DctRun run = encode(params, pixels, static_cast<size_t>(size.width) * components * rowsAWrite);
                    ASSERT_TRUE(run.pushed && run.wrote && run.closed);
                    EXPECT_TRUE(run.output == expected)
                        << size.width << "x" << size.height << " colour " << colour << " quality " << params.quality
                        << " smoothing " << params.smoothing << " rows a write " << rowsAWrite;
                }
            }
        }
    }
}

TEST(DctStage, ARowAndAHalfFailsTheWriteAndTheClose) {
    DctParams params{10, 4, 0, 75, 1, 0};
    Bytes pixels = image(10, 4, 1);
    // 10 bytes make one grey row, so 15 are a row and a half.
    pixels.resize(15);
    DctRun run = encode(params, pixels, 15);
    ASSERT_TRUE(run.pushed);
    EXPECT_FALSE(run.wrote);
    EXPECT_FALSE(run.closed);
}

TEST(DctStage, MoreRowsThanAnnouncedOrTooFewFail) {
    DctParams params{8, 2, 0, 75, 0, 0};
    DctRun tooMany = encode(params, image(8, 3, 1), 1 << 20);
    EXPECT_FALSE(tooMany.wrote);
    EXPECT_FALSE(tooMany.closed);
    // A missing row can only be noticed at the close, so the write of 8 bytes succeeds.
    DctRun tooFew = encode(params, image(8, 1, 1), 1 << 20);
    EXPECT_TRUE(tooFew.wrote);
    EXPECT_FALSE(tooFew.closed);
}

TEST(DctStage, ParametersTheLibraryCannotTakeAreNotPushed) {
    EXPECT_FALSE(encode(DctParams{0, 10, 0, 75, 0, 0}, {}, 1).pushed);
    EXPECT_FALSE(encode(DctParams{10, 10, 0, 101, 0, 0}, {}, 1).pushed);
}

TEST(DctStage, GhostscriptDecodesTheImageData) {
    if (!haveGhostscript()) GTEST_SKIP() << "gs not installed";
    DctParams params{40, 30, 1, 100, 0, 0};
    Bytes pixels = image(40, 30, 3);
    DctRun run = encode(params, pixels, 120);
    ASSERT_TRUE(run.closed);
    std::optional<Decoded> reference = jpegDecode(run.output);
    ASSERT_TRUE(reference.has_value());
    // Only the text before the first space is compared, the decoded byte count: 40 x 30 x 3 =
    // 3600.
    std::string line = digestLine(runGhostscript(digestProgram("/DCTDecode filter", run.output)));
    // Ghostscript's decoder may round differently from libjpeg's; the size must match exactly.
    EXPECT_EQ(line.substr(0, line.find(' ')), std::to_string(40 * 30 * 3));
}

}  // namespace
}  // namespace pscore
