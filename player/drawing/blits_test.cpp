// Blit records played on a memory DC: the raster operation, bitmaps drawn
// through StretchDIBits, same-size monochrome bitmaps through a memory DC,
// hairlines on reduced pages, masks, and turned pages.
#include "drawing/journal_bitmaps.h"
#include "drawing/raster_operations.h"
#include "testing/dib_reference.h"
#include "reader/file_access.h"
#include "reader/journal_reader.h"
#include "testing/drawing_fixture.h"
#include "drawing/turning.h"

#include <win/bitmaps.h>
#include <win/gdi_drawing.h>

#include <gtest/gtest.h>

namespace {

using namespace player;
using namespace player_test;

constexpr DWORD kWhite = 0xFFFFFF, kRed = 0xFF0000, kBlue = 0x0000FF;
constexpr DWORD kSolidRed = 0x800000FFu;  // a solid brush reference: COLORREF red

TEST(RasterOperations, ARop4OfTwoEqualBytesIsThatByte) {
    EXPECT_EQ(jpBlitRasterOperation(0xCCCC), SRCCOPY);
    EXPECT_EQ(jpBlitRasterOperation(0xF0F0), PATCOPY);
    EXPECT_EQ(jpBlitRasterOperation(0x0000), BLACKNESS);
    EXPECT_EQ(jpBlitRasterOperation(0xFFFF), WHITENESS);
    EXPECT_EQ(jpBlitRasterOperation(0x5A5A), PATINVERT);
    // Otherwise the high nibble of the background byte, the low one of the foreground.
    EXPECT_EQ(jpBlitRasterOperation(0xAACC) >> 16, 0xACu);
    for (unsigned rop3 = 0; rop3 < 256; ++rop3) EXPECT_EQ(jpRasterOperation(static_cast<BYTE>(rop3)) >> 16, rop3);
}

TEST(RasterOperations, EveryOperationCarriesItsPublishedCode) {
    const DWORD published[] = {
        SRCCOPY, SRCPAINT, SRCAND, SRCINVERT, SRCERASE, NOTSRCCOPY, NOTSRCERASE, MERGECOPY, MERGEPAINT,
        PATCOPY, PATPAINT, PATINVERT, DSTINVERT, BLACKNESS, WHITENESS,
        0x00010289,  // DPSoon
        0x00165CCA,  // PSDPSanaxx
        0x00171D54,  // SSPxDSxaxn: a template that applies an operator between its operands
        0x006858A6,  // DSPDSonoxxn
        0x00B8074A,  // PSDPxax
        0x00D41D78,  // SSPxPDxax
        0x00E20746,  // DSPDxax
        0x00E95CE6,  // DSPDSanaxxn
    };
    for (DWORD rop : published) EXPECT_EQ(jpRasterOperation(static_cast<BYTE>(rop >> 16)), rop) << std::hex << rop;
}

journal::Blit blitOf(WORD rop4, BYTE flags, Box destination, Box source, DWORD brush = 0) {
    journal::Blit b;
    b.head.rop4 = rop4;
    b.head.flags = flags;
    b.head.brush = brush;
    const LONG d[4] = {destination.x, destination.y, destination.width, destination.height};
    const LONG s[4] = {source.x, source.y, source.width, source.height};
    std::copy(d, d + 4, b.head.destination);
    std::copy(s, s + 4, b.head.source);
    return b;
}

// A 24-bit picture of distinct colours, stored bottom-up.
Dib picture(LONG width, LONG height) {
    Dib d = blankDib(width, height, 24);
    for (DWORD y = 0; y < d.rows(); ++y)
        for (DWORD x = 0; x < static_cast<DWORD>(width); ++x) d.setPixel(x, y, (x * 40 + 20) << 16 | (y * 50 + 10) << 8 | 0x80);
    return d;
}

class Blits : public DrawingTest {};

TEST_F(Blits, ABitmapIsDrawnThroughStretchDibitsWithItsSourceRectangle) {
    const Dib source = picture(6, 4);
    journal::Blit b = blitOf(0xCCCC, journal::kBlitSource, {10, 20, 6, 4}, {0, 0, 6, 4});
    b.source = codedBitmap(6, 4, 24, source.bits, 0);
    openRecords({b}, {static_cast<DWORD>(b.source.data.size())});
    ASSERT_EQ(playNext(), kPlayOk);
    EXPECT_EQ(callsStartingWith("StretchDIBits"),
              std::vector<std::string>{"StretchDIBits 10 20 6 4 from 0 0 6 4 6x4x24 compression=0 rop=cc0020"});
    for (DWORD y = 0; y < 4; ++y)
        for (DWORD x = 0; x < 6; ++x) EXPECT_EQ(pixel(10 + x, 20 + y), source.pixel(x, y)) << x << "," << y;
    EXPECT_EQ(countOutside({10, 20, 16, 24}, kWhite), kWidth * kHeight - 24);
}

TEST_F(Blits, AFillWithABrushAloneIsABitBltWithoutSource) {
    openRecords({blitOf(0xF0F0, 0, {5, 6, 10, 3}, {}, kSolidRed)});
    ASSERT_EQ(playNext(), kPlayOk);
    EXPECT_EQ(callsStartingWith("BitBlt"), std::vector<std::string>{"BitBlt 5 6 10 3 none 0 0 rop=f00021"});
    EXPECT_EQ(countInside({5, 6, 15, 9}, kRed), 30);
    EXPECT_EQ(countOutside({5, 6, 15, 9}, kWhite), kWidth * kHeight - 30);
}

TEST_F(Blits, AOnePixelWideFillOnAPageAtHalfSizeIsARedPenLine) {
    ctx->pageScaleX = ctx->pageScaleY = 500;
    openRecords({blitOf(0xF0F0, 0, {30, 10, 1, 40}, {}, kSolidRed)});
    ASSERT_EQ(playNext(), kPlayOk);
    const std::vector<std::string> calls = drawingCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "CreatePen 0 1 0000ff"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "MoveToEx 30 10"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "LineTo 31 50"), calls.end());
    for (const std::string& call : calls) EXPECT_NE(call.rfind("BitBlt", 0), 0u) << call;
    EXPECT_GT(countInside({29, 10, 32, 50}, kRed), 30);
    // At full size the same record is a blit.
    ctx->pageScaleX = ctx->pageScaleY = 1000;
    openRecords({blitOf(0xF0F0, 0, {30, 10, 1, 40}, {}, kSolidRed)});
    ASSERT_EQ(playNext(), kPlayOk);
    EXPECT_EQ(callsStartingWith("BitBlt").size(), 1u);
}

// A monochrome checker with colour entries red (0) and blue (1).
// The table's record follows a one-byte record: a colour table reference of 0 means none.
struct MonochromeBlit {
    journal::EmptyRecord nop{journal::kRecordNop39};
    journal::ColorTable table{{1, 2, 0}, {0xFF0000, 0x0000FF}};
    Dib bits = blankDib(8, 2, 1);
    MonochromeBlit() {
        for (DWORD x = 0; x < 8; ++x) bits.setPixel(x, 0, x % 2), bits.setPixel(x, 1, (x + 1) % 2);
    }
};

TEST_F(Blits, ASameSizeMonochromeBitmapKeepsItsRedAndBlue) {
    MonochromeBlit m;
    journal::Blit b = blitOf(0xCCCC, journal::kBlitSource, {40, 30, 8, 2}, {0, 0, 8, 2});
    b.source = codedBitmap(8, 2, 1, m.bits.bits, 0, 1);
    openRecords({m.nop, m.table, b}, {static_cast<DWORD>(b.source.data.size())});
    ASSERT_EQ(playAll(), kPlayOk);
    const std::vector<std::string> colours = callsStartingWith("Set");
    EXPECT_NE(std::find(colours.begin(), colours.end(), "SetTextColor 0000ff"), colours.end()) << "entry 0, red";
    EXPECT_NE(std::find(colours.begin(), colours.end(), "SetBkColor ff0000"), colours.end()) << "entry 1, blue";
    for (DWORD y = 0; y < 2; ++y)
        for (DWORD x = 0; x < 8; ++x) EXPECT_EQ(pixel(40 + x, 30 + y), m.bits.pixel(x, y) ? kBlue : kRed) << x << "," << y;
}

TEST_F(Blits, WhenTheMemoryBlitFailsStretchDibitsDrawsInstead) {
    MonochromeBlit m;
    drawing.bitBltFails = true;
    journal::Blit b = blitOf(0xCCCC, journal::kBlitSource, {40, 30, 8, 2}, {0, 0, 8, 2});
    b.source = codedBitmap(8, 2, 1, m.bits.bits, 0, 1);
    openRecords({m.nop, m.table, b}, {static_cast<DWORD>(b.source.data.size())});
    ASSERT_EQ(playAll(), kPlayOk);
    EXPECT_EQ(callsStartingWith("StretchDIBits").size(), 1u);
    EXPECT_EQ(pixel(41, 31), m.bits.pixel(1, 1) ? kBlue : kRed);
}

TEST_F(Blits, AMaskBlitReadsItsMaskAndTheNextRecordIsFound) {
    const Dib source = picture(8, 4);
    Dib mask = blankDib(8, 4, 1);
    for (DWORD y = 0; y < 4; ++y)
        for (DWORD x = 0; x < 4; ++x) mask.setPixel(x, y, 1);  // the left half shows the source
    journal::Blit b = blitOf(0xAACC, journal::kBlitSource | journal::kBlitMask, {60, 60, 8, 4}, {0, 0, 8, 4});
    b.source = codedBitmap(8, 4, 24, source.bits, 0);
    b.mask = codedBitmap(8, 4, 1, mask.bits, 1);
    const journal::Blit after = blitOf(0x0000, 0, {0, 0, 2, 2}, {});
    openRecords({b, after}, {static_cast<DWORD>(b.source.data.size()), static_cast<DWORD>(b.mask.data.size())});
    ASSERT_EQ(playNext(), kPlayOk);
    EXPECT_EQ(callsStartingWith("MaskBlt"), std::vector<std::string>{"MaskBlt 60 60 8 4 source mask 0 0 rop=aacc0020"});
    EXPECT_EQ(pixel(61, 61), source.pixel(1, 1));
    EXPECT_EQ(pixel(66, 61), kWhite) << "where the mask is 0 the destination stays";
    ASSERT_EQ(playNext(), kPlayOk);
    EXPECT_EQ(callsStartingWith("BitBlt"), std::vector<std::string>{"BitBlt 0 0 2 2 none 0 0 rop=000042"});
    EXPECT_EQ(jpBytesLeft(*ctx), 0u);
}

TEST_F(Blits, OnATurnedPageTheDestinationAndTheBitmapTurn) {
    const Dib source = picture(6, 4);
    ctx->playFlags = kPlayQuarterTurn | kPlayTurn90;
    ctx->rotationPivot = 99;
    journal::Blit b = blitOf(0xCCCC, journal::kBlitSource, {10, 20, 6, 4}, {0, 0, 6, 4});
    b.source = codedBitmap(6, 4, 24, source.bits, 0);
    openRecords({b}, {static_cast<DWORD>(b.source.data.size())});
    ASSERT_EQ(playNext(), kPlayOk);
    // {10, 20, 6, 4} turned 90 degrees with P = 99: {20, 83, 4, 6}.
    EXPECT_EQ(callsStartingWith("StretchDIBits"),
              std::vector<std::string>{"StretchDIBits 20 83 4 6 from 0 0 4 6 4x6x24 compression=0 rop=cc0020"});
    const Dib turned = turnedReference(source, 90);
    for (DWORD y = 0; y < 6; ++y)
        for (DWORD x = 0; x < 4; ++x) EXPECT_EQ(pixel(20 + x, 83 + y), turned.pixel(x, y)) << x << "," << y;
}

TEST_F(Blits, StretchModeAndColourAdjustment) {
    journal::Blit b = blitOf(0x0000, journal::kBlitColorAdjust | (4 << journal::kBlitStretchModeShift), {0, 0, 4, 4}, {});
    b.colorAdjustment[0] = 24;     // caSize
    b.colorAdjustment[18] = 10;    // caBrightness
    journal::Blit plain = blitOf(0x0000, 0, {0, 0, 4, 4}, {});
    openRecords({b, plain});
    ASSERT_EQ(playAll(), kPlayOk);
    const std::vector<std::string> calls = drawingCalls();
    const std::vector<std::string> expected = {"SetColorAdjustment 10", "SetStretchBltMode 4",
                                               "BitBlt 0 0 4 4 none 0 0 rop=000042", "SetColorAdjustment 0",
                                               "SetStretchBltMode 3", "BitBlt 0 0 4 4 none 0 0 rop=000042"};
    EXPECT_EQ(calls, expected);
}

TEST_F(Blits, AMalformedSourceIsErrorOneAndNothingIsDrawn) {
    journal::Blit b = blitOf(0xCCCC, journal::kBlitSource, {0, 0, 4, 4}, {0, 0, 4, 4});
    b.source = codedBitmap(4, 4, 24, picture(4, 4).bits, 0);
    openRecords({b}, {});  // no size table: the data's length is unknown
    EXPECT_EQ(playNext(), kPlayFailed);
    EXPECT_TRUE(callsStartingWith("StretchDIBits").empty());
    EXPECT_EQ(countOutside({0, 0, 0, 0}, kWhite), kWidth * kHeight);
}

}  // namespace
