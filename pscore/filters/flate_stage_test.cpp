/*
 * Tests the Flate stage by inflating its output, by comparing it byte for byte with what zlib's
 * one-shot compress2 makes of the same data, and by having Ghostscript decode it from under
 * ASCII85. flateEncode is the common path: push, write in pieces, pop, then take what was
 * captured.
 */
#include <gtest/gtest.h>

#include "filters/test_support.h"

#include <algorithm>
#include <vector>

namespace pscore {
namespace {

using namespace pscore::testing;

Bytes flateEncode(const Bytes& data, LONG level, size_t piece = 1 << 20) {
    CapturePdev p;
    const FlateParams params{level};
    FilterStage* mark = pdlPushFilter(&p.pdev, kFilterFlate, &params);
    EXPECT_TRUE(pdlPushed(&p.pdev, mark));
    EXPECT_TRUE(p.writeInPieces(data, piece));
    EXPECT_TRUE(pdlPopFilters(&p.pdev, mark));
    // Complete only after the pop: the close deflates what is still held and ends the stream.
    return p.captured;
}

Bytes rawZlib(const Bytes& data, int level) {
    // compressBound gives room for the worst case; compress2 then lowers size to the bytes used.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    Bytes out(size);
    EXPECT_EQ(compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), level), Z_OK);
    out.resize(size);
    return out;
}

TEST(FlateStage, InflatesBack) {
    // Size 0 gives the stage no data, so the close alone must make a valid empty stream.
    for (size_t size : {size_t{0}, size_t{1}, size_t{8192}, size_t{300000}}) {
        Bytes data = sampleData(size, 21);
        for (size_t piece : {size_t{7}, size_t{1} << 20}) {
            EXPECT_EQ(inflateAll(flateEncode(data, 6, piece)), data) << size;
        }
    }
}

// Writes cut in a repeating run of sizes, about the stage's input block
// (4096) as well: the stream is zlib's own of the whole, byte for byte.
TEST(FlateStage, TheStreamDoesNotDependOnHowTheWritesAreCut) {
    const Bytes data = sampleData(70000, 13);
    const Bytes whole = rawZlib(data, Z_DEFAULT_COMPRESSION);
    // 4096 then 1 fills the input block exactly and then overflows it by a byte; 9000 is larger
    // than the block and goes to deflate directly.
    const std::vector<std::vector<size_t>> cuts = {
        {1}, {7}, {4095}, {4096}, {4097}, {9000}, {3, 4093, 1, 5000, 4096, 12}, {4096, 1, 4095, 8193}};
    for (const std::vector<size_t>& cut : cuts) {
        CapturePdev p;
        FilterStage* mark = pdlPushFilter(&p.pdev, kFilterFlate, nullptr);
        ASSERT_TRUE(pdlPushed(&p.pdev, mark));
        size_t at = 0;
        for (size_t i = 0; at < data.size(); ++i) {
            const size_t n = std::min(cut[i % cut.size()], data.size() - at);
            ASSERT_TRUE(pdlTopWrite(&p.pdev, data.data() + at, static_cast<DWORD>(n)));
            at += n;
        }
        ASSERT_TRUE(pdlPopFilters(&p.pdev, mark));
        EXPECT_EQ(p.captured, whole) << cut.size() << " sizes from " << cut[0];
    }
}

TEST(FlateStage, LevelsOutsideOneToNineAreTheDefault) {
    Bytes data = sampleData(50000, 4);
    struct Case {
        LONG level;
        int zlibLevel;
    } cases[] = {{0, Z_DEFAULT_COMPRESSION}, {10, Z_DEFAULT_COMPRESSION}, {-3, Z_DEFAULT_COMPRESSION}, {1, 1}, {9, 9}};
    // Level 0 means stored data to zlib itself, but here it takes the default like 10 and -3.
    for (const Case& c : cases) EXPECT_EQ(flateEncode(data, c.level), rawZlib(data, c.zlibLevel)) << c.level;
}

TEST(FlateStage, GhostscriptDecodesUnderAscii85) {
    if (!haveGhostscript()) GTEST_SKIP() << "gs not installed";
    Bytes data = sampleData(120000, 8);
    CapturePdev p;
    // ASCII85 goes in first and so lies under Flate; its mark pops both, and the decoders are
    // named in the reverse order of encoding.
    FilterStage* mark = pdlPushFilter(&p.pdev, kFilterAscii85, nullptr);
    pdlPushFilter(&p.pdev, kFilterFlate, nullptr);
    ASSERT_TRUE(p.writeInPieces(data, 5000));
    ASSERT_TRUE(pdlPopFilters(&p.pdev, mark));
    Bytes program = digestProgram("/ASCII85Decode filter /FlateDecode filter", p.captured);
    EXPECT_EQ(digestLine(runGhostscript(program)), adlerDigest(data));
}

}  // namespace
}  // namespace pscore
