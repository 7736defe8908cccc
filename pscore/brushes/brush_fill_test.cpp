/*
 * Checks the fill at three levels: the exact PostScript text of simple cases, the bytes of a
 * realised record, and pages rendered by Ghostscript and compared pixel by pixel with a formula
 * for the hatch or the tile. The rendering tests draw through BrushPdev and wrap the text into a
 * whole job with brushJob. Bitmaps, translations and palettes must outlive the first fill, because
 * TestBrush holds plain pointers to them and realises only when the record is asked for. Without
 * Ghostscript these tests skip, after the text checks of their first combination.
 */
#include "brushes/brush_fill.h"

#include <gtest/gtest.h>

#include <cstring>

#include "brushes/brush_parts.h"
#include "brushes/brush_test_support.h"
#include "gstate/path_text.h"
#include "images/image_test_support.h"
#include "output/ps_formatter.h"

namespace pscore {
namespace {

using testing::GstatePdev;
using testing::ImagePdev;
using testing::TestBitmap;
using testing::TestBrush;
using testing::TestXlate;
using Rgb = std::array<BYTE, 3>;

// A brush with a colour of its own is painted before the realised record is looked at, so the null
// record does no harm. COLORREF keeps red in the low byte: 0x0000FF prints as 1 0 0 on a colour
// page and as one grey level otherwise. The fill option picks f, the winding rule, or e, the
// even-odd rule. No path appears in the text, since the solid branch leaves it to the caller.
TEST(BrushFill, ASolidBrushWritesItsColourAndTheFillOperator) {
    struct Case {
        bool colourPage;
        FLONG options;
        const char* text;
    } cases[] = {
        {true, FP_WINDINGMODE, "1 0 0 r\nf\n"},
        {true, FP_ALTERNATEMODE, "1 0 0 r\ne\n"},
        {false, FP_WINDINGMODE, "0.297 g\nf\n"},
    };
    for (const Case& c : cases) {
        GstatePdev t;
        t.colourPage(c.colourPage);
        BRUSHOBJ brush{0x0000FF, nullptr, 0};
        const RECTL bounds{0, 0, 10, 10};
        EXPECT_TRUE(pdlBrushFill(&t.pdev, nullptr, c.options, &brush, nullptr, 0xF0F0, &bounds, FALSE, TRUE));
        EXPECT_EQ(t.text(), c.text);
    }
}

// kNoSolidColour sends the fill to the realised record, which is null here, so it returns FALSE
// before it writes anything. The empty text matters as much as the result, since a half-written
// fill would leave stray operators in the job.
TEST(BrushFill, ABrushThatCannotBeRealisedFails) {
    GstatePdev t;
    BRUSHOBJ brush{kNoSolidColour, nullptr, 0};
    const RECTL bounds{0, 0, 10, 10};
    EXPECT_FALSE(pdlBrushFill(&t.pdev, nullptr, FP_WINDINGMODE, &brush, nullptr, 0xF0F0, &bounds, FALSE, TRUE));
    EXPECT_EQ(t.text(), "");
}

// Three source depths must end in one stored form: 24 bits a pixel, red first, the top row first
// although the source is bottom-up.
TEST(BrushRealization, DeepPatternsBecomeRedGreenBlueRowsFromTheTop) {
    struct Case {
        ULONG format;
        LONG bpp;
        ULONG mode;
        FLONG r, g, b;
    } cases[] = {{BMF_16BPP, 16, PAL_BITFIELDS, 0xF800, 0x07E0, 0x001F}, {BMF_32BPP, 32, PAL_BGR, 0, 0, 0},
                 {BMF_24BPP, 24, PAL_BGR, 0, 0, 0}};
    for (const Case& c : cases) {
        TestBitmap pattern(c.format, c.bpp, 3, 2, false);  // bottom-up, as a DIB
        TestXlate xlate(c.mode, {}, c.r, c.g, c.b);
        // Both tables hold the same six colours, as 5-6-5 values for 16 bits and with red in the
        // high byte for 24 and 32 bits. Red is 0xF800 in one and 0xFF0000 in the other, and either
        // must be stored as FF 00 00.
        const ULONG values[2][3] = {{0xF800, 0x07E0, 0x001F}, {0xFFFF, 0x0000, 0xF81F}};
        const ULONG bgr[2][3] = {{0xFF0000, 0x00FF00, 0x0000FF}, {0xFFFFFF, 0x000000, 0xFF00FF}};
        for (LONG y = 0; y < 2; ++y)
            for (LONG x = 0; x < 3; ++x) pattern.set(x, y, c.bpp == 16 ? values[y][x] : bgr[y][x]);
        TestBrush brush(&pattern.so, xlate.xo(), kBrushFirstPattern);
        const RealizedBrush& r = brush.record();
        EXPECT_EQ(r.format, static_cast<ULONG>(BMF_24BPP));
        EXPECT_TRUE(r.flags & BMF_TOPDOWN);
        EXPECT_EQ(r.width, 3);
        // A row of 3 pixels takes 9 bytes and is padded to 12; two rows and the 32-byte header put
        // the palette at 56. The three padding bytes are compared below as well, so they have to
        // be zero.
        EXPECT_EQ(r.paletteOffset, 2u * 12 + 32);
        const BYTE expected[2][12] = {{0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0},
                                      {0xFF, 0xFF, 0xFF, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0}};
        for (LONG y = 0; y < 2; ++y)
            EXPECT_EQ(std::memcmp(pdlBrushRow(r, y), expected[y], 12), 0) << c.bpp << " row " << y;
    }
}

// Each pattern must be refused before a record is allocated. A row of narrow needs 8 bytes but its
// stride is 4, the run-length format has no depth in pdlBrushBits, and the last two describe rows
// that pdlRowsInsideBits finds outside the bits.
TEST(BrushRealization, PatternsWhoseSizeOrStrideDisagreeAreRefused) {
    TestBitmap narrow(BMF_8BPP, 8, 8, 8, true, 4);  // a stride below its row
    TestBitmap rle(BMF_8RLE, 8, 8, 8);
    // Rows past the bits: more rows than the bits hold; a bottom-up bitmap
    // whose scan start is its first byte, so that its rows run before it.
    TestBitmap tall(BMF_8BPP, 8, 3, 2);
    // The height is raised only after the bits for two rows exist, so the third row has no memory
    // behind it.
    tall.so.sizlBitmap.cy = 3;
    TestBitmap upward(BMF_24BPP, 24, 3, 2, false);
    upward.so.pvScan0 = upward.so.pvBits;
    for (SURFOBJ* pattern : {&narrow.so, &rle.so, &tall.so, &upward.so}) {
        BRUSHOBJ* seen = nullptr;
        dxtest::EngineBrush brush([&](BRUSHOBJ* bo) {
            seen = bo;
            return pdlRealizeBrush(bo, nullptr, pattern, nullptr, nullptr, kBrushFirstPattern);
        });
        EXPECT_EQ(BRUSHOBJ_pvGetRbrush(brush.bo()), nullptr);
        // Shows that the callback did run, so the null record above comes from a refusal and not
        // from a realisation that was never tried.
        EXPECT_EQ(seen, brush.bo());
    }
    EXPECT_EQ(pdlDitherColor(nullptr, 0, 0x123456, nullptr), 2u);
}

// The procsets a fill uses count as sent: Ghostscript gets their texts.
struct BrushPdev : ImagePdev {
    BrushPdev() { gs().cache.flags |= kStateHatchSent; }
    // With asPath the rectangle is written as the current path first, as the callers of
    // pdlBrushFill do; without it only the bounds describe the area. The two routes must paint the
    // same pixels.
    bool fill(BRUSHOBJ* brush, const RECTL& area, POINTL origin, ULONG rops, bool asPath = true) {
        if (asPath && (pdlFormat(&pdev, "n\n") < 0 || !pdlRectPath(&pdev, &area, FALSE))) return false;
        return pdlBrushFill(&pdev, nullptr, FP_WINDINGMODE, brush, &origin, rops, &area, FALSE, asPath) != FALSE;
    }
};

// Builds a complete page: the prolog and both procsets come first because the drawing calls their
// operators. The page colour is painted between gs and gr, so it does not stay current for the
// drawing. Its levels are divided by 255 in PostScript, which keeps 128 from being rounded to a
// few decimals.
std::string brushJob(const std::string& drawing, LONG size, COLORREF pageColour) {
    char fill[96];
    std::snprintf(fill, sizeof fill, "gs %d 255 div %d 255 div %d 255 div r 0 0 %ld %ld rectfill gr\n",
                  static_cast<int>(pageColour & 0xFF), static_cast<int>(pageColour >> 8 & 0xFF),
                  static_cast<int>(pageColour >> 16 & 0xFF), static_cast<long>(size), static_cast<long>(size));
    return testing::imageProlog(true, size, size) + testing::procsetText("winnt_hatch_patterns") +
           testing::procsetText("zel_winnt_pattern") + fill + drawing + "showpage\n";
}

Rgb rgbOf(COLORREF c) { return {static_cast<BYTE>(c), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c >> 16)}; }

// The remainder in C++ takes the sign of the dividend, which would be negative left of or above
// the origin. Here -13 modulo 40 gives 27.
LONG floorMod(LONG a, LONG m) { return ((a % m) + m) % m; }

// The hatch styles draw lines only, so the 8 x 8 bitmap is never read when the brush is realised.
// Palette entry 1 is the colour of the lines and entry 0 that of the gaps.
TEST(HatchFill, SixStylesAtSixHundredDpiAreLinesFortyPixelsApartOnTheBrushOrigin) {
    constexpr COLORREF kForeground = 0x0000FF, kBackground = 0x00FF00, kPage = 0x808080;
    constexpr LONG kSize = 200;
    for (ULONG style = 0; style < 6; ++style) {
        // The low byte, 0xF0, paints the lines in both cases. The next byte rules the gaps: 0xF0
        // fills them with the background colour, 0xAA leaves the page showing.
        for (ULONG rops : {0xF0F0u, 0xAAF0u}) {
            for (POINTL origin : {POINTL{0, 0}, POINTL{13, 27}}) {
                BrushPdev t;
                TestBitmap pattern(BMF_1BPP, 1, 8, 8);
                ULONG entries[] = {kBackground, kForeground};
                XLATEOBJ xlate{0, XO_TABLE, 0, 0, 2, entries};
                TestBrush brush(&pattern.so, &xlate, style);
                ASSERT_TRUE(t.fill(brush.bo(), RECTL{0, 0, kSize, kSize}, origin, rops));
                const std::string text = t.text();
                // Style 4 is styles 0 and 1 together and style 5 is 2 and 3, so a crossed hatch
                // must call both operators and a simple one must not call the other.
                EXPECT_EQ(text.find("htxh") != std::string::npos, style == 0 || style == 4) << style;
                EXPECT_EQ(text.find("htxv") != std::string::npos, style == 1 || style == 4) << style;
                EXPECT_EQ(text.find("htxbd") != std::string::npos, style == 3 || style == 5) << style;
                EXPECT_EQ(text.find("htxfd") != std::string::npos, style == 2 || style == 5) << style;
                auto raster = testing::render(brushJob(text, kSize, kPage), kSize, kSize);
                // A missing raster is excused only when Ghostscript is absent; if it is installed,
                // the job itself failed and the next line prints it.
                if (!raster && !testing::ghostscriptInstalled()) GTEST_SKIP() << "Ghostscript is not installed";
                ASSERT_TRUE(raster) << text;
                // Distance from the nearest line of each family through the origin.
                auto near = [](LONG v) { return std::min(floorMod(v, 40), 40 - floorMod(v, 40)); };
                // Stops after three bad pixels in each combination, so that one shifted hatch does
                // not report forty thousand.
                int wrong = 0;
                for (LONG y = 0; y < kSize && wrong < 3; ++y) {
                    for (LONG x = 0; x < kSize && wrong < 3; ++x) {
                        const LONG dx = x - origin.x, dy = y - origin.y;
                        // Starts above any real distance, as near returns at most 20. Each family
                        // of the style then lowers it, so a pixel on either line of a cross ends
                        // at 0.
                        LONG d = 99;
                        if (style == 0 || style == 4) d = std::min(d, near(dy));
                        if (style == 1 || style == 4) d = std::min(d, near(dx));
                        // Forward diagonals run down to the right, backward ones up;
                        // a pixel is on a line that runs through its centre.
                        if (style == 2 || style == 5) d = std::min(d, near(dx - dy));
                        // The 1 comes from the pixel centres: two halves add up here, while in dx
                        // - dy they cancel. Pixel (19, 20) from origin (0, 0) gives 40 and so lies
                        // on a line.
                        if (style == 3 || style == 5) d = std::min(d, near(dx + dy + 1));
                        const Rgb got = raster->at(x, y);
                        if (d == 1 || d == 2) continue;  // the edges of a line
                        const COLORREF want = d == 0 ? kForeground : rops == 0xAAF0u ? kPage : kBackground;
                        // A pixel three or more from the lines must match exactly. One on a line
                        // may have any colour except the background's and the page's.
                        if (got != rgbOf(want) && !(d == 0 && got != rgbOf(kBackground) && got != rgbOf(kPage))) {
                            ADD_FAILURE() << "style " << style << " rops " << std::hex << rops << std::dec << " origin "
                                          << origin.x << "," << origin.y << " at " << x << "," << y << ": "
                                          << int(got[0]) << " " << int(got[1]) << " " << int(got[2]);
                            ++wrong;
                        }
                    }
                }
            }
        }
    }
}

// The hatch paints its green background between gs and gr, and gr brings back the colour from
// before. The solid green fill that follows must therefore write its colour again; if green were
// still taken as current, the operator would be left out and the square painted in another colour.
TEST(HatchFill, TheBackgroundColourIsForgottenWithItsLevel) {
    BrushPdev t;
    TestBitmap pattern(BMF_1BPP, 1, 8, 8);
    ULONG entries[] = {0x00FF00, 0x0000FF};
    XLATEOBJ xlate{0, XO_TABLE, 0, 0, 2, entries};
    TestBrush brush(&pattern.so, &xlate, 0);
    ASSERT_TRUE(t.fill(brush.bo(), RECTL{0, 0, 50, 50}, POINTL{0, 0}, 0xF0F0));
    t.text();
    BRUSHOBJ green{0x00FF00, nullptr, 0};
    ASSERT_TRUE(t.fill(&green, RECTL{0, 0, 50, 50}, POINTL{0, 0}, 0xF0F0));
    EXPECT_NE(t.text().find("0 1 0 r\nf\n"), std::string::npos);
}

// A null translation gives a record with no entries, so both colours come from the fallbacks. The
// expected text also fixes the order: black is set outside gs and survives gr for the lines, white
// fills the area inside, and a new level opens for the clip. The comparison ends there, before the
// lines.
TEST(HatchFill, ABrushWithoutAPaletteHatchesBlackOnWhite) {
    BrushPdev t;
    TestBitmap pattern(BMF_1BPP, 1, 8, 8);
    TestBrush brush(&pattern.so, nullptr, 0);
    ASSERT_TRUE(t.fill(brush.bo(), RECTL{0, 0, 50, 50}, POINTL{0, 0}, 0xF0F0));
    const std::string text = t.text();
    EXPECT_EQ(text.substr(0, text.find("clip")), "n\n50 50 0 0 B\n0 g\ngs\n1 g\nf\ngr\ngs\n");
}

// 8 x 8 tiles: pixel (x, y) of the brush.
struct Tile {
    ULONG format;
    LONG bpp;
    std::function<COLORREF(LONG, LONG)> colour;
};

// Row 0 runs red, green, blue and row 1 starts at blue. The third colour matters: it keeps the
// tile from the two-colour route and forces the colour image.
COLORREF three(LONG x, LONG y) { return (x + 2 * y) % 3 == 0 ? 0x0000FF : (x + 2 * y) % 3 == 1 ? 0x00C000 : 0xFF0000; }
// Levels that print back exactly at three decimals.
COLORREF two(LONG x, LONG y) { return (x * 3 + y) % 4 < 2 ? 0x00FFFF : 0xA00000; }
// Row 0 reads 1 0 0 1 0 0 1 1, which differs from its mirror image, so a tile with its bits in
// reverse order is noticed.
bool bit(LONG x, LONG y) { return (x * 5 + y * 3) % 7 < 3; }

// Each pixel of the area is the tile's pixel at its place from the origin:
// the first three that are not fail.
void expectTiled(const testing::Raster& raster, const RECTL& area, POINTL origin,
                 const std::function<COLORREF(LONG, LONG)>& tile) {
    int wrong = 0;
    for (LONG y = area.top; y < area.bottom && wrong < 3; ++y) {
        for (LONG x = area.left; x < area.right && wrong < 3; ++x) {
            // From origin (3, 5), device pixel (13, 17) is 10 across and 12 down, and so shows
            // tile pixel (2, 4).
            const Rgb want = rgbOf(tile(floorMod(x - origin.x, 8), floorMod(y - origin.y, 8)));
            const Rgb got = raster.at(x, y);
            if (got != want) {
                ADD_FAILURE() << "at " << x << "," << y << ": " << int(got[0]) << " " << int(got[1]) << " " << int(got[2])
                              << " for " << int(want[0]) << " " << int(want[1]) << " " << int(want[2]);
                ++wrong;
            }
        }
    }
}

// Kind 0 is a one-bit tile with a palette, kind 1 a 24-bit tile of two colours, kind 2 one of
// three. Each is painted from two origins, as a path and as a plain rectangle.
TEST(PatternFill, TilesFollowTheBrushOrigin) {
    constexpr LONG kSize = 80;
    constexpr COLORREF kFore = 0x0000FF, kBack = 0x00A000;
    // The left and top edges are no multiples of 8, so the tile starts in mid-pattern even from
    // origin (0, 0).
    const RECTL area{13, 17, 69, 71};
    for (int kind = 0; kind < 3; ++kind) {
        for (POINTL origin : {POINTL{0, 0}, POINTL{3, 5}}) {
            for (bool asPath : {true, false}) {
                BrushPdev t;
                TestBitmap pattern(kind == 0 ? BMF_1BPP : BMF_24BPP, kind == 0 ? 1 : 24, 8, 8, false);
                TestXlate bgr(PAL_BGR, {});
                ULONG entries[] = {kFore, kBack};
                XLATEOBJ table{0, XO_TABLE, 0, 0, 2, entries};
                std::function<COLORREF(LONG, LONG)> colour;
                if (kind == 0) colour = [](LONG x, LONG y) { return bit(x, y) ? kBack : kFore; };
                if (kind == 1) colour = two;
                if (kind == 2) colour = three;
                for (LONG y = 0; y < 8; ++y) {
                    for (LONG x = 0; x < 8; ++x) {
                        const COLORREF c = colour(x, y);
                        // Exchanges red and blue, since a COLORREF has red in the low byte and the
                        // bitmap's pixel value has it in the high one: yellow, 0x00FFFF, is stored
                        // as 0xFFFF00.
                        pattern.set(x, y, kind == 0 ? (bit(x, y) ? 1 : 0) : (c >> 16 & 0xFF) | (c & 0xFF00) | (c & 0xFF) << 16);
                    }
                }
                TestBrush brush(&pattern.so, kind == 0 ? &table : bgr.xo(), kBrushFirstPattern);
                ASSERT_TRUE(t.fill(brush.bo(), area, origin, 0xF0F0, asPath));
                const std::string text = t.text();
                // Two colours, whether from one bit or found in 24, go out as a bit mask with prf;
                // three need the image that pbf paints.
                EXPECT_NE(text.find(kind == 2 ? " pbf\n" : " prf\n"), std::string::npos) << kind;
                auto raster = testing::render(brushJob(text, kSize, 0xFFFFFF), kSize, kSize);
                if (!raster && !testing::ghostscriptInstalled()) GTEST_SKIP() << "Ghostscript is not installed";
                ASSERT_TRUE(raster) << text;
                SCOPED_TRACE("kind " + std::to_string(kind) + " origin " + std::to_string(origin.x) + "," +
                             std::to_string(origin.y) + (asPath ? " path" : " rectangle"));
                expectTiled(*raster, area, origin, colour);
                EXPECT_EQ(raster->at(area.left - 1, area.top), rgbOf(0xFFFFFF)) << "nothing outside the area";
                // Right is exclusive, so column 69 is the first outside. No tile contains white,
                // hence any spill shows on the white page.
                EXPECT_EQ(raster->at(area.right, area.bottom - 1), rgbOf(0xFFFFFF));
            }
        }
    }
}

// Tiles whose every row differs from the others and every pixel from its
// neighbours: palette tiles of 4 and 8 bits (two pixels a byte, the first
// in the high half), a 24-bit tile of two colours and a one-bit tile,
// painted from two brush origins. Each pixel of the area is its tile's.
TEST(PatternFill, TilesOfEveryDepthRenderRowForRow) {
    constexpr LONG kSize = 80;
    const RECTL area{13, 17, 69, 71};
    std::vector<ULONG> palette;
    // Red holds the low four bits of the index and green the high four, so all 256 entries differ
    // and a swapped or shifted index shows. Entry 37 has red 5 * 17 = 85, green 255 - 2 * 17 = 221
    // and blue 259 & 255 = 3.
    for (ULONG i = 0; i < 256; ++i) palette.push_back((i % 16) * 17 | (255 - (i / 16) * 17) << 8 | ((i * 7) & 255) << 16);
    struct Kind {
        const char* name;
        ULONG format;
        LONG bpp;
        std::function<ULONG(LONG, LONG)> value;  // the pixel's bits
        std::function<COLORREF(ULONG)> colour;   // of its bits
    } kinds[] = {
        {"4 bits", BMF_4BPP, 4, [](LONG x, LONG y) { return static_cast<ULONG>((x + 3 * y) % 16); },
         [&](ULONG v) { return palette[v]; }},
        {"8 bits", BMF_8BPP, 8, [](LONG x, LONG y) { return static_cast<ULONG>((x * 19 + y * 53) & 255); },
         [&](ULONG v) { return palette[v]; }},
        {"two colours", BMF_24BPP, 24, [](LONG x, LONG y) { return (x * x + 3 * y) % 5 < 2 ? 0x00FFFFu : 0xA00000u; },
         [](ULONG v) { return (v >> 16 & 0xFF) | (v & 0xFF00) | (v & 0xFF) << 16; }},
        {"one bit", BMF_1BPP, 1, [](LONG x, LONG y) { return static_cast<ULONG>((x + y * y) % 3 == 0); },
         [](ULONG v) { return v ? 0x00A000u : 0x0000FFu; }},
    };
    for (const Kind& k : kinds) {
        for (POINTL origin : {POINTL{0, 0}, POINTL{3, 5}}) {
            SCOPED_TRACE(std::string(k.name) + " from " + std::to_string(origin.x) + "," + std::to_string(origin.y));
            BrushPdev t;
            TestBitmap pattern(k.format, k.bpp, 8, 8, false);
            for (LONG y = 0; y < 8; ++y)
                for (LONG x = 0; x < 8; ++x) pattern.set(x, y, k.value(x, y));
            ULONG twoEntries[] = {0x0000FF, 0x00A000};
            // The entry count follows the depth, because realisation copies that many entries
            // behind the rows. The 24-bit tile uses the BGR translation instead of this table.
            XLATEOBJ table{0, XO_TABLE, 0, 0, k.bpp == 1 ? 2u : k.bpp == 4 ? 16u : 256u, k.bpp == 1 ? twoEntries : palette.data()};
            TestXlate bgr(PAL_BGR, {});
            TestBrush brush(&pattern.so, k.bpp == 24 ? bgr.xo() : &table, kBrushFirstPattern);
            ASSERT_TRUE(t.fill(brush.bo(), area, origin, 0xF0F0));
            const std::string text = t.text();
            EXPECT_NE(text.find(k.bpp == 4 || k.bpp == 8 ? " pbf\n" : " prf\n"), std::string::npos);
            auto raster = testing::render(brushJob(text, kSize, 0xFFFFFF), kSize, kSize);
            if (!raster && !testing::ghostscriptInstalled()) GTEST_SKIP() << "Ghostscript is not installed";
            ASSERT_TRUE(raster) << text;
            expectTiled(*raster, area, origin, [&](LONG x, LONG y) { return k.colour(k.value(x, y)); });
        }
    }
}

// Destination AND pattern keeps the destination under white and gives black under black, so only
// the black pixels need paint and null stands in the place of the second colour. The sixteen
// digits are eight rows of one byte. No path comes first, since the fill is given the bounds
// alone.
TEST(PatternFill, DestinationAndPatternPaintsOnlyTheBlackPixels) {
    BrushPdev t;
    TestBitmap pattern(BMF_1BPP, 1, 8, 8);
    ULONG entries[] = {0x000000, 0xFFFFFF};
    XLATEOBJ table{0, XO_TABLE, 0, 0, 2, entries};
    TestBrush brush(&pattern.so, &table, kBrushFirstPattern);
    ASSERT_TRUE(t.fill(brush.bo(), RECTL{0, 0, 8, 8}, POINTL{0, 0}, 0xA0F0, false));
    EXPECT_EQ(t.text(), "0 8 8 -8 [0 0 0 false] null 8 8 false <0000000000000000> prf\n");
}

}  // namespace
}  // namespace pscore
