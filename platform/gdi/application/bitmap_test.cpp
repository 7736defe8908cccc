/*
 * Exercises GDI bitmaps through the public calls: pixels go in by SetDIBits, straight through a
 * section's memory or by CreateBitmap, and come back through GetDIBits, the section or a brush.
 * Expected bytes are worked out by hand or taken from seeded random data, so a failure repeats.
 * The tests share no fixture or handles; each makes its own bitmaps, DCs, brushes and pens. The
 * pattern brush tests go one step inside, reading the stored LogicalBrush, then return to what
 * GetObjectW reports.
 */
#include "bitmap_object.h"
#include "engine/test_dibs.h"

#include "win/bitmaps.h"
#include "win/errors.h"
#include "win/gdi_drawing.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace dxtest;

// Whether two rows hold the same pixels; the padding after the last one may differ.
bool samePixels(const BYTE* a, const BYTE* b, LONG width, WORD bitCount) {
    // Pixels fill a byte from its high bit, so the leftover pixels of a row are the top bits of
    // its last byte. Three 1-bit pixels give 3 bits: no whole byte to compare, then mask 0xff00 >>
    // 3, cut to 0xe0.
    size_t bits = static_cast<size_t>(width) * bitCount;
    if (std::memcmp(a, b, bits / 8) != 0) return false;
    // Without a partial byte the row ends here, and reading bits / 8 could step past the end of
    // the last row's buffer.
    if (bits % 8 == 0) return true;
    BYTE mask = static_cast<BYTE>(0xff00 >> (bits % 8));
    return (a[bits / 8] & mask) == (b[bits / 8] & mask);
}

// Sends random rows through a section of the same format and expects them back by two ways,
// GetDIBits and the section's memory. One header describes the source, the section and the output,
// so rows match at equal offsets in both orientations and no flipping is needed.
TEST(Bitmaps, EveryFormatOrientationAndWidthPassesSetAndGetDIBitsUnchanged) {
    unsigned seed = 0;
    for (const DibFormat& f : kDibFormats) {
        for (LONG sign : {1, -1}) {
            // Widths 1 to 33 reach every remainder of a 32-bit row at 1 bit per pixel, and 33
            // spills into a second DWORD.
            for (LONG width = 1; width <= 33; ++width) {
                DibSpec spec;
                spec.bitCount = f.bitCount, spec.compression = f.compression, spec.masks = f.masks;
                spec.width = width, spec.height = sign * 4;
                if (f.bitCount <= 8) spec.colors = randomColors(size_t{1} << f.bitCount, ++seed);
                std::vector<BYTE> info = dibInfo(spec);
                info.resize(info.size() + 1024);  // room for GetDIBits' table
                // Taken after the resize, which may move the vector's storage and would leave an
                // earlier pointer dangling. The 1024 added bytes hold 256 colours of 4 bytes.
                auto* bmi = reinterpret_cast<BITMAPINFO*>(info.data());
                std::vector<BYTE> bits = randomBytes(dibStride(width, f.bitCount) * 4, ++seed);
                void* sectionBits = nullptr;
                HBITMAP section = CreateDIBSection(nullptr, bmi, DIB_RGB_COLORS, &sectionBits, nullptr, 0);
                ASSERT_NE(section, nullptr) << f.bitCount;
                ASSERT_NE(sectionBits, nullptr);
                SCOPED_TRACE(testing::Message() << f.bitCount << " bits, compression " << f.compression << ", width " << width << ", height "
                                                << spec.height);
                ASSERT_EQ(SetDIBits(nullptr, section, 0, 4, bits.data(), bmi, DIB_RGB_COLORS), 4);
                // Prefilled with 0xee so that bytes GetDIBits leaves alone do not look like black
                // pixels.
                std::vector<BYTE> out(bits.size(), 0xee);
                ASSERT_EQ(GetDIBits(nullptr, section, 0, 4, out.data(), bmi, DIB_RGB_COLORS), 4);
                ULONG stride = dibStride(width, f.bitCount);
                for (LONG y = 0; y < 4; ++y) {
                    EXPECT_TRUE(samePixels(bits.data() + y * stride, out.data() + y * stride, width, f.bitCount)) << "row " << y;
                    EXPECT_TRUE(samePixels(bits.data() + y * stride, static_cast<BYTE*>(sectionBits) + y * stride, width, f.bitCount))
                        << "the section's own row " << y;
                }
                // A part of the rows: DIB rows 1 and 2 only.
                std::vector<BYTE> part(2 * stride, 0);
                ASSERT_EQ(GetDIBits(nullptr, section, 1, 2, part.data(), bmi, DIB_RGB_COLORS), 2);
                // The first row asked for lands at the start of the buffer, so part's row 0 is
                // compared with row 1 of the source.
                EXPECT_TRUE(samePixels(bits.data() + stride, part.data(), width, f.bitCount));
                EXPECT_TRUE(DeleteObject(section));
            }
        }
    }
}

TEST(Bitmaps, RleDibsDecodeIntoBitmapsAndColoursTranslate) {
    DibSpec section;
    section.bitCount = 8, section.width = 4, section.height = 2;
    section.colors = randomColors(256, 1);
    std::vector<BYTE> sectionInfo = dibInfo(section);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(sectionInfo.data()), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    // Copying the section's spec keeps the same colour table, so the decoded indices are expected
    // in the section as they stand in the stream.
    DibSpec rle = section;
    rle.compression = BI_RLE8;
    // The pairs read: 4 pixels of 5, end of line, move 1 right and 0 up, 2 pixels of 6, end of
    // bitmap. The first row is 5 5 5 5; the second is 0 6 6 0, its outer pixels never written by
    // the stream.
    std::vector<BYTE> stream = {4, 5, 0, 0, 0, 2, 1, 0, 2, 6, 0, 1};
    // A compressed DIB's length does not follow from its width and height, so the header has to
    // state it.
    rle.sizeImage = static_cast<DWORD>(stream.size());
    std::vector<BYTE> rleInfo = dibInfo(rle);
    ASSERT_EQ(SetDIBits(nullptr, bitmap, 0, 2, stream.data(), reinterpret_cast<BITMAPINFO*>(rleInfo.data()), DIB_RGB_COLORS), 2);
    const BYTE* rows = static_cast<const BYTE*>(bits);
    EXPECT_EQ(std::vector<BYTE>(rows, rows + 8), (std::vector<BYTE>{5, 5, 5, 5, 0, 6, 6, 0}));

    // 24-bit colours into a black-and-white bitmap: each to the nearer of the two.
    HBITMAP mono = CreateBitmap(4, 1, 1, 1, nullptr);
    DibSpec rgb;
    rgb.bitCount = 24, rgb.width = 4, rgb.height = 1;
    std::vector<BYTE> rgbInfo = dibInfo(rgb);
    // Each pixel is blue, green, red. The third, 30 20 10, lies near black and the fourth, 200 220
    // 240, near white. The four pixels fill 12 bytes, already a DWORD multiple, so the last 4
    // bytes are spare.
    std::vector<BYTE> pixels = {0, 0, 0, 250, 250, 250, 30, 20, 10, 200, 220, 240, 0, 0, 0, 0};
    ASSERT_EQ(SetDIBits(nullptr, mono, 0, 1, pixels.data(), reinterpret_cast<BITMAPINFO*>(rgbInfo.data()), DIB_RGB_COLORS), 1);
    std::vector<BYTE> out(16, 0);
    // Reading back as 24-bit turns the two indices into colours again, so the mono bitmap's
    // palette is checked along with its pixels.
    ASSERT_EQ(GetDIBits(nullptr, mono, 0, 1, out.data(), reinterpret_cast<BITMAPINFO*>(rgbInfo.data()), DIB_RGB_COLORS), 1);
    EXPECT_EQ(std::vector<BYTE>(out.begin(), out.begin() + 12), (std::vector<BYTE>{0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 255, 255}));
    DeleteObject(bitmap), DeleteObject(mono);
}

TEST(Bitmaps, GetDIBitsAnswersTheHeaderQuery) {
    HBITMAP bitmap = CreateBitmap(13, 7, 1, 4, nullptr);
    std::vector<BYTE> info(40 + 64, 0);
    auto* bmi = reinterpret_cast<BITMAPINFO*>(info.data());
    // Only the size is set: a bit count of zero with null bits asks for the bitmap's description
    // and no colour table. The buffer's other 64 bytes are for 16 colours of 4 bytes.
    bmi->bmiHeader.biSize = 40;
    ASSERT_NE(GetDIBits(nullptr, bitmap, 0, 7, nullptr, bmi, DIB_RGB_COLORS), 0);
    EXPECT_EQ(bmi->bmiHeader.biWidth, 13);
    EXPECT_EQ(bmi->bmiHeader.biHeight, 7);
    EXPECT_EQ(bmi->bmiHeader.biBitCount, 4);
    // A row of 13 pixels at 4 bits is 52 bits, padded to 64, which makes 8 bytes for each of the 7
    // rows.
    EXPECT_EQ(bmi->bmiHeader.biSizeImage, 8u * 7);
    // Asked again with the bit count: the colour table too (the default 16 colours).
    ASSERT_NE(GetDIBits(nullptr, bitmap, 0, 7, nullptr, bmi, DIB_RGB_COLORS), 0);
    // Entry 9 is bright red and entry 15 white, so a table in the wrong order or with red and blue
    // swapped would show.
    EXPECT_EQ(bmi->bmiColors[9].rgbRed, 255);
    EXPECT_EQ(bmi->bmiColors[9].rgbGreen, 0);
    EXPECT_EQ(bmi->bmiColors[15].rgbBlue, 255);
    DeleteObject(bitmap);
}

// Follows one bitmap through two DCs. The steps depend on each other: each SelectObject returns
// what the DC held before, and the bitmap becomes available again only by being replaced or by its
// DC being deleted.
TEST(Bitmaps, ABitmapIsSelectedIntoOneMemoryDcAtATime) {
    HDC first = CreateCompatibleDC(nullptr), second = CreateCompatibleDC(first);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Taken from the first DC but also expected from the second below, since new memory DCs hold
    // the same stock bitmap.
    HBITMAP stock = static_cast<HBITMAP>(GetCurrentObject(first, OBJ_BITMAP));
    ASSERT_NE(stock, nullptr);
    HBITMAP compatible = CreateCompatibleBitmap(first, 8, 8);  // like the DC's 1 x 1 monochrome bitmap
    std::vector<BYTE> info(40 + 1024, 0);
    auto* bmi = reinterpret_cast<BITMAPINFO*>(info.data());
    bmi->bmiHeader.biSize = 40;
    GetDIBits(nullptr, compatible, 0, 8, nullptr, bmi, DIB_RGB_COLORS);
    EXPECT_EQ(bmi->bmiHeader.biBitCount, 1);
    EXPECT_EQ(SelectObject(first, compatible), stock);
    EXPECT_EQ(SelectObject(second, compatible), nullptr) << "already selected into another DC";
    EXPECT_FALSE(DeleteObject(compatible)) << "still selected";
    // Putting the stock bitmap back is what releases the other one; the second DC can take it only
    // after this.
    EXPECT_EQ(SelectObject(first, stock), compatible);
    EXPECT_EQ(SelectObject(second, compatible), stock);
    // The DC goes while the bitmap is still selected in it. That must end the selection without
    // destroying the bitmap, which is used again next.
    EXPECT_TRUE(DeleteDC(second));
    EXPECT_EQ(SelectObject(first, compatible), stock) << "free again once its DC is gone";
    EXPECT_TRUE(DeleteDC(first));
    EXPECT_TRUE(DeleteObject(compatible));
}

TEST(Bitmaps, BadHeadersAndArgumentsFailAndReadNothing) {
    DibSpec spec;
    spec.bitCount = 8, spec.width = 4, spec.height = 4, spec.colors = randomColors(256, 1);
    std::vector<BYTE> good = dibInfo(spec);
    // One defect applied to a fresh copy of the valid spec, so a refusal can only come from that
    // change.
    struct Case {
        const char* what;
        std::function<void(DibSpec&)> change;
    };
    // Sizes follow from the 4 x 4, 8-bit base: its rows take 16 bytes, so a biSizeImage of 3 is
    // too small, and 300 colours exceed the 256 that 8 bits can index. A width of 0x40000000 with
    // 3 rows comes to 3221225472 bytes, above 2147483648.
    const Case cases[] = {
        {"planes 3", [](DibSpec& s) { s.planes = 3; }},
        {"bit count 7", [](DibSpec& s) { s.bitCount = 7; }},
        {"compression 9", [](DibSpec& s) { s.compression = 9; }},
        {"width 0", [](DibSpec& s) { s.width = 0; }},
        {"height 0", [](DibSpec& s) { s.height = 0; }},
        {"rows beyond 2^31 bytes", [](DibSpec& s) { s.width = 0x40000000, s.height = 3; }},
        {"biSizeImage below the rows", [](DibSpec& s) { s.sizeImage = 3; }},
        {"300 colours", [](DibSpec& s) { s.clrUsed = 300; }},
        {"a zero mask", [](DibSpec& s) { s.bitCount = 16, s.compression = BI_BITFIELDS, s.masks = {0, 0x3e0, 0x1f}, s.colors.clear(); }},
    };
    std::vector<BYTE> bits(64, 0);
    HBITMAP target = CreateBitmap(4, 4, 1, 8, nullptr);
    for (const Case& c : cases) {
        DibSpec bad = spec;
        c.change(bad);
        std::vector<BYTE> info = dibInfo(bad);
        // Spare room for 300 colours of 4 bytes, so a header that claims a long table is judged by
        // its fields and not by a read past the buffer.
        info.resize(info.size() + 1200);
        // Cleared each time so that the error checked below comes from this call and not from the
        // case before.
        SetLastError(0);
        EXPECT_EQ(CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr) << c.what;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << c.what;
        EXPECT_EQ(SetDIBits(nullptr, target, 0, 4, bits.data(), reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS), 0) << c.what;
    }
    // A paletted header that says bit fields, exactly as long as its palette:
    // refused before masks are looked for past its end (ASan).
    DibSpec paletted;
    paletted.bitCount = 1, paletted.width = 4, paletted.height = 4, paletted.colors = randomColors(2, 2);
    const std::vector<BYTE> built = dibInfo(paletted);
    std::vector<BYTE> exact(built.begin(), built.end());  // no spare capacity past the palette
    const DWORD fields = BI_BITFIELDS;
    // Offset 16 is biCompression, after the size, width, height, planes and bit count (4 + 4 + 4 +
    // 2 + 2 bytes). Patching the finished bytes leaves the buffer's length unchanged.
    std::memcpy(exact.data() + 16, &fields, 4);
    EXPECT_EQ(CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(exact.data()), DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(SetDIBits(nullptr, target, 0, 4, bits.data(), reinterpret_cast<BITMAPINFO*>(exact.data()), DIB_RGB_COLORS), 0);
    EXPECT_EQ(CreateBitmap(4, 4, 2, 8, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(0, 4, 1, 8, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(4, 4, 1, 5, nullptr), nullptr);
    // The header is the valid one here and in the next call, so the null bits and then the null
    // bitmap are what make them fail.
    EXPECT_EQ(SetDIBits(nullptr, target, 0, 4, nullptr, reinterpret_cast<BITMAPINFO*>(good.data()), DIB_RGB_COLORS), 0);
    EXPECT_EQ(SetDIBits(nullptr, nullptr, 0, 4, bits.data(), reinterpret_cast<BITMAPINFO*>(good.data()), DIB_RGB_COLORS), 0);
    DeleteObject(target);
}

}  // namespace

#include "logical_brush.h"

namespace {

// Looks at the brush's stored form: a packed DIB whose colour table and pixels must equal the
// bitmap's at the time of creation, whatever happens to the bitmap later.
TEST(Bitmaps, APatternBrushKeepsACopyOfTheBitmapAsADib) {
    DibSpec spec;
    spec.bitCount = 4, spec.width = 8, spec.height = 8, spec.colors = randomColors(16, 5);
    std::vector<BYTE> info = dibInfo(spec);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &bits, nullptr, 0);
    // Eight 4-bit pixels fill a 4-byte row exactly, so 8 rows are 32 bytes without padding and can
    // be compared whole below.
    std::vector<BYTE> pixels = randomBytes(32, 6);
    std::memcpy(bits, pixels.data(), pixels.size());
    HBRUSH brush = CreatePatternBrush(bitmap);
    ASSERT_NE(brush, nullptr);
    std::memset(bits, 0, pixels.size());  // the brush has its own copy
    auto logical = std::dynamic_pointer_cast<dx::gdi::LogicalBrush>(dx::gdi::gdiObjectGet(brush));
    ASSERT_TRUE(logical);
    // The stored style is the DIB one, although GetObjectW reports BS_PATTERN for such a brush, as
    // the next test checks.
    EXPECT_EQ(logical->style, UINT{BS_DIBPATTERNPT});
    auto image = dx::gdi::dibReadPacked(logical->packedDib, DIB_RGB_COLORS);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->header.colors, spec.colors);
    EXPECT_EQ(std::vector<BYTE>(image->bits.begin(), image->bits.end()), pixels);
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_EQ(CreatePatternBrush(nullptr), nullptr);
}

// As documented: a pattern brush describes itself as BS_PATTERN with its
// bitmap, and that description makes a geometric pen of the same pattern.
TEST(Bitmaps, APatternBrushDescribesItsBitmapAndMakesAPen) {
    const WORD rows[8] = {0xaa00, 0x5500, 0xaa00, 0x5500, 0xaa00, 0x5500, 0xaa00, 0x5500};
    HBITMAP bitmap = CreateBitmap(8, 8, 1, 1, rows);
    ASSERT_NE(bitmap, nullptr);
    HBRUSH brush = CreatePatternBrush(bitmap);
    ASSERT_NE(brush, nullptr);
    LOGBRUSH look{};
    ASSERT_EQ(GetObjectW(brush, sizeof look, &look), int{sizeof look});
    EXPECT_EQ(look.lbStyle, UINT{BS_PATTERN});
    // The description carries the bitmap's handle and not its pixels, so the bitmap has to stay
    // alive until the pen and the second brush have been made from it.
    EXPECT_EQ(look.lbHatch, reinterpret_cast<ULONG_PTR>(bitmap));
    HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID, 5, &look, 0, nullptr);
    ASSERT_NE(pen, nullptr);
    EXTLOGPEN described{};
    ASSERT_GT(GetObjectW(pen, sizeof described, &described), 0);
    EXPECT_EQ(described.elpBrushStyle, UINT{BS_PATTERN});
    EXPECT_EQ(described.elpWidth, 5u);
    HBRUSH indirect = CreateBrushIndirect(&look);
    EXPECT_NE(indirect, nullptr);
    // A pattern style with a null handle names no bitmap, so no pen can come of it.
    LOGBRUSH bad{BS_PATTERN, 0, 0};
    EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | PS_SOLID, 5, &bad, 0, nullptr), nullptr);
    EXPECT_TRUE(DeleteObject(indirect));
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_TRUE(DeleteObject(bitmap));
}

}  // namespace
