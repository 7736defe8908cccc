/*
 * Checks raster operations, stretches, gradients and DIB reading pixel by pixel against expected
 * values, most of them worked out by slow, plain arithmetic beside the check. Bitmaps are filled
 * from fixed seeds, so a failure repeats, and the pixels are read before a call to tell what must
 * stay untouched. Some checks call the raster engine directly with a request, others go through
 * the Eng services and their refusals. The last group puts a fake device behind a recorded
 * DrvCopyBits, so that the splitting into bands can be observed and the outcome compared with the
 * same call on a plain bitmap.
 */
#include "raster_blit.h"
#include "engine/translation.h"
#include "raster_ops.h"

#include "win/bitmaps.h"
#include "win/engraster.h"
#include "win/sysinfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>

using namespace dx::gdi;

namespace {

// An engine bitmap of random pixels, unlocked and deleted with the test.
class TestBitmap {
public:
    // The stride is passed as 0 and the bits as null, so the engine chooses the row length and
    // provides the memory. Two bitmaps made with the same format, size, direction and seed hold
    // the same pixels, which the band checks rely on for their reference.
    TestBitmap(ULONG format, LONG width, LONG height, bool topDown, unsigned seed) {
        handle_ = EngCreateBitmap(SIZEL{width, height}, 0, format, topDown ? BMF_TOPDOWN : 0, nullptr);
        so_ = EngLockSurface(reinterpret_cast<HSURF>(handle_));
        std::mt19937 random(seed);
        // The fill runs over cjBits, row padding included, and takes one generator step per byte.
        // A pixel's value therefore depends on the stride and the row direction as well as on the
        // seed.
        for (ULONG i = 0; i < so_->cjBits; ++i) static_cast<BYTE*>(so_->pvBits)[i] = static_cast<BYTE>(random());
    }
    // Clearing so_ in the moved-from object makes its destructor return early, so the lock and the
    // handle are given back once. This constructor also rules out copying, and it lets positions()
    // return a bitmap by value.
    TestBitmap(TestBitmap&& other) noexcept : handle_(other.handle_), so_(other.so_) { other.so_ = nullptr; }
    // Undoes the constructor in reverse, the lock first and then the surface. A moved-from bitmap
    // has nothing to release.
    ~TestBitmap() {
        if (!so_) return;
        EngUnlockSurface(so_);
        EngDeleteSurface(reinterpret_cast<HSURF>(handle_));
    }
    SURFOBJ* so() const { return so_; }
    // Unwraps the optional without a check, so the bitmap must have a format that bitmapView
    // accepts. The view refers to this bitmap's pixels and must not be used after the bitmap is
    // gone.
    BitmapView view() const { return *bitmapView(so_); }
    // Gives the stored value, not a colour: a palette index on an indexed format, and the packed
    // channels on a deep one.
    ULONG at(LONG x, LONG y) const { return readPixel(view(), x, y); }
    // writePixels takes the row before the column, the reverse of the order used here.
    void set(LONG x, LONG y, ULONG v) const { writePixels(view(), y, x, 1, &v); }
    // Every pixel, row by row from the top.
    std::vector<ULONG> pixels() const {
        // Pixel (x, y) lands at index y * width + x whatever the stride or direction, and the
        // checks index their saved copies that way.
        std::vector<ULONG> out;
        for (LONG y = 0; y < so_->sizlBitmap.cy; ++y) {
            for (LONG x = 0; x < so_->sizlBitmap.cx; ++x) out.push_back(at(x, y));
        }
        return out;
    }

private:
    HBITMAP handle_;
    SURFOBJ* so_;
};

// The ROP3 of one pixel, bit by bit from its truth table.
ULONG ropReference(BYTE rop3, ULONG p, ULONG s, ULONG d, int bits) {
    // Builds the three operand bits into an index and looks it up in the ROP3 byte. For 0xcc with
    // P = 0, S = 1, D = 0 the index is 2 and bit 2 of 0xcc is 1; with S = 0 and D = 1 the index is
    // 1 and the bit is 0, so the result follows S. Bits from `bits` upwards stay zero, which lets
    // the result be compared with a stored pixel of that depth.
    ULONG out = 0;
    for (int b = 0; b < bits; ++b) {
        int index = ((p >> b) & 1) << 2 | ((s >> b) & 1) << 1 | ((d >> b) & 1);
        out |= static_cast<ULONG>((rop3 >> index) & 1) << b;
    }
    return out;
}

// Pairs a format constant with its depth in bits. The two must agree, since the depth is used to
// mask and compute the expected values.
struct Format {
    ULONG format;
    int bits;
};
// Covers pixels smaller than a byte, of one byte, of three bytes and of a whole 32-bit word.
constexpr Format kRopFormats[] = {{BMF_1BPP, 1}, {BMF_8BPP, 8}, {BMF_24BPP, 24}, {BMF_32BPP, 32}};

// Writes runs of one, two and five pixels at x = 2 of a nine-pixel row. The longest ends before x
// = 7, so there are neighbours on both sides that would show a write running too far.
TEST(RasterPixels, ARunOfDeepPixelsLeavesItsNeighboursAsTheyWere) {
    for (const Format& f : {Format{BMF_16BPP, 16}, Format{BMF_24BPP, 24}, Format{BMF_32BPP, 32}}) {
        for (LONG n : {1, 2, 5}) {
            TestBitmap dest(f.format, 9, 1, true, 7);
            const std::vector<ULONG> before = dest.pixels();
            // The values fill more than 24 bits, so the shallower formats have to drop the high
            // part: 0x01020304 is stored as 0x0304 on 16 bits and as 0x020304 on 24. The list has
            // to be at least as long as the longest run.
            const std::vector<ULONG> run = {0x01020304u, 0x05060708u, 0x090a0b0cu, 0x0d0e0f10u, 0x11121314u};
            writePixels(dest.view(), 0, 2, n, run.data());
            const std::vector<ULONG> after = dest.pixels();
            for (LONG x = 0; x < 9; ++x) {
                const bool written = x >= 2 && x < 2 + n;
                // The mask is built from a 64-bit one because shifting a 32-bit one by 32 places,
                // as the deepest format asks, is undefined.
                EXPECT_EQ(after[x], written ? run[x - 2] & ((1ull << f.bits) - 1) : before[x]) << f.bits << " bits, " << n << " pixels, x " << x;
            }
        }
    }
}

// Goes through all 256 ROP3s on four depths. The low two bits of the ROP number choose the row
// directions of destination and source, so the four combinations of directions take turns.
TEST(RasterOps, EveryRop3OnRandomPixelsMatchesItsTruthTable) {
    const RECTL rect{3, 1, 40, 6};  // odd edges: partial bytes of 1-bit rows
    for (const Format& f : kRopFormats) {
        for (int rop = 0; rop < 256; ++rop) {
            // The seeds are rop, rop + 1000 and rop + 2000. With rop below 256 these ranges do not
            // meet, so the three operands come from different random sequences and a mix-up
            // between them shows.
            TestBitmap dest(f.format, 45, 8, rop & 1, rop);
            TestBitmap source(f.format, 41, 9, rop & 2, rop + 1000);
            std::vector<ULONG> before = dest.pixels();
            BlitPattern pattern;
            pattern.width = 8, pattern.height = 8, pattern.origin = {2, 5};
            pattern.pixels = TestBitmap(f.format, 8, 8, true, rop + 2000).pixels();
            PixelTranslator trivial(nullptr, f.bits);
            // Multiplying by 0x101 puts the same ROP3 in both halves of the ROP4: 0x5a becomes
            // 0x5a5a. Foreground and background then agree, and no mask is needed.
            BlitRequest request{dest.view(), rect, nullptr, {1, 2}, &trivial, nullptr, {}, &pattern, 0x101u * rop};
            // The request keeps a pointer to the source view, so the view is a named local that
            // outlives the rasterBlit call.
            BitmapView sourceView = source.view();
            request.source = &sourceView;
            rasterBlit(request, std::vector<RECTL>{rect});
            for (LONG y = 0; y < 8; ++y) {
                for (LONG x = 0; x < 45; ++x) {
                    ULONG d = before[y * 45 + x];
                    bool inside = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
                    // The rectangle's corner (3, 1) reads source pixel (1, 2), so destination (x,
                    // y) reads (x - 3 + 1, y - 1 + 2), which is (x - 2, y + 1). The pattern is
                    // looked up in destination coordinates. Outside the rectangle the old pixel
                    // must remain.
                    ULONG want = inside ? ropReference(static_cast<BYTE>(rop), pattern.at(x, y), source.at(x - 2, y + 1), d, f.bits) : d;
                    ASSERT_EQ(dest.at(x, y), want) << "ROP3 " << rop << ", " << f.bits << " bits, pixel " << x << "," << y;
                }
            }
        }
    }
}

// One blend that uses brush, source and destination together, then calls that must return FALSE,
// most of them stopped by the argument checks of EngBitBlt before anything is drawn.
TEST(RasterOps, EngBitBltTakesSolidBrushesAndRefusesWhatItCannotRead) {
    TestBitmap dest(BMF_8BPP, 16, 4, false, 1);
    TestBitmap source(BMF_8BPP, 16, 4, false, 2);
    RECTL rect{0, 0, 16, 4};
    POINTL zero{0, 0};
    BRUSHOBJ brush{0x5a, nullptr, 0};
    std::vector<ULONG> d = dest.pixels(), s = source.pixels();
    // 0xe2 takes the brush bit where the source bit is 1 and keeps the destination bit where it is
    // 0. The comparison below spells this as ((P ^ D) & S) ^ D with the destination saved before
    // the call.
    ASSERT_TRUE(EngBitBlt(dest.so(), source.so(), nullptr, nullptr, nullptr, &rect, &zero, nullptr, &brush, &zero, 0xe2e2));  // DSPDxax
    for (size_t i = 0; i < d.size(); ++i) ASSERT_EQ(dest.pixels()[i], ((0x5a ^ d[i]) & s[i]) ^ d[i]);

    // A colour of 0xffffffff marks a brush that is not solid, and this one brings no pattern
    // pixels. The ROP 0xf0f0 reads nothing but the pattern, so the null source is not what makes
    // the call fail.
    BRUSHOBJ pattern{0xffffffffu, nullptr, 0};
    EXPECT_FALSE(EngBitBlt(dest.so(), nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, &pattern, &zero, 0xf0f0));
    EXPECT_FALSE(EngBitBlt(dest.so(), nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, nullptr, nullptr, 0xcccc))
        << "a source ROP without a source";
    // The low byte 0xcc and the high byte 0xaa differ, which is what makes EngBitBlt ask for a
    // mask; equal bytes would let the null mask pass.
    EXPECT_FALSE(EngBitBlt(dest.so(), source.so(), nullptr, nullptr, nullptr, &rect, &zero, nullptr, nullptr, nullptr, 0xaacc))
        << "a ROP4 without its mask";
    EXPECT_FALSE(EngBitBlt(dest.so(), source.so(), source.so(), nullptr, nullptr, &rect, &zero, &zero, nullptr, nullptr, 0xaacc))
        << "a mask of 8 bits";
    EXPECT_FALSE(EngBitBlt(nullptr, source.so(), nullptr, nullptr, nullptr, &rect, &zero, nullptr, nullptr, nullptr, 0xcccc));
    // This surface has a known format and a positive size, so it passes drawable(). It belongs to
    // no device with a DrvCopyBits, and drawInBands has to give up there.
    HSURF device = EngCreateDeviceSurface(nullptr, SIZEL{16, 4}, BMF_8BPP);
    SURFOBJ* deviceSo = EngLockSurface(device);
    EXPECT_FALSE(EngCopyBits(deviceSo, source.so(), nullptr, nullptr, &rect, &zero)) << "a device surface is not the engine's";
    EngUnlockSurface(deviceSo);
    EngDeleteSurface(device);
}

// Draws with two different ROP3s at once and works out for each pixel which of them the mask
// selects. The rectangle leaves columns 0 and 29 out, so those must keep their old values.
TEST(RasterOps, Rop4TakesTheLowRop3WhereTheMaskIsOne) {
    std::mt19937 random(4);
    for (const Format& f : kRopFormats) {
        for (int round = 0; round < 32; ++round) {
            BYTE fore = static_cast<BYTE>(random()), back = static_cast<BYTE>(random());
            // 0xcc yields the source and 0xaa the destination; the first round fixes this pair,
            // and later rounds draw theirs at random.
            if (round == 0) fore = 0xcc, back = 0xaa;  // MaskBlt's copy through a mask
            TestBitmap dest(f.format, 30, 5, round & 1, round), source(f.format, 30, 5, false, round + 50);
            // With its origin at (3, 1) the 28 by 5 rectangle needs mask columns 3 to 30 and rows
            // 1 to 5, which 33 by 6 holds, so the mask does not cut the area. The expected-value
            // loop also looks up the mask for column 29, at 31, and that has to exist too.
            TestBitmap mask(BMF_1BPP, 33, 6, round & 2, round + 99);
            std::vector<ULONG> before = dest.pixels();
            RECTL rect{1, 0, 29, 5};
            POINTL sourceAt{0, 0}, maskAt{3, 1};
            // The colour is cut to the depth of the format, so that it is a value one of its
            // pixels can hold. The brush origin can stay null below because the brush is solid.
            BRUSHOBJ brush{static_cast<ULONG>(random()) & formatMask(f.bits), nullptr, 0};
            ASSERT_TRUE(EngBitBlt(dest.so(), source.so(), mask.so(), nullptr, nullptr, &rect, &sourceAt, &maskAt, &brush, nullptr,
                                  static_cast<ULONG>(back) << 8 | fore));
            for (LONG y = 0; y < 5; ++y) {
                for (LONG x = 0; x < 30; ++x) {
                    ULONG d = before[y * 30 + x];
                    bool inside = x >= 1 && x < 29;
                    // Mask and destination are matched by their offset from the rectangle's
                    // corner: column x is x - 1 into the rectangle, and 3 further into the mask.
                    BYTE rop = mask.at(x - 1 + 3, y + 1) ? fore : back;
                    ULONG want = inside ? ropReference(rop, brush.iSolidColor, source.at(x - 1, y), d, f.bits) : d;
                    ASSERT_EQ(dest.at(x, y), want) << int(fore) << "/" << int(back) << ", " << f.bits << " bits, " << x << "," << y;
                }
            }
        }
    }
}

// Copies a 16 by 16 square onto itself at an offset, once down and right and once up and left.
// Going down, row 6 reads row 3, which a plain top-to-bottom copy has overwritten by then; going
// up, a bottom-to-top copy fails the same way. Running both directions catches a copy with one
// fixed order.
TEST(RasterOps, CopiesWithinOneBitmapReadThePixelsAsTheyWere) {
    for (bool down : {true, false}) {
        TestBitmap bitmap(BMF_24BPP, 20, 20, false, 7);
        std::vector<ULONG> before = bitmap.pixels();
        RECTL rect = down ? RECTL{2, 3, 18, 19} : RECTL{0, 0, 16, 16};
        POINTL from = down ? POINTL{0, 0} : POINTL{2, 3};
        ASSERT_TRUE(EngCopyBits(bitmap.so(), bitmap.so(), nullptr, nullptr, &rect, &from));
        for (LONG y = rect.top; y < rect.bottom; ++y) {
            for (LONG x = rect.left; x < rect.right; ++x) {
                // Expected pixels come from the copy saved before the call. The destination
                // position is made relative to the rectangle, moved to the source corner, and
                // turned into an index with the bitmap's width of 20.
                ASSERT_EQ(bitmap.at(x, y), before[(y - rect.top + from.y) * 20 + x - rect.left + from.x]);
            }
        }
    }
}

// The rectangle starts above and left of the destination, the source point lies left of the
// source, and the clip runs past the right edge, so several limits have to be combined.
TEST(RasterOps, CopiesAreCutToTheClipAndBothBitmaps) {
    TestBitmap dest(BMF_4BPP, 20, 10, true, 1), source(BMF_4BPP, 8, 8, false, 2);
    std::vector<ULONG> before = dest.pixels();
    CLIPOBJ clip{};
    clip.iDComplexity = DC_RECT;
    clip.rclBounds = {5, 2, 30, 9};
    RECTL rect{-4, -4, 16, 16};
    POINTL from{-6, 0};
    ASSERT_TRUE(EngCopyBits(dest.so(), source.so(), &clip, nullptr, &rect, &from));
    for (LONG y = 0; y < 10; ++y) {
        for (LONG x = 0; x < 20; ++x) {
            // The source column is x - (-4) + (-6) = x - 2 and the row is y + 4. Inside the 8 by 8
            // source and the clip this leaves x from 5 to 9 and y from 2 to 3, ten pixels; the
            // rest must be unchanged.
            LONG sx = x + 4 - 6, sy = y + 4;
            bool written = x >= 5 && y >= 2 && y < 9 && sx >= 0 && sx < 8 && sy < 8;
            ASSERT_EQ(dest.at(x, y), written ? source.at(sx, sy) : before[y * 20 + x]) << x << "," << y;
        }
    }
}

// Carries four colours from palette indices to 24 bits and on to 16 bits. The second copy reads
// the result of the first, so the two have to stay in this order.
TEST(RasterOps, TranslationsMapIndexedAndBitFieldPixels) {
    // Palette entries have red in the low byte, so entry 1, 0x0000ff, is red. It should come out
    // as 0xff0000 in the BGR bitmap and as 0xf800 under the 5-6-5 masks.
    ULONG colors[4] = {0x000000, 0x0000ff, 0x00ff00, 0xffffff};
    HPALETTE indexed = EngCreatePalette(PAL_INDEXED, 4, colors, 0, 0, 0);
    HPALETTE bgr = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
    HPALETTE r5g6b5 = EngCreatePalette(PAL_BITFIELDS, 0, nullptr, 0xf800, 0x07e0, 0x001f);
    auto toBgr = translationCreate(indexed, bgr);
    TestBitmap source(BMF_8BPP, 4, 1, false, 0), dest(BMF_24BPP, 4, 1, false, 0), dest16(BMF_16BPP, 4, 1, false, 0);
    for (LONG x = 0; x < 4; ++x) source.set(x, 0, static_cast<ULONG>(x));
    RECTL rect{0, 0, 4, 1};
    POINTL zero{0, 0};
    ASSERT_TRUE(EngCopyBits(dest.so(), source.so(), nullptr, &toBgr->xo, &rect, &zero));
    EXPECT_EQ(dest.pixels(), (std::vector<ULONG>{0x000000, 0xff0000, 0x00ff00, 0xffffff}));  // red is the high byte of BGR
    auto to565 = translationCreate(bgr, r5g6b5);
    ASSERT_TRUE(EngCopyBits(dest16.so(), dest.so(), nullptr, &to565->xo, &rect, &zero));
    EXPECT_EQ(dest16.pixels(), (std::vector<ULONG>{0x0000, 0xf800, 0x07e0, 0xffff}));
    auto same = translationCreate(indexed, indexed);
    // Compares the whole flag word, so a translation from a palette to itself must carry
    // XO_TRIVIAL and no other flag. Its two palettes must still be readable through it.
    EXPECT_EQ(same->xo.flXlate, XO_TRIVIAL);
    ULONG both[4];
    EXPECT_EQ(XLATEOBJ_cGetPalette(&same->xo, XO_SRCPALETTE, 4, both), 4u);
    EXPECT_EQ(XLATEOBJ_cGetPalette(&same->xo, XO_DESTPALETTE, 4, both), 4u);
    EXPECT_EQ(both[1], 0x0000ffu);
    EngDeletePalette(indexed), EngDeletePalette(bgr), EngDeletePalette(r5g6b5);
}

// A source whose every pixel is its own position: x + 256 y.
TestBitmap positions(LONG width, LONG height) {
    // The value identifies the pixel as long as the width is at most 256; past that, x would run
    // into the part that holds y. The checks here stay well below that.
    TestBitmap b(BMF_32BPP, width, height, false, 0);
    for (LONG y = 0; y < height; ++y) {
        for (LONG x = 0; x < width; ++x) b.set(x, y, static_cast<ULONG>(x + 256 * y));
    }
    return b;
}

// Maps the centre of destination pixel x, x + 1/2, into the source and rounds down. Both sides are
// doubled to stay in integers: 5 in a stretch from 7 to 16 gives 11 * 7 / 32 = 2. For x below dest
// the result is below source, and equal sizes give x itself. The 64-bit literals keep the product
// from overflowing.
LONG nearestRule(LONG x, LONG source, LONG dest) { return static_cast<LONG>((2LL * x + 1) * source / (2LL * dest)); }

// Because the source pixels hold their own positions, a wrong result tells at once which source
// pixel was read.
TEST(RasterStretch, EveryColumnAndRowFollowsTheNearestRule) {
    struct Case {
        LONG ws, hs, wd, hd;
    };
    // Covers equal sizes, enlarging and shrinking on both axes, a single source pixel, and two
    // cases where the columns grow while the rows shrink.
    const Case cases[] = {{7, 5, 7, 5}, {7, 5, 16, 11}, {16, 11, 7, 5}, {3, 100, 101, 3}, {1, 1, 9, 4}, {64, 48, 13, 17}, {5, 5, 255, 1}};
    for (const Case& c : cases) {
        for (int mirror = 0; mirror < 4; ++mirror) {
            // The bitmaps are larger than the rectangles, which start at (2, 1) in the source and
            // (1, 3) in the destination. A stretch that forgot either corner would read or write
            // the wrong place.
            TestBitmap source = positions(c.ws + 2, c.hs + 1);
            TestBitmap dest(BMF_32BPP, c.wd + 1, c.hd + 3, true, 1);
            RECTL d{1, 3, 1 + c.wd, 3 + c.hd};
            // Bit 0 of mirror swaps left with right and bit 1 swaps top with bottom. EngStretchBlt
            // sorts the edges again and turns the swap into a mirror flag.
            if (mirror & 1) std::swap(d.left, d.right);
            if (mirror & 2) std::swap(d.top, d.bottom);
            RECTL s{2, 1, 2 + c.ws, 1 + c.hs};
            ASSERT_TRUE(EngStretchBlt(dest.so(), source.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &d, &s, nullptr, COLORONCOLOR));
            for (LONG y = 0; y < c.hd; ++y) {
                for (LONG x = 0; x < c.wd; ++x) {
                    // Mirroring reflects the destination index first and applies the nearest rule
                    // afterwards. From 7 to 16 columns, x = 0 becomes 15 and reads source column
                    // 31 * 7 / 32 = 6, the last one.
                    LONG i = (mirror & 1) ? c.wd - 1 - x : x, j = (mirror & 2) ? c.hd - 1 - y : y;
                    // From 7 by 5 to 16 by 11 unmirrored, pixel (5, 0) reads column 2 + 2 and row
                    // 1 + 0, so it must hold 4 + 256 = 260.
                    ULONG want = static_cast<ULONG>(2 + nearestRule(i, c.ws, c.wd) + 256 * (1 + nearestRule(j, c.hs, c.hd)));
                    ASSERT_EQ(dest.at(1 + x, 3 + y), want) << c.ws << "x" << c.hs << " to " << c.wd << "x" << c.hd << ", mirror " << mirror
                                                           << ", pixel " << x << "," << y;
                }
            }
        }
    }
}

// BLACKONWHITE joins merged pixels with AND and WHITEONBLACK with OR. On 8-bit pixels without a
// translation this is done on the raw values.
TEST(RasterStretch, ShrinkingMergesEliminatedPixelsWithAndOrOr) {
    for (ULONG mode : {BLACKONWHITE, WHITEONBLACK}) {
        // Rows go from ws - 2 to wd. The first pair shrinks both axes, the second shrinks columns
        // from 9 to 8 but enlarges rows from 7 to 8, and the third enlarges both, so each axis has
        // to choose its rule by itself.
        for (auto [ws, wd] : {std::pair{17, 5}, std::pair{9, 8}, std::pair{4, 9}}) {
            LONG hs = ws - 2, hd = wd;
            TestBitmap source(BMF_8BPP, ws, hs, false, ws * 31 + mode);
            TestBitmap dest(BMF_8BPP, wd, hd, false, 3);
            RECTL d{0, 0, wd, hd}, s{0, 0, ws, hs};
            ASSERT_TRUE(EngStretchBlt(dest.so(), source.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &d, &s, nullptr, mode));
            for (LONG y = 0; y < hd; ++y) {
                for (LONG x = 0; x < wd; ++x) {
                    // The source pixels whose own nearest destination pixel this is (the
                    // nearest source pixel alone when enlarging).
                    ULONG want = mode == BLACKONWHITE ? 0xff : 0;
                    // The starting value is the one its operator leaves unchanged, 0xff for AND
                    // and 0 for OR, so the result depends on the matching source pixels alone.
                    for (LONG sy = 0; sy < hs; ++sy) {
                        // When shrinking, the nearest rule runs backwards, from source to
                        // destination, so that no source pixel is dropped. From 17 to 5 columns,
                        // source column 2 gives 25 / 34 = 0 and column 3 gives 35 / 34 = 1, so
                        // destination column 0 merges columns 0 to 2.
                        bool row = hs > hd ? nearestRule(sy, hd, hs) == y : sy == nearestRule(y, hs, hd);
                        for (LONG sx = 0; row && sx < ws; ++sx) {
                            bool column = ws > wd ? nearestRule(sx, wd, ws) == x : sx == nearestRule(x, ws, wd);
                            if (column) want = mode == BLACKONWHITE ? want & source.at(sx, sy) : want | source.at(sx, sy);
                        }
                    }
                    ASSERT_EQ(dest.at(x, y), want) << "mode " << mode << ", " << ws << " to " << wd << ", pixel " << x << "," << y;
                }
            }
        }
    }
}

// The mask is matched to the source pixels, not the destination ones, and is stretched along with
// them. Its origin (1, 1) plus the 4 by 4 source rectangle just fits its 5 by 5 pixels.
TEST(RasterStretch, AMaskKeepsTheDestinationWhereItIsZero) {
    TestBitmap source = positions(4, 4), dest(BMF_32BPP, 8, 8, false, 5), mask(BMF_1BPP, 5, 5, false, 6);
    std::vector<ULONG> before = dest.pixels();
    RECTL d{0, 0, 8, 8}, s{0, 0, 4, 4};
    POINTL maskAt{1, 1};
    ASSERT_TRUE(EngStretchBlt(dest.so(), source.so(), mask.so(), nullptr, nullptr, nullptr, nullptr, &d, &s, &maskAt, COLORONCOLOR));
    for (LONG y = 0; y < 8; ++y) {
        for (LONG x = 0; x < 8; ++x) {
            // Doubling from 4 to 8 turns the nearest rule into x / 2, so each mask bit governs a
            // block of two by two destination pixels.
            bool on = mask.at(1 + x / 2, 1 + y / 2);
            ASSERT_EQ(dest.at(x, y), on ? static_cast<ULONG>(x / 2 + 256 * (y / 2)) : before[y * 8 + x]) << x << "," << y;
        }
    }
}

// A level of 0x80 is 128 of 255, about half, and two colours can show it only by mixing black and
// white pixels in that share. The check is on the average, not on where the white pixels fall.
TEST(RasterStretch, HalftoneOfHalfGreyToOneBitIsHalfWhite) {
    HPALETTE bgr = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
    ULONG mono[2] = {0x000000, 0xffffff};
    HPALETTE blackWhite = EngCreatePalette(PAL_INDEXED, 2, mono, 0, 0, 0);
    auto xlate = translationCreate(bgr, blackWhite);
    // One size shrinks and the other enlarges, and neither ratio is whole.
    for (auto [ws, wd] : {std::pair{100, 64}, std::pair{40, 97}}) {
        TestBitmap source(BMF_24BPP, ws, ws, false, 0), dest(BMF_1BPP, wd, wd, false, 0);
        for (LONG y = 0; y < ws; ++y) {
            for (LONG x = 0; x < ws; ++x) source.set(x, y, 0x808080);
        }
        RECTL d{0, 0, wd, wd}, s{0, 0, ws, ws};
        // An origin away from zero shifts the halftone pattern, which must not change the share of
        // white.
        POINTL origin{3, 5};
        ASSERT_TRUE(EngStretchBlt(dest.so(), source.so(), nullptr, nullptr, &xlate->xo, nullptr, &origin, &d, &s, nullptr, HALFTONE));
        double white = 0;
        // A pixel of the 1-bit bitmap is 0 or 1 and index 1 is white, so the sum counts the white
        // pixels. On 64 by 64 the tolerance of 0.02 is about 81 pixels.
        for (ULONG v : dest.pixels()) white += v;
        EXPECT_NEAR(white / (wd * wd), 0.5, 0.02) << ws << " to " << wd;
    }
    EngDeletePalette(bgr), EngDeletePalette(blackWhite);
}

// Modes 0 and 5 lie just outside the accepted range from BLACKONWHITE to HALFTONE. A source
// rectangle one column too wide is refused outright, whereas EngBitBlt cuts its area to the
// source.
TEST(RasterStretch, RefusesBadRequests) {
    TestBitmap source(BMF_8BPP, 4, 4, false, 0), dest(BMF_8BPP, 4, 4, false, 0);
    RECTL d{0, 0, 4, 4}, s{0, 0, 4, 4}, beyond{0, 0, 5, 4};
    EXPECT_FALSE(EngStretchBlt(dest.so(), source.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &d, &s, nullptr, 0));
    EXPECT_FALSE(EngStretchBlt(dest.so(), source.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &d, &s, nullptr, 5));
    EXPECT_FALSE(EngStretchBlt(dest.so(), source.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &d, &beyond, nullptr, COLORONCOLOR));
    EXPECT_FALSE(EngStretchBlt(dest.so(), source.so(), source.so(), nullptr, nullptr, nullptr, nullptr, &d, &s, nullptr, COLORONCOLOR))
        << "a mask without its origin";
}

}  // namespace

namespace {

// The rectangle is 256 pixels on each side, so one step along the axis is 1/256 of the way. Its
// corner (10, 20) differs in x and y, which shows a mix-up of the two axes.
TEST(RasterGradient, RectanglesShadeAlongTheirAxisAtPixelCentres) {
    for (ULONG mode : {GRADIENT_FILL_RECT_H, GRADIENT_FILL_RECT_V}) {
        TestBitmap dest(BMF_32BPP, 300, 300, false, 0);
        // Red and blue rise at different rates while green is 0x4000 at both ends, so swapped
        // channels or a drifting constant show up.
        TRIVERTEX v[2] = {{10, 20, 0, 0x4000, 0, 0}, {266, 276, 0xff00, 0x4000, 0x8000, 0}};
        GRADIENT_RECT mesh{0, 1};
        GradientRequest request{dest.view(), v, {&mesh, 1}, {}, mode};
        ASSERT_TRUE(rasterGradient(request, std::vector<RECTL>{{0, 0, 300, 300}}));
        for (LONG y = 0; y < 300; y += 7) {
            for (LONG x = 0; x < 300; x += 3) {
                if (x < 10 || x >= 266 || y < 20 || y >= 276) continue;
                LONG k = mode == GRADIENT_FILL_RECT_H ? x - 10 : y - 20;
                // The half puts the sample at the pixel's centre. At k = 128, t is 128.5 / 256:
                // red is 32767 after truncation, level 127, and blue is 16448, level 64. At k =
                // 255 red reaches 254 and not 255.
                double t = (k + 0.5) / 256;
                ULONG red = static_cast<ULONG>(0xff00 * t) >> 8, blue = static_cast<ULONG>(0x8000 * t) >> 8;
                ULONG want = red << 16 | 0x40 << 8 | blue;  // blue, green, red bytes
                ASSERT_EQ(dest.at(x, y), want) << x << "," << y;
            }
        }
    }
}

// The diagonals pass exactly through pixel centres, as (0, 0) has its centre at (0.5, 0.5). Which
// triangle owns such a pixel depends on the edge rule, and that must not change with the order of
// the vertices.
TEST(RasterGradient, TrianglesSharingAnEdgeCoverEachPixelOnce) {
    // A square cut along both diagonals into four triangles, two of them
    // given the other way round.
    TRIVERTEX v[5] = {{0, 0, 0, 0, 0, 0}, {16, 0, 0, 0, 0, 0}, {16, 16, 0, 0, 0, 0}, {0, 16, 0, 0, 0, 0}, {8, 8, 0xff00, 0xff00, 0xff00, 0}};
    GRADIENT_TRIANGLE triangles[4] = {{0, 1, 4}, {2, 1, 4}, {2, 3, 4}, {0, 3, 4}};
    // Each triangle is drawn on a cleared bitmap of its own and the coloured pixels are added up.
    // A sum of 0 would be a gap along an edge and 2 an overlap; a single shared bitmap would hide
    // the overlap.
    std::vector<int> count(16 * 16, 0);
    for (const GRADIENT_TRIANGLE& t : triangles) {
        TestBitmap dest(BMF_8BPP, 16, 16, false, 0);
        for (LONG y = 0; y < 16; ++y) {
            for (LONG x = 0; x < 16; ++x) dest.set(x, y, 0);
        }
        ULONG white[2] = {0, 0xffffff};
        HPALETTE bgr = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
        HPALETTE two = EngCreatePalette(PAL_INDEXED, 2, white, 0, 0, 0);
        auto xlate = translationCreate(bgr, two);
        TRIVERTEX bright[5];
        // Works on a copy because v's colours are needed again below. With 0xff00 in the three
        // channels of each vertex, whatever a triangle covers has the level of the palette's white
        // and becomes index 1.
        std::copy(v, v + 5, bright);
        for (TRIVERTEX& b : bright) b.Red = b.Green = b.Blue = 0xff00;
        GradientRequest request{dest.view(), bright, {}, {&t, 1}, GRADIENT_FILL_TRIANGLE, &xlate->xo};
        ASSERT_TRUE(rasterGradient(request, std::vector<RECTL>{{0, 0, 16, 16}}));
        std::vector<ULONG> pixels = dest.pixels();
        for (size_t i = 0; i < pixels.size(); ++i) count[i] += pixels[i] ? 1 : 0;
        EngDeletePalette(bgr), EngDeletePalette(two);
    }
    for (size_t i = 0; i < count.size(); ++i) ASSERT_EQ(count[i], 1) << "pixel " << i % 16 << "," << i / 16;

    // Colours: the centre vertex is white, the corners black.
    TestBitmap dest(BMF_24BPP, 16, 16, false, 0);
    GradientRequest request{dest.view(), v, {}, triangles, GRADIENT_FILL_TRIANGLE};
    ASSERT_TRUE(rasterGradient(request, std::vector<RECTL>{{0, 0, 16, 16}}));
    // Pixel (7, 7) has its centre half a pixel from the white vertex: 1 - 0.5/8 of the way.
    ULONG g = static_cast<ULONG>(0xff00 * (1 - 0.5 / 8)) >> 8;
    // This centre lies on the edge shared by two triangles, where both give the same colour, so
    // the value does not depend on which one owns it: 0xff00 * 0.9375 = 61200, level 239. Pixel
    // (0, 0) is 1/16 of the way and gets 4080, level 15.
    EXPECT_EQ(dest.at(7, 7), g | g << 8 | g << 16);
    EXPECT_EQ(dest.at(0, 0) & 0xff, static_cast<ULONG>(0xff00 * (0.5 / 8)) >> 8);
}

// A triangle's colour at pixel (x, y) as an exact fraction: the vertices
// weighted by twice their opposite edge function at the centre, over twice
// the area; nullopt where the centre is on an edge or outside.
std::optional<ULONG> exactTriangleColour(const TRIVERTEX (&v)[3], LONG x, LONG y) {
    using Wide = __int128;  // vertices far apart overflow 64 bits
    // Coordinates are doubled so that the centre x + 1/2 becomes the whole number 2x + 1, and no
    // rounding enters. The result is zero for a centre on the line through a and b, and its sign
    // tells the side.
    auto edge = [&](const TRIVERTEX& a, const TRIVERTEX& b) {
        return (Wide{b.x} - a.x) * (2 * Wide{y} + 1 - 2 * Wide{a.y}) - (Wide{b.y} - a.y) * (2 * Wide{x} + 1 - 2 * Wide{a.x});
    };
    // Weight i comes from the edge facing vertex i, so it is largest at that vertex and zero along
    // the facing edge.
    Wide w[3] = {edge(v[1], v[2]), edge(v[2], v[0]), edge(v[0], v[1])};
    // The sum is negative for one of the two vertex orders. Turning the signs round then makes the
    // weights of an inside centre positive for both orders.
    if (w[0] + w[1] + w[2] < 0) {
        for (Wide& e : w) e = -e;
    }
    // Centres on an edge are left out because their coverage depends on the edge rule, not on the
    // colour. A triangle without area also ends here, as its weights add up to zero and cannot all
    // be positive, which keeps the division below from dividing by zero.
    if (w[0] <= 0 || w[1] <= 0 || w[2] <= 0) return std::nullopt;
    // Divides once at the end, truncating, and then keeps the high byte of the 16-bit channel.
    // Rounding the weights earlier could move a colour that sits exactly on a level to the one
    // below.
    auto channel = [&](COLOR16 TRIVERTEX::*c) {
        return static_cast<ULONG>((w[0] * (v[0].*c) + w[1] * (v[1].*c) + w[2] * (v[2].*c)) / (w[0] + w[1] + w[2])) >> 8;
    };
    // Drawn without a translation: blue, green, red.
    return channel(&TRIVERTEX::Blue) | channel(&TRIVERTEX::Green) << 8 | channel(&TRIVERTEX::Red) << 16;
}

TEST(RasterGradient, EachCentreInsideATriangleTakesItsExactColour) {
    struct Case {
        TRIVERTEX v[3];
    };
    std::vector<Case> cases = {
        // A centre whose colour is a whole level, 205: floating-point
        // weights came out a hair below it.
        {{{3, 14, 166 << 8, 0, 0, 0}, {5, 8, 170 << 8, 0, 0, 0}, {11, 2, 224 << 8, 0, 0, 0}}},
        // Given the other way round, and with the low bytes of the colours set.
        {{{11, 2, 0xe0ff, 0x1234, 0xffff, 0}, {5, 8, 0xaa01, 0x8000, 0, 0}, {3, 14, 0xa6a6, 0xfedc, 0x7f7f, 0}}},
        // Long and thin, with a vertex outside the bitmap.
        {{{-20, 1, 0xff00, 0, 0x4000, 0}, {63, 3, 0, 0xff00, 0x8000, 0}, {40, 30, 0x8000, 0x8000, 0xff00, 0}}},
        // Vertices forty thousand pixels away: the sums pass 32 bits, not 64.
        {{{-40000, -3000, 0xff00, 0x0100, 0x4000, 0}, {40000, 20, 0, 0xff00, 0x8000, 0}, {5, 40000, 0x8000, 0x8000, 0xff00, 0}}},
        // Vertices two thousand million pixels away: the sums pass 64 bits.
        {{{-2000000000, -1900000000, 0xff00, 0, 0x4000, 0}, {2000000000, 0, 0, 0xff00, 0x8000, 0},
          {1, 2000000000, 0x8000, 0x8000, 0xff00, 0}}},
    };
    std::mt19937 random(34);
    for (int i = 0; i < 20; ++i) {
        Case c;
        for (TRIVERTEX& t : c.v) {
            // The remainder is cast to a signed type before 8 is taken away, as an unsigned
            // subtraction would wrap. Positions run from -8 to 71 and from -8 to 39, so triangles
            // can cross each side of the 64 by 32 bitmap.
            t = {static_cast<LONG>(random() % 80) - 8, static_cast<LONG>(random() % 48) - 8, static_cast<COLOR16>(random()),
                 static_cast<COLOR16>(random()), static_cast<COLOR16>(random()), 0};
        }
        cases.push_back(c);
    }
    for (size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        TestBitmap dest(BMF_32BPP, 64, 32, true, 0);
        for (LONG y = 0; y < 32; ++y) {
            // An untranslated gradient pixel has a zero top byte, so a pixel inside the triangle
            // that was left undrawn cannot pass for a black one.
            for (LONG x = 0; x < 64; ++x) dest.set(x, y, 0xff000000u);
        }
        GRADIENT_TRIANGLE t{0, 1, 2};
        GradientRequest request{dest.view(), c.v, {}, {&t, 1}, GRADIENT_FILL_TRIANGLE};
        ASSERT_TRUE(rasterGradient(request, std::vector<RECTL>{{0, 0, 64, 32}}));
        int inside = 0;
        for (LONG y = 0; y < 32; ++y) {
            for (LONG x = 0; x < 64; ++x) {
                if (auto colour = exactTriangleColour(c.v, x, y)) {
                    ASSERT_EQ(dest.at(x, y), *colour) << "case " << k << " at " << x << "," << y;
                    ++inside;
                }
            }
        }
        // The first five cases are the fixed ones and must reach at least one centre, or they
        // would pass without checking anything. Random triangles may miss. The 5 has to follow the
        // number of fixed cases when one is added in front.
        EXPECT_TRUE(k >= 5 || inside > 0) << "case " << k << " has no centre inside the bitmap";
    }
}

// A translation for the gradient tests: its palettes, or none at all.
struct GradientTarget {
    // Printed when a pixel differs, to tell which row of the table failed.
    const char* name;
    ULONG format;
    // Must match the format, since the expected value is masked to this depth.
    int bits;
    ULONG sourceMode, targetMode;  // 0 and 0: no translation
};

TEST(RasterGradient, EveryFormatAndTranslationTakesEachPixelsOwnValue) {
    // Each fill drawn under a clip of two rectangles on random pixels; what a
    // pixel must hold comes from the same fill drawn untranslated on 32 bits,
    // its colour put through XLATEOBJ_iXlate, or dithered, one pixel at a time.
    constexpr GradientTarget kTargets[] = {
        {"32 bits, none", BMF_32BPP, 32, 0, 0},          {"24 bits, none", BMF_24BPP, 24, 0, 0},
        {"16 bits, none", BMF_16BPP, 16, 0, 0},          {"4 bits, none", BMF_4BPP, 4, 0, 0},
        {"1 bit, none", BMF_1BPP, 1, 0, 0},              {"24 bits, RGB to BGR", BMF_24BPP, 24, PAL_RGB, PAL_BGR},
        {"32 bits, RGB to RGB", BMF_32BPP, 32, PAL_RGB, PAL_RGB}, {"24 bits, BGR to BGR", BMF_24BPP, 24, PAL_BGR, PAL_BGR},
        {"16 bits, RGB to 5-6-5", BMF_16BPP, 16, PAL_RGB, PAL_BITFIELDS}, {"8 bits, dithered", BMF_8BPP, 8, PAL_RGB, PAL_INDEXED},
        {"4 bits, dithered", BMF_4BPP, 4, PAL_RGB, PAL_INDEXED},
    };
    // The shape reaches past the 83 by 45 bitmap, and the rectangle modes use the first two
    // vertices alone, which makes a band from y = 3 to y = 11.
    TRIVERTEX v[3] = {{-7, 3, 0xff00, 0x1234, 0x0100, 0}, {90, 11, 0x0000, 0xfedc, 0x8080, 0}, {30, 47, 0x7f00, 0x0000, 0xff00, 0}};
    GRADIENT_RECT rect{0, 1};
    GRADIENT_TRIANGLE triangle{0, 1, 2};
    // The two rectangles meet at x = 41, which falls inside a byte on the 1-bit and 4-bit formats,
    // so drawing the second must keep the pixels of the first. They differ in height, which leaves
    // parts of the bitmap outside both.
    const std::vector<RECTL> clips{{0, 0, 41, 30}, {41, 5, 83, 45}};
    const ULONG colors[4] = {0x000000, 0x0000ff, 0x00ff00, 0xffffff};
    for (ULONG mode : {GRADIENT_FILL_RECT_H, GRADIENT_FILL_RECT_V, GRADIENT_FILL_TRIANGLE}) {
        // Made anew for each mode, so the first fill of a mode, the plain one, runs without the
        // translation and dither origin that the loop over the targets sets later.
        GradientRequest request;
        request.vertices = v;
        request.mode = mode;
        if (mode == GRADIENT_FILL_TRIANGLE) {
            request.triangles = {&triangle, 1};
        } else {
            request.rects = {&rect, 1};
        }
        // Untranslated on 32 bits: blue, green and red bytes; the top byte marks what is left alone.
        TestBitmap plain(BMF_32BPP, 83, 45, true, 0);
        for (LONG y = 0; y < 45; ++y) {
            for (LONG x = 0; x < 83; ++x) plain.set(x, y, 0xff000000u);
        }
        request.dest = plain.view();
        ASSERT_TRUE(rasterGradient(request, clips));
        for (const GradientTarget& t : kTargets) {
            HPALETTE source = t.sourceMode ? EngCreatePalette(t.sourceMode, 0, nullptr, 0, 0, 0) : nullptr;
            HPALETTE target = t.targetMode == PAL_INDEXED     ? EngCreatePalette(PAL_INDEXED, 4, const_cast<ULONG*>(colors), 0, 0, 0)
                              : t.targetMode == PAL_BITFIELDS ? EngCreatePalette(PAL_BITFIELDS, 0, nullptr, 0xf800, 0x07e0, 0x001f)
                              : t.targetMode                  ? EngCreatePalette(t.targetMode, 0, nullptr, 0, 0, 0)
                                                              : nullptr;
            auto xlate = source ? translationCreate(source, target) : nullptr;
            // Starts from random pixels and with rows bottom up, unlike the plain bitmap. The
            // saved copy is what the pixels outside the shape or the clips must still hold.
            TestBitmap dest(t.format, 83, 45, false, 34);
            const std::vector<ULONG> before = dest.pixels();
            request.dest = dest.view();
            request.xlate = xlate ? &xlate->xo : nullptr;
            request.ditherOrigin = {3, 1};
            ASSERT_TRUE(rasterGradient(request, clips));
            // Set for palette targets alone, which the table pairs with a source mode, so xlate is
            // not null when it is read here.
            const Palette* indexed = t.targetMode == PAL_INDEXED ? xlate->target.get() : nullptr;
            for (LONG y = 0; y < 45; ++y) {
                for (LONG x = 0; x < 83; ++x) {
                    const ULONG drawn = plain.at(x, y);
                    // Swaps the first and third bytes to get a COLORREF: a drawn 0x123456 becomes
                    // 0x563412. The translation is expected to be fed in this order even when its
                    // source palette is PAL_BGR.
                    const COLORREF rgb = (drawn & 0xff) << 16 | (drawn & 0xff00) | (drawn >> 16 & 0xff);
                    ULONG want = before[static_cast<size_t>(y) * 83 + x];
                    // A top byte of zero shows that the plain fill wrote the pixel; the marker
                    // 0xff means it was left alone, and the random pixel must then remain.
                    if (!(drawn >> 24)) {
                        // The dither position is taken relative to the origin (3, 1), which is why
                        // 3 and 1 are subtracted. Without a translation the drawn value is stored
                        // as it is, cut to the depth.
                        want = indexed ? ditherToPalette(*indexed, rgb, x - 3, y - 1)
                               : xlate ? XLATEOBJ_iXlate(&xlate->xo, rgb)
                                       : drawn;
                        want &= formatMask(t.bits);
                    }
                    ASSERT_EQ(dest.at(x, y), want) << t.name << ", mode " << mode << ", at " << x << "," << y;
                }
            }
            if (source) EngDeletePalette(source);
            if (target) EngDeletePalette(target);
        }
    }
}

// EngGradientFill asks for the version on each call, so changing it between two calls is enough to
// see both behaviours. Both vertices have the same colour, so the pixel read does not depend on
// its position.
TEST(RasterGradient, DriversOfWindows2000GiveRedAndBlueExchanged) {
    TestBitmap dest(BMF_32BPP, 4, 1, false, 0);
    TRIVERTEX v[2] = {{0, 0, 0xff00, 0, 0, 0}, {4, 1, 0xff00, 0, 0, 0}};
    GRADIENT_RECT mesh{0, 1};
    RECTL extents{0, 0, 4, 1};
    dx::setWindowsVersion(5, 0, 2195, u"Service Pack 4");
    ASSERT_TRUE(EngGradientFill(dest.so(), nullptr, nullptr, v, 2, &mesh, 1, &extents, nullptr, GRADIENT_FILL_RECT_H));
    // Without a translation blue is the low byte and red the third, so a Red field of 0xff00 gives
    // 0x0000ff when exchanged and 0xff0000 when not.
    EXPECT_EQ(dest.at(0, 0), 0x0000ffu) << "the Red field fills the blue channel";
    dx::setWindowsVersion(5, 1, 2600, u"Service Pack 3");
    ASSERT_TRUE(EngGradientFill(dest.so(), nullptr, nullptr, v, 2, &mesh, 1, &extents, nullptr, GRADIENT_FILL_RECT_H));
    EXPECT_EQ(dest.at(0, 0), 0xff0000u) << "later engines take the Red field as red";
    dx::resetWindowsVersion();
    // A request handed straight to rasterGradient does not pass through the version check, so its
    // Red field stays red.
    GradientRequest own{dest.view(), v, {&mesh, 1}, {}, GRADIENT_FILL_RECT_H};
    ASSERT_TRUE(rasterGradient(own, std::vector<RECTL>{extents}));
    EXPECT_EQ(dest.at(0, 0), 0xff0000u);
    // With two vertices the valid indices are 0 and 1, so index 2 must be refused before it is
    // read. Mode 3 is one past GRADIENT_FILL_TRIANGLE.
    GRADIENT_RECT beyond{0, 2};
    EXPECT_FALSE(EngGradientFill(dest.so(), nullptr, nullptr, v, 2, &beyond, 1, &extents, nullptr, GRADIENT_FILL_RECT_H));
    EXPECT_FALSE(EngGradientFill(dest.so(), nullptr, nullptr, v, 2, &mesh, 1, &extents, nullptr, 3));
}

}  // namespace

#include "engine/test_dibs.h"
#include "raster_dib.h"

namespace {

// Copies DIBs through the service into 32-bit RGB and compares with a direct lookup of each stored
// value in the source palette.
TEST(RasterDib, DibsOfEveryFormatCopyThroughTheirPalettes) {
    HPALETTE rgb = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
    unsigned seed = 0;
    for (const dxtest::DibFormat& f : dxtest::kDibFormats) {
        // A positive height means rows stored bottom up and a negative one top down; both must
        // give the same picture from the top.
        for (LONG sign : {1, -1}) {
            // Widths go from 1 to 33 in steps of 4, so the rows of shallow formats end in partly
            // used bytes and need different amounts of padding.
            for (LONG width = 1; width <= 33; width += 4) {
                dxtest::DibSpec spec;
                spec.bitCount = f.bitCount, spec.compression = f.compression, spec.masks = f.masks;
                spec.width = width, spec.height = sign * 3;
                if (f.bitCount <= 8) spec.colors = dxtest::randomColors(size_t{1} << f.bitCount, ++seed);
                std::vector<BYTE> dib = dxtest::packedDib(spec, dxtest::randomBytes(dxtest::dibStride(width, f.bitCount) * 3, ++seed));
                auto image = dibReadPacked(dib, DIB_RGB_COLORS);
                ASSERT_TRUE(image);
                auto source = dibSource(*image, false);
                ASSERT_TRUE(source);
                // In a bottom-up bitmap the top row is the last in memory, so stepping down the
                // picture steps back through memory.
                EXPECT_EQ(source->so()->lDelta < 0, sign > 0);
                EXPECT_EQ((source->so()->fjBitmap & BMF_TOPDOWN) != 0, sign < 0);
                auto xlate = translationCreate(source->palette(), rgb);
                TestBitmap dest(BMF_32BPP, width, 3, false, 0);
                RECTL rect{0, 0, width, 3};
                POINTL zero{0, 0};
                ASSERT_TRUE(EngCopyBits(dest.so(), source->so(), nullptr, &xlate->xo, &rect, &zero));
                auto palette = paletteGet(source->palette());
                for (LONG y = 0; y < 3; ++y) {
                    const BYTE* row = image->rowFromTop(y);
                    for (LONG x = 0; x < width; ++x) {
                        // Wraps one row as a bitmap one pixel high, so the stride is not needed
                        // and can be 0. The cast removes const because the view can also be
                        // written through; here it is only read.
                        BitmapView one{const_cast<BYTE*>(row), 0, width, 1, image->header.format, f.bitCount};
                        ASSERT_EQ(dest.at(x, y), colorFromPalette(*palette, readPixel(one, x, 0)))
                            << f.bitCount << " bits, width " << width << ", pixel " << x << "," << y;
                    }
                }
            }
        }
    }
    EngDeletePalette(rgb);
}

TEST(RasterDib, RleDibsPassAsTheirStreamAndDecodeWhenRead) {
    dxtest::DibSpec spec;
    spec.bitCount = 8, spec.compression = BI_RLE8, spec.width = 5, spec.height = 2;
    spec.colors = dxtest::randomColors(256, 3);
    // Three pixels of 7, end of line, a move by two columns and no rows, one pixel of 9, end of
    // bitmap. The rest of both rows is left to the decoder.
    std::vector<BYTE> stream = {3, 7, 0, 0, 0, 2, 2, 0, 1, 9, 0, 1};
    spec.sizeImage = static_cast<DWORD>(stream.size());
    std::vector<BYTE> dib = dxtest::packedDib(spec, stream);
    auto image = dibReadPacked(dib, DIB_RGB_COLORS);
    ASSERT_TRUE(image);
    // Passing true keeps the compressed stream instead of decoding it. The surface points at the
    // image's own bytes, as the pvBits check shows, so the image has to outlive it.
    auto kept = dibSource(*image, true);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->so()->iBitmapFormat, BMF_8RLE);
    EXPECT_EQ(kept->so()->cjBits, stream.size());
    EXPECT_EQ(kept->so()->pvBits, image->stream.data());
    TestBitmap dest(BMF_8BPP, 5, 2, true, 0);
    RECTL rect{0, 0, 5, 2};
    POINTL zero{0, 0};
    // EngCopyBits decodes into a temporary buffer and copies the whole picture. The destination
    // held random bytes, so the zeros expected below were written by the copy for the pixels the
    // stream skips.
    ASSERT_TRUE(EngCopyBits(dest.so(), kept->so(), nullptr, nullptr, &rect, &zero));
    // The bottom row holds the run of 7s; the delta moved the 9 to the top row's third pixel.
    EXPECT_EQ(dest.pixels(), (std::vector<ULONG>{0, 0, 9, 0, 0, 7, 7, 7, 0, 0}));
    EXPECT_EQ(EngCreateBitmap(SIZEL{5, 2}, 0, BMF_8RLE, 0, stream.data()), nullptr) << "an RLE bitmap needs its stream's size";
    EXPECT_EQ(EngCreateBitmap(SIZEL{5, 2}, 12, BMF_8RLE, BMF_TOPDOWN, stream.data()), nullptr) << "RLE rows go bottom up";
}

}  // namespace

#include "engine/clip_region.h"
#include "engine/graphics_driver.h"

namespace {

// A device whose pixels live in an engine bitmap, reached only through its
// DrvCopyBits, which records each call.
struct BandDevice {
    // DrvCopyBits is a plain function pointer with no room for a context, so the callback finds
    // its device here. One BandDevice can be alive at a time.
    static inline BandDevice* current = nullptr;
    TestBitmap pixels;
    HDEV hdev = deviceCreate();
    HSURF surface;
    SURFOBJ* so;
    struct Call {
        // True when a finished band goes to the device, false when the device is read into a band.
        bool toDevice;
        RECTL rect;
        ULONG bandBytes;
        std::vector<ULONG> bandPixels;  // of a band returned, as the driver gets it
    };
    std::vector<Call> calls;

    // Builds the chain that drawInBands follows: surface to hdev, hdev to driver, driver to
    // DrvCopyBits. The pixels use seed 77 and rows from the top, and the reference bitmaps must be
    // made the same way to start out equal.
    BandDevice(LONG width, LONG height) : pixels(BMF_32BPP, width, height, true, 77) {
        auto driver = std::make_shared<GraphicsDriver>();
        driver->functions[INDEX_DrvCopyBits] = reinterpret_cast<PFN>(&copyBits);
        deviceGet(hdev)->driver = driver;
        surface = EngCreateDeviceSurface(nullptr, SIZEL{width, height}, BMF_32BPP);
        EngAssociateSurface(surface, hdev, HOOK_COPYBITS);
        so = EngLockSurface(surface);
        current = this;
    }
    // Takes things down in reverse order: the lock, the surface, and then the device it was
    // associated with.
    ~BandDevice() {
        EngUnlockSurface(so);
        EngDeleteSurface(surface);
        deviceDelete(hdev);
        current = nullptr;
    }
    static BOOL copyBits(SURFOBJ* dest, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ*, RECTL* rect, POINTL* from) {
        BandDevice& d = *current;
        // The device surface is recognised by its pointer; the surface on the other side of the
        // copy is the band.
        bool toDevice = dest == d.so;
        SURFOBJ* band = toDevice ? source : dest;
        std::vector<ULONG> bandPixels;
        for (LONG y = 0; toDevice && y < band->sizlBitmap.cy; ++y) {
            // Steps by lDelta from the top row, so padding or row direction does not matter.
            // Reading whole ULONGs relies on the device format being 32 bits.
            const ULONG* row = reinterpret_cast<const ULONG*>(static_cast<const BYTE*>(band->pvScan0) + y * band->lDelta);
            bandPixels.insert(bandPixels.end(), row, row + band->sizlBitmap.cx);
        }
        // The pixels are taken before the copy is clipped, so the record also shows what a band
        // holds outside the clip.
        d.calls.push_back({toDevice, *rect, band->cjBits, std::move(bandPixels)});
        // Puts the engine bitmap in the device's place, so the inner copy draws on a bitmap
        // directly and does not come back through drawInBands.
        return EngCopyBits(toDevice ? d.pixels.so() : dest, toDevice ? source : d.pixels.so(), clip, nullptr, rect, from);
    }
};

// Draws the same operation on the device and on a bitmap, which must end up equal, and then checks
// the recorded calls for the number, size and order of the bands.
TEST(RasterBands, ServicesOnADeviceSurfaceWorkInBandsThroughDrvCopyBits) {
    const LONG width = 2000, height = 1100;
    BandDevice device(width, height);
    TestBitmap reference(BMF_32BPP, width, height, true, 77), source(BMF_32BPP, width, height, false, 78);
    ClipRegion clip(std::vector<RECTL>{{10, 5, 1990, 700}, {100, 700, 300, 1050}});
    RECTL rect{0, 0, width, height};
    POINTL zero{0, 0};
    // 0x66 is source XOR destination, so the bands must first be read from the device. A band that
    // started white would give wrong pixels.
    ASSERT_TRUE(EngBitBlt(device.so, source.so(), nullptr, &clip.co, nullptr, &rect, &zero, nullptr, nullptr, nullptr, 0x6666));
    ClipRegion sameClip(std::vector<RECTL>{{10, 5, 1990, 700}, {100, 700, 300, 1050}});
    ASSERT_TRUE(EngBitBlt(reference.so(), source.so(), nullptr, &sameClip.co, nullptr, &rect, &zero, nullptr, nullptr, nullptr, 0x6666));
    EXPECT_EQ(device.pixels.pixels(), reference.pixels());
    // The clip's bounds are 1980 pixels wide: 7920 bytes a row, 529 rows to a 4 MiB band.
    ASSERT_EQ(device.calls.size(), 4u) << "each of two bands read, then returned";
    for (size_t i = 0; i < device.calls.size(); ++i) {
        EXPECT_EQ(device.calls[i].toDevice, i % 2 == 1);
        EXPECT_LE(device.calls[i].bandBytes, 4u << 20);
        EXPECT_EQ(device.calls[i].rect.left, i % 2 ? 10 : 0);  // band-local when read, on the device when returned
    }
    EXPECT_EQ(device.calls[1].rect.top, 5);
    // The bounds of the clip run from y = 5 to y = 1050, so the first band takes 529 rows, up to
    // 534, and the second the remaining 516.
    EXPECT_EQ(device.calls[1].rect.bottom, 5 + 529);
    EXPECT_EQ(device.calls[3].rect.bottom, 1050);

    // A copy does not read the device: its bands start white.
    device.calls.clear();
    RECTL small{4, 4, 12, 6};
    ASSERT_TRUE(EngCopyBits(device.so, source.so(), nullptr, nullptr, &small, &zero));
    // One call means that the small copy fitted in one band and that the device was not read
    // first.
    ASSERT_EQ(device.calls.size(), 1u);
    EXPECT_TRUE(device.calls[0].toDevice);
    EXPECT_EQ(device.pixels.at(4, 4), source.at(0, 0));

    // A Windows 2000 driver's gradient on its device: Red and Blue exchanged there too.
    device.calls.clear();
    TRIVERTEX v[2] = {{0, 0, 0xff00, 0, 0, 0}, {2, 2, 0xff00, 0, 0, 0}};
    GRADIENT_RECT mesh{0, 1};
    dx::setWindowsVersion(5, 0, 2195, u"Service Pack 4");
    ASSERT_TRUE(EngGradientFill(device.so, nullptr, nullptr, v, 2, &mesh, 1, nullptr, nullptr, GRADIENT_FILL_RECT_H));
    dx::resetWindowsVersion();
    EXPECT_EQ(device.pixels.at(1, 1), 0x0000ffu);
    EXPECT_EQ(device.calls.size(), 1u);
}

TEST(RasterBands, APixelOfABandOutsideTheClipIsWhiteWhereverItsBufferWasDrawnBefore) {
    const LONG width = 2000, height = 1100;
    BandDevice device(width, height);
    // One rectangle over the whole device: three bands, drawn whole, neither read nor erased.
    TRIVERTEX v[2] = {{0, 0, 0x1000, 0x2000, 0x3000, 0}, {width, height, 0x1000, 0x2000, 0x3000, 0}};
    GRADIENT_RECT mesh{0, 1};
    ASSERT_TRUE(EngGradientFill(device.so, nullptr, nullptr, v, 2, &mesh, 1, nullptr, nullptr, GRADIENT_FILL_RECT_V));
    // A full row is 8000 bytes, so 524 rows fit into 4 MiB: the bands start at 0, 524 and 1048,
    // and the last has 52 rows.
    ASSERT_EQ(device.calls.size(), 3u);
    for (const BandDevice::Call& call : device.calls) {
        EXPECT_EQ(std::count(call.bandPixels.begin(), call.bandPixels.end(), 0x102030u), static_cast<long>(call.bandPixels.size()));
    }
    // Under a clip of two rectangles the same fill leaves the rest of each band white.
    device.calls.clear();
    ClipRegion clip(std::vector<RECTL>{{0, 0, 1000, 600}, {1000, 600, 2000, 1100}});
    // A new colour tells the pixels of this fill from those left in the shared buffer. A pixel
    // that was neither drawn nor erased could still show the earlier 0x102030.
    v[0].Red = v[1].Red = 0xff00;
    ASSERT_TRUE(EngGradientFill(device.so, &clip.co, nullptr, v, 2, &mesh, 1, nullptr, nullptr, GRADIENT_FILL_RECT_V));
    ASSERT_EQ(device.calls.size(), 3u);
    for (const BandDevice::Call& call : device.calls) {
        const LONG top = call.rect.top;
        auto at = [&](LONG x, LONG y) { return call.bandPixels[static_cast<size_t>((y - top) * width + x)]; };
        // The first two bands start above y = 600, where the clip covers the left half, and the
        // third starts below it, where the clip covers the right half. One sample is taken inside
        // the clip and one outside.
        const LONG inLeft = top < 600 ? 10 : 1990, inRight = top < 600 ? 1990 : 10;
        EXPECT_EQ(at(inLeft, top), 0xff2030u) << "band from " << top;
        // The top byte is left out of the comparison because erasing and drawing fill it
        // differently.
        EXPECT_EQ(at(inRight, top) & 0xffffffu, 0xffffffu) << "band from " << top;
    }
    // A triangle leaves the pixels of its bounds outside it white, the
    // buffer's columns it took in the band above included.
    device.calls.clear();
    TRIVERTEX t[3] = {{0, 0, 0, 0, 0, 0}, {width, 0, 0, 0, 0, 0}, {0, height, 0, 0, 0, 0}};
    GRADIENT_TRIANGLE triangle{0, 1, 2};
    ASSERT_TRUE(EngGradientFill(device.so, nullptr, nullptr, t, 3, &triangle, 1, nullptr, nullptr, GRADIENT_FILL_TRIANGLE));
    ASSERT_EQ(device.calls.size(), 3u);
    // The expected picture is the same triangle drawn without bands on a bitmap erased to white
    // first, so its random start does not matter.
    TestBitmap alone(BMF_32BPP, width, height, true, 0);
    RECTL all{0, 0, width, height};
    ASSERT_TRUE(EngEraseSurface(alone.so(), &all, 0xffffffffu));
    ASSERT_TRUE(EngGradientFill(alone.so(), nullptr, nullptr, t, 3, &triangle, 1, nullptr, nullptr, GRADIENT_FILL_TRIANGLE));
    for (const BandDevice::Call& call : device.calls) {
        // The triangle covers the top left half, so the first pixel of each band is black and the
        // last is white. The loop below then compares the pixels in between.
        EXPECT_EQ(call.bandPixels.front(), 0u);
        EXPECT_EQ(call.bandPixels.back() & 0xffffffu, 0xffffffu);
        const LONG rows = static_cast<LONG>(call.bandPixels.size()) / width;
        for (LONG y = 0; y < rows; ++y) {
            for (LONG x = 0; x < width; ++x) {
                const ULONG pixel = call.bandPixels[static_cast<size_t>(y) * width + x] & 0xffffffu;
                ASSERT_EQ(pixel, alone.at(x, call.rect.top + y) & 0xffffffu) << "band from " << call.rect.top << " at " << x << "," << y;
            }
        }
    }
}

// The white that a band keeps around a triangle must not reach the device, so the bands have to go
// back cut to the triangles' own pixels.
TEST(RasterBands, TrianglesOnADeviceLeaveThePixelsOfTheirBoundsOutsideThemAsTheyWere) {
    const LONG width = 2000, height = 1100;
    // Two triangles of a mesh, then one alone under a clip of two rectangles:
    // on the device in bands, as on a bitmap of the same pixels directly.
    TRIVERTEX v[4] = {{0, 0, 0xff00, 0, 0, 0}, {width, 100, 0, 0xff00, 0, 0}, {300, height, 0, 0, 0xff00, 0}, {1900, 900, 0x8000, 0x8000, 0x8000, 0}};
    GRADIENT_TRIANGLE mesh[2] = {{0, 1, 2}, {1, 2, 3}};
    BandDevice device(width, height);
    TestBitmap reference(BMF_32BPP, width, height, true, 77);
    // Makes sure both sides start from the same pixels; otherwise the comparisons below would say
    // nothing about the fill.
    ASSERT_EQ(device.pixels.pixels(), reference.pixels());
    ASSERT_TRUE(EngGradientFill(device.so, nullptr, nullptr, v, 4, mesh, 2, nullptr, nullptr, GRADIENT_FILL_TRIANGLE));
    ASSERT_TRUE(EngGradientFill(reference.so(), nullptr, nullptr, v, 4, mesh, 2, nullptr, nullptr, GRADIENT_FILL_TRIANGLE));
    // The top right corner lies within the bounds of the mesh but above the edge from (0, 0) to
    // (2000, 100), so it must keep its old pixel. It is checked first because one value is easier
    // to read in a failure than two whole bitmaps.
    EXPECT_EQ(device.pixels.at(width - 1, 0), reference.at(width - 1, 0));
    EXPECT_EQ(device.pixels.pixels(), reference.pixels());

    // Two vertices lie outside the surface, one to the left and one above. With the clip of two
    // rectangles, the pixels sent back must be in the triangle, the clip and the band at once.
    TRIVERTEX lone[3] = {{-50, 500, 0, 0xff00, 0xff00, 0}, {1500, -20, 0xff00, 0xff00, 0, 0}, {1800, 1050, 0xff00, 0, 0xff00, 0}};
    GRADIENT_TRIANGLE one{0, 1, 2};
    ClipRegion clip(std::vector<RECTL>{{0, 0, 1000, 600}, {1000, 600, 2000, 1100}});
    ClipRegion sameClip(std::vector<RECTL>{{0, 0, 1000, 600}, {1000, 600, 2000, 1100}});
    ASSERT_TRUE(EngGradientFill(device.so, &clip.co, nullptr, lone, 3, &one, 1, nullptr, nullptr, GRADIENT_FILL_TRIANGLE));
    ASSERT_TRUE(EngGradientFill(reference.so(), &sameClip.co, nullptr, lone, 3, &one, 1, nullptr, nullptr, GRADIENT_FILL_TRIANGLE));
    EXPECT_EQ(device.pixels.pixels(), reference.pixels());
}

}  // namespace
