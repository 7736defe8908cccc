// Colour tables and bitmaps read from the journal, and what a malformed one
// does: error 1 and nothing read or written outside its record.
#include "reader/file_access.h"
#include "drawing/journal_bitmaps.h"
#include "reader/journal_reader.h"
#include "testing/dib_reference.h"
#include "testing/drawing_fixture.h"
#include "drawing/turning.h"

#include <journal/bitmap_code.h>
#include <journal/byte_io.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace {

using namespace player;
using namespace player_test;
using journal::Bytes;

// A bitmap header and its coded data, as a blit or a pattern carries them.
Bytes bitmapBytes(const journal::BitmapHeader& header, const Bytes& data) {
    // The buffer gets its full size up front, because the writer fills existing bytes: first the
    // fixed header, then the data.
    Bytes bytes(journal::fixedSize<journal::BitmapHeader>() + data.size());
    journal::ByteWriter w(bytes);
    journal::writeFixed(w, header);
    w.bytes(data);
    return bytes;
}

// Parts are joined without padding, so the offset of a part is the sum of the sizes before it. The
// colour table tests rely on this when they use the bitmap's size as the table's key.
Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

class BitmapReading : public DrawingTest {
protected:
    // Reads one bitmap from bytes at offset at of the journal.
    int read(const Bytes& journal, std::vector<DWORD> sizes, JournalBitmap& out, std::size_t at = 0) {
        // The sizes become the journal's size table, from which a header picks its coded length by
        // index. The journal must be open before the seek, and the bitmap is read from wherever
        // the seek leaves the position.
        openBytes(journal, std::move(sizes));
        jpSeek(ctx->journal, ctx.get(), static_cast<std::int64_t>(at), FILE_BEGIN);
        return jpReadBitmap(*ctx, out);
    }
};

std::vector<BYTE> rowsOf(const Dib& d) { return d.bits; }

TEST_F(BitmapReading, AThousandPixelWideMonochromeBitmapDecodesAcrossItsTwoTiles) {
    const Dib source = randomDib(1000, 7, 1, 12);
    const journal::TileLayout layout{1000, 7, 1};
    EXPECT_EQ(layout.chunkBytes(1), 61u);  // (1000 - 512) / 8 rounded up
    const journal::Bitmap coded = codedBitmap(1000, 7, 1, rowsOf(source), 0);
    JournalBitmap bitmap;
    ASSERT_EQ(read(bitmapBytes(coded.header, coded.data), {static_cast<DWORD>(coded.data.size())}, bitmap), 0);
    // The comparison covers the row padding too. A row of 1000 one-bit pixels takes 125 bytes,
    // padded to 128, so the seven rows are 896 bytes.
    EXPECT_EQ(bitmap.bits, source.bits);
    EXPECT_EQ(bitmap.header().biWidth, 1000);
    EXPECT_EQ(bitmap.header().biHeight, 7);
    // For tiled data the image size is worked out from rows and stride, not taken from the coded
    // length.
    EXPECT_EQ(bitmap.header().biSizeImage, source.bits.size());
    EXPECT_EQ(bitmap.source.right, 1000);
    EXPECT_EQ(bitmap.source.bottom, 7);
}

TEST_F(BitmapReading, TwentyFourBitPlanesAreStoredPixelByPixel) {
    // One row of two pixels: b0 g0 r0 b1 g1 r1.
    std::vector<BYTE> row = {0x10, 0x20, 0x30, 0x11, 0x21, 0x31, 0, 0};
    // Two pixels of three bytes make 6, and the row is padded to a stride of 8, hence the two
    // trailing zeros.
    const journal::Bitmap coded = codedBitmap(2, 1, 24, row, 0);
    JournalBitmap bitmap;
    ASSERT_EQ(read(bitmapBytes(coded.header, coded.data), {static_cast<DWORD>(coded.data.size())}, bitmap), 0);
    EXPECT_EQ(bitmap.bits, row);
    // A 24-bit bitmap has no palette, so its info is the bare header.
    EXPECT_EQ(bitmap.colorCount(), 0u);
}

TEST_F(BitmapReading, WithoutATableTheColoursAreAGreyRamp) {
    // Expected entries follow i * 255 / (count - 1) in whole numbers. Three entries give 0, 127
    // (255 / 2 cut down) and 255; sixteen rise in steps of 17. The 16- and 32-bit depths have
    // three entries as well, the room that masks would need.
    struct Case {
        WORD bits;
        std::vector<BYTE> greys;
    } const cases[] = {
        {1, {0, 255}}, {16, {0, 127, 255}}, {32, {0, 127, 255}}, {4, {0, 17, 34, 51, 68, 85, 102, 119, 136, 153, 170, 187, 204, 221, 238, 255}}};
    for (const Case& c : cases) {
        const Dib source = randomDib(3, 2, c.bits, 1);
        const journal::Bitmap coded = codedBitmap(3, 2, c.bits, rowsOf(source), 0);
        JournalBitmap bitmap;
        ASSERT_EQ(read(bitmapBytes(coded.header, coded.data), {static_cast<DWORD>(coded.data.size())}, bitmap), 0);
        ASSERT_EQ(bitmap.colorCount(), c.greys.size()) << c.bits;
        for (std::size_t i = 0; i < c.greys.size(); ++i) {
            EXPECT_EQ(bitmap.colors()[i].rgbBlue, c.greys[i]) << c.bits << " " << i;
            EXPECT_EQ(bitmap.colors()[i].rgbRed, c.greys[i]) << c.bits << " " << i;
        }
        // Without a table there are no masks, so even 16- and 32-bit bitmaps must stay BI_RGB, or
        // the grey ramp would be taken for masks.
        EXPECT_EQ(bitmap.header().biCompression, BI_RGB);
        EXPECT_EQ(bitmap.header().biClrUsed, c.greys.size());
    }
}

TEST_F(BitmapReading, MasksOfATableMakeABitfieldsBitmapAndTablesAreReadOnceAndOnDemand) {
    const Dib source = randomDib(4, 2, 16, 5);
    // The table's record follows the bitmap: it is found by its offset.
    const journal::Bitmap coded = codedBitmap(4, 2, 16, rowsOf(source), 0);
    const Bytes bitmap = bitmapBytes(coded.header, coded.data);
    // The head holds the table's own offset, its entry count and the bitfields flag; the entries
    // are the 5-6-5 masks for red, green and blue.
    journal::ColorTable masks{{0, 3, 1}, {0xF800, 0x07E0, 0x001F}};
    const DWORD tableAt = static_cast<DWORD>(bitmap.size());
    // The table's own offset must equal the reference patched into the bitmap header, since that
    // offset is the key the table is looked up by.
    masks.head.ownOffset = tableAt;
    Bytes withTable = patched32(bitmap, 4, tableAt);  // the header's colour-table reference
    withTable = concat({withTable, journal_test::serialise(masks)});
    JournalBitmap read1;
    ASSERT_EQ(read(withTable, {static_cast<DWORD>(coded.data.size())}, read1), 0);
    EXPECT_EQ(read1.header().biCompression, BI_BITFIELDS);
    ASSERT_EQ(read1.colorCount(), 3u);
    DWORD red = 0;
    // Entries are split into bytes from the low end, blue first, so the four bytes of an RGBQUAD
    // read back as the stored DWORD: 0xF800 becomes 00 F8 00 00.
    std::memcpy(&red, &read1.colors()[0], 4);
    EXPECT_EQ(red, 0xF800u);
    EXPECT_EQ(jpTell(ctx->journal, ctx.get()), static_cast<std::int64_t>(tableAt)) << "the position is kept";
    // The table is now known: playing its record in the stream reads past it.
    ASSERT_EQ(jpPlayNextRecord(*ctx), 0);
    // Still one table: the record met in the stream has the key already loaded on demand and must
    // not be added again.
    EXPECT_EQ(std::distance(ctx->drawing.colorTables.begin(), ctx->drawing.colorTables.end()), 1);
}

// A damaged journal may flag a paletted bitmap's table as masks: the header
// must not say BI_BITFIELDS, or GDI reads three masks and then a palette
// past the end of the colours this bitmap holds.
TEST_F(BitmapReading, MasksOnAPalettedBitmapAreReadAsItsPalette) {
    const Dib source = randomDib(4, 2, 1, 5);
    const journal::Bitmap coded = codedBitmap(4, 2, 1, rowsOf(source), 0);
    const Bytes bitmap = bitmapBytes(coded.header, coded.data);
    // Two entries flagged as masks, where real masks would need three.
    journal::ColorTable masks{{0, 2, 1}, {0x0000FF, 0x00FF00}};
    const DWORD tableAt = static_cast<DWORD>(bitmap.size());
    masks.head.ownOffset = tableAt;
    const Bytes withTable = concat({patched32(bitmap, 4, tableAt), journal_test::serialise(masks)});
    JournalBitmap read1;
    ASSERT_EQ(read(withTable, {static_cast<DWORD>(coded.data.size())}, read1), 0);
    EXPECT_EQ(read1.header().biCompression, BI_RGB);
    ASSERT_EQ(read1.colorCount(), 2u);
    // 40 bytes of header and two entries of 4 make 48, with no room for a third mask.
    EXPECT_EQ(read1.info.size(), sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD));
    EXPECT_EQ(jpEntryColor(read1.colors()[1]), RGB(0, 255, 0));
}

TEST_F(BitmapReading, MonochromeEntriesBecomeColorrefs) {
    // An RGBQUAD lies in memory as blue, green, red, so the third byte is red. A COLORREF keeps
    // red in its low byte, so the channels have to be swapped rather than copied.
    const RGBQUAD red{0x00, 0x00, 0xFF, 0};  // stored 0x00FF0000
    EXPECT_EQ(jpEntryColor(red), RGB(255, 0, 0));
    EXPECT_EQ(jpEntryColor(RGBQUAD{0xFF, 0, 0, 0}), RGB(0, 0, 255));
}

TEST_F(BitmapReading, ATopDownBitmapOnATurnedPageIsMadeBottomUp) {
    // The negative height makes the rows top-down.
    const Dib source = randomDib(5, -3, 8, 9);
    const journal::Bitmap coded = codedBitmap(5, -3, 8, rowsOf(source), 0);
    ctx->playFlags = kPlayQuarterTurn;
    JournalBitmap bitmap;
    ASSERT_EQ(read(bitmapBytes(coded.header, coded.data), {static_cast<DWORD>(coded.data.size())}, bitmap), 0);
    EXPECT_EQ(bitmap.header().biHeight, 3);
    const std::size_t stride = 8;
    // Row 0 must now hold source row 2 and row 2 source row 0, while the middle row stays. Five
    // 8-bit pixels are padded to the stride of 8.
    for (std::size_t r = 0; r < 3; ++r)
        EXPECT_EQ(std::memcmp(bitmap.bits.data() + r * stride, source.bits.data() + (2 - r) * stride, stride), 0) << r;
}

TEST_F(BitmapReading, RleDataIsKeptAsItIs) {
    // A run of two pixels of value 7, an end of line, then the end of the bitmap.
    const Bytes rle = {2, 7, 0, 0, 0, 1};
    JournalBitmap bitmap;
    ASSERT_EQ(read(bitmapBytes({0, 0, 4, 1, 8, journal::kBitmapRle8}, rle), {6}, bitmap), 0);
    EXPECT_EQ(bitmap.bits, rle);
    EXPECT_EQ(bitmap.header().biCompression, BI_RLE8);
    // For run-length data the image size is the coded length, 6, although the 4 by 1 image would
    // fill only 4 bytes unpacked.
    EXPECT_EQ(bitmap.header().biSizeImage, 6u);
}

struct MalformedCase {
    const char* name;
    journal::BitmapHeader header;
    Bytes data;
    std::vector<DWORD> sizes;
};

TEST_F(BitmapReading, MalformedBitmapsAreErrorOne) {
    // Header fields are size index, colour table key, width, height, depth and compression. The
    // cases fail at different stages. The 0x10000 square at 32 bits needs 0x40000 bytes a row,
    // 2^34 in all, which only a 64-bit product shows. The 1000 rows of 4 bytes make 4000, below
    // the limit of 68 * 64 = 4352, so that case passes the size check and fails in decoding, where
    // 64 coded bytes cannot supply 1000 rows. INT_MIN must be refused before it is negated, as its
    // positive value does not fit an int.
    const MalformedCase cases[] = {
        // A literal run of 5 bytes into a row of 1.
        {"a run past the row", {0, 0, 8, 1, 1, 0}, {4, 1, 2, 3, 4, 5}, {6}},
        {"truncated data", {0, 0, 8, 2, 8, 0}, {0x07, 1, 2}, {3}},
        {"a size past the data", {0, 0, 8, 1, 8, 0}, {0x80, 0}, {200}},
        {"a size index past the table", {3, 0, 8, 1, 8, 0}, {0xF9, 0}, {2}},
        {"width times height past 32 bits", {0, 0, 0x10000, 0x10000, 32, 0}, {0, 0}, {2}},
        {"more rows than the data can hold", {0, 0, 4, 1000, 8, 0}, Bytes(64, 0), {64}},
        {"a height of INT_MIN", {0, 0, 8, INT_MIN, 8, 0}, {0xF9, 0}, {2}},
        {"a zero width", {0, 0, 0, 1, 8, 0}, {0xF9, 0}, {2}},
        {"a negative width", {0, 0, -8, 1, 8, 0}, {0xF9, 0}, {2}},
        {"depth 2", {0, 0, 8, 1, 2, 0}, {0xF9, 0}, {2}},
        {"compression 3", {0, 0, 8, 1, 8, 3}, {0xF9, 0}, {2}},
        {"a colour table that is not there", {0, 40, 8, 1, 8, 0}, {0xF9, 0}, {2}},
    };
    for (const MalformedCase& c : cases) {
        // The context is shared by the cases, so the error code and the tables are reset to keep
        // one case's outcome out of the next.
        ctx->errorCode = kPlayOk;
        ctx->drawing.colorTables.clear();
        JournalBitmap bitmap;
        EXPECT_EQ(read(bitmapBytes(c.header, c.data), c.sizes, bitmap), kPlayFailed) << c.name;
        // Holds for failures before the info is allocated and for those in the data, where the
        // info already built is freed again.
        EXPECT_TRUE(bitmap.empty()) << c.name;
        jpCloseFile(ctx->journal);
    }
}

TEST_F(BitmapReading, AColourTableOfMoreThan16383EntriesIsRefused) {
    journal::ColorTable table{{0, 20000, 0}, std::vector<DWORD>(20000, 0x00FF00)};
    openRecords({table});
    EXPECT_EQ(playNext(), kPlayFailed);
    // A refused table must not stay in the list. The next one has the same key, 0, and would count
    // as already known.
    EXPECT_TRUE(ctx->drawing.colorTables.empty());
    journal::ColorTable largest{{0, 16383, 0}, std::vector<DWORD>(16383, 0x00FF00)};
    jpCloseFile(ctx->journal);
    // The failure just provoked is cleared, so that the second journal is judged on its own.
    ctx->errorCode = kPlayOk;
    openRecords({largest});
    EXPECT_EQ(playNext(), kPlayOk);
    ASSERT_FALSE(ctx->drawing.colorTables.empty());
    EXPECT_EQ(ctx->drawing.colorTables.front().entries.size(), 16383u);
}

TEST_F(BitmapReading, ColourTablesAreKeptNewestFirstAndFreed) {
    journal::ColorTable first{{0, 2, 0}, {0x000000, 0xFFFFFF}};
    journal::ColorTable second{{0, 2, 0}, {0xFF0000, 0x0000FF}};
    journal::ColorTable again{{0, 2, 0}, {0x123456, 0x654321}};
    first.head.ownOffset = 0;
    // The second record starts where the first ends, so the first one's serialised size is its
    // offset and key.
    second.head.ownOffset = static_cast<DWORD>(journal_test::serialise(first).size());
    again.head.ownOffset = 0;  // the first table's record played a second time
    openRecords({first, second, again});
    ASSERT_EQ(playAll(), kPlayOk);
    // Three records but two keys: the third repeats key 0 and is not added.
    ASSERT_EQ(std::distance(ctx->drawing.colorTables.begin(), ctx->drawing.colorTables.end()), 2);
    EXPECT_EQ(ctx->drawing.colorTables.front().key, second.head.ownOffset);
    EXPECT_EQ(ctx->drawing.colorTables.front().entries[0], 0xFF0000u);
    // White is the first table's entry; 0x654321 here would mean the repeated record had replaced
    // it.
    EXPECT_EQ(std::next(ctx->drawing.colorTables.begin())->entries[1], 0xFFFFFFu) << "a second record changes nothing";
    jpFreeColorTables(*ctx);
    EXPECT_TRUE(ctx->drawing.colorTables.empty());
}

// With three rows, rows 0 and 2 are swapped and the indices then meet at row 1, which stays in
// place.
TEST(FlipRows, ReversesTheRowOrderInPlace) {
    std::vector<BYTE> rows = {1, 1, 2, 2, 3, 3};
    jpFlipRows(3, 2, rows.data());
    EXPECT_EQ(rows, (std::vector<BYTE>{3, 3, 2, 2, 1, 1}));
    // With no rows the last index is taken as 0, because 0 - 1 would wrap to a huge DWORD and the
    // loop would swap memory outside the buffer. One row gives equal indices, so nothing moves
    // either.
    jpFlipRows(0, 2, rows.data());
    jpFlipRows(1, 2, rows.data());
    EXPECT_EQ(rows, (std::vector<BYTE>{3, 3, 2, 2, 1, 1}));
}

}  // namespace
