// Turning coordinates, bitmaps, RLE data and brushes for pages drawn a
// quarter or half turn round.
#include "testing/dib_reference.h"
#include "drawing/turning.h"

#include <win/gdi_drawing.h>
#include <win/memory.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

using namespace player;
using player_test::Dib;

// Checks the turning functions against worked examples, a reference turn and hand-written RLE
// streams. The coordinate tests set up a PlayerContext through turnedContext, while the bitmap and
// brush tests pass the angle directly. Small helpers build a source bitmap, an RLE header or a
// packed pattern, and others compare a turned block with the expected picture. A block returned by
// a turning function belongs to the test, which hands it back to jpGlobalFree.
PlayerContext& turnedContext(PlayerContext& ctx, int angle, LONG pivot) {
    // The flags are overwritten as a whole. With the 90 degree bit clear, jpQuarterAngle answers
    // 270, so an angle other than 90 counts as 270 here.
    ctx.playFlags = kPlayQuarterTurn | (angle == 90 ? kPlayTurn90 : 0);
    ctx.rotationPivot = pivot;
    return ctx;
}

struct RectCase {
    int angle;
    RECT in, out;
};

// With pivot 99 at 270 degrees, {10, 20, 30, 60} gives left 99 - 60 = 39 and right 99 - 20 = 79,
// while top and bottom take 10 and 30 unchanged. The last two cases feed the same corners
// exchanged and must end in the same rectangles, which needs both swaps in jpTurnRect.
TEST(Coordinates, RectanglesTurnAroundThePivotAndStayNormalised) {
    const RectCase cases[] = {
        {90, {10, 20, 30, 60}, {20, 69, 60, 89}},
        {270, {10, 20, 30, 60}, {39, 10, 79, 30}},
        // Given upside down, still normalised afterwards.
        {90, {30, 60, 10, 20}, {20, 69, 60, 89}},
        {270, {30, 60, 10, 20}, {39, 10, 79, 30}},
    };
    for (const RectCase& c : cases) {
        PlayerContext ctx;
        const RECT r = jpTurnRect(turnedContext(ctx, c.angle, 99), c.in);
        EXPECT_EQ(r.left, c.out.left) << c.angle;
        EXPECT_EQ(r.top, c.out.top) << c.angle;
        EXPECT_EQ(r.right, c.out.right) << c.angle;
        EXPECT_EQ(r.bottom, c.out.bottom) << c.angle;
    }
}

// At 270 degrees the new x is 99 - 20 - 40 = 39: the box's height comes off as well, because its
// bottom edge becomes the left one. jpTurnBoxShort must agree with jpTurnBox in both directions.
TEST(Coordinates, BoxesExchangeTheirSides) {
    struct Case {
        int angle;
        Box in, out;
    } const cases[] = {
        {90, {10, 20, 30, 40}, {20, 59, 40, 30}},
        {270, {10, 20, 30, 40}, {39, 10, 40, 30}},
    };
    for (const Case& c : cases) {
        PlayerContext ctx;
        turnedContext(ctx, c.angle, 99);
        EXPECT_EQ(jpTurnBox(ctx, c.in), c.out) << c.angle;
        EXPECT_EQ(jpTurnBoxShort(ctx, c.in), c.out) << c.angle;
    }
}

TEST(Coordinates, PointsAndVectors) {
    PlayerContext ctx;
    turnedContext(ctx, 90, 4959);
    // A path point in sixteenths with the pivot in sixteenths.
    const POINT p = jpTurnPoint(ctx, {160, 320}, 4959 * 16);
    EXPECT_EQ(p.x, 320);
    // The pivot is 4959 * 16 = 79344 sixteenths, and 79344 - 160 = 79184. Passing the pivot of the
    // context unscaled would mix the two units.
    EXPECT_EQ(p.y, 79184);
    // A vector must ignore the pivot of 4959 set above, so only the axes change places and one
    // sign flips.
    const POINT v = jpTurnVector(ctx, {3, 5});
    EXPECT_EQ(v.x, 5);
    EXPECT_EQ(v.y, -3);
    turnedContext(ctx, 270, 4959);
    const POINT q = jpTurnPoint(ctx, {100, 200}, 4959);
    EXPECT_EQ(q.x, 4759);
    EXPECT_EQ(q.y, 100);
    const POINT w = jpTurnVector(ctx, {3, 5});
    EXPECT_EQ(w.x, -5);
    EXPECT_EQ(w.y, 3);
}

TEST(Coordinates, ValuesPastThe32BitRangeWrapInsteadOfOverflowing) {
    PlayerContext ctx;
    turnedContext(ctx, 90, INT_MAX);
    // INT_MAX - INT_MIN wraps to -1, and -1 - INT_MAX is exactly INT_MIN, so the wrapped top edge
    // can be compared as a plain number.
    const Box b = jpTurnBox(ctx, {INT_MIN, 0, INT_MAX, 1});
    EXPECT_EQ(b, (Box{0, INT_MIN, 1, INT_MAX}));
    // Negating INT_MIN in wrapping arithmetic gives INT_MIN again.
    const POINT v = jpTurnVector(ctx, {INT_MIN, 0});
    EXPECT_EQ(v.y, INT_MIN);
}

// Turns a DIB and compares it, header and every byte, with the reference.
void expectTurnedLikeTheReference(const Dib& source, int angle, const std::string& what) {
    BITMAPINFOHEADER turned{};
    DWORD bytes = 0;
    BYTE* out = jpTurnDib(source.bits, source.header(), turned, bytes, angle);
    ASSERT_NE(out, nullptr) << what;
    const Dib expected = player_test::turnedReference(source, angle);
    EXPECT_EQ(turned.biWidth, expected.width) << what;
    EXPECT_EQ(turned.biHeight, expected.height) << what;
    EXPECT_EQ(turned.biBitCount, source.bitsPerPixel) << what;
    EXPECT_EQ(turned.biCompression, BI_RGB) << what;
    EXPECT_EQ(turned.biSizeImage, 0u) << what;
    // The sizes must agree before memcmp reads that many bytes from both buffers.
    ASSERT_EQ(bytes, expected.bits.size()) << what;
    // The comparison takes in the row padding too, so it also fails when bytes beyond the pixels
    // are left unset in the new block.
    EXPECT_EQ(std::memcmp(out, expected.bits.data(), bytes), 0) << what;
    jpGlobalFree(out);
}

TEST(Dibs, EveryDepthAtOddSizesBothRowOrdersMatchesThePixelReference) {
    const WORD depths[] = {1, 4, 8, 16, 24, 32};
    // The sizes aim at the seams of the kernels: 1 x 1 has no whole block at any depth below 32
    // bits, 17 x 33 leaves one pixel over past blocks of eight both ways, 67 x 71 passes the
    // 64-pixel tile in both directions, and 130 x 9 spans two tiles across with two columns left.
    const LONG sizes[][2] = {{1, 1}, {3, 2}, {7, 9}, {13, 5}, {17, 33}, {67, 71}, {130, 9}};
    for (WORD depth : depths)
        for (const auto& size : sizes)
            for (LONG sign : {1, -1})
                for (int angle : {90, 180, 270}) {
                    // The seed comes from depth and width alone, 8067 for 67 pixels at 8 bpp, so
                    // both row orders and the three angles of one size start from the same seed.
                    const Dib source = player_test::randomDib(size[0], sign * size[1], depth,
                                                              static_cast<std::uint32_t>(depth * 1000 + size[0]));
                    expectTurnedLikeTheReference(source, angle,
                                                 std::to_string(depth) + " bpp " + std::to_string(size[0]) + "x" +
                                                     std::to_string(sign * size[1]) + " by " + std::to_string(angle));
                }
}

TEST(Dibs, AQuarterTurnExchangesTheResolutions) {
    const Dib source = player_test::randomDib(5, 3, 8, 1);
    BITMAPINFOHEADER turned{};
    DWORD bytes = 0;
    BYTE* out = jpTurnDib(source.bits, source.header(), turned, bytes, 90);
    ASSERT_NE(out, nullptr);
    // The source must have the two values the other way round, 11811 across and 23622 down.
    // Because they differ, a header copied without the exchange fails.
    EXPECT_EQ(turned.biXPelsPerMeter, 23622);
    EXPECT_EQ(turned.biYPelsPerMeter, 11811);
    jpGlobalFree(out);
}

// Top row a b c, bottom row d e f.
Dib threeByTwo() {
    Dib d = player_test::blankDib(3, 2, 8);
    const char picture[2][3] = {{'a', 'b', 'c'}, {'d', 'e', 'f'}};
    for (DWORD y = 0; y < 2; ++y)
        for (DWORD x = 0; x < 3; ++x) d.setPixel(x, y, static_cast<BYTE>(picture[y][x]));
    return d;
}

// Copies the raw bits into a Dib of the same shape, so that its pixel() deals with the row order
// given by the sign of the height. Rows are listed from the top and parted by slashes, the picture
// of threeByTwo reading abc/def. The bits must be at least as long as such a Dib's.
std::string pictureOf(const BYTE* bits, const BITMAPINFOHEADER& h) {
    Dib d = player_test::blankDib(h.biWidth, h.biHeight, h.biBitCount);
    std::memcpy(d.bits.data(), bits, d.bits.size());
    std::string rows;
    for (DWORD y = 0; y < d.rows(); ++y) {
        if (y) rows += '/';
        for (DWORD x = 0; x < static_cast<DWORD>(d.width); ++x) rows += static_cast<char>(d.pixel(x, y));
    }
    return rows;
}

// At 90 degrees the right column c, f becomes the top row, giving cf/be/ad; at 270 the left column
// read upwards does, giving da/eb/fc. Both storage orders of the source must give the same
// picture, which tests the choice of flipRows in jpTurnDib.
TEST(Dibs, ThreeByTwoExample) {
    const Dib source = threeByTwo();
    for (LONG sign : {1, -1}) {
        Dib s = source;
        if (sign < 0) {  // the same picture stored top-down
            s = player_test::blankDib(3, -2, 8);
            for (DWORD y = 0; y < 2; ++y)
                for (DWORD x = 0; x < 3; ++x) s.setPixel(x, y, source.pixel(x, y));
        }
        for (auto [angle, expected] : {std::pair{90, "cf/be/ad"}, std::pair{270, "da/eb/fc"}, std::pair{180, "fed/cba"}}) {
            BITMAPINFOHEADER turned{};
            DWORD bytes = 0;
            BYTE* out = jpTurnDib(s.bits, s.header(), turned, bytes, angle);
            ASSERT_NE(out, nullptr);
            EXPECT_EQ(pictureOf(out, turned), expected) << angle << " " << sign;
            jpGlobalFree(out);
        }
    }
}

// The source is 8 x 8 at 8 bpp, exactly 64 bytes, so 63 is one byte short. In the case past 4 GiB,
// 0x40000000 pixels of 4 bytes make a row of 2^32 bytes, one more than 32 bits can hold;
// jpDibStride returns 0 and the DIB is refused before any allocation.
TEST(Dibs, UnusableHeadersAndShortBitsGiveNoBlock) {
    const Dib source = player_test::randomDib(8, 8, 8, 3);
    struct Case {
        const char* name;
        LONG width, height;
        WORD bits;
        DWORD compression;
        std::size_t bytes;
        int angle;
    } const cases[] = {
        {"zero width", 0, 8, 8, BI_RGB, 64, 90},
        {"negative width", -8, 8, 8, BI_RGB, 64, 90},
        {"zero height", 8, 0, 8, BI_RGB, 64, 90},
        {"INT_MIN height", 8, INT_MIN, 8, BI_RGB, 64, 90},
        {"depth 2", 8, 8, 2, BI_RGB, 64, 90},
        {"short bits", 8, 8, 8, BI_RGB, 63, 90},
        {"rows past 4 GiB", 0x40000000, 0x40000000, 32, BI_RGB, 64, 90},
        {"RLE8 at 4 bpp", 8, 8, 4, BI_RLE8, 64, 90},
        {"top-down RLE", 8, -8, 8, BI_RLE8, 64, 90},
        {"JPEG", 8, 8, 8, 4, 64, 90},
        {"angle 45", 8, 8, 8, BI_RGB, 64, 45},
    };
    for (const Case& c : cases) {
        BITMAPINFOHEADER h = source.header();
        // The changed header still describes the original buffer, so a case that slipped through
        // would read pixels under the wrong shape.
        h.biWidth = c.width, h.biHeight = c.height, h.biBitCount = c.bits, h.biCompression = c.compression;
        BITMAPINFOHEADER turned{};
        DWORD bytes = 0;
        EXPECT_EQ(jpTurnDib(std::span<const BYTE>(source.bits).first(c.bytes), h, turned, bytes, c.angle), nullptr)
            << c.name;
    }
}

TEST(Dibs, TheBlockIsAMoveableGlobalBlockHeldLocked) {
    const Dib source = player_test::randomDib(9, 9, 24, 4);
    BITMAPINFOHEADER turned{};
    DWORD bytes = 0;
    BYTE* out = jpTurnDib(source.bits, source.header(), turned, bytes, 270);
    ASSERT_NE(out, nullptr);
    const HGLOBAL handle = GlobalHandle(out);
    ASSERT_NE(handle, nullptr);
    // A fixed block's handle equals its data pointer; a difference shows that the block is
    // moveable.
    EXPECT_NE(static_cast<void*>(handle), static_cast<void*>(out));
    // One lock is what the single GlobalUnlock in jpGlobalFree undoes before the block is freed.
    EXPECT_EQ(GlobalFlags(handle) & GMEM_LOCKCOUNT, 1u);
    // The system may round an allocation up, so the size is only a lower bound.
    EXPECT_GE(GlobalSize(handle), bytes);
    jpGlobalFree(out);
    jpGlobalFree(nullptr);
}

BITMAPINFOHEADER rleHeader(LONG width, LONG height, WORD bits, std::size_t bytes) {
    BITMAPINFOHEADER h = player_test::blankDib(width, height, bits).header();
    h.biCompression = bits == 8 ? BI_RLE8 : BI_RLE4;
    // jpTurnDib reads no more RLE data than biSizeImage allows, so the length of the stream has to
    // be stored here.
    h.biSizeImage = static_cast<DWORD>(bytes);
    return h;
}

// Expands into exactly |H| rows; memory rows as hex, bottom row first.
std::string expanded(const std::vector<BYTE>& rle, LONG width, LONG height, WORD bits) {
    // The height must be positive, as it is cast to an unsigned row count. The buffer starts
    // zeroed, so the ff bytes in the expected text can come only from the fill in jpExpandRle or
    // from the stream.
    const DWORD stride = jpDibStride(width, bits);
    std::vector<BYTE> rows(std::size_t{stride} * static_cast<DWORD>(height));
    jpExpandRle(rows, rle, rleHeader(width, height, bits, rle.size()), stride);
    std::string text;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A row takes two digits per stride byte, padding included: 5 pixels at 4 bpp have a
        // stride of 4 and print 8 digits.
        if (i && i % stride == 0) text += '/';
        static const char digits[] = "0123456789abcdef";
        text += digits[rows[i] >> 4];
        text += digits[rows[i] & 15];
    }
    return text;
}

// Digits of f in the expected rows are pixels or padding the stream never reached. In the padded
// case three literal pixels are followed by a pad byte, and the run of four 8s then has room for
// just one, giving 01020308. After the move by (1, 1), two 6s land in the second row from column
// 1: ff0606ff. At 4 bpp a run alternates its two nibbles, so five pixels of 0x12 give 12121.
TEST(Rle, StreamsThatRunPastTheEdgesAreClippedToTheBitmap) {
    struct Case {
        const char* name;
        std::vector<BYTE> rle;
        LONG width, height;
        WORD bits;
        const char* rows;
    } const cases[] = {
        {"runs and line ends", {2, 7, 0, 0, 1, 9, 0, 1}, 4, 2, 8, "0707ffff/09ffffff"},
        {"a run past the row", {200, 5, 0, 1}, 4, 2, 8, "05050505/ffffffff"},
        {"absolute pixels padded", {0, 3, 1, 2, 3, 0, 4, 8, 0, 1}, 4, 2, 8, "01020308/ffffffff"},
        {"absolute pixels past the row", {0, 6, 1, 2, 3, 4, 5, 6}, 4, 1, 8, "01020304"},
        {"absolute pixels past the data", {0, 9, 1, 2}, 4, 1, 8, "0102ffff"},
        {"a move out of the bitmap", {0, 2, 250, 250, 3, 1}, 4, 2, 8, "ffffffff/ffffffff"},
        {"a move then a run", {0, 2, 1, 1, 2, 6}, 4, 2, 8, "ffffffff/ff0606ff"},
        {"a move cut short", {1, 1, 0, 2, 1}, 4, 1, 8, "01ffffff"},
        {"lines past the top", {0, 0, 0, 0, 0, 0, 1, 1}, 4, 2, 8, "ffffffff/ffffffff"},
        {"an odd byte left", {1, 4, 0}, 4, 1, 8, "04ffffff"},
        {"rle4 runs alternate", {5, 0x12, 0, 1}, 8, 1, 4, "12121fff"},
        {"rle4 absolute", {0, 3, 0xAB, 0xC0, 0, 1}, 8, 1, 4, "abcfffff"},
        {"rle4 past the row", {9, 0x34, 0, 1}, 5, 1, 4, "34343fff"},
    };
    for (const Case& c : cases) EXPECT_EQ(expanded(c.rle, c.width, c.height, c.bits), c.rows) << c.name;
}

TEST(Rle, AnRle8BitmapIsExpandedTurnedAndBecomesBiRgb) {
    // 3 x 2: bottom row d e f, top row a b c.
    const std::vector<BYTE> rle = {0, 3, 'd', 'e', 'f', 0, 0, 0, 0, 3, 'a', 'b', 'c', 0, 0, 1};
    // The stream is 16 bytes: each literal group of three pixels has a pad byte to keep an even
    // length, then 0, 0 ends the first line and 0, 1 ends the bitmap.
    const BITMAPINFOHEADER h = rleHeader(3, 2, 8, rle.size());
    BITMAPINFOHEADER turned{};
    DWORD bytes = 0;
    BYTE* out = jpTurnDib(rle, h, turned, bytes, 90);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(turned.biCompression, BI_RGB);
    // The same picture as in the uncompressed example, so the expected text is the same; this
    // shows that the expanded rows are taken as bottom-up.
    EXPECT_EQ(pictureOf(out, turned), "cf/be/ad");
    jpGlobalFree(out);
}

// Only the difference of the angles counts. From 270 to 0 it is -270, brought to 90, so horizontal
// becomes vertical; from 270 to 90 it is -180, brought to 180, and the style stays.
TEST(Brushes, HatchStylesTable) {
    struct Case {
        int style, from, to, turned;
    } const cases[] = {
        {HS_HORIZONTAL, 0, 90, HS_VERTICAL},   {HS_VERTICAL, 0, 270, HS_HORIZONTAL},
        {HS_FDIAGONAL, 0, 90, HS_BDIAGONAL},   {HS_BDIAGONAL, 0, 90, HS_FDIAGONAL},
        {HS_CROSS, 0, 90, HS_CROSS},           {HS_DIAGCROSS, 0, 270, HS_DIAGCROSS},
        {HS_FDIAGONAL, 0, 180, HS_FDIAGONAL},  {HS_BDIAGONAL, 90, 270, HS_BDIAGONAL},
        {HS_HORIZONTAL, 270, 0, HS_VERTICAL},  {HS_HORIZONTAL, 90, 180, HS_VERTICAL},
        {HS_VERTICAL, 270, 90, HS_VERTICAL},   {HS_FDIAGONAL, 0, 0, HS_FDIAGONAL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(jpTurnHatchStyle(c.style, c.from, c.to), c.turned) << c.style << " " << c.from << "->" << c.to;
}

// A packed monochrome pattern, red on blue, in a locked moveable block:
// header, two colour entries, the bits.
struct Pattern {
    Dib dib;
    // Two colour entries of 4 bytes follow the 40-byte header, so the bits begin at offset 48.
    DWORD headerBytes = sizeof(BITMAPINFOHEADER) + 8;
    std::vector<BYTE> packed;
};

Pattern redOnBlue(LONG width, LONG height) {
    Pattern p;
    p.dib = player_test::randomDib(width, height, 1, 77);
    BITMAPINFOHEADER h = p.dib.header();
    h.biClrUsed = 2;
    // An RGBQUAD stores blue first, then green and red, so 0xFF in the first place is blue and in
    // the third red.
    const RGBQUAD colours[2] = {{0xFF, 0, 0, 0}, {0, 0, 0xFF, 0}};  // blue, red
    p.packed.resize(p.headerBytes + p.dib.bits.size());
    std::memcpy(p.packed.data(), &h, sizeof h);
    std::memcpy(p.packed.data() + sizeof h, colours, sizeof colours);
    std::memcpy(p.packed.data() + p.headerBytes, p.dib.bits.data(), p.dib.bits.size());
    return p;
}

// Compares the three parts of the packed block in turn: the header with its exchanged size, the
// colour table byte for byte against the original, and the bits against the reference turn. The
// block stays the caller's to free.
void expectPatternTurned(const Pattern& p, const BYTE* turned, int angle) {
    ASSERT_NE(turned, nullptr) << angle;
    const Dib expected = player_test::turnedReference(p.dib, angle);
    BITMAPINFOHEADER h;
    std::memcpy(&h, turned, sizeof h);
    EXPECT_EQ(h.biWidth, expected.width) << angle;
    EXPECT_EQ(h.biHeight, expected.height) << angle;
    // The turned header starts as a copy of the old one, so fields the turn does not concern must
    // survive.
    EXPECT_EQ(h.biClrUsed, 2u);
    EXPECT_EQ(std::memcmp(turned + sizeof h, p.packed.data() + sizeof h, 8), 0) << "the colours stay";
    EXPECT_EQ(std::memcmp(turned + p.headerBytes, expected.bits.data(), expected.bits.size()), 0) << angle;
    EXPECT_GE(GlobalSize(GlobalHandle(turned)), p.headerBytes + expected.bits.size());
}

TEST(Brushes, RedOnBlueMonochromePatternsTurnWithTheirColours) {
    // 8 x 8 is exactly one monochrome kernel block, 5 x 3 has only single pixels to move, and 13 x
    // -7 adds a top-down source.
    for (auto [w, h] : {std::pair{8, 8}, std::pair{5, 3}, std::pair{13, -7}}) {
        const Pattern p = redOnBlue(w, h);
        for (int angle : {90, 180, 270}) {
            BYTE* turned = jpTurnPackedDib(p.packed, p.headerBytes, angle);
            expectPatternTurned(p, turned, angle);
            jpGlobalFree(turned);
        }
    }
}

// A quarter turn has to start from the recorded pattern. Turning the 90 degree copy by 270 more
// would add up to a full turn and give 5 x 3 again, where the page wants a 3 x 5 pattern at 270.
TEST(Brushes, APatternTurnedTo90AndThen270IsReadAgainAndTurnedFromTheRecordedOne) {
    const Pattern recorded = redOnBlue(5, 3);
    // At 90 degrees first, as the page wants.
    BYTE* at90 = jpTurnPackedDib(recorded.packed, recorded.headerBytes, 90);
    expectPatternTurned(recorded, at90, 90);
    BITMAPINFOHEADER h90;
    std::memcpy(&h90, at90, sizeof h90);
    EXPECT_EQ(h90.biWidth, 3);
    EXPECT_EQ(h90.biHeight, 5);
    jpGlobalFree(at90);
    // Then at 270: from the pattern as read again, never from the turned copy.
    const Pattern readAgain = redOnBlue(5, 3);
    // Both calls build the same bytes, so the result at 270 may be judged against the recorded
    // pattern.
    ASSERT_EQ(readAgain.packed, recorded.packed);
    BYTE* at270 = jpTurnPackedDib(readAgain.packed, readAgain.headerBytes, 270);
    expectPatternTurned(recorded, at270, 270);
    jpGlobalFree(at270);
    // A 5 x 3 pattern turned half round keeps 5 x 3.
    BYTE* at180 = jpTurnPackedDib(recorded.packed, recorded.headerBytes, 180);
    BITMAPINFOHEADER h180;
    std::memcpy(&h180, at180, sizeof h180);
    EXPECT_EQ(h180.biWidth, 5);
    EXPECT_EQ(h180.biHeight, 3);
    jpGlobalFree(at180);
}

// The three calls fail at different checks: 30 bytes are fewer than the 48 of header and colours,
// a header length of 20 cannot hold a BITMAPINFOHEADER, and a pattern lacking its last byte passes
// both but leaves 31 bytes of bits where 8 rows of 4 need 32.
TEST(Brushes, APackedDibShorterThanItsHeaderIsRefused) {
    const Pattern p = redOnBlue(8, 8);
    EXPECT_EQ(jpTurnPackedDib(std::span<const BYTE>(p.packed).first(30), p.headerBytes, 90), nullptr);
    EXPECT_EQ(jpTurnPackedDib(p.packed, 20, 90), nullptr);
    EXPECT_EQ(jpTurnPackedDib(std::span<const BYTE>(p.packed).first(p.packed.size() - 1), p.headerBytes, 90),
              nullptr);
}

}  // namespace
