// Bitmap chunks: the two run-length codes byte for byte, and every depth
// through tiles and back.
#include <journal/bitmap_code.h>

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using namespace journal;
using Bytes = std::vector<BYTE>;

// One chunk through one of the run-length encoders.
Bytes coded(void (*encode)(std::span<const BYTE>, ByteWriter&), const Bytes& chunk) {
    // Twice the chunk plus two leaves room for control bytes in the cases here; a single byte, for
    // instance, codes to at most two. The vector is then cut to what was written.
    Bytes out(chunk.size() * 2 + 2);
    ByteWriter w(out);
    encode(chunk, w);
    out.resize(w.position());
    return out;
}
Bytes byteRuns(const Bytes& chunk) { return coded(encodeByteRuns, chunk); }
Bytes nibbleRuns(const Bytes& chunk) { return coded(encodeNibbleRuns, chunk); }
Bytes repeated(std::size_t n, BYTE b) { return Bytes(n, b); }
Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct CodeCase {
    const char* name;
    Bytes chunk;
    Bytes coded;
};

TEST(ByteRunCode, GoldenChunks) {
    // All 128 bytes differ, so no repeat can interrupt the literal.
    const Bytes literal128 = [] {
        Bytes b;
        for (int i = 0; i < 128; ++i) b.push_back(static_cast<BYTE>(i));
        return b;
    }();
    // A control byte up to 0x7F announces that many plus one literal bytes. From 0x80 on, the next
    // byte is repeated 257 minus the control times: 0xFE gives 3, 0x81 gives 128 and 0x80 gives
    // 129, the longest repeat. That is why 130 equal bytes leave one over, which follows as a
    // literal of one.
    const std::vector<CodeCase> cases = {
        {"three zeros", {0, 0, 0}, {0xFE, 0x00}},
        {"two equal stay literal", {7, 7}, {0x01, 7, 7}},
        {"literal closed by a repeat", {1, 2, 5, 5, 5}, {0x01, 1, 2, 0xFE, 5}},
        {"repeat of 129", repeated(129, 9), {0x80, 9}},
        {"repeat of 130: one byte left over", repeated(130, 9), {0x80, 9, 0x00, 9}},
        {"repeat of 128", repeated(128, 4), {0x81, 4}},
        {"literal of 128", literal128, concat({{0x7F}, literal128})},
        {"literal of 129", concat({literal128, {200}}), concat({{0x7F}, literal128, {0x00, 200}})},
    };
    for (const CodeCase& c : cases) EXPECT_EQ(byteRuns(c.chunk), c.coded) << c.name;
}

TEST(NibbleRunCode, GoldenChunks) {
    // The top two bits of the control byte choose the form. 0x00 starts a literal, 0x40 values
    // packed two to a byte with the first in the low nibble, and 0xC0 a run of zeros; in these
    // three the low six bits hold the count minus one. So 0x41 0xF1 is two values, 1 and -1, and
    // 0xC4 is five zeros. With 0x80 the control byte carries one small value itself, as 0x83 does
    // for 3. Counts end at 64, so 65 zeros need a second control byte.
    const std::vector<CodeCase> cases = {
        {"two small values packed", {1, 0xFF}, {0x41, 0xF1}},
        {"single value mid-chunk", {3, 0x50}, {0x83, 0x00, 0x50}},
        {"a literal takes a small value after it", {0x50, 3}, {0x01, 0x50, 0x03}},
        {"single value at the end", {0x50, 0, 0, 3}, {0x00, 0x50, 0xC1, 0x40, 0x03}},
        {"zero run", repeated(5, 0), {0xC4}},
        {"zero run of 64", repeated(64, 0), {0xFF}},
        {"zero run of 65", repeated(65, 0), {0xFF, 0xC0}},
        {"zero run of 200", repeated(200, 0), {0xFF, 0xFF, 0xFF, 0xC7}},
        {"a last zero alone", {0}, {0xC0}},
        {"packed run stops before three zeros", {1, 2, 0, 0, 0}, {0x41, 0x21, 0xC2}},
        {"literal stops before four small values", {0x50, 0x60, 1, 2, 3, 4}, {0x01, 0x50, 0x60, 0x43, 0x21, 0x43}},
        {"literal keeps three small values", {0x50, 1, 2, 3, 0x60}, {0x04, 0x50, 1, 2, 3, 0x60}},
        {"literal stops before two zeros", {0x50, 0, 0}, {0x00, 0x50, 0xC1}},
        {"packed run of 65", repeated(65, 1), concat({{0x7F}, repeated(32, 0x11), {0x40, 0x01}})},
    };
    for (const CodeCase& c : cases) EXPECT_EQ(nibbleRuns(c.chunk), c.coded) << c.name;
}

TEST(ByteRunCode, DecodesIntoThePreviousRow) {
    // Three zeros XORed into a row leave it as it was.
    Bytes row = {5, 6, 7};
    const Bytes coded = {0xFE, 0x00};
    ByteReader in(coded);
    ASSERT_TRUE(decodeXorRuns(in, row));
    EXPECT_EQ(row, (Bytes{5, 6, 7}));
}

TEST(NibbleRunCode, RunningValueCarries) {
    // o = 2: s = 1 then 1 + (-1) = 0.
    Bytes row = {10, 10};
    const Bytes coded = {0x41, 0xF1};
    ByteReader in(coded);
    ASSERT_TRUE(decodeNibbleDelta(in, row));
    // What is added to the row is the running sum, not the stored nibble: 10 + 1 = 11, then 10 + 0
    // = 10.
    EXPECT_EQ(row, (Bytes{11, 10}));
}

TEST(RunLengthCodes, RefuseRunsPastTheRowOrTheData) {
    struct Bad {
        const char* name;
        bool nibble;
        Bytes coded;
        std::size_t row;
    };
    // Each case breaks one limit. 0xFD asks for 257 - 253 = 4 repeats in a row of 3, 0xC5 for six
    // zeros in a row of 2, and 0x43 for four packed values, which need two data bytes where the
    // last packed case has one.
    const std::vector<Bad> cases = {
        {"literal past the row", false, {0x03, 1, 2, 3, 4}, 3},
        {"repeat past the row", false, {0xFD, 1}, 3},
        {"literal past the data", false, {0x05, 1}, 6},
        {"no data", false, {}, 1},
        {"nibble literal past the row", true, {0x03, 1, 2, 3, 4}, 2},
        {"nibble zero run past the row", true, {0xC5}, 2},
        {"packed past the row", true, {0x43, 0x11, 0x11}, 3},
        {"packed past the data", true, {0x43, 0x11}, 4},
        {"nibble no data", true, {}, 1},
    };
    for (const Bad& c : cases) {
        // The row's length is the limit the decoders must respect, so it is set per case.
        Bytes row(c.row);
        ByteReader in(c.coded);
        EXPECT_FALSE(c.nibble ? decodeNibbleDelta(in, row) : decodeXorRuns(in, row)) << c.name;
    }
}

// A photo-like bitmap with runs: zero runs over 64, runs of 3, 128, 129 and
// odd packed counts.
Bytes testBits(const TileLayout& layout, std::size_t stride, unsigned seed) {
    std::mt19937 random(seed);
    Bytes bits(stride * layout.rows);
    for (std::size_t r = 0; r < layout.rows; ++r) {
        BYTE* row = bits.data() + r * stride;
        for (std::size_t i = 0; i < stride; ++i) {
            // Zones are 97 bytes wide and move on by one every 31 rows, so repeated rows and
            // changes of pattern both occur within a tile. Byte 100 of row 40 is in zone 1 + 1 = 2
            // and gets 100 / 129 = 0. Zones 4 and 5 are plain noise, which hardly compresses.
            const std::size_t zone = (i / 97 + r / 31) % 6;
            row[i] = zone == 0   ? 0
                     : zone == 1 ? static_cast<BYTE>(random() % 3)
                     : zone == 2 ? static_cast<BYTE>(i / 129)
                     : zone == 3 ? static_cast<BYTE>((i % 7 == 0) ? 200 : 3)
                                 : static_cast<BYTE>(random());
        }
    }
    return bits;
}

struct Depth {
    DWORD width, rows, bitsPerPixel;
};

Bytes encode(const TileLayout& layout, const Bytes& bits, std::size_t stride, PlaneOrder order) {
    Bytes coded(maxCodedBytes(layout));
    ByteWriter w(coded);
    // EXPECT is used because ASSERT would need a function that returns void. On failure the caller
    // still gets whatever was written.
    EXPECT_TRUE(encodeBitmap(layout, bits, stride, order, w));
    coded.resize(w.position());
    return coded;
}

TEST(BitmapCode, EveryDepthRoundTripsWithPartialTiles) {
    const std::vector<Depth> depths = {{300, 300, 1}, {1000, 70, 1}, {300, 300, 4}, {300, 300, 8},
                                       {300, 300, 16}, {300, 300, 24}, {300, 300, 32}, {1, 1, 24}, {257, 3, 8}};
    for (const Depth& d : depths) {
        const TileLayout layout{d.width, d.rows, d.bitsPerPixel};
        const std::size_t stride = layout.stride();
        // testBits fills the padding as well, so a comparison of whole strides would fail where a
        // row has padding.
        const Bytes bits = testBits(layout, stride, d.width * 7 + d.bitsPerPixel);
        const Bytes coded = encode(layout, bits, stride, PlaneOrder::kByteOrder);
        Bytes decoded(stride * d.rows);
        ASSERT_TRUE(decodeBitmap(layout, coded, decoded)) << d.width << " x " << d.rows << " at " << d.bitsPerPixel;
        // Padding past a row's last byte is not coded.
        const std::size_t rowBytes = (std::size_t{d.width} * d.bitsPerPixel + 7) / 8;
        // The compared length rounds up to whole bytes: 300 pixels at 1 bit give 38 bytes, the
        // last one with four unused bits that must survive too.
        for (std::size_t r = 0; r < d.rows; ++r)
            ASSERT_TRUE(std::equal(bits.begin() + r * stride, bits.begin() + r * stride + rowBytes,
                                   decoded.begin() + r * stride))
                << d.bitsPerPixel << " bits, row " << r;
        // 16 and 32 bits are stored raw and cannot shrink. The bitmaps of one and three rows are
        // left out because they offer few earlier rows to match.
        if (d.bitsPerPixel != 16 && d.bitsPerPixel != 32 && d.rows > 10) {
            EXPECT_LT(coded.size(), bits.size()) << d.bitsPerPixel;
        }
    }
}

TEST(BitmapCode, OneBitTilesAre512Wide) {
    const TileLayout layout{1000, 1, 1};
    EXPECT_EQ(layout.tilesAcross(), 2u);
    // The second tile holds the remaining 1000 - 512 = 488 pixels, which are 61 bytes, and starts
    // at byte 512 / 8 = 64.
    EXPECT_EQ(layout.chunkBytes(1), 61u);
    EXPECT_EQ(layout.columnByte(1), 64u);
}

TEST(BitmapCode, ReversedPlanesExchangeRedAndBlue) {
    const TileLayout layout{2, 2, 24};
    const Bytes bits = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    const Bytes coded = encode(layout, bits, 8, PlaneOrder::kReversed);
    Bytes decoded(16);
    ASSERT_TRUE(decodeBitmap(layout, coded, decoded));
    // The decoder is not told the order. It puts the first stored plane at byte 0 of each pixel,
    // so 1, 2, 3 comes back as 3, 2, 1.
    EXPECT_EQ(decoded, (Bytes{3, 2, 1, 6, 5, 4, 0, 0, 9, 8, 7, 12, 11, 10, 0, 0}));
}

TEST(BitmapCode, PlanesOfARowAreStoredWhole) {
    // Two pixels b0 g0 r0 b1 g1 r1 code as the planes {b0, b1}, {g0, g1}, {r0, r1}.
    const TileLayout layout{2, 1, 24};
    // There is no row above, so the values are coded as they are, each minus the one before it,
    // also across planes: 0x11 - 0x10 = 1, then 0x20 - 0x11 = 0x0F.
    const Bytes bits = {0x10, 0x20, 0x30, 0x11, 0x21, 0x31, 0, 0};
    const Bytes coded = encode(layout, bits, 8, PlaneOrder::kByteOrder);
    // Stored deltas 0x10, 1, 0x0F, 1, 0x0F, 1: one literal run.
    EXPECT_EQ(coded, (Bytes{0x05, 0x10, 0x01, 0x0F, 0x01, 0x0F, 0x01}));
}

TEST(BitmapCode, RefusesShortDataAndForeignDepths) {
    const TileLayout layout{300, 300, 8};
    const Bytes bits = testBits(layout, layout.stride(), 3);
    Bytes coded = encode(layout, bits, layout.stride(), PlaneOrder::kByteOrder);
    Bytes decoded(layout.stride() * 300);
    // One missing byte is enough: the last chunk runs out of data and the whole decode fails.
    coded.resize(coded.size() - 1);
    EXPECT_FALSE(decodeBitmap(layout, coded, decoded));
    EXPECT_FALSE(decodeBitmap({10, 10, 2}, coded, decoded));
    Bytes small(10);
    // Ten bytes cannot hold 300 rows; the decoder checks this before it reads any coded data.
    EXPECT_FALSE(decodeBitmap(layout, coded, small));
    // More rows than coded bytes could ever give is refused at once.
    EXPECT_FALSE(decodeBitmap({1, 0x7FFFFFFF, 8}, Bytes(100), decoded));
}

}  // namespace
