// Blit and gradient records: the source cut, the coded bitmaps decoded by
// the journal library, the ROP4's pattern test, masks, and bad input.
#include "drawing/drawing_entries.h"
#include "drawing/drawing_test_support.h"

#include <journal/bitmap_code.h>

#include <dxtest/engine_objects.h>
#include <win/gdi_blits.h>

#include <bit>
#include <random>

namespace {

using namespace jf_test;
using journal::Blit;

// The colour (0x00RRGGBB) of a decoded pixel as the player takes it: through
// the table, the masks (the default ones without a table) or the bytes.
DWORD colourAt(const journal::Bitmap& bitmap, const Bytes& bits, const journal::ColorTable* table, LONG x, LONG row) {
    // The height's sign gives only the row order. It is dropped here because row is an index into
    // the stored rows, not a y coordinate.
    const journal::BitmapHeader& h = bitmap.header;
    const journal::TileLayout layout{static_cast<DWORD>(h.width), static_cast<DWORD>(std::abs(h.height)), h.bitsPerPixel};
    const BYTE* line = bits.data() + layout.stride() * std::size_t(row);
    const auto bytesAt = [&](int n) {
        DWORD v = 0;
        // Puts the pixel's bytes together with the lowest first, so the stored bytes blue, green,
        // red become 0x00RRGGBB.
        for (int i = 0; i < n; ++i) v |= DWORD{line[std::size_t(x) * n + i]} << (8 * i);
        return v;
    };
    switch (h.bitsPerPixel) {
    // The leftmost pixel is the highest bit: x = 0 reads bit 7. An index outside the table makes
    // at() throw, which fails the test.
    case 1: return table->entries.at((line[x / 8] >> (7 - x % 8)) & 1);
    // The even pixel is in the high half of the byte, the odd one in the low half.
    case 4: return table->entries.at((x & 1) ? line[x / 2] & 0xF : line[x / 2] >> 4);
    case 8: return table->entries.at(line[x]);
    case 24: return bytesAt(3);
    default: {
        const DWORD value = bytesAt(h.bitsPerPixel / 8);
        // Masks come in the order red, green, blue, which the shift below relies on. Without a
        // table, 16 bits are read as 5-5-5.
        const std::vector<DWORD> masks = table ? table->entries
                                         : h.bitsPerPixel == 16 ? std::vector<DWORD>{0x7C00, 0x3E0, 0x1F}
                                                                : std::vector<DWORD>{0xFF0000, 0xFF00, 0xFF};
        DWORD colour = 0;
        for (int c = 0; c < 3; ++c) {
            const DWORD m = masks[c];
            const DWORD full = m >> std::countr_zero(m);
            // Widens a channel to 8 bits by its own maximum: a full 5-bit field gives 31 * 255 /
            // 31 = 255. The shift then places red at 16, green at 8 and blue at 0.
            colour |= ((value & m) >> std::countr_zero(m)) * 255 / full << (16 - 8 * c);
        }
        return colour;
    }
    }
}

// Shared help for the tests: bitBlt calls the hook without a clip and with the mask at 0,0, and
// blits reads the recorded blits back with the colour tables their sources name.
class BlitRecordTest : public DrawingTest {
protected:
    BOOL bitBlt(SURFOBJ* source, XLATEOBJ* translation, RECTL target, POINTL from, ROP4 rop = 0xCCCC,
                SURFOBJ* mask = nullptr, BRUSHOBJ* brush = nullptr) {
        POINTL maskAt{0, 0};
        return jfBitBlt(device(), source, mask, nullptr, translation, &target, &from, &maskAt, brush, nullptr, rop);
    }
    // The blit records with the colour tables they name.
    std::vector<std::pair<Blit, const journal::ColorTable*>> blits() {
        // The records are kept in the fixture because the returned table pointers point into them.
        // Another call to blits replaces them, so earlier results must not be used after it.
        drawn_ = records();
        std::vector<std::pair<Blit, const journal::ColorTable*>> out;
        for (const Drawn& d : drawn_) {
            const Blit* b = std::get_if<Blit>(&d.record);
            if (!b) continue;
            const journal::ColorTable* table = nullptr;
            // A table is found by the offset of its own record, which is what the bitmap header
            // refers to. Offset 0 means that there is no table.
            for (const Drawn& t : drawn_)
                if (t.offset == b->source.header.colorTable && b->source.header.colorTable != 0)
                    table = std::get_if<journal::ColorTable>(&t.record);
            out.push_back({*b, table});
        }
        return out;
    }
    std::vector<Drawn> drawn_;
};

TEST_F(BlitRecordTest, AOneBitSourceCutAtThirteenIsWrittenFromEight) {
    EngineBitmap source(40, 4, BMF_1BPP);
    std::mt19937 random(4);
    for (LONG y = 0; y < 4; ++y)
        for (LONG x = 0; x < 40; ++x) source.set(x, y, random() & 1);
    // The source runs from x = 13 to 30. The left edge moves down to 8, so 30 - 8 = 22 pixels are
    // written.
    ASSERT_TRUE(bitBlt(source.so(), nullptr, {100, 200, 117, 204}, {13, 0}));
    const auto blit = blits();
    ASSERT_EQ(blit.size(), 1u);
    const Blit& b = blit[0].first;
    // 2 is the call number of BitBlt.
    EXPECT_EQ(b.head.flags, 2 | journal::kBlitSource);
    EXPECT_EQ(b.head.rop4, 0xCCCC);
    EXPECT_EQ(std::vector<LONG>(std::begin(b.head.destination), std::end(b.head.destination)),
              (std::vector<LONG>{100, 200, 17, 4}));
    // The wanted pixels start 13 - 8 = 5 into the written part and are still 17 wide.
    EXPECT_EQ(std::vector<LONG>(std::begin(b.head.source), std::end(b.head.source)), (std::vector<LONG>{5, 0, 17, 4}));
    EXPECT_EQ(b.source.header.width, 22);
    EXPECT_EQ(b.source.header.height, 4);
    const Bytes bits = decodeBitmap(b.source);
    // The source is bottom-up, so row y is stored at 3 - y. 22 pixels need 3 bytes, padded to a
    // stride of 4. Decoded pixel x is source pixel 8 + x.
    for (LONG y = 0; y < 4; ++y)
        for (LONG x = 0; x < 22; ++x)
            EXPECT_EQ((bits[std::size_t(3 - y) * 4 + x / 8] >> (7 - x % 8)) & 1, source.get(8 + x, y)) << x << "," << y;
}

TEST_F(BlitRecordTest, SourceCutsByDepth) {
    struct Case {
        ULONG format;
        LONG left, partWidth, remainder;
    };
    // A source rectangle from x = 13 to 30: the part starts on a whole byte.
    const Case cases[] = {{BMF_1BPP, 13, 22, 5}, {BMF_4BPP, 13, 18, 1}, {BMF_8BPP, 13, 17, 0}, {BMF_24BPP, 13, 17, 0}};
    // At 4 bits, 13 moves down to 12, giving width 18 and remainder 1. At 8 and 24 bits a pixel
    // begins on a byte anyway, so the part is exactly 17 wide.
    for (const Case& c : cases) {
        EngineBitmap source(40, 2, c.format);
        ASSERT_TRUE(bitBlt(source.so(), nullptr, {0, 0, 17, 2}, {c.left, 0}));
    }
    const auto blit = blits();
    ASSERT_EQ(blit.size(), std::size(cases));
    for (std::size_t i = 0; i < blit.size(); ++i) {
        EXPECT_EQ(blit[i].first.source.header.width, cases[i].partWidth) << i;
        EXPECT_EQ(blit[i].first.head.source[0], cases[i].remainder) << i;
        // The width in the head is that of the wanted pixels, whatever the part had to add on the
        // left.
        EXPECT_EQ(blit[i].first.head.source[2], 17) << i;
    }
}

TEST_F(BlitRecordTest, TheHeaderTakesTheSourceClippedToTheSurface) {
    EngineBitmap source(40, 4, BMF_1BPP);
    // An 8 by 6 rectangle at -3,-2 covers -3 to 5 and -2 to 4. Clipping to the surface leaves 0 to
    // 5 and 0 to 4, a box of 5 by 4.
    ASSERT_TRUE(jfCopyBits(device(), source.so(), nullptr, nullptr, std::array<RECTL, 1>{RECTL{0, 0, 8, 6}}.data(),
                           std::array<POINTL, 1>{POINTL{-3, -2}}.data()));
    const auto blit = blits();
    ASSERT_EQ(blit.size(), 1u);
    const Blit& b = blit[0].first;
    // 1 is the call number of CopyBits.
    EXPECT_EQ(b.head.flags, 1 | journal::kBlitSource);
    EXPECT_EQ(std::vector<LONG>(std::begin(b.head.source), std::end(b.head.source)), (std::vector<LONG>{0, 0, 5, 4}));
    EXPECT_EQ(b.source.header.width, 5);
    EXPECT_EQ(b.source.header.height, 4);
}

TEST_F(BlitRecordTest, ASourceEmptyOnceClippedRecordsNothing) {
    EngineBitmap source(40, 4, BMF_8BPP);
    // The first source starts just at the right edge, x = 40, and the second ends just at the left
    // one, x = 0. Both succeed, since there is nothing to draw.
    EXPECT_TRUE(bitBlt(source.so(), nullptr, {0, 0, 10, 4}, {40, 0}));
    EXPECT_TRUE(bitBlt(source.so(), nullptr, {0, 0, 10, 4}, {-10, 0}));
    EXPECT_TRUE(drawn().empty());
}

TEST_F(BlitRecordTest, A300PixelSquareIsTwoTilesEachWay) {
    // 300 is 256 + 44, so the second tile each way is a narrow one and the coder has to deal with
    // partial tiles in both directions.
    EngineBitmap source(300, 300, BMF_24BPP);
    std::mt19937 random(300);
    for (LONG y = 0; y < 300; ++y)
        for (LONG x = 0; x < 900; ++x) source.row(y)[x] = static_cast<BYTE>((x / 7 + y / 5) * 3 + (random() % 4));
    // With blue in the source's low byte the translation swaps red and blue, so the planes keep
    // byte order and the decoded bytes can be compared directly with the source.
    EnginePalette bgr(PAL_BGR, {});
    dxtest::EngineTranslation swap(bgr.get(), devicePalette());
    ASSERT_TRUE(bitBlt(source.so(), swap.xo(), {0, 0, 300, 300}, {0, 0}));
    const auto blit = blits();
    ASSERT_EQ(blit.size(), 1u);
    const journal::Bitmap& bitmap = blit[0].first.source;
    const journal::TileLayout layout{300, 300, 24};
    EXPECT_EQ(layout.tilesAcross(), 2u);
    EXPECT_EQ(layout.tilesDown(), 2u);
    // The size entry is every byte after the header.
    EXPECT_EQ(sizes(), std::vector<DWORD>{static_cast<DWORD>(bitmap.data.size())});
    // The blit record accounts for the whole output, so no colour-table record was written for
    // this 24-bit source.
    EXPECT_EQ(drawn().size(), 1 + 51 + 20 + bitmap.data.size());
    const Bytes bits = decodeBitmap(bitmap);
    // Rows are stored bottom-up, so y is found at 299 - y. A row of 900 bytes is a multiple of 4
    // and has no padding.
    for (LONG y = 0; y < 300; ++y)
        ASSERT_TRUE(std::equal(source.row(y), source.row(y) + 900, bits.data() + std::size_t(299 - y) * 900)) << y;
}

TEST_F(BlitRecordTest, EveryDepthKeepsRedAndBlue) {
    struct Source {
        ULONG format;
        std::vector<ULONG> palette;  // indexed
        ULONG mode;
        FLONG red, green, blue;
        DWORD redValue, blueValue;
    };
    // Palette entries have red in their low byte, so 0x0000FF is red here, while colourAt returns
    // 0x00RRGGBB and gives 0xFF0000 for it. redValue and blueValue are pixel values: an index for
    // the palette formats, the raw bits for the others.
    const std::vector<Source> sources = {
        {BMF_1BPP, {0x0000FF, 0xFF0000}, PAL_INDEXED, 0, 0, 0, 0, 1},
        {BMF_4BPP, {0, 0x0000FF, 0xFF0000}, PAL_INDEXED, 0, 0, 0, 1, 2},
        {BMF_8BPP, {0, 0, 0x0000FF, 0xFF0000}, PAL_INDEXED, 0, 0, 0, 2, 3},
        // Each direct depth twice: blue in the low bits through a swapping
        // translation, red in the low bits through an identity one.
        {BMF_16BPP, {}, PAL_BITFIELDS, 0x7C00, 0x3E0, 0x1F, 0x7C00, 0x1F},
        {BMF_16BPP, {}, PAL_BITFIELDS, 0x1F, 0x7E0, 0xF800, 0x1F, 0xF800},
        {BMF_24BPP, {}, PAL_BGR, 0, 0, 0, 0xFF0000, 0x0000FF},
        {BMF_24BPP, {}, PAL_RGB, 0, 0, 0, 0x0000FF, 0xFF0000},
        {BMF_32BPP, {}, PAL_BGR, 0, 0, 0, 0xFF0000, 0x0000FF},
        {BMF_32BPP, {}, PAL_RGB, 0, 0, 0, 0x0000FF, 0xFF0000},
    };
    for (const Source& s : sources) {
        EngineBitmap source(2, 1, s.format);
        // Pixel 0 is red and pixel 1 blue in each source, so one pair of expectations serves all
        // the formats.
        source.set(0, 0, s.redValue);
        source.set(1, 0, s.blueValue);
        EnginePalette palette(s.mode, s.palette, s.red, s.green, s.blue);
        dxtest::EngineTranslation toDevice(palette.get(), devicePalette());
        ASSERT_TRUE(bitBlt(source.so(), toDevice.xo(), {0, 0, 2, 1}, {0, 0}));
    }
    const auto blit = blits();
    ASSERT_EQ(blit.size(), sources.size());
    for (std::size_t i = 0; i < blit.size(); ++i) {
        const Bytes bits = decodeBitmap(blit[i].first.source);
        EXPECT_EQ(colourAt(blit[i].first.source, bits, blit[i].second, 0, 0), 0xFF0000u) << i;
        EXPECT_EQ(colourAt(blit[i].first.source, bits, blit[i].second, 1, 0), 0x0000FFu) << i;
    }
    // Entries 5 and 6 are the two 24-bit sources, with opposite byte orders. The planes are
    // reversed for one of them, so both must give code of the same length and the same decoded
    // bytes.
    EXPECT_EQ(blit[5].first.source.data.size(), blit[6].first.source.data.size());
    EXPECT_EQ(decodeBitmap(blit[5].first.source), decodeBitmap(blit[6].first.source));
}

TEST_F(BlitRecordTest, RunLengthCodedSourcesPassUnchanged) {
    const Bytes rle8 = {0x04, 0x01, 0x00, 0x00, 0x02, 0x02, 0x02, 0x03, 0x00, 0x01};
    const Bytes rle4 = {0x04, 0x12, 0x00, 0x00, 0x04, 0x34, 0x00, 0x01};
    EngineBitmap eight(4, 2, BMF_8RLE, rle8);
    EngineBitmap four(4, 2, BMF_4RLE, rle4);
    ASSERT_TRUE(bitBlt(eight.so(), nullptr, {0, 0, 4, 2}, {0, 0}));
    ASSERT_TRUE(bitBlt(four.so(), nullptr, {0, 0, 4, 2}, {0, 0}));
    const auto blit = blits();
    ASSERT_EQ(blit.size(), 2u);
    // Size indices follow the order of writing, so the first bitmap has 0 and the second 1. The
    // height stays positive, as run-length coded surfaces are never marked top-down.
    EXPECT_EQ(blit[0].first.source.header, (journal::BitmapHeader{0, 0, 4, 2, 8, journal::kBitmapRle8}));
    // The data must be the source's own bytes, as they are appended without being coded again.
    EXPECT_EQ(blit[0].first.source.data, rle8);
    EXPECT_EQ(blit[1].first.source.header, (journal::BitmapHeader{1, 0, 4, 2, 4, journal::kBitmapRle4}));
    EXPECT_EQ(blit[1].first.source.data, rle4);
}

TEST_F(BlitRecordTest, RowOrderGivesTheHeightsSign) {
    // The last argument makes a bitmap top-down; without it the bitmap is bottom-up.
    EngineBitmap topDown(3, 5, BMF_8BPP, true), oneRow(3, 1, BMF_8BPP, true), bottomUp(3, 5, BMF_8BPP);
    for (LONG y = 0; y < 5; ++y) topDown.row(y)[0] = static_cast<BYTE>(y);
    ASSERT_TRUE(bitBlt(topDown.so(), nullptr, {0, 0, 3, 5}, {0, 0}));
    ASSERT_TRUE(bitBlt(oneRow.so(), nullptr, {0, 0, 3, 1}, {0, 0}));
    ASSERT_TRUE(bitBlt(bottomUp.so(), nullptr, {0, 0, 3, 5}, {0, 0}));
    const auto blit = blits();
    ASSERT_EQ(blit.size(), 3u);
    EXPECT_EQ(blit[0].first.source.header.height, -5);
    // One row has no direction, so the height is 1 although the surface is top-down.
    EXPECT_EQ(blit[1].first.source.header.height, 1);
    EXPECT_EQ(blit[2].first.source.header.height, 5);
    const Bytes bits = decodeBitmap(blit[0].first.source);
    // In a top-down bitmap stored row y is source row y. Three bytes are padded to a stride of 4.
    for (LONG y = 0; y < 5; ++y) EXPECT_EQ(bits[std::size_t(y) * 4], y);
}

TEST_F(BlitRecordTest, TheRopDecidesWhetherTheBrushIsReferred) {
    struct Case {
        WORD rop;
        bool mask;
        bool pattern;
    };
    // A pattern is needed when either byte has unequal halves, as F0, 5A and B8 do. 0xAACC has
    // equal halves in both bytes but two different ROP3s, so it counts as using the pattern
    // without a mask and not with one. With a mask, one such byte is enough, as in 0xCCF0 and
    // 0xF0CC.
    const Case cases[] = {
        {0xCCCC, false, false}, {0x0000, false, false}, {0xFFFF, false, false}, {0x6666, false, false},
        {0xF0F0, false, true},  {0x5A5A, false, true},  {0xB8B8, false, true},  {0xAACC, false, true},
        {0xAACC, true, false},  {0xCCF0, true, true},   {0xF0CC, true, true},   {0x0F0F, true, true},
    };
    EngineBitmap source(2, 2, BMF_1BPP), mask(2, 2, BMF_1BPP);
    // A solid brush: its reference is the colour with the top bit set, so 0x123456 is expected as
    // 0x80123456.
    BRUSHOBJ brush{0x123456, nullptr, 0};
    for (const Case& c : cases)
        ASSERT_TRUE(bitBlt(source.so(), nullptr, {0, 0, 2, 2}, {0, 0}, c.rop, c.mask ? mask.so() : nullptr, &brush));
    const auto blit = blits();
    ASSERT_EQ(blit.size(), std::size(cases));
    for (std::size_t i = 0; i < blit.size(); ++i) {
        EXPECT_EQ(blit[i].first.head.rop4, cases[i].rop);
        // A brush that does not matter leaves the field at 0, even though the caller passed one.
        EXPECT_EQ(blit[i].first.head.brush, cases[i].pattern ? 0x80123456u : 0u) << std::hex << cases[i].rop;
    }
}

TEST_F(BlitRecordTest, AStretchWithAMaskWritesTheMaskLast) {
    EngineBitmap source(4, 4, BMF_24BPP), mask(4, 4, BMF_1BPP);
    // A single set pixel, so that its place in the decoded mask shows both row and bit order.
    mask.set(1, 1, 1);
    COLORADJUSTMENT adjustment{24, 1, 2, 10000, 20000, 30000, 100, 9000, -5, 6, -7, 8};
    RECTL target{10, 10, 18, 18}, from{0, 0, 4, 4};
    POINTL maskAt{0, 0};
    ASSERT_TRUE(jfStretchBlt(device(), source.so(), mask.so(), nullptr, nullptr, &adjustment, nullptr, &target, &from,
                             &maskAt, HALFTONE));
    // The same stretch without mask and adjustment: the ROP4 falls back to a plain source copy and
    // the two flags disappear.
    ASSERT_TRUE(jfStretchBlt(device(), source.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &target, &from, nullptr,
                             COLORONCOLOR));
    const auto blit = blits();
    ASSERT_EQ(blit.size(), 2u);
    const Blit& b = blit[0].first;
    EXPECT_EQ(b.head.rop4, 0xCCAA);
    // 3 is the call number of StretchBlt, and the stretch mode sits from bit 5 upwards.
    EXPECT_EQ(b.head.flags, 3 | journal::kBlitSource | journal::kBlitMask | journal::kBlitColorAdjust | (HALFTONE << 5));
    // Each value takes two bytes, the low one first: 10000 is 0x2710, stored as 0x10, 0x27.
    // Negative values are in two's complement, so -5 becomes 0xFB, 0xFF.
    EXPECT_EQ(b.colorAdjustment, (std::array<BYTE, 24>{24, 0, 1, 0, 2, 0, 0x10, 0x27, 0x20, 0x4E, 0x30, 0x75, 100, 0,
                                                      0x28, 0x23, 0xFB, 0xFF, 6, 0, 0xF9, 0xFF, 8, 0}));
    // The source takes size entry 0 and the mask entry 1, which shows that the mask is written
    // after the source.
    EXPECT_EQ(b.source.header.sizeIndex, 0u);
    EXPECT_EQ(b.mask.header, (journal::BitmapHeader{1, 0, 4, 4, 1, journal::kBitmapTiled}));
    const Bytes maskBits = decodeBitmap(b.mask);
    // Row 1 of 4 is stored bottom-up as row 2, and pixel 1 is the second-highest bit, 0x40.
    EXPECT_EQ(maskBits[std::size_t(2) * 4], 0x40);
    EXPECT_EQ(blit[1].first.head.rop4, 0xCCCC);
    EXPECT_EQ(blit[1].first.head.flags, 3 | journal::kBlitSource | (COLORONCOLOR << 5));
}

TEST_F(BlitRecordTest, StretchBltRopKeepsTheCallersRopAndBrush) {
    EngineBitmap source(4, 4, BMF_8BPP);
    BRUSHOBJ brush{0x00FF00, nullptr, 0};
    RECTL target{0, 0, 8, 8}, from{0, 0, 4, 4};
    // B8 has unequal halves, so the brush matters and must be referred to although there is no
    // mask.
    ASSERT_TRUE(jfStretchBltROP(device(), source.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &target, &from,
                                nullptr, COLORONCOLOR, &brush, 0xB8B8));
    const auto blit = blits();
    ASSERT_EQ(blit.size(), 1u);
    EXPECT_EQ(blit[0].first.head.rop4, 0xB8B8);
    EXPECT_EQ(blit[0].first.head.brush, 0x8000FF00u);
}

TEST_F(BlitRecordTest, ADeviceSurfaceSourceRecordsNothing) {
    SURFOBJ other{};
    // The type is tested before the sizes, so this surface needs no bits at all. The call succeeds
    // by erasing the target area and leaves no record.
    other.iType = STYPE_DEVICE;
    other.sizlBitmap = SIZEL{10, 10};
    other.iBitmapFormat = BMF_24BPP;
    EXPECT_TRUE(bitBlt(&other, nullptr, {0, 0, 10, 10}, {0, 0}));
    EXPECT_TRUE(drawn().empty());
}

TEST_F(BlitRecordTest, SurfacesWhoseSizesDoNotHoldTogetherAreRefused) {
    Bytes memory(100 * 100);
    SURFOBJ bad{};
    bad.iType = STYPE_BITMAP;
    bad.iBitmapFormat = BMF_8BPP;
    bad.sizlBitmap = SIZEL{100, 100};
    bad.pvBits = bad.pvScan0 = memory.data();
    bad.lDelta = 100;
    // The check needs 99 * 100 + 100 = 10000 bytes, and only 9900 are given.
    bad.cjBits = 100 * 99;  // a row short
    EXPECT_FALSE(bitBlt(&bad, nullptr, {0, 0, 10, 10}, {0, 0}));
    bad.cjBits = 100 * 100;
    // Here the buffer is large enough, so the refusal comes from the row alone: 100 bytes do not
    // fit a stride of 99.
    bad.lDelta = 99;  // rows narrower than the width
    EXPECT_FALSE(bitBlt(&bad, nullptr, {0, 0, 10, 10}, {0, 0}));
    bad.lDelta = 100;
    // This format has no bit depth in bitsPerPixelOf, which gives 0 for it, and so the surface is
    // refused.
    bad.iBitmapFormat = BMF_JPEG;
    EXPECT_FALSE(bitBlt(&bad, nullptr, {0, 0, 10, 10}, {0, 0}));
    EXPECT_TRUE(drawn().empty());
    bad.iBitmapFormat = BMF_8BPP;
    // With the good values back the same surface is accepted, so the refusals above came from the
    // one field changed each time.
    EXPECT_TRUE(bitBlt(&bad, nullptr, {0, 0, 10, 10}, {0, 0}));
}

TEST_F(BlitRecordTest, AGradientRecordsItsVerticesAndMesh) {
    TRIVERTEX vertices[3] = {{0, 0, 0xFF00, 0, 0, 0}, {100, 0, 0, 0xFF00, 0, 0}, {0, 100, 0, 0, 0xFF00, 0x1234}};
    GRADIENT_TRIANGLE triangle{0, 1, 2};
    GRADIENT_RECT rect{0, 1};
    POINTL origin{3, 4}, zero{0, 0};
    // An origin other than 0,0 sets the flag in the head and is written after it.
    ASSERT_TRUE(jfGradientFill(device(), nullptr, nullptr, vertices, 3, &triangle, 1, nullptr, &origin,
                               GRADIENT_FILL_TRIANGLE));
    // An origin at 0,0 counts as none, so the head's last field is 0 in the second record.
    ASSERT_TRUE(jfGradientFill(device(), nullptr, nullptr, vertices, 2, &rect, 1, nullptr, &zero, GRADIENT_FILL_RECT_V));
    const std::vector<Drawn> drawn = records();
    ASSERT_EQ(drawn.size(), 2u);
    const auto& triangles = as<journal::Gradient>(drawn[0]);
    // In order: 3 vertices, 1 shape, kind 2 for triangles, no clip reference, and an origin
    // present.
    EXPECT_EQ(triangles.head, (journal::GradientHead{3, 1, 2, 0, 1}));
    EXPECT_EQ(triangles.origin[0], 3);
    EXPECT_EQ(triangles.origin[1], 4);
    EXPECT_EQ(triangles.vertices[2], (journal::GradientVertex{0, 100, 0, 0, 0xFF00, 0x1234}));
    // The triangle is stored as three plain indices, and the rectangle below as two.
    EXPECT_EQ(triangles.mesh, (std::vector<DWORD>{0, 1, 2}));
    const auto& rects = as<journal::Gradient>(drawn[1]);
    EXPECT_EQ(rects.head, (journal::GradientHead{2, 1, 1, 0, 0}));
    EXPECT_EQ(rects.mesh, (std::vector<DWORD>{0, 1}));
}

TEST_F(BlitRecordTest, GradientCountsAreChecked) {
    TRIVERTEX vertex{};
    GRADIENT_RECT rect{0, 0};
    // Only one vertex is really there, so the count has to be refused before the vertices are
    // read.
    EXPECT_FALSE(jfGradientFill(device(), nullptr, nullptr, &vertex, 0x10000000, &rect, 1, nullptr, nullptr, 0));
    // 0x20000000 triangles of three 4-byte indices pass the 32-bit limit, although the count
    // itself fits.
    EXPECT_FALSE(jfGradientFill(device(), nullptr, nullptr, &vertex, 1, &rect, 0x20000000, nullptr, nullptr, 2));
    // Kind 3 lies above the triangle mode, so it is refused whatever the counts are.
    EXPECT_FALSE(jfGradientFill(device(), nullptr, nullptr, &vertex, 1, &rect, 1, nullptr, nullptr, 3));
    // One vertex is announced but the pointer is null.
    EXPECT_FALSE(jfGradientFill(device(), nullptr, nullptr, nullptr, 1, &rect, 1, nullptr, nullptr, 0));
    // All the refusals come before the record is begun, so not even a partial record may be left.
    EXPECT_TRUE(drawn().empty());
}

}  // namespace
