/*
 * Checks a bounds-checked cursor over a span of bytes: typed reads in both byte orders, skipping,
 * alignment, sub-readers by offset or window, and 16-bit text. The shared array holds each
 * position plus one, so an expected number shows which bytes were taken and in what order. The
 * recurring rule is that failure sticks: after a request past the end, ok() stays false and later
 * reads give zeros.
 */
#include <dx/byte_reader.h>

#include <gtest/gtest.h>

#include <array>
#include <limits>

namespace {

constexpr std::array<BYTE, 8> kBytes = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};

TEST(ByteReader, ReadsLittleEndianInOrder) {
    dx::ByteReader in(kBytes);
    EXPECT_EQ(in.read<WORD>(), 0x0201);
    EXPECT_EQ(in.read<DWORD>(), 0x06050403u);
    EXPECT_EQ(in.read<BYTE>(), 0x07);
    EXPECT_EQ(in.position(), 7u);
    EXPECT_EQ(in.remaining(), 1u);
    EXPECT_TRUE(in.ok());
}

TEST(ByteReader, ReadsBigEndian) {
    dx::ByteReader in(kBytes);
    EXPECT_EQ(in.readBigEndian<WORD>(), 0x0102);
    EXPECT_EQ(in.readBigEndian<DWORD>(), 0x03040506u);
    EXPECT_EQ(in.readBigEndian<SHORT>(), 0x0708);
    EXPECT_TRUE(in.atEnd());
    EXPECT_TRUE(in.ok());
}

TEST(ByteReader, ReadsSignedValuesAndFloats) {
    // FE FF is 0xFFFE, or -2 as a signed 16-bit value; 00 00 80 3F is 0x3F800000, the IEEE bits of
    // 1.0f.
    constexpr std::array<BYTE, 6> bytes = {0xFE, 0xFF, 0x00, 0x00, 0x80, 0x3F};
    dx::ByteReader in(bytes);
    EXPECT_EQ(in.read<SHORT>(), -2);
    EXPECT_EQ(in.read<float>(), 1.0f);
    EXPECT_TRUE(in.ok());
}

TEST(ByteReader, AReadPastTheEndFailsAndStaysFailed) {
    dx::ByteReader in(kBytes);
    in.skip(6);
    EXPECT_EQ(in.read<DWORD>(), 0u);
    EXPECT_FALSE(in.ok());
    EXPECT_EQ(in.read<BYTE>(), 0);  // two bytes were left, but the reader stays failed
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_TRUE(in.atEnd());
    EXPECT_TRUE(in.rest().empty());
}

TEST(ByteReader, ArraysAreCheckedForOverflow) {
    dx::ByteReader in(kBytes);
    EXPECT_EQ(in.array(2, 4).size(), 8u);
    dx::ByteReader huge(kBytes);
    // The count is 2^63, so times 2 the product wraps to 0 in 64 bits and would look like an empty
    // array that fits.
    EXPECT_TRUE(huge.array(std::numeric_limits<std::uint64_t>::max() / 2 + 1, 2).empty());
    EXPECT_FALSE(huge.ok());
}

TEST(ByteReader, AlignsToUnitsFromTheStart) {
    dx::ByteReader in(kBytes);
    in.skip(1);
    in.align(4);
    EXPECT_EQ(in.position(), 4u);
    in.align(4);
    EXPECT_EQ(in.position(), 4u);
    in.skip(3);
    // Position 7 rounds up to 8, exactly the end, which is still a valid position.
    in.align(4);
    EXPECT_EQ(in.position(), 8u);
    in.skip(0);
    EXPECT_TRUE(in.ok());
    dx::ByteReader shortOne(std::span<const BYTE>(kBytes).first(6));
    shortOne.skip(5);
    // Position 5 rounds up to 8, but this reader has only 6 bytes.
    shortOne.align(4);
    EXPECT_FALSE(shortOne.ok());
}

TEST(ByteReader, ReachesIntoTheBytesByOffset) {
    const dx::ByteReader file(kBytes);
    dx::ByteReader from = file.at(6);
    EXPECT_EQ(from.position(), 6u);
    EXPECT_EQ(from.read<WORD>(), 0x0807);
    EXPECT_TRUE(from.ok());
    // An offset equal to the size is allowed and leaves nothing to read; 9 is the first bad one.
    EXPECT_TRUE(file.at(8).ok());
    EXPECT_FALSE(file.at(9).ok());
    EXPECT_FALSE(file.at(std::numeric_limits<std::uint64_t>::max()).ok());
    EXPECT_EQ(file.position(), 0u);
}

TEST(ByteReader, AWindowHoldsExactlyItsBytes) {
    const dx::ByteReader file(kBytes);
    dx::ByteReader table = file.window(2, 4);
    EXPECT_EQ(table.size(), 4u);
    EXPECT_EQ(table.read<DWORD>(), 0x06050403u);
    EXPECT_TRUE(table.atEnd());
    EXPECT_EQ(table.read<BYTE>(), 0);
    EXPECT_FALSE(table.ok());
    EXPECT_TRUE(file.window(8, 0).ok());
    EXPECT_FALSE(file.window(4, 5).ok());
    // Cut to 32 bits, this offset plus length would come to 7 and seem to fit.
    EXPECT_FALSE(file.window(0xFFFFFFFFull, 0xFFFFFFFFull + 9).ok());
    EXPECT_TRUE(file.holds(0, 8));
    // 1 plus the largest 64-bit value wraps to 0, so a plain sum would pass.
    EXPECT_FALSE(file.holds(1, std::numeric_limits<std::uint64_t>::max()));
}

TEST(ByteReader, AFailedReaderGivesFailedOnes) {
    dx::ByteReader in(kBytes);
    in.fail();
    EXPECT_FALSE(in.at(0).ok());
    EXPECT_FALSE(in.window(0, 1).ok());
    EXPECT_TRUE(in.bytes(0).empty());
}

TEST(ByteReader, ReadsTextUpToItsNul) {
    constexpr std::array<BYTE, 8> bytes = {'h', 0, 'i', 0, 0, 0, 'x', 0};
    dx::ByteReader in(bytes);
    EXPECT_EQ(in.readText16(), u"hi");
    EXPECT_EQ(in.position(), 6u);
    EXPECT_TRUE(in.ok());
    EXPECT_EQ(in.readText16(), u"x");  // runs to the end without a NUL
    EXPECT_FALSE(in.ok());
    dx::ByteReader odd(std::span<const BYTE>(bytes).first(3));
    EXPECT_EQ(odd.readText16(), u"h");  // the odd byte is no unit
    EXPECT_FALSE(odd.ok());
}

static_assert([] {
    constexpr std::array<BYTE, 2> two = {0x34, 0x12};
    dx::ByteReader in(two);
    return in.read<WORD>() == 0x1234 && in.ok();
}());

}  // namespace
