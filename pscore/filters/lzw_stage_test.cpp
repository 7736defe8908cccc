/*
 * Checks the LZW stage by pushing it over a capturing device, writing data in pieces and reading
 * the result with the tests' own decoder, or with Ghostscript where it is installed. Some tests
 * compare only the decoded bytes; others look at the individual codes and their widths. The data
 * is either mixed sample data or a sequence without repeated pairs, which fills the table fastest.
 */
#include <gtest/gtest.h>

#include "filters/lzw_encoder.h"
#include "filters/test_support.h"

namespace pscore {
namespace {

using namespace pscore::testing;

// The result is read after the pop, because closing the stage is what writes the pending prefix
// and the end code.
Bytes lzwEncode(const Bytes& data, size_t piece = 1 << 20) {
    CapturePdev p;
    FilterStage* mark = pdlPushFilter(&p.pdev, kFilterLzw, nullptr);
    EXPECT_TRUE(pdlPushed(&p.pdev, mark));
    EXPECT_TRUE(p.writeInPieces(data, piece));
    EXPECT_TRUE(pdlPopFilters(&p.pdev, mark));
    return p.captured;
}

// When decoding fails, the codes read up to that point are still returned, so the caller's checks
// run as well.
std::vector<LzwCode> codesOf(const Bytes& encoded) {
    std::vector<LzwCode> codes;
    EXPECT_TRUE(lzwDecode(encoded, &codes).has_value());
    return codes;
}

// The clear code is written with the first byte, so without data none appears.
TEST(LzwStage, NoDataIsTheEndCodeAlone) {
    Bytes out = lzwEncode({});
    // 257 in 9 bits: 1000 0000 1, padded.
    EXPECT_EQ(out, (Bytes{0x80, 0x80}));
}

TEST(LzwStage, OneByteIsClearByteEnd) {
    std::vector<LzwCode> codes = codesOf(lzwEncode({0x41}));
    ASSERT_EQ(codes.size(), 3u);
    EXPECT_EQ(codes[0].code, 256);
    EXPECT_EQ(codes[1].code, 0x41);
    EXPECT_EQ(codes[2].code, 257);
    for (const LzwCode& c : codes) EXPECT_EQ(c.width, 9);
}

// Bytes that never repeat a pair add one entry per code, so entry k is added
// by the (k - 257)th code after the clear.
Bytes pairFreeData(size_t size) {
    // Gives 0 1 0 2 0 3 and so on, up to 65280 bytes. Bytes are added in twos, so an odd size
    // yields one more.
    Bytes out;
    for (int a = 0; a < 256 && out.size() < size; ++a) {
        for (int b = a + 1; b < 256 && out.size() < size; ++b) {
            out.push_back(static_cast<BYTE>(a));
            out.push_back(static_cast<BYTE>(b));
        }
    }
    return out;
}

TEST(LzwStage, WidthsGrowAtTheirEntriesAndTheTableRestarts) {
    Bytes data = sampleData(300000, 3);
    std::vector<LzwCode> codes = codesOf(lzwEncode(data));
    // Walk the codes as the encoder numbered its entries.
    int next = 258;
    bool sawRestart = false;
    for (size_t i = 0; i < codes.size(); ++i) {
        const LzwCode& c = codes[i];
        if (c.code == 256) {
            // The clear that opens the stream has 9 bits; a later one comes only when the table is
            // full, at 12.
            if (i > 0) {
                EXPECT_EQ(c.width, 12);
                sawRestart = true;
            }
            next = 258;  // the first code after a clear is written while 258 is the next entry
            continue;
        }
        if (c.code == 257) break;
        // The code written while 511 is the next entry still has 9 bits; the one after it has 10.
        int expected = next <= 511 ? 9 : next <= 1023 ? 10 : next <= 2047 ? 11 : 12;
        EXPECT_EQ(c.width, expected) << "code " << i << " with next entry " << next;
        ++next;
    }
    // Without a restart in the data, the check of the 12-bit clear would never have run.
    EXPECT_TRUE(sawRestart);
}

TEST(LzwStage, DecodesBackWhateverTheWriteSizes) {
    for (size_t size : {size_t{1}, size_t{2}, size_t{510}, size_t{4096}, size_t{200000}}) {
        Bytes data = sampleData(size, static_cast<std::uint32_t>(size));
        for (size_t piece : {size_t{1}, size_t{17}, size_t{4096}, size_t{1} << 20}) {
            // Leaves out just the 200000 bytes written one at a time.
            if (size > 5000 && piece < 17) continue;
            EXPECT_EQ(lzwDecode(lzwEncode(data, piece)), data) << size << " in pieces of " << piece;
        }
    }
    Bytes pairs = pairFreeData(20000);
    EXPECT_EQ(lzwDecode(lzwEncode(pairs)), pairs);
}

TEST(LzwStage, EveryEndingWidthDecodes) {
    // Data lengths that end the stream around each width change.
    Bytes pairs = pairFreeData(30000);
    for (size_t n = 500; n < 4200; n += 1) {
        if (!(n % 512 < 8 || n % 512 > 504 || n % 1024 < 8 || n % 1024 > 1016)) continue;
        Bytes data(pairs.begin(), pairs.begin() + static_cast<long>(n));
        ASSERT_EQ(lzwDecode(lzwEncode(data)), data) << n;
    }
}

TEST(LzwStage, GhostscriptDecodes) {
    if (!haveGhostscript()) GTEST_SKIP() << "gs not installed";
    // Size 0 checks that the reader accepts a stream holding the end code alone.
    for (size_t size : {size_t{0}, size_t{1}, size_t{100000}}) {
        Bytes data = sampleData(size, 11);
        Bytes program = digestProgram("/LZWDecode filter", lzwEncode(data, 999));
        EXPECT_EQ(digestLine(runGhostscript(program)), adlerDigest(data)) << size;
    }
    Bytes pairs = pairFreeData(30000);
    EXPECT_EQ(digestLine(runGhostscript(digestProgram("/LZWDecode filter", lzwEncode(pairs)))), adlerDigest(pairs));
}

}  // namespace
}  // namespace pscore
