// Blits, DIBs and gradients on printer DCs, as the test driver sees them:
// which driver call each becomes, with what source, translation and
// rectangles, and the engine's bands where the driver does not take it.
#include "printer_fixture.h"
#include "engine/test_dibs.h"

#include "win/errors.h"
#include "win/gdi.h"
#include "win/gdi_blits.h"

#include <functional>

using namespace dxgdi_test;
using dxtest::DibSpec;

namespace {

// Makes the public GDI calls on a printer DC and compares the lines that the test driver logs for
// them. `drawn` runs a lambda and returns its lines, so an empty Log means that nothing reached
// the driver. The fixture starts with these hooks, and a test reopens it with fewer, or has a
// driver call refused, to reach the engine's own drawing. TestDib, RleDib and MemorySource supply
// the pixels. The MemoryDcBlits tests at the end use no printer and read the pixels back from
// bitmaps instead.
constexpr FLONG kBlitHooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_COPYBITS | HOOK_STRETCHBLTROP | HOOK_GRADIENTFILL;

// A printer DC inside a page, its driver hooking the blits.
class BlitTest : public PageTest {
protected:
    BlitTest() : PageTest(kBlitHooks) {}
};

// A DIB of a bit count with a few colours, its rows filled with one byte.
struct TestDib {
    TestDib(WORD bitCount, LONG width, LONG height, BYTE fill = 0x5a) {
        spec.width = width, spec.height = height, spec.bitCount = bitCount;
        if (bitCount == 1) spec.colors = {0x0000ff, 0x00ff00};
        // Four colours serve for both 4 and 8 bits, so the translation's table has 4 entries, not
        // 16 or 256. The fill byte 0x5a is then an index past the table at 8 bits; the log shows
        // it as the raw pixel value.
        if (bitCount > 1 && bitCount <= 8) spec.colors = {0x0000ff, 0x00ff00, 0xff0000, 0x123456};
        spec.clrUsed = static_cast<DWORD>(spec.colors.size());
        info = dxtest::dibInfo(spec);
        // A negative height marks a top-down DIB, so only its absolute value counts towards the
        // size.
        bits.assign(dxtest::dibStride(width, bitCount) * static_cast<size_t>(height < 0 ? -height : height), fill);
    }
    const BITMAPINFO* bmi() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
    DibSpec spec;
    std::vector<BYTE> info;
    std::vector<BYTE> bits;
};

// An RLE8 DIB of 4 x 2: a run of two 1s, two literal pixels, then a row of 2s.
struct RleDib {
    RleDib() {
        spec.width = 4, spec.height = 2, spec.bitCount = 8, spec.compression = BI_RLE8;
        spec.colors = {0x000000, 0x0000ff, 0x00ff00};
        spec.clrUsed = 3;
        stream = {2, 1, 0, 2, 1, 2, 0, 0, 4, 2, 0, 1};
        // The length of an RLE stream does not follow from width and height, so the header has to
        // carry it.
        spec.sizeImage = static_cast<DWORD>(stream.size());
        info = dxtest::dibInfo(spec);
    }
    const BITMAPINFO* bmi() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
    DibSpec spec;
    std::vector<BYTE> info;
    std::vector<BYTE> stream;
};

// A memory DC holding a bitmap of a bit count, every byte 0x5a.
struct MemorySource {
    explicit MemorySource(UINT bitCount, int width = 8, int height = 4) {
        dc = CreateCompatibleDC(nullptr);
        // CreateBitmap takes rows padded to 16 bits, not to 32 as in a DIB: 8 pixels at 1 bit give
        // (8 + 15) / 16 * 2 = 2 bytes, at 24 bits (192 + 15) / 16 * 2 = 24.
        std::vector<BYTE> bytes(static_cast<size_t>((width * bitCount + 15) / 16 * 2) * height, 0x5a);
        bitmap = CreateBitmap(width, height, 1, bitCount, bytes.data());
        old = SelectObject(dc, bitmap);
    }
    ~MemorySource() {
        // The old bitmap goes back first, as GDI does not delete a bitmap that is still selected
        // into a DC.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

// In the expected lines, `types` gives the palette types of source and target: 1 indexed, 2 bit
// fields, 4 RGB, 8 BGR. `ff` is what the pixel value 0xff becomes: in BGR it is pure blue, ff0000.
// With 16 bits it holds blue 31 and green 7 of 31, and 7 * 255 / 31 is about 58, so ff3a00.
// `first` is the untranslated first pixel: of the byte 0x5a, the top bit is 0 and the top four
// bits are 5.
TEST_F(BlitTest, AnUnstretchedCopyIsDrvCopyBitsWithTheSourcesTranslation) {
    SetTextColor(dc, RGB(255, 0, 0));
    SetBkColor(dc, RGB(0, 255, 0));
    struct Case {
        UINT bits;
        const char* line;
    } cases[] = {
        // A monochrome bitmap takes the DC's text (0) and background (1) colours.
        {1, "CopyBits dst=pdev1 src=bmf1:8x4td clip=0 uniq=set xlate=2 types=1>4 table=2:ff,ff00 pal=2,0 rect=10,20-18,24 from=0,0 "
            "first=0"},
        {4, "CopyBits dst=pdev1 src=bmf2:8x4td clip=0 uniq=set xlate=2 types=1>4 table=16:0,80,8000,8080 pal=16,0 rect=10,20-18,24 "
            "from=0,0 first=5"},
        {8, "CopyBits dst=pdev1 src=bmf3:8x4td clip=0 uniq=set xlate=2 types=1>4 table=256:0,80,8000,8080 pal=256,0 "
            "rect=10,20-18,24 from=0,0 first=5a"},
        {16, "CopyBits dst=pdev1 src=bmf4:8x4td clip=0 uniq=set xlate=0 types=2>4 ff=ff3a00 pal=0,0 rect=10,20-18,24 from=0,0 "
             "first=5a5a"},
        {24, "CopyBits dst=pdev1 src=bmf5:8x4td clip=0 uniq=set xlate=0 types=8>4 ff=ff0000 pal=0,0 rect=10,20-18,24 from=0,0 "
             "first=5a5a5a"},
        {32, "CopyBits dst=pdev1 src=bmf6:8x4td clip=0 uniq=set xlate=0 types=8>4 ff=ff0000 pal=0,0 rect=10,20-18,24 from=0,0 "
             "first=5a5a5a5a"},
    };
    for (const Case& c : cases) {
        MemorySource source(c.bits);
        Log log = drawn([&] { EXPECT_TRUE(BitBlt(dc, 10, 20, 8, 4, source.dc, 0, 0, SRCCOPY)); });
        EXPECT_EQ(log, Log{c.line}) << c.bits << " bits";
    }
}

// The rop4 is the operation's index byte, bits 16 to 23 of the code, used for both foreground and
// background: SRCAND is 0x008800c6, so 8888. The brush stays selected throughout, yet it is handed
// over only where the operation reads the pattern. It shows as 30201 because red is the low byte
// of a COLORREF.
TEST_F(BlitTest, OtherRopsAreDrvBitBltWithWhatTheRopReads) {
    MemorySource source(8);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    SelectObject(dc, brush);
    const std::string xlate = "xlate=2 types=1>4 table=256:0,80,8000,8080 pal=256,0";
    struct Case {
        DWORD rop;
        HDC source;
        std::string line;
    } cases[] = {
        {SRCAND, source.dc, "BitBlt pdev1 src=bmf3:8x4td mask=none clip=0 uniq=set " + xlate + " rect=10,20-18,24 from=0,0 brush=none org=0,0 rop4=8888"},
        {MERGECOPY, source.dc, "BitBlt pdev1 src=bmf3:8x4td mask=none clip=0 uniq=set " + xlate + " rect=10,20-18,24 from=0,0 brush=30201 org=0,0 rop4=c0c0"},
        {PATINVERT, nullptr, "BitBlt pdev1 src=none mask=none clip=0 uniq=set xlate=none rect=10,20-18,24 brush=30201 org=0,0 rop4=5a5a"},
        {DSTINVERT, nullptr, "BitBlt pdev1 src=none mask=none clip=0 uniq=set xlate=none rect=10,20-18,24 brush=none org=0,0 rop4=5555"},
    };
    for (const Case& c : cases) {
        Log log = drawn([&] { EXPECT_TRUE(BitBlt(dc, 10, 20, 8, 4, c.source, 0, 0, c.rop)); });
        EXPECT_EQ(log, Log{c.line}) << std::hex << c.rop;
    }
    // A source the blit needs must be a memory DC's bitmap.
    Log log = drawn([&] {
        // No DC and a printer DC are refused alike, since neither has a selected bitmap to read.
        // Both calls fail before the driver is asked, so the log stays empty.
        EXPECT_FALSE(BitBlt(dc, 10, 20, 8, 4, nullptr, 0, 0, SRCCOPY));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_FALSE(BitBlt(dc, 10, 20, 8, 4, dc, 0, 0, SRCCOPY));
    });
    EXPECT_EQ(log, Log{});
    // The stock brush replaces the test's own, so that the latter is no longer selected when it is
    // deleted.
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(brush);
}

TEST_F(BlitTest, StretchedCopiesAreDrvStretchBltWithTheDcsModeAdjustmentAndHalftoneOrigin) {
    MemorySource source(24);
    // The setter returns the mode it replaces, which also checks that a new DC starts with
    // BLACKONWHITE.
    EXPECT_EQ(SetStretchBltMode(dc, HALFTONE), BLACKONWHITE);
    COLORADJUSTMENT ca{};
    ASSERT_TRUE(GetColorAdjustment(dc, &ca));
    ca.caRedGamma = 20000, ca.caContrast = 20;
    ASSERT_TRUE(SetColorAdjustment(dc, &ca));
    SetBrushOrgEx(dc, 3, 4, nullptr);
    Log log = drawn([&] { EXPECT_TRUE(StretchBlt(dc, 10, 20, 16, 8, source.dc, 0, 0, 8, 4, SRCCOPY)); });
    // `ca` shows the structure's size, red gamma and contrast, `ht` is the brush origin set above,
    // and mode 4 is HALFTONE.
    EXPECT_EQ(log, Log{"StretchBlt pdev1 src=bmf5:8x4td mask=none clip=0 uniq=set xlate=0 types=8>4 ff=ff0000 pal=0,0 ca=24/20000/20 "
                       "ht=3,4 dest=10,20-26,28 from=0,0-8,4 mode=4"});
}

// Only the rectangles of a stretch line.
std::string rectangles(const std::string& line) { return line.substr(line.find(" dest=")); }

// A mirrored source is put in order and its flip moved to the destination. With the source from 8
// to 0 and the destination from 10 to 26, the driver gets the source from 0 to 8 and the
// destination from 26 to 10. Where both are mirrored the two flips cancel out, as in the third
// case.
TEST_F(BlitTest, MirroringReachesTheDriverAsAWellOrderedSourceAndAMirroredDestination) {
    MemorySource source(24);
    struct Case {
        int x, cx, xSrc, cxSrc;
        const char* rects;
    } cases[] = {
        {30, -16, 0, 8, " dest=30,20-14,28 from=0,0-8,4 mode=1"},
        {10, 16, 8, -8, " dest=26,20-10,28 from=0,0-8,4 mode=1"},
        {26, -16, 8, -8, " dest=10,20-26,28 from=0,0-8,4 mode=1"},
        {18, -8, 0, 8, " dest=18,20-10,24 from=0,0-8,4 mode=1"},  // the same size, mirrored: still a stretch
    };
    for (const Case& c : cases) {
        // The case with cx = -8 also keeps the source's 4 rows, so only the mirroring is left to
        // make it a stretch instead of a copy.
        int cy = c.cx == -8 ? 4 : 8;
        Log log = drawn([&] { EXPECT_TRUE(StretchBlt(dc, c.x, 20, c.cx, cy, source.dc, c.xSrc, 0, c.cxSrc, 4, SRCCOPY)); });
        // This has to stop the test on failure, as the next line reads log[0].
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(rectangles(log[0]), c.rects) << c.x << " " << c.cx;
    }
    // A bottom-up DIB's rows upside down: the destination is mirrored in y.
    TestDib dib(24, 6, 3);
    // The source runs from y = 3 up by -3 rows, so it is ordered to 0 to 3 and the destination's y
    // runs from 6 to 0.
    Log log = drawn([&] { StretchDIBits(dc, 0, 0, 12, 6, 0, 3, 6, -3, dib.bits.data(), dib.bmi(), DIB_RGB_COLORS, SRCCOPY); });
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(rectangles(log[0]), " dest=0,6-12,0 from=0,0-6,3 mode=1");
}

// The rectangles still reach the driver whole; it is the clip that holds the drawing to the
// surface. A blit at x = -3 with a width of 8 ends at 5, so its bounds are 0 to 5.
TEST_F(BlitTest, ABlitReachingPastTheSurfaceIsClippedToIt) {
    const int right = GetDeviceCaps(dc, HORZRES), bottom = GetDeviceCaps(dc, VERTRES);
    MemorySource source(24);
    Log log = drawn([&] { EXPECT_TRUE(StretchBlt(dc, right - 6, bottom - 4, 16, 8, source.dc, 0, 0, 8, 4, SRCCOPY)); });
    ASSERT_EQ(log.size(), 1u);
    const std::string bounds = "clip=1 uniq=set bounds=" + std::to_string(right - 6) + "," + std::to_string(bottom - 4) +
                               "-" + std::to_string(right) + "," + std::to_string(bottom) + " rects=1 ";
    EXPECT_NE(log[0].find(bounds), std::string::npos) << log[0];
    log = drawn([&] { EXPECT_TRUE(BitBlt(dc, -3, 10, 8, 4, source.dc, 0, 0, SRCCOPY)); });
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("clip=1 uniq=set bounds=0,10-5,14 rects=1 "), std::string::npos) << log[0];
    // Inside the surface the clip stays trivial.
    log = drawn([&] { EXPECT_TRUE(BitBlt(dc, 3, 10, 8, 4, source.dc, 0, 0, SRCCOPY)); });
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("clip=0 "), std::string::npos) << log[0];
}

// The return value counts source scan lines, not destination rows: 3 lines drawn 6 rows high give
// 3. A 32-bit DIB arrives with bit fields (type 2), whereas the 32-bit bitmap of a memory DC
// arrives as BGR (type 8).
TEST_F(BlitTest, StretchDibitsHandsEachFormatWithItsTranslationAndRleDecoded) {
    struct Case {
        WORD bits;
        const char* sourceAndXlate;
    } cases[] = {
        {1, "src=bmf1:6x3bu mask=none clip=0 uniq=set xlate=2 types=1>4 table=2:ff,ff00 pal=2,0"},
        {4, "src=bmf2:6x3bu mask=none clip=0 uniq=set xlate=2 types=1>4 table=4:ff,ff00,ff0000,123456 pal=4,0"},
        {8, "src=bmf3:6x3bu mask=none clip=0 uniq=set xlate=2 types=1>4 table=4:ff,ff00,ff0000,123456 pal=4,0"},
        {16, "src=bmf4:6x3bu mask=none clip=0 uniq=set xlate=0 types=2>4 ff=ff3a00 pal=0,0"},
        {24, "src=bmf5:6x3bu mask=none clip=0 uniq=set xlate=0 types=8>4 ff=ff0000 pal=0,0"},
        {32, "src=bmf6:6x3bu mask=none clip=0 uniq=set xlate=0 types=2>4 ff=ff0000 pal=0,0"},
    };
    const std::string tail = " ca=24/10000/0 ht=0,0 dest=0,0-12,6 from=0,0-6,3 mode=1";
    for (const Case& c : cases) {
        TestDib dib(c.bits, 6, 3);
        Log log = drawn(
            [&] { EXPECT_EQ(StretchDIBits(dc, 0, 0, 12, 6, 0, 0, 6, 3, dib.bits.data(), dib.bmi(), DIB_RGB_COLORS, SRCCOPY), 3); });
        EXPECT_EQ(log, Log{"StretchBlt pdev1 " + std::string(c.sourceAndXlate) + tail}) << c.bits << " bits";
    }
    RleDib rle;
    // The driver gets a plain 8-bit bitmap, not the stream. This line shows its format, size and
    // colour table but no pixel values, so the decoded pixels themselves are not checked here.
    Log log = drawn([&] { StretchDIBits(dc, 0, 0, 8, 4, 0, 0, 4, 2, rle.stream.data(), rle.bmi(), DIB_RGB_COLORS, SRCCOPY); });
    EXPECT_EQ(log, Log{"StretchBlt pdev1 src=bmf3:4x2bu mask=none clip=0 uniq=set xlate=2 types=1>4 table=3:0,ff,ff00 pal=3,0 "
                       "ca=24/10000/0 ht=0,0 dest=0,0-8,4 from=0,0-4,2 mode=1"});
    // Unstretched, a copy: the source's y counts from the DIB's lowest row.
    TestDib dib(8, 6, 3);
    // The two lowest rows of three are asked for. Counted from the top they begin at 3 - 0 - 2 =
    // 1, hence from=0,1.
    log = drawn([&] { EXPECT_EQ(StretchDIBits(dc, 5, 5, 6, 2, 0, 0, 6, 2, dib.bits.data(), dib.bmi(), DIB_RGB_COLORS, SRCCOPY), 2); });
    EXPECT_EQ(log, Log{"CopyBits dst=pdev1 src=bmf3:6x3bu clip=0 uniq=set xlate=2 types=1>4 table=4:ff,ff00,ff0000,123456 pal=4,0 "
                       "rect=5,5-11,7 from=0,1 first=5a"});
    // A header that is not a DIB's reaches nothing.
    dib.info[14] = 7;  // biBitCount
    log = drawn([&] {
        EXPECT_EQ(StretchDIBits(dc, 5, 5, 6, 2, 0, 0, 6, 2, dib.bits.data(), dib.bmi(), DIB_RGB_COLORS, SRCCOPY), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    });
    EXPECT_EQ(log, Log{});
}

TEST_F(BlitTest, StretchedRopsGoToStretchBltRopOrAreStretchedByTheEngineForDrvBitBlt) {
    MemorySource source(8);
    Log log = drawn([&] { EXPECT_TRUE(StretchBlt(dc, 10, 20, 16, 8, source.dc, 0, 0, 8, 4, SRCAND)); });
    EXPECT_EQ(log, Log{"StretchBltROP pdev1 src=bmf3:8x4td mask=none clip=0 uniq=set xlate=2 types=1>4 table=256:0,80,8000,8080 "
                       "pal=256,0 ca=24/10000/0 ht=0,0 dest=10,20-26,28 from=0,0-8,4 mode=1 brush=none rop4=8888"});
    // Only the stretching hook for raster operations goes; DrvBitBlt is still hooked. The engine
    // stretches the source to the destination's 16 x 8 in a 24-bit bitmap that already has the
    // target's colours, so the call carries no translation and needs no stretch.
    open(kBlitHooks & ~HOOK_STRETCHBLTROP);
    log = drawn([&] { EXPECT_TRUE(StretchBlt(dc, 10, 20, 16, 8, source.dc, 0, 0, 8, 4, SRCAND)); });
    EXPECT_EQ(log, Log{"BitBlt pdev1 src=bmf5:16x8td mask=none clip=0 uniq=set xlate=none rect=10,20-26,28 from=0,0 brush=none org=0,0 "
                       "rop4=8888"});
}

// MAKEROP4 puts the foreground operation in the low byte, used where the mask is 1, and the
// background one in the high byte. SRCCOPY is cc and 0x00aa0029 is aa, which leaves the
// destination as it is, so the rop4 is aacc.
TEST_F(BlitTest, MaskBltHandsTheMaskAndTheRop4) {
    MemorySource source(8);
    HBITMAP mask = CreateBitmap(8, 4, 1, 1, nullptr);
    Log log = drawn([&] { EXPECT_TRUE(MaskBlt(dc, 10, 20, 8, 4, source.dc, 0, 0, mask, 1, 0, MAKEROP4(SRCCOPY, 0x00aa0029))); });
    // The mask's 7 columns from x = 1 are all it covers.
    EXPECT_EQ(log, Log{"BitBlt pdev1 src=bmf3:8x4td mask=bmf1:8x4td clip=0 uniq=set xlate=2 types=1>4 table=256:0,80,8000,8080 "
                       "pal=256,0 rect=10,20-17,24 from=0,0 maskat=1,0 brush=none org=0,0 rop4=aacc"});
    // Without a mask only the foreground operation applies: a copy.
    log = drawn([&] { EXPECT_TRUE(MaskBlt(dc, 10, 20, 8, 4, source.dc, 0, 0, nullptr, 0, 0, MAKEROP4(SRCCOPY, 0x00aa0029))); });
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("CopyBits dst=pdev1 src=bmf3:8x4td", 0), 0u) << log[0];
    // Each source format with the translation BitBlt hands over.
    const std::pair<UINT, const char*> formats[] = {
        {1, "xlate=2 types=1>4 table=2:0,ffffff pal=2,0"}, {4, "xlate=2 types=1>4 table=16:0,80,8000,8080 pal=16,0"},
        {16, "xlate=0 types=2>4 ff=ff3a00 pal=0,0"},        {24, "xlate=0 types=8>4 ff=ff0000 pal=0,0"},
        {32, "xlate=0 types=8>4 ff=ff0000 pal=0,0"}};
    for (const auto& [bits, xlate] : formats) {
        MemorySource each(bits);
        // With the mask read from x = 0, its 8 columns cover the whole blit, so the rectangle
        // keeps its full width, 10 to 18.
        log = drawn([&] { EXPECT_TRUE(MaskBlt(dc, 10, 20, 8, 4, each.dc, 0, 0, mask, 0, 0, MAKEROP4(SRCCOPY, 0x00aa0029))); });
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].find(" mask=bmf1:8x4td clip=0 uniq=set " + std::string(xlate) + " rect=10,20-18,24 "), std::string::npos)
            << bits << " bits: " << log[0];
    }
    // A mask must have one bit a pixel.
    HBITMAP wide = CreateBitmap(8, 4, 1, 8, nullptr);
    log = drawn([&] { EXPECT_FALSE(MaskBlt(dc, 10, 20, 8, 4, source.dc, 0, 0, wide, 0, 0, MAKEROP4(SRCCOPY, 0x00aa0029))); });
    EXPECT_EQ(log, Log{});
    DeleteObject(wide);
    DeleteObject(mask);
}

// With no hook set, the engine draws into a 24-bit bitmap of its own and copies that to the
// device. The colours are translated before the copy, so each of these CopyBits lines has
// xlate=none, and its clip is the band's own rectangle.
TEST_F(BlitTest, WithoutTheHooksTheEngineDrawsInBandsThroughDrvCopyBitsAlone) {
    open(0);
    MemorySource source(8);  // every pixel 0x5a: RGB(0x66, 0x33, 0x66)
    Log log = drawn([&] { EXPECT_TRUE(BitBlt(dc, 10, 20, 8, 4, source.dc, 0, 0, SRCCOPY)); });
    EXPECT_EQ(log, Log{"CopyBits dst=pdev1 src=bmf5:8x4td clip=1 uniq=0 bounds=10,20-18,24 rects=1 xlate=none rect=10,20-18,24 "
                       "from=0,0 first=663366"});
    // A raster operation that reads the destination reads the band first: white.
    log = drawn([&] { EXPECT_TRUE(BitBlt(dc, 10, 20, 8, 4, source.dc, 0, 0, SRCINVERT)); });
    EXPECT_EQ(log, (Log{"CopyBits dst=bmf5:8x4td src=pdev1 clip=none xlate=none rect=0,0-8,4 from=10,20",
                        "CopyBits dst=pdev1 src=bmf5:8x4td clip=1 uniq=0 bounds=10,20-18,24 rects=1 xlate=none rect=10,20-18,24 "
                        "from=0,0 first=99cc99"}));
    // A page-sized stretch: bands of at most 4 MiB, 6000 bytes a row.
    TestDib dib(8, 6, 3);
    // 2000 pixels of 3 bytes make 6000 bytes a row, and 4194304 / 6000 leaves 699 whole rows. The
    // first band is therefore 699 rows high and the second has the other 301.
    log = drawn([&] { StretchDIBits(dc, 0, 0, 2000, 1000, 0, 0, 6, 3, dib.bits.data(), dib.bmi(), DIB_RGB_COLORS, SRCCOPY); });
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].find(" rect=0,0-2000,699 "), std::string::npos) << log[0];
    EXPECT_NE(log[1].find(" rect=0,699-2000,1000 "), std::string::npos) << log[1];
    // GDI's own gradient takes Red and Blue as the application gave them.
    TRIVERTEX v[2] = {{0, 0, 0xff00, 0, 0, 0}, {100, 50, 0, 0, 0xff00, 0}};
    GRADIENT_RECT r{0, 1};
    log = drawn([&] { EXPECT_TRUE(GradientFill(dc, v, 2, &r, 1, GRADIENT_FILL_RECT_H)); });
    // The first pixel is nearly the left vertex's red: in 100fd the low byte is red, fd, and the
    // high one blue, 1. Exchanged channels would show here.
    EXPECT_EQ(log, Log{"CopyBits dst=pdev1 src=bmf5:100x50td clip=1 uniq=0 bounds=0,0-100,50 rects=1 xlate=none rect=0,0-100,50 "
                       "from=0,0 first=100fd"});
}

// A refused call still leaves its line in the log, marked as refused, and the engine's CopyBits
// line follows it. The blit as a whole succeeds, so the application sees no failure.
TEST_F(BlitTest, ARefusedDriverCallFallsBackOnTheEngine) {
    refuseDriverCall(INDEX_DrvBitBlt);
    refuseDriverCall(INDEX_DrvStretchBlt);
    MemorySource source(8);
    // NOTSRCCOPY is used because a plain unstretched SRCCOPY would go to DrvCopyBits and never
    // meet the refusal. The result is the inverse of 663366, which is 99cc99.
    Log log = drawn([&] { EXPECT_TRUE(BitBlt(dc, 10, 20, 8, 4, source.dc, 0, 0, NOTSRCCOPY)); });
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].rfind("BitBlt pdev1 src=bmf3:8x4td", 0), 0u);
    EXPECT_NE(log[0].find(" refused"), std::string::npos);
    EXPECT_EQ(log[1], "CopyBits dst=pdev1 src=bmf5:8x4td clip=1 uniq=0 bounds=10,20-18,24 rects=1 xlate=none rect=10,20-18,24 "
                      "from=0,0 first=99cc99");
    log = drawn([&] { EXPECT_TRUE(StretchBlt(dc, 10, 20, 16, 8, source.dc, 0, 0, 8, 4, SRCCOPY)); });
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].rfind("StretchBlt pdev1", 0), 0u);
    // The engine's bitmap already has the destination's size, 16 x 8, so the copy to the device is
    // unstretched.
    EXPECT_EQ(log[1].rfind("CopyBits dst=pdev1 src=bmf5:16x8td", 0), 0u) << log[1];
}

TEST_F(BlitTest, GradientFillIsDrvGradientFillInDevicePointsAndTurnedRectanglesAreTriangles) {
    // Vertex colours have 16 bits a channel, and the log shows the high byte: 0xff00 appears as
    // ff.
    TRIVERTEX v[3] = {{0, 0, 0xff00, 0, 0, 0}, {100, 50, 0, 0, 0xff00, 0}, {0, 50, 0, 0xff00, 0, 0}};
    GRADIENT_RECT r{0, 1};
    GRADIENT_TRIANGLE t{0, 1, 2};
    // The viewport origin is added to each vertex, so (100, 50) reaches the driver as (110, 70).
    SetViewportOrgEx(dc, 10, 20, nullptr);
    Log log = drawn([&] { EXPECT_TRUE(GradientFill(dc, v, 2, &r, 1, GRADIENT_FILL_RECT_H)); });
    EXPECT_EQ(log, Log{"GradientFill pdev1 clip=0 uniq=set xlate=1 types=4>4 ff=ff pal=0,0 mode=0 v=10,20:ff.0.0 110,70:0.0.ff "
                       "mesh=0,1 extents=10,20-110,70 dither=0,0"});
    log = drawn([&] { EXPECT_TRUE(GradientFill(dc, v, 3, &t, 1, GRADIENT_FILL_TRIANGLE)); });
    // The extents of a triangle go one pixel past its largest coordinates, 111,71, while those of
    // the rectangle above end at its second vertex, 110,70.
    EXPECT_EQ(log, Log{"GradientFill pdev1 clip=0 uniq=set xlate=1 types=4>4 ff=ff pal=0,0 mode=2 v=10,20:ff.0.0 110,70:0.0.ff "
                       "10,70:0.ff.0 mesh=0,1,2 extents=10,20-111,71 dither=0,0"});
    // A quarter turn: the rectangle's corners, each with its edge's colour.
    SetGraphicsMode(dc, GM_ADVANCED);
    // This maps (x, y) to (-y, x), and the viewport origin is added after that: (100, 50) becomes
    // (-50, 100) and then (-40, 120). A rectangle on its side cannot be given by two corners with
    // a horizontal or vertical mode, so it goes out as two triangles sharing the diagonal from
    // vertex 0 to vertex 2.
    XFORM turn{0, 1, -1, 0, 0, 0};
    ASSERT_TRUE(SetWorldTransform(dc, &turn));
    log = drawn([&] { EXPECT_TRUE(GradientFill(dc, v, 2, &r, 1, GRADIENT_FILL_RECT_V)); });
    // Its extents reach past the surface's left edge: the clip holds it there.
    EXPECT_EQ(log, Log{"GradientFill pdev1 clip=1 uniq=set bounds=0,20-11,121 rects=1 xlate=1 types=4>4 ff=ff pal=0,0 mode=2 "
                       "v=10,20:ff.0.0 10,120:ff.0.0 -40,120:0.0.ff -40,20:0.0.ff mesh=0,1,2 0,2,3 extents=-40,20-11,121 "
                       "dither=0,0"});
    // A mesh index beyond the vertices is refused before anything is drawn.
    GRADIENT_RECT bad{0, 2};
    log = drawn([&] { EXPECT_FALSE(GradientFill(dc, v, 2, &bad, 1, GRADIENT_FILL_RECT_H)); });
    EXPECT_EQ(log, Log{});
}

TEST_F(BlitTest, SetDibitsToDeviceDrawsTheScanLinesItIsGivenUnstretched) {
    TestDib dib(8, 6, 8);
    // Scan lines 2 .. 4 of the bottom-up DIB: rows 3 .. 5 from its top.
    std::vector<BYTE> band(dib.bits.begin(), dib.bits.begin() + 3 * 8);
    Log log = drawn([&] { EXPECT_EQ(SetDIBitsToDevice(dc, 100, 200, 6, 8, 0, 0, 2, 3, band.data(), dib.bmi(), DIB_RGB_COLORS), 3); });
    EXPECT_EQ(log, Log{"CopyBits dst=pdev1 src=bmf3:6x3bu clip=0 uniq=set xlate=2 types=1>4 table=4:ff,ff00,ff0000,123456 pal=4,0 "
                       "rect=100,203-106,206 from=0,0 first=5a"});
    // Scan lines outside the source rectangle draw nothing.
    log = drawn([&] { EXPECT_EQ(SetDIBitsToDevice(dc, 100, 200, 6, 2, 0, 0, 2, 3, band.data(), dib.bmi(), DIB_RGB_COLORS), 3); });
    EXPECT_EQ(log, Log{});
}

TEST_F(BlitTest, StretchModeAndColourAdjustmentAreCheckedAndSavedWithTheDc) {
    EXPECT_EQ(GetStretchBltMode(dc), BLACKONWHITE);
    // The valid modes run from 1 to 4, so 0 and 5 lie just outside on either side, and a refused
    // mode returns 0.
    EXPECT_EQ(SetStretchBltMode(dc, 0), 0);
    EXPECT_EQ(SetStretchBltMode(dc, 5), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    COLORADJUSTMENT ca{};
    ASSERT_TRUE(GetColorAdjustment(dc, &ca));
    EXPECT_EQ(ca.caSize, sizeof(COLORADJUSTMENT));
    EXPECT_EQ(ca.caReferenceWhite, 10000);
    // Each bad copy starts afresh from the valid adjustment, so exactly one field is out of range
    // at a time: a gamma that is too low, a contrast over 100, a wrong structure size.
    COLORADJUSTMENT bad = ca;
    bad.caRedGamma = 1000;
    EXPECT_FALSE(SetColorAdjustment(dc, &bad));
    bad = ca;
    bad.caContrast = 101;
    EXPECT_FALSE(SetColorAdjustment(dc, &bad));
    bad = ca;
    bad.caSize = 20;
    EXPECT_FALSE(SetColorAdjustment(dc, &bad));

    // Both settings are changed after the save, so only a RestoreDC that brings them back can give
    // the earlier mode and a brightness of 0.
    int level = SaveDC(dc);
    SetStretchBltMode(dc, COLORONCOLOR);
    ca.caBrightness = -30;
    ASSERT_TRUE(SetColorAdjustment(dc, &ca));
    ASSERT_TRUE(RestoreDC(dc, level));
    EXPECT_EQ(GetStretchBltMode(dc), BLACKONWHITE);
    ASSERT_TRUE(GetColorAdjustment(dc, &ca));
    EXPECT_EQ(ca.caBrightness, 0);
}

// The answers must come from the printer the DC was made for, not from the bitmap in the memory
// DC, which would give other sizes and depths.
TEST_F(BlitTest, AMemoryDcLikeThePrinterAnswersThePrintersCaps) {
    HDC memory = CreateCompatibleDC(dc);
    ASSERT_NE(memory, nullptr);
    for (int index : {TECHNOLOGY, LOGPIXELSX, HORZRES, VERTRES, BITSPIXEL, PHYSICALWIDTH, RASTERCAPS}) {
        EXPECT_EQ(GetDeviceCaps(memory, index), GetDeviceCaps(dc, index)) << index;
    }
    DeleteDC(memory);
}

// The pixels of a 32-bit bitmap, top row first.
std::vector<DWORD> pixels32(HBITMAP bitmap, int width, int height) {
    // The negative height asks for the top row first. A 32-bit BI_RGB DIB has no colour table, so
    // a bare header is enough where a BITMAPINFO is expected.
    BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<DWORD> out(static_cast<size_t>(width) * height);
    EXPECT_EQ(GetDIBits(nullptr, bitmap, 0, static_cast<UINT>(height), out.data(), reinterpret_cast<BITMAPINFO*>(&h), DIB_RGB_COLORS),
              height);
    return out;
}

TEST(MemoryDcBlits, MonochromeTakesTheColoursOfTheDcs) {
    HDC colour = CreateCompatibleDC(nullptr), mono = CreateCompatibleDC(nullptr);
    // Colour to monochrome: 1 where the source DC's background colour is.
    const DWORD source[4] = {0x00ff0000, 0x0000ff00, 0x00ff0000, 0x000000ff};  // red, green, red, blue
    HBITMAP colourBits = CreateBitmap(4, 1, 1, 32, source);
    HBITMAP monoBits = CreateBitmap(4, 1, 1, 1, nullptr);
    SelectObject(colour, colourBits);
    SelectObject(mono, monoBits);
    SetBkColor(colour, RGB(255, 0, 0));
    ASSERT_TRUE(BitBlt(mono, 0, 0, 4, 1, colour, 0, 0, SRCCOPY));
    EXPECT_EQ(pixels32(monoBits, 4, 1), (std::vector<DWORD>{0xffffff, 0, 0xffffff, 0}));
    // Monochrome to colour: 0 takes the text colour, 1 the background colour.
    SetTextColor(colour, RGB(255, 0, 0));
    SetBkColor(colour, RGB(0, 255, 0));
    ASSERT_TRUE(BitBlt(colour, 0, 0, 4, 1, mono, 0, 0, SRCCOPY));
    // The mono bitmap now holds 1, 0, 1, 0, which gives green, red, green, red.
    EXPECT_EQ(pixels32(colourBits, 4, 1), (std::vector<DWORD>{0x00ff00, 0xff0000, 0x00ff00, 0xff0000}));
    DeleteDC(colour);
    DeleteDC(mono);
    DeleteObject(colourBits);
    DeleteObject(monoBits);
}

// The first stretch doubles each pixel and runs from right to left. The second is unmirrored and
// would give 1 1 2 2 3 3, but the clip lets only columns 0 and 1 change. The last two pixels keep
// their 1s from the first stretch, which shows that the clip held.
TEST(MemoryDcBlits, StretchingOntoABitmapMirrorsAndKeepsTheDcsClip) {
    HDC from = CreateCompatibleDC(nullptr), to = CreateCompatibleDC(nullptr);
    const DWORD row[3] = {1, 2, 3};
    HBITMAP source = CreateBitmap(3, 1, 1, 32, row);
    HBITMAP target = CreateBitmap(6, 1, 1, 32, nullptr);
    SelectObject(from, source);
    SelectObject(to, target);
    ASSERT_TRUE(StretchBlt(to, 6, 0, -6, 1, from, 0, 0, 3, 1, SRCCOPY));
    EXPECT_EQ(pixels32(target, 6, 1), (std::vector<DWORD>{3, 3, 2, 2, 1, 1}));
    IntersectClipRect(to, 0, 0, 2, 1);
    ASSERT_TRUE(StretchBlt(to, 0, 0, 6, 1, from, 0, 0, 3, 1, SRCCOPY));
    EXPECT_EQ(pixels32(target, 6, 1), (std::vector<DWORD>{1, 1, 2, 2, 1, 1}));
    // Deleting the DCs first releases the bitmaps still selected into them, so that these can be
    // deleted next.
    DeleteDC(from);
    DeleteDC(to);
    DeleteObject(source);
    DeleteObject(target);
}

}  // namespace
