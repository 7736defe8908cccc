// Masking raster operations of 8- and 24-bit sources: white and one colour
// become one image mask of that colour, judged by its text and by
// Ghostscript's render over a coloured page; anything else goes to the
// engine with nothing written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "blits/blit_parts.h"
#include "blits/blit_test_support.h"
#include "blits/blits.h"
#include "images/image_test_support.h"
#include <finishing/private_heap.h>

namespace pscore {
namespace {

using testing::BlitPdev;
using testing::RecordingEngine;
using testing::TestBitmap;
using Rgb = std::array<BYTE, 3>;

// In 0x88 a source bit of 1 keeps the destination bit, so white pixels leave the page alone. Both
// bytes are the same, so the operation does not depend on a mask.
constexpr ULONG kSrcAnd = 0x8888;

// A bit blit from a source onto (left, top) of the page, the image procsets
// counted as sent.
struct MaskBlit : BlitPdev {
    // Records what the module hands over: a declined blit shows as one entry in calls(), a blit
    // drawn as a mask leaves the list empty.
    RecordingEngine engine;
    // Solid green, a colour no source here uses for its mask, so brush colour and source colour
    // cannot be confused in the text.
    BRUSHOBJ brush{0x00FF00, nullptr, 0};
    POINTL origin{0, 0};
    // A test that needs another start sets this before calling blit().
    POINTL sourcePoint{0, 0};

    // With these marked as sent, the recorded text opens with the colour line, which lets the
    // tests demand a match at offset 0.
    MaskBlit() { gs().procsetsSent |= kSentUtilities | kSentBwImage | kSentPattern; }
    BOOL blit(ULONG rop4, SURFOBJ* source, XLATEOBJ* xlate, RECTL rect) {
        return pdlBitBlt(surface(), source, nullptr, nullptr, xlate, &rect, &sourcePoint, nullptr, &brush, &origin,
                         rop4);
    }
};

// A 24-bit source, white but for the pixels where red(x, y) holds.
template <class Shape>
void paintRed(TestBitmap& b, LONG width, LONG height, Shape red) {
    for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < width; ++x) b.set(x, y, red(x, y) ? 0xFF0000u : 0xFFFFFFu);  // bytes blue, green, red
}

// Row 0 is red at x = 0, 1, 5, 6 and so on, and each further row moves the pattern two pixels
// left. A flipped, shifted or skewed mask therefore differs from the expected picture.
bool diagonal(LONG x, LONG y) { return (x + 2 * y) % 5 < 2; }

// Within one level: a component of 255 prints as 255/256.
bool near(const Rgb& got, const Rgb& want) {
    for (int k = 0; k < 3; ++k)
        if (std::abs(int(got[k]) - int(want[k])) > 1) return false;
    return true;
}

TEST(TwoColourBlit, WhiteAndRedIsOneRedMask) {
    MaskBlit t;
    TestBitmap source(BMF_24BPP, 24, 13, 7);
    paintRed(source, 13, 7, diagonal);
    EXPECT_TRUE(t.blit(kSrcAnd, &source.so, nullptr, RECTL{40, 50, 53, 57}));
    const std::string text = t.text();
    // Header order is source width and height, depth 1, target width and height, left and top. At
    // 13 pixels a row takes two bytes, the last with three unused bits.
    EXPECT_EQ(text.find("255 256 div 0 256 div 0 256 div r\n13 7 1 13 7 40 50 F [0 1] 0 bi\nimsk\n"), 0u) << text;
    EXPECT_EQ(testing::count(text, " bi\n"), 1u) << text;
    EXPECT_EQ(testing::count(text, "imsk\n"), 1u) << text;
    EXPECT_NE(text.find("\nei\n"), std::string::npos) << text;
    EXPECT_TRUE(t.engine.calls().empty());
    EXPECT_EQ(t.gs().cache.fColourValid, 0) << "the colour written is not the shadow's";
}

// Where the source is red the page must show that red itself, not red combined bitwise with the
// blue beneath, which would be black for 0x8888. All three operations are held to the same
// picture. At 37 pixels a row takes 5 bytes, so 11 rows make 55: one full chunk of 32 and a rest
// of 23, which covers both writes in writeMask.
TEST(TwoColourBlit, TheMaskRendersTheColourAndLeavesThePageWhereTheSourceIsWhite) {
    constexpr LONG kWidth = 37, kHeight = 11, kLeft = 20, kTop = 30, kPage = 100;
    for (ULONG rop : {0x8888u, 0x2222u, 0xBBBBu}) {
        SCOPED_TRACE(rop);
        MaskBlit t;
        TestBitmap source(BMF_24BPP, 24, kWidth, kHeight, false);
        paintRed(source, kWidth, kHeight, diagonal);
        ASSERT_TRUE(t.blit(rop, &source.so, nullptr, RECTL{kLeft, kTop, kLeft + kWidth, kTop + kHeight}));
        // The blue fill comes before the blit's text, so that a white pixel wrongly painted, or a
        // red one left out, shows against it.
        const std::string job = testing::imageProlog(true, kPage, kPage) + "0 0 1 r 0 0 " + std::to_string(kPage) +
                                " " + std::to_string(kPage) + " rectfill\n" + t.text() + "showpage\n";
        auto raster = testing::render(job, kPage, kPage);
        // Only a missing interpreter skips the test. If it is installed and still gives no raster,
        // the assertion below fails and prints the text.
        if (!raster && !testing::ghostscriptInstalled()) GTEST_SKIP() << "Ghostscript is not installed";
        ASSERT_TRUE(raster) << t.text();
        int wrong = 0;
        // Both loops stop after three wrong pixels, so a misplaced mask does not flood the log.
        for (LONG y = 0; y < kHeight && wrong < 3; ++y) {
            for (LONG x = 0; x < kWidth && wrong < 3; ++x) {
                const Rgb want = diagonal(x, y) ? Rgb{255, 0, 0} : Rgb{0, 0, 255};
                const Rgb got = raster->at(kLeft + x, kTop + y);
                if (!near(got, want)) {
                    ADD_FAILURE() << "at " << x << "," << y << ": " << int(got[0]) << " " << int(got[1]) << " "
                                  << int(got[2]);
                    ++wrong;
                }
            }
        }
        // diagonal(0, 0) and diagonal(36, 10) are both red, so a mask one pixel too far left, or
        // one too far right and down, would colour one of these two neighbours.
        EXPECT_EQ(raster->at(kLeft - 1, kTop), (Rgb{0, 0, 255})) << "nothing outside the target";
        EXPECT_EQ(raster->at(kLeft + kWidth, kTop + kHeight), (Rgb{0, 0, 255}));
    }
}

TEST(TwoColourBlit, AThirdColourGoesToTheEngineWithNothingWritten) {
    MaskBlit t;
    TestBitmap source(BMF_24BPP, 24, 13, 7);
    paintRed(source, 13, 7, diagonal);
    // This is the last pixel the scan reads, and it was white: (12 + 12) % 5 is 4. The checking
    // pass must cover the whole rectangle before the writing pass starts, or the red mask would
    // already be in the text.
    source.set(12, 6, 0x00FF00);
    EXPECT_TRUE(t.blit(kSrcAnd, &source.so, nullptr, RECTL{0, 0, 13, 7}));
    EXPECT_EQ(t.text(), "");
    ASSERT_EQ(t.engine.calls().size(), 1u);
    EXPECT_EQ(t.engine.calls()[0].service, "BitBlt");
    EXPECT_EQ(t.engine.calls()[0].rop, kSrcAnd);
}

// The scan accepts the source but finds no colour, so the second pass returns TRUE before pushing
// any stage. The blit counts as done, and the engine must not be called either.
TEST(TwoColourBlit, AnAllWhiteSourceWritesNothing) {
    MaskBlit t;
    TestBitmap source(BMF_24BPP, 24, 13, 7);
    paintRed(source, 13, 7, [](LONG, LONG) { return false; });
    EXPECT_TRUE(t.blit(kSrcAnd, &source.so, nullptr, RECTL{0, 0, 13, 7}));
    EXPECT_EQ(t.text(), "");
    EXPECT_TRUE(t.engine.calls().empty());
}

// 0xB8 keeps the destination where a source bit is 1 and takes the brush where it is 0. The colour
// line must be the brush's green, and the absence of "256 div" shows that writeColour was passed
// over.
TEST(TwoColourBlit, PaintingTheBrushKeepsTheBrushColour) {
    MaskBlit t;
    TestBitmap source(BMF_24BPP, 24, 13, 7);
    paintRed(source, 13, 7, diagonal);
    EXPECT_TRUE(t.blit(0xB8B8, &source.so, nullptr, RECTL{0, 0, 13, 7}));
    const std::string text = t.text();
    EXPECT_EQ(text.find("0 1 0 r\n13 7 1 13 7 0 0 "), 0u) << text;
    EXPECT_EQ(text.find("256 div"), std::string::npos) << text;
    EXPECT_NE(text.find("imsk\n"), std::string::npos) << text;
    EXPECT_EQ(t.pdev.flags & kJobOneBitImageAsMask, 0u);
}

// An 8-bit source of white (index 7) and the index given, through a
// translation of entries colours.
struct IndexedCase {
    const char* what;
    // The pixel value on the odd squares of the checkerboard; the even squares hold 7.
    BYTE index;
    const char* colour;  // the colour line before the header
};

TEST(TwoColourBlit, EightBitPixelsAreColoursOfTheTranslationAndBlackPastIt) {
    const IndexedCase cases[] = {
        {"a palette colour translating to red", 3, "255 256 div 0 256 div 0 256 div r\n"},
        {"a value past the sixteen entries", 200, "0 256 div 0 256 div 0 256 div r\n"},
        {"a value just past them", 16, "0 256 div 0 256 div 0 256 div r\n"},
    };
    for (const IndexedCase& c : cases) {
        SCOPED_TRACE(c.what);
        MaskBlit t;
        // The filler is neither white nor an expected colour, so a lookup that lands on the wrong
        // entry prints 192 in the colour line.
        std::vector<ULONG> entries(16, 0x00C0C0);
        entries[3] = 0x0000FF;  // red in the low byte
        entries[7] = 0xFFFFFF;
        XLATEOBJ xlate{0, XO_TABLE, PAL_INDEXED, PAL_RGB, 16, entries.data()};
        TestBitmap source(BMF_8BPP, 8, 9, 3);
        for (LONG y = 0; y < 3; ++y)
            for (LONG x = 0; x < 9; ++x) source.set(x, y, (x + y) % 2 ? c.index : 7);
        EXPECT_TRUE(t.blit(kSrcAnd, &source.so, &xlate, RECTL{0, 0, 9, 3}));
        const std::string text = t.text();
        EXPECT_EQ(text.find(std::string(c.colour) + "9 3 1 9 3 0 0 "), 0u) << text;
        EXPECT_TRUE(t.engine.calls().empty());
    }
}

// Without a translation vector pdlPackRgbTable gives no table, so openPass fails before a pixel is
// read. That is why the bitmap needs no painting, and why a count of 16 with a null vector is
// refused like a null translation.
TEST(TwoColourBlit, AnEightBitSourceWithoutATranslationGoesToTheEngine) {
    std::vector<ULONG> entries(16, 0xFFFFFF);
    XLATEOBJ noVector{0, XO_TABLE, PAL_INDEXED, PAL_RGB, 16, nullptr};
    XLATEOBJ* translations[] = {nullptr, &noVector};
    for (XLATEOBJ* xlate : translations) {
        MaskBlit t;
        TestBitmap source(BMF_8BPP, 8, 9, 3);
        EXPECT_TRUE(t.blit(kSrcAnd, &source.so, xlate, RECTL{0, 0, 9, 3}));
        EXPECT_EQ(t.text(), "");
        ASSERT_EQ(t.engine.calls().size(), 1u);
        EXPECT_EQ(t.engine.calls()[0].rop, kSrcAnd);
    }
}

// openPass accepts only 8 and 24 bits per pixel and refuses these formats before looking at any
// pixel.
TEST(TwoColourBlit, OtherDepthsGoToTheEngine) {
    for (ULONG format : {BMF_4BPP, BMF_16BPP, BMF_32BPP}) {
        MaskBlit t;
        TestBitmap source(format, format == BMF_4BPP ? 4 : format == BMF_16BPP ? 16 : 32, 9, 3);
        EXPECT_TRUE(t.blit(0x2222, &source.so, nullptr, RECTL{0, 0, 9, 3}));
        EXPECT_EQ(t.text(), "");
        ASSERT_EQ(t.engine.calls().size(), 1u) << format;
        EXPECT_EQ(t.engine.calls()[0].rop, 0x2222u);
    }
}

TEST(TwoColourBlit, ASourcePointPastTheBitmapReadsNothingAndGoesToTheEngine) {
    // The first two start just past the right and bottom edges. With -13 the cut equals the width
    // of 13 and leaves nothing. The last is close to the lowest LONG, which cutAxis negates in 64
    // bits.
    for (POINTL from : {POINTL{13, 0}, POINTL{0, 7}, POINTL{-13, 0}, POINTL{500, 500}, POINTL{-0x7FFFFFFF, 2}}) {
        MaskBlit t;
        TestBitmap source(BMF_24BPP, 24, 13, 7);
        paintRed(source, 13, 7, diagonal);
        t.sourcePoint = from;
        EXPECT_TRUE(t.blit(kSrcAnd, &source.so, nullptr, RECTL{0, 0, 13, 7}));
        EXPECT_EQ(t.text(), "") << from.x << "," << from.y;
        EXPECT_EQ(t.engine.calls().size(), 1u);
    }
}

TEST(TwoColourBlit, ASourceCutByItsBitmapKeepsEveryPixelInPlace) {
    // From (-3, -2): the target's first 3 columns and 2 rows have no source;
    // at the other end the bitmap ends 4 columns early.
    MaskBlit t;
    TestBitmap source(BMF_24BPP, 24, 13, 7);
    paintRed(source, 13, 7, diagonal);
    t.sourcePoint = POINTL{-3, -2};
    EXPECT_TRUE(t.blit(kSrcAnd, &source.so, nullptr, RECTL{100, 200, 120, 207}));
    const std::string text = t.text();
    // Across, 20 columns lose 3 on the left, and the remaining 17 are cut to the bitmap's 13,
    // starting at 103. Down, 7 rows lose 2 and 5 remain, starting at 202.
    EXPECT_NE(text.find("r\n13 5 1 13 5 103 202 "), std::string::npos) << text;
    // A cut at the far edge only.
    MaskBlit u;
    u.sourcePoint = POINTL{5, 1};
    // From (5, 1) the 13 by 7 bitmap has 8 columns and 6 rows left. The start is not negative, so
    // left and top stay at 100 and 200.
    EXPECT_TRUE(u.blit(kSrcAnd, &source.so, nullptr, RECTL{100, 200, 120, 210}));
    EXPECT_NE(u.text().find("r\n8 6 1 8 6 100 200 "), std::string::npos) << u.text();
}

TEST(TwoColourBlit, TheMaskSetsTheUnusedBitsOfEachRow) {
    // Rendered: a width of 11 leaves five unused bits; set to 1 they paint
    // nothing past the target.
    constexpr LONG kWidth = 11, kHeight = 4, kPage = 40;
    MaskBlit t;
    TestBitmap source(BMF_24BPP, 24, kWidth, kHeight);
    // All red means all zero bits: each row is 0x00, then three zeros shifted up by five with the
    // low five set, 0x1F.
    paintRed(source, kWidth, kHeight, [](LONG, LONG) { return true; });
    ASSERT_TRUE(t.blit(kSrcAnd, &source.so, nullptr, RECTL{5, 5, 5 + kWidth, 5 + kHeight}));
    const std::string job = testing::imageProlog(true, kPage, kPage) + t.text() + "showpage\n";
    auto raster = testing::render(job, kPage, kPage);
    if (!raster && !testing::ghostscriptInstalled()) GTEST_SKIP() << "Ghostscript is not installed";
    ASSERT_TRUE(raster);
    for (LONG y = 0; y < kPage; ++y) {
        for (LONG x = 0; x < kPage; ++x) {
            const bool inside = x >= 5 && x < 5 + kWidth && y >= 5 && y < 5 + kHeight;
            EXPECT_TRUE(near(raster->at(x, y), inside ? Rgb{255, 0, 0} : Rgb{255, 255, 255})) << x << "," << y;
        }
    }
}

TEST(PackRgbTable, EntriesAreTheLowThreeBytesRedFirstAndBlackPastTheTranslation) {
    BlitPdev pdev;  // the module's heap, as a PDEV has it
    ULONG entries[] = {0xAA332211, 0x00FFFFFF, 0x12000080};
    XLATEOBJ xlate{0, XO_TABLE, PAL_INDEXED, PAL_RGB, 3, entries};
    BYTE* table = pdlPackRgbTable(256, &xlate);
    ASSERT_NE(table, nullptr);
    // 0xAA332211 gives 11 22 33: the top byte is dropped and the lowest becomes red.
    const BYTE first[9] = {0x11, 0x22, 0x33, 0xFF, 0xFF, 0xFF, 0x80, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(table, first, sizeof first), 0);
    // 256 entries of three bytes make 768; those past the translation's three must be zero.
    for (int i = 9; i < 768; ++i) EXPECT_EQ(table[i], 0) << i;
    // The table belongs to the caller, who gives it back to the module's heap.
    jfHeapFree(table);
    // A translation longer than the table fills only the table.
    std::vector<ULONG> many(300, 0x010203);
    XLATEOBJ longer{0, XO_TABLE, PAL_INDEXED, PAL_RGB, 300, many.data()};
    table = pdlPackRgbTable(4, &longer);
    ASSERT_NE(table, nullptr);
    // Four entries make 12 bytes, so 9 and 11 are the red and blue of the last one.
    EXPECT_EQ(table[9], 0x03);
    EXPECT_EQ(table[11], 0x01);
    jfHeapFree(table);
    XLATEOBJ empty{0, XO_TRIVIAL, 0, 0, 0, nullptr};
    EXPECT_EQ(pdlPackRgbTable(256, &empty), nullptr);
    EXPECT_EQ(pdlPackRgbTable(256, nullptr), nullptr);
}

}  // namespace
}  // namespace pscore
