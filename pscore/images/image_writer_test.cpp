/*
 * Small bitmaps built in memory go through the image writer, and the PostScript collected by a
 * test device is compared with literal text, down to the bytes of the pixel data. Most tests enter
 * at pdlEmitImageEncoded with an encoding of their choice; those about cutting, refused input and
 * procsets enter one level higher, at pdlClipAndEmitImage. Grey conversion, bit shifting and the
 * data length comments are also called directly. The device's text accumulates and its job flags
 * persist, so each case in a loop builds a device of its own.
 */
#include <gtest/gtest.h>

#include "filters/image_filters.h"
#include "images/data_comments.h"
#include "images/image_parts.h"
#include "images/image_test_support.h"

namespace pscore {
namespace {

using testing::ImagePdev;
using testing::TestBitmap;
using testing::TestXlate;

// A one-pixel image's text up to and including its operator.
std::string headOf(const std::string& text) {
    // The cut falls after the operator because the pixel data follows it. "di" is tried first over
    // the whole text, so a mask is recognised only where no "di" line occurs.
    for (const char* op : {"di\n", "imsk\n"}) {
        const size_t at = text.find(op);
        if (at != std::string::npos) return text.substr(0, at + std::strlen(op));
    }
    // With neither operator the whole text comes back, so a failed comparison prints all that was
    // written.
    return text;
}

// The translation keeps the pointer, not a copy: the entries must outlive it, and count must not
// exceed their number.
XLATEOBJ tableOf(ULONG* entries, ULONG count) { return XLATEOBJ{0, XO_TABLE, 0, 0, count, entries}; }

TEST(ImageColourSetup, OneBitSourcesByPaletteAndRasterOperation) {
    enum Flags : DWORD { N = 0, A = kJobAndRasterOp, I = kJobInvertingRasterOp, M = kJobOneBitImageAsMask };
    const std::string indexed = "\n[/Indexed colspABC 1 <\n";
    const std::string end = " >\n] setcolorspace\n";
    // Under the AND flag these pairs become a mask when one entry, after any inversion, is white,
    // as AND with white leaves the page unchanged; the other entry gives the colour. For 000000
    // and 808080, AND alone finds no white and stays an indexed image, while AND with inversion
    // makes them FFFFFF and 7F7F7F, so a mask is painted with "0.5 sg".
    struct Case {
        // Palette colours carry red in the low byte, so entry 0x0000FF appears in the PostScript
        // as FF0000, and inverted as 00FFFF.
        ULONG e0, e1;
        DWORD flags;
        const char* decode;
        // Empty for the mask flag: the writer then sets no colour itself, and the mask takes the
        // one already in force.
        std::string space;
        const char* op;
    } cases[] = {
        {0x000000, 0xFFFFFF, N, "[0 1] ", "1 sg\n", "di\n"},
        {0x000000, 0xFFFFFF, A, "[0 1] ", "0 sg\n", "imsk\n"},
        {0x000000, 0xFFFFFF, I, "[1 0] ", "0 sg\n", "di\n"},
        {0x000000, 0xFFFFFF, A | I, "[1 0] ", "0 sg\n", "imsk\n"},
        {0x000000, 0xFFFFFF, M, "[0 1] ", "", "imsk\n"},
        {0xFFFFFF, 0x000000, N, "[1 0] ", "1 sg\n", "di\n"},
        {0xFFFFFF, 0x000000, A, "[1 0] ", "0 sg\n", "imsk\n"},
        {0xFFFFFF, 0x000000, I, "[0 1] ", "0 sg\n", "di\n"},
        {0xFFFFFF, 0x000000, A | I, "[0 1] ", "0 sg\n", "imsk\n"},
        {0xFFFFFF, 0x000000, M, "[1 0] ", "", "imsk\n"},
        {0x000000, 0x808080, N, "[0 1] ", indexed + "000000 808080" + end, "di\n"},
        {0x000000, 0x808080, A, "[0 1] ", indexed + "000000 808080" + end, "di\n"},
        {0x000000, 0x808080, I, "[0 1] ", indexed + "FFFFFF 7F7F7F" + end, "di\n"},
        {0x000000, 0x808080, A | I, "[1 0] ", "0.5 sg\n", "imsk\n"},
        {0x000000, 0x808080, M, "[0 1] ", "", "imsk\n"},
        {0x808080, 0x000000, N, "[0 1] ", indexed + "808080 000000" + end, "di\n"},
        {0x808080, 0x000000, A | I, "[0 1] ", "0.5 sg\n", "imsk\n"},
        {0x808080, 0x000000, M, "[1 0] ", "", "imsk\n"},
        {0x0000FF, 0xFF0000, N, "[0 1] ", indexed + "FF0000 0000FF" + end, "di\n"},
        {0x0000FF, 0xFF0000, I, "[0 1] ", indexed + "00FFFF FFFF00" + end, "di\n"},
        {0x0000FF, 0xFF0000, A | I, "[0 1] ", indexed + "00FFFF FFFF00" + end, "di\n"},
        {0x0000FF, 0xFF0000, M, "[1 0] ", "", "imsk\n"},
    };
    for (const Case& c : cases) {
        ImagePdev t;
        TestBitmap bitmap(BMF_1BPP, 1, 1, 1);
        ULONG entries[] = {c.e0, c.e1};
        XLATEOBJ xlate = tableOf(entries, 2);
        t.pdev.flags |= c.flags;
        ASSERT_TRUE(pdlEmitImageEncoded(&t.pdev, &bitmap.so, 1, 1, POINTL{0, 0}, RECTL{0, 0, 1, 1}, &xlate, 0));
        // The seven numbers are source width, height, bits, then destination width, height, left
        // and top; here a single pixel painted one to one at the origin.
        EXPECT_EQ(headOf(t.text()), std::string("1 1 1 1 1 0 0 F ") + c.decode + "0 bi " + c.space + c.op)
            << std::hex << c.e0 << " " << c.e1 << " flags " << c.flags;
        // The flag counts for one image only. If it stayed up, the next one-bit image would be
        // painted as a mask too.
        EXPECT_FALSE(t.pdev.flags & kJobOneBitImageAsMask);
    }
}

// DCT is lossy, so a decoded index may come back as a neighbouring one. On the grey ramp that is a
// neighbouring grey, but in a general palette neighbouring entries can be unrelated colours, so
// any other table must give up DCT.
TEST(ImageColourSetup, DctStaysOnlyForTheIdentityRamp) {
    for (bool ramp : {true, false}) {
        ImagePdev t;
        TestBitmap bitmap(BMF_8BPP, 8, 8, 8);
        std::vector<ULONG> entries(256);
        // The ramp maps index 0x40 to 0x404040; the other table maps it to 0x000040, a red, which
        // is enough to stop it being the identity.
        for (ULONG i = 0; i < 256; ++i) entries[i] = ramp ? i * 0x010101 : i;
        XLATEOBJ xlate = tableOf(entries.data(), 256);
        ASSERT_TRUE(pdlEmitImageEncoded(&t.pdev, &bitmap.so, 8, 8, POINTL{0, 0}, RECTL{0, 0, 8, 8}, &xlate, kImageDct));
        EXPECT_NE(t.text().find(ramp ? "[0 255] 4 bi " : "[0 255] 2 bi "), std::string::npos) << ramp;
    }
}

// Four-bit pixels can name 16 colours but the table holds two. The fourteen indices from 2 to 15
// must come out black instead of being read from beyond the array.
TEST(ImageColourSetup, PalettesArePaddedWithBlackAndReadNoFurtherThanTheirCount) {
    ImagePdev t;
    TestBitmap bitmap(BMF_4BPP, 4, 2, 1);
    ULONG entries[] = {0x0000FF, 0x00FF00};
    XLATEOBJ xlate = tableOf(entries, 2);
    ASSERT_TRUE(pdlEmitImageEncoded(&t.pdev, &bitmap.so, 2, 1, POINTL{0, 0}, RECTL{0, 0, 2, 1}, &xlate, 0));
    std::string zeros;
    for (int i = 2; i < 16; ++i) zeros += i == 15 ? "000000 " : "000000 ";
    EXPECT_NE(t.text().find("[0 15] 0 bi \n[/Indexed colspABC 15 <\nFF0000 00FF00 " + zeros + ">\n] setcolorspace\ndi\n"),
              std::string::npos);
}

TEST(ImageRows, BgrPixelsGoOutAsRedGreenBlueOrGrey) {
    for (bool colour : {true, false}) {
        ImagePdev t(colour);
        TestBitmap bitmap(BMF_24BPP, 24, 2, 1);
        bitmap.set(0, 0, 0x102030);  // B 0x30, G 0x20, R 0x10 in memory order
        bitmap.set(1, 0, 0xFF0000);
        TestXlate bgr(PAL_BGR, {});
        ASSERT_TRUE(pdlEmitImageEncoded(&t.pdev, &bitmap.so, 2, 1, POINTL{0, 0}, RECTL{0, 0, 2, 1}, bgr.xo(), 0));
        const std::string text = t.text();
        if (colour) {
            // The string is built with its length, as the two zero bytes of the second pixel would
            // end a plain literal early.
            EXPECT_NE(text.find("[0 1 0 1 0 1] 0 bi cCol\ndi\n" + std::string("\x10\x20\x30\xFF\x00\x00", 6) + "\nei\n"),
                      std::string::npos);
        } else {
            // 77 * 16 + 151 * 32 + 28 * 48 = 7408, and shifted down by 8 that is 28. The weights
            // add up to 256, so white stays at 255. The second pixel, pure red, gives 19635 >> 8 =
            // 76.
            const char grey0 = static_cast<char>((77 * 0x10 + 151 * 0x20 + 28 * 0x30) >> 8);
            const char grey1 = static_cast<char>((77 * 0xFF) >> 8);
            EXPECT_NE(text.find(std::string("[0 1] 0 bi cGrey\ndi\n") + grey0 + grey1 + "\nei\n"), std::string::npos);
        }
    }
}

TEST(ImageRows, GreyRowsTakeEachPixelsLevelThroughRunsOfOneColour) {
    ImagePdev t(false);
    // Seven pixels: a run of two, a colour that returns after another one, a run of black, and a
    // last pixel one step of blue away from an earlier colour. A level kept too long, or a
    // comparison that skips blue, shows up here.
    const BYTE rgb[] = {0x10, 0x20, 0x30, 0x10, 0x20, 0x30, 0xFF, 0, 0, 0x10, 0x20, 0x30, 0, 0, 0, 0, 0, 0, 0x10, 0x20, 0x31};
    const LONG pixels = sizeof rgb / 3;
    std::vector<BYTE> expected;
    for (LONG i = 0; i < pixels; ++i) expected.push_back(pdlGreyOf(&t.pdev, rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]));
    std::vector<BYTE> apart(pixels);
    const GreyRows grey(&t.pdev);
    grey.convert(rgb, apart.data(), pixels);
    EXPECT_EQ(apart, expected);
    std::vector<BYTE> inPlace(rgb, rgb + sizeof rgb);
    // Source and result share one buffer. A pixel's level lands at byte i while its colour starts
    // at byte 3 * i, so writing must never get ahead of reading.
    grey.convert(inPlace.data(), inPlace.data(), pixels);
    // Only the first byte per pixel is result; the rest of the buffer still holds old colour bytes
    // and is dropped before comparing.
    inPlace.resize(pixels);
    EXPECT_EQ(inPlace, expected);

    // A deep bitmap without a translation goes out as grey straight from its rows.
    TestBitmap bitmap(BMF_24BPP, 24, 3, 2);
    bitmap.set(0, 0, 0x102030), bitmap.set(1, 0, 0x102030), bitmap.set(2, 0, 0x0000FF);
    bitmap.set(0, 1, 0x0000FF), bitmap.set(1, 1, 0x102030), bitmap.set(2, 1, 0x0000FF);
    ASSERT_TRUE(pdlEmitImageEncoded(&t.pdev, &bitmap.so, 3, 2, POINTL{0, 0}, RECTL{0, 0, 3, 2}, nullptr, 0));
    // Without a translation the bytes are taken in memory order as red, green, blue. 0x102030 is
    // stored as 30 20 10, so its level is that of red 0x30, the reverse of the BGR case.
    const char a = static_cast<char>(pdlGreyOf(&t.pdev, 0x30, 0x20, 0x10)), b = static_cast<char>(pdlGreyOf(&t.pdev, 0xFF, 0, 0));
    EXPECT_NE(t.text().find(std::string("di\n") + a + a + b + b + a + b + "\nei\n"), std::string::npos);
}

// Rows of each kind a band holds: one colour, a gradient longer than the
// converter's block, noise, and the shortest rows.
std::vector<std::vector<BYTE>> greyTestRows() {
    // The length 131 is two blocks of 64 and a rest of 3, so full blocks and a short last one are
    // both converted.
    std::vector<std::vector<BYTE>> rows;
    rows.push_back(std::vector<BYTE>(3 * 131, 0x7F));
    std::vector<BYTE> gradient, noise;
    // A fixed seed gives the same noise in each run. The bytes come from bit 16 upwards, as the
    // low bits of such a generator repeat after short periods.
    unsigned seed = 12345;
    for (int x = 0; x < 131; ++x) {
        gradient.insert(gradient.end(), {static_cast<BYTE>(x), static_cast<BYTE>(255 - x), static_cast<BYTE>(2 * x)});
        for (int c = 0; c < 3; ++c) noise.push_back(static_cast<BYTE>((seed = seed * 1103515245u + 12345u) >> 16));
    }
    rows.push_back(gradient);
    rows.push_back(noise);
    rows.push_back({0xFF, 0xFF, 0xFF});
    // The two pixels differ only in the very last byte, so a one-colour check that stops short of
    // it would flatten the row.
    rows.push_back({0x10, 0x20, 0x30, 0x10, 0x20, 0x31});
    return rows;
}

TEST(ImageRows, GreyRowsGiveEachPixelItsTablesLevelWhicheverWayTheyAreWorkedOut) {
    // Each kind leads rows of mixed colours down another path: built weights adding up to 256 use
    // 16-bit sums, heavy weights use 32-bit sums with the clamp, and tables that are not products
    // of a weight are looked up pixel by pixel.
    enum Tables { Built, HeavyWeights, NotProducts };
    for (Tables kind : {Built, HeavyWeights, NotProducts}) {
        ImagePdev t(false);
        if (kind == HeavyWeights) {  // sums past 255 are clamped
            // The largest entry, 255 * 200 = 51000, still fits a WORD. Red and green both at 255
            // add up to 102000, too much for 16 bits, and 102000 >> 8 = 398 has to be clamped to
            // 255.
            for (DWORD v = 0; v < 256; ++v) t.pdev.greyTables[0][v] = t.pdev.greyTables[1][v] = static_cast<WORD>(v * 200);
        }
        // One entry off its product is enough to rule the weights out for the whole table set.
        if (kind == NotProducts) t.pdev.greyTables[1][7] += 1;
        // The converter reads its weights from the tables when it is constructed, so the tables
        // must be changed before this line.
        const GreyRows grey(&t.pdev);
        EXPECT_EQ(grey.fromWeights(), kind != NotProducts) << kind;
        for (const std::vector<BYTE>& rgb : greyTestRows()) {
            const LONG pixels = static_cast<LONG>(rgb.size() / 3);
            std::vector<BYTE> expected;
            for (LONG i = 0; i < pixels; ++i) expected.push_back(pdlGreyOf(&t.pdev, rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]));
            std::vector<BYTE> apart(pixels);
            grey.convert(rgb.data(), apart.data(), pixels);
            EXPECT_EQ(apart, expected) << kind << " " << pixels;
            std::vector<BYTE> inPlace = rgb;
            grey.convert(inPlace.data(), inPlace.data(), pixels);
            inPlace.resize(pixels);
            EXPECT_EQ(inPlace, expected) << kind << " " << pixels;
        }
    }
}

TEST(ImageRows, ARowLikeTheOneBeforeItGoesOutAsItWouldAlone) {
    // Rows A A B A A B: made from the source, swapped from BGR, or shifted.
    for (bool colour : {true, false}) {
        ImagePdev t(colour);
        TestBitmap bitmap(BMF_24BPP, 24, 3, 6);
        const ULONG a[3] = {0x102030, 0x102030, 0xFF0000}, b[3] = {0x102030, 0x0000FF, 0x0000FF};
        std::string expected;
        for (LONG y = 0; y < 6; ++y) {
            // Rows 1 and 4 repeat the row before them. Row 3 equals row 0 but follows a different
            // row, so reusing an older result without comparing with the direct predecessor would
            // show.
            const ULONG* row = y % 3 == 2 ? b : a;
            for (LONG x = 0; x < 3; ++x) {
                bitmap.set(x, y, row[x]);
                const BYTE red = static_cast<BYTE>(row[x] >> 16), green = static_cast<BYTE>(row[x] >> 8),
                           blue = static_cast<BYTE>(row[x]);
                if (colour) {
                    expected += {static_cast<char>(red), static_cast<char>(green), static_cast<char>(blue)};
                } else {
                    expected += static_cast<char>(pdlGreyOf(&t.pdev, red, green, blue));
                }
            }
        }
        TestXlate bgr(PAL_BGR, {});
        ASSERT_TRUE(pdlEmitImageEncoded(&t.pdev, &bitmap.so, 3, 6, POINTL{0, 0}, RECTL{0, 0, 3, 6}, bgr.xo(), 0));
        EXPECT_NE(t.text().find("di\n" + expected + "\nei\n"), std::string::npos) << colour;
    }
    ImagePdev t;
    TestBitmap bitmap(BMF_1BPP, 1, 16, 4);
    const BYTE rows[4] = {0xB5, 0xB5, 0x3C, 0x3C};
    for (LONG y = 0; y < 4; ++y) bitmap.row(y)[0] = rows[y], bitmap.row(y)[1] = rows[y];
    ULONG entries[] = {0x000000, 0xFFFFFF};
    XLATEOBJ xlate = tableOf(entries, 2);
    ASSERT_TRUE(pdlEmitImageEncoded(&t.pdev, &bitmap.so, 8, 4, POINTL{3, 0}, RECTL{0, 0, 8, 4}, &xlate, 0));
    // Both bytes of a source row are equal, so taking eight bits from x = 3 amounts to rotating
    // the byte left by 3: 0xB5 becomes 0xAD and 0x3C becomes 0xE1.
    auto shifted = [](BYTE v) { return static_cast<char>(static_cast<BYTE>(v << 3 | v >> 5)); };
    const std::string data = {shifted(0xB5), shifted(0xB5), shifted(0x3C), shifted(0x3C)};
    EXPECT_NE(t.text().find("di\n" + data + "\nei\n"), std::string::npos);
}

TEST(ImageRows, AOneBitSourceAtXThreeShiftsEveryRow) {
    ImagePdev t;
    TestBitmap bitmap(BMF_1BPP, 1, 16, 2);
    bitmap.row(0)[0] = 0b00010110;
    bitmap.row(0)[1] = 0b11000001;
    bitmap.row(1)[0] = 0b11111111;
    bitmap.row(1)[1] = 0b00000000;
    ULONG entries[] = {0x000000, 0xFFFFFF};
    XLATEOBJ xlate = tableOf(entries, 2);
    ASSERT_TRUE(pdlEmitImageEncoded(&t.pdev, &bitmap.so, 13, 2, POINTL{3, 0}, RECTL{0, 0, 13, 2}, &xlate, 0));
    const std::string text = t.text();
    // Row 0 from bit 3 on is 10110 11000001, which regroups to 10110110 00001000, or B6 08, with
    // zeros filling the end. Row 1 gives F8 00; its zero byte is why the length is passed.
    EXPECT_NE(text.find(std::string("di\n\xB6\x08\xF8\x00\nei\n", 9)), std::string::npos);
}

TEST(ImageRows, BitsShiftWithoutReadingPastTheRow) {
    // The row's last byte is the allocation's last byte.
    auto row = std::make_unique<BYTE[]>(2);
    row[0] = 0x0F;
    row[1] = 0xF1;
    BYTE out[2] = {};
    // Four bits of offset and twelve of length end exactly at the second byte. The first result
    // byte joins F0 and 0F to FF; the second has no following source byte and takes zeros, giving
    // 10.
    pdlShiftBits(out, row.get(), 4, 12);
    EXPECT_EQ(out[0], 0xFF);
    EXPECT_EQ(out[1], 0x10);
}

TEST(ImagePlacement, ACutSourceShrinksItsDestinationInProportion) {
    // In the first case x runs from -2 to 8 and y from 5 to 15 over a 10 x 10 bitmap, leaving 8 x
    // 5 pixels. At ten units a pixel that is 80 x 50, moved right by the two lost columns to 20.
    // The second case has five units a pixel across, so its 10 remaining columns cover 50.
    struct Case {
        POINTL origin;
        LONG width, height;
        const char* head;
    } cases[] = {
        {{-2, 5}, 10, 10, "8 5 8 80 50 20 0 F "},
        {{0, 0}, 20, 10, "10 10 8 50 100 0 0 F "},
        {{5, -5}, 10, 10, "5 5 8 50 50 0 50 F "},
    };
    for (const Case& c : cases) {
        ImagePdev t;
        TestBitmap bitmap(BMF_8BPP, 8, 10, 10);
        const RECTL destination{0, 0, 100, 100};
        ASSERT_TRUE(pdlClipAndEmitImage(&t.pdev, nullptr, &bitmap.so, c.width, c.height, &c.origin, &destination, nullptr));
        EXPECT_EQ(t.text().substr(0, std::strlen(c.head)), c.head);
    }
    ImagePdev t;
    TestBitmap bitmap(BMF_8BPP, 8, 10, 10);
    const POINTL outside{10, 0};
    const RECTL destination{0, 0, 100, 100};
    // The origin lies just right of the last column, so nothing is left to paint. That counts as
    // success, and the raster flags must still be cleared, or they would act on the next image.
    t.pdev.flags |= kJobAndRasterOp | kJobInvertingRasterOp;
    EXPECT_TRUE(pdlClipAndEmitImage(&t.pdev, nullptr, &bitmap.so, 5, 5, &outside, &destination, nullptr));
    EXPECT_EQ(t.text(), "");
    EXPECT_FALSE(t.pdev.flags & (kJobAndRasterOp | kJobInvertingRasterOp));
}

TEST(ImageInput, BitmapsWhoseSizeStrideOrPaletteDisagreeFailBeforeOutput) {
    ULONG two[] = {0, 0xFFFFFF};
    ULONG three[] = {0, 0xFFFFFF, 0x808080};
    XLATEOBJ table2 = tableOf(two, 2), table3 = tableOf(three, 3);
    // The figures just miss: 8 pixels of 24 bits need 24 bytes a row against a stride of 20, and
    // four rows of 8 bytes need 32 against 30 stated.
    struct Case {
        const char* what;
        ULONG format;
        LONG bpp, stride;
        ULONG cjBits;  // 0: as allocated
        XLATEOBJ* xlate;
    } cases[] = {
        {"stride below a row", BMF_24BPP, 24, 20, 0, nullptr},
        {"bits shorter than the rows", BMF_8BPP, 8, 8, 30, nullptr},
        {"16 bits without a translation", BMF_16BPP, 16, 0, 0, nullptr},
        {"one bit with three entries", BMF_1BPP, 1, 0, 0, &table3},
        {"one bit without a table", BMF_1BPP, 1, 0, 0, nullptr},
        {"run-length format", BMF_8RLE, 8, 0, 0, &table2},
    };
    for (const Case& c : cases) {
        ImagePdev t;
        TestBitmap bitmap(c.format, c.bpp, 8, 4, true, c.stride);
        // Only the stated size shrinks, not the allocation, so the refusal has to come from
        // checking cjBits.
        if (c.cjBits) bitmap.so.cjBits = c.cjBits;
        const POINTL origin{0, 0};
        const RECTL destination{0, 0, 8, 4};
        EXPECT_FALSE(pdlClipAndEmitImage(&t.pdev, nullptr, &bitmap.so, 8, 4, &origin, &destination, c.xlate)) << c.what;
        EXPECT_EQ(t.text(), "") << c.what;
    }
}

TEST(ImageInput, OneBitRowsEndingTheirAllocationAreReadNoFurther) {
    for (bool topDown : {true, false}) {
        ImagePdev t;
        // In the bottom-up bitmap the first image row is the one that ends the allocation, in the
        // top-down one the last row, so both directions are tried.
        TestBitmap bitmap(BMF_1BPP, 1, 13, 3, topDown, 2);  // rows of 2 bytes, no padding
        // The last three bits of each row lie past the image: whatever they hold comes along.
        for (LONG y = 0; y < 3; ++y) bitmap.row(y)[0] = bitmap.row(y)[1] = 0xFF;
        ULONG entries[] = {0, 0xFFFFFF};
        XLATEOBJ xlate = tableOf(entries, 2);
        const POINTL origin{3, 0};
        const RECTL destination{0, 0, 10, 3};
        EXPECT_TRUE(pdlClipAndEmitImage(&t.pdev, nullptr, &bitmap.so, 10, 3, &origin, &destination, &xlate));
        EXPECT_NE(t.text().find(std::string("di\n") + "\xFF\xF8\xFF\xF8\xFF\xF8" + "\nei\n"), std::string::npos);
    }
}

TEST(ImageProcsets, AProcsetThatCannotBeSentFailsTheImage) {
    ImagePdev t;
    // This takes back the sent marks that ImagePdev sets, so the writer has to try sending the
    // procsets.
    t.gs().procsetsSent = 0;  // no module holds the resources here
    TestBitmap bitmap(BMF_8BPP, 8, 4, 4);
    const POINTL origin{0, 0};
    const RECTL destination{0, 0, 4, 4};
    EXPECT_FALSE(pdlClipAndEmitImage(&t.pdev, nullptr, &bitmap.so, 4, 4, &origin, &destination, nullptr));
    EXPECT_EQ(t.text().find(" bi "), std::string::npos);
}

TEST(DataComments, LengthsOfHexAndBinaryData) {
    // Without flags the data counts as hex, two characters a byte; with the binary flag it is one
    // character a byte plus the last argument, 1000 + 3.
    EXPECT_EQ(pdlDataLength(1000, 1, 0, 0), 2008);
    EXPECT_EQ(pdlDataLength(1000, 1, kDataHex, 0), 2011);
    EXPECT_EQ(pdlDataLength(1000, 1, kDataBinary, 3), 1003);
    // The size of compressed data is not known before it is written, so -1 is expected for each of
    // these flags, even when the binary flag is set as well.
    for (LONG compressed : {0x01L, 0x02L, 0x04L, 0x08L, 0x40L, 0x80L, 0x03L}) {
        EXPECT_EQ(pdlDataLength(1000, 1, compressed, 0), -1) << compressed;
        EXPECT_EQ(pdlDataLength(1000, 1, compressed | kDataBinary, 0), -1) << compressed;
    }
}

TEST(DataComments, WrittenOnlyFromDscTwo) {
    for (LONG dsc : {1L, 2L}) {
        ImagePdev t;
        t.store(1103, dsc);
        ASSERT_TRUE(pdlBeginData(&t.pdev, 1000, 1, 0, 0));
        ASSERT_TRUE(pdlEndData(&t.pdev));
        // Both calls succeed at level 1 but write nothing. The blank line at level 2 arises
        // because the end comment begins with a line end of its own and no data was written
        // between.
        EXPECT_EQ(t.text(), dsc == 1 ? "" : "%%BeginData: 2008 Ascii Bytes\n\n%%EndData\n");
    }
}

// An image mask has no colour space to end the header's line: the data
// comment still starts a line of its own.
TEST(DataComments, StartTheirOwnLineAfterAHeaderWithoutColourSpace) {
    ImagePdev t;
    t.store(1103, 2);
    ImageDescription d;
    d.kind = kImageMask;
    d.bitsPerComponent = 1;
    ASSERT_TRUE(pdlImageHeader(&t.pdev, ImageGeometry{16, 2, RECTL{0, 0, 16, 2}}, d, 0));
    const std::string text = t.text();
    // The 9 counts the operator line as well as the data: five characters of "imsk" with its line
    // end, and two rows of 16 bits, which are 4 bytes.
    EXPECT_NE(text.find("bi \n%%BeginData: 9 Binary Bytes\nimsk\n"), std::string::npos) << text;
    ASSERT_TRUE(pdlEndData(&t.pdev));
    EXPECT_TRUE(t.text().ends_with("\n%%EndData\n"));
}

// Over real images: a stated length is the characters between the comment's
// line and the line end before %%EndData; data whose length cannot be
// stated (compressed or ASCII85) goes without the pair.
TEST(DataComments, StatedLengthsCountTheImageData) {
    for (LONG method : {4L, 0L, 2L, 3L, 1L}) {
        for (LONG protocol : {0L, 1L}) {
            ImagePdev t;
            t.store(1103, 2);
            t.pdev.iOutputProtocol = protocol;
            TestBitmap bitmap(BMF_24BPP, 24, 40, 30);
            // Both products stay below 256, so x varies the first byte and y the second while the
            // third stays zero. Raw data like this cannot contain the text of the end comment
            // searched for below.
            for (LONG y = 0; y < 30; ++y)
                for (LONG x = 0; x < 40; ++x) bitmap.set(x, y, static_cast<ULONG>(x * 6 | y * 8 << 8));
            const DWORD encoding = pdlImageFlagsForMethod(&t.pdev, method, 24, FALSE);
            ASSERT_TRUE(pdlEmitImageEncoded(&t.pdev, &bitmap.so, 40, 30, POINTL{0, 0}, RECTL{0, 0, 40, 30}, nullptr,
                                            encoding));
            const std::string text = t.text();
            const size_t begin = text.find("%%BeginData");
            if (encoding != 0) {
                EXPECT_EQ(begin, std::string::npos) << method << " " << protocol;
                EXPECT_EQ(text.find("%%EndData"), std::string::npos) << method << " " << protocol;
                continue;
            }
            ASSERT_NE(begin, std::string::npos);
            // Counting starts after the comment's own line, so the image operator that follows is
            // part of the stated length.
            const size_t dataStart = text.find('\n', begin) + 1;
            const size_t end = text.find("\n%%EndData\n", dataStart);
            ASSERT_NE(end, std::string::npos);
            const std::string comment = text.substr(begin, dataStart - begin);
            EXPECT_EQ(comment, "%%BeginData: " + std::to_string(end - dataStart) + " Binary Bytes\n");
        }
    }
}

}  // namespace
}  // namespace pscore
