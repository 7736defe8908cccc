// The stock objects that take their colours from the DC (DC_BRUSH, DC_PEN),
// DEFAULT_PALETTE, and pattern brushes whose colours are palette indices.
#include "drawing_fixture.h"

#include "win/bitmaps.h"

using namespace dxgdi_test;

namespace {

// The stock brush and pen hold no colour of their own. They are selected before the colours are
// set, so the log shows that drawing reads the DC's colours at the time of the call.
TEST_F(DrawingTest, TheDcBrushAndPenDrawInTheDcsColours) {
    EXPECT_EQ(GetDCBrushColor(dc), RGB(255, 255, 255));
    EXPECT_EQ(GetDCPenColor(dc), RGB(0, 0, 0));
    SelectObject(dc, GetStockObject(DC_BRUSH));
    SelectObject(dc, GetStockObject(DC_PEN));
    // The setters return the colour they replace, here the defaults checked above.
    EXPECT_EQ(SetDCBrushColor(dc, RGB(1, 2, 3)), RGB(255, 255, 255));
    EXPECT_EQ(SetDCPenColor(dc, RGB(4, 5, 6)), RGB(0, 0, 0));
    Log log = drawn([&] { EXPECT_TRUE(Rectangle(dc, 0, 0, 10, 10)); });
    ASSERT_EQ(log.size(), 1u);
    // RGB(4, 5, 6) is 0x00060504, and the driver prints hex without leading zeros, hence 60504.
    // The trailing space keeps a longer number from matching.
    EXPECT_NE(log[0].find("stroke:brush=60504 "), std::string::npos) << log[0];
    EXPECT_NE(log[0].find("fill:brush=30201 "), std::string::npos) << log[0];
    // PATCOPY takes no source, so the brush alone decides the colour.
    Log blit = drawn([&] { EXPECT_TRUE(PatBlt(dc, 0, 0, 10, 10, PATCOPY)); });
    ASSERT_EQ(blit.size(), 1u);
    EXPECT_NE(blit[0].find("brush=30201 "), std::string::npos) << blit[0];

    // The colours are DC state: SaveDC keeps them, another DC has its own.
    int saved = SaveDC(dc);
    SetDCBrushColor(dc, RGB(9, 9, 9));
    EXPECT_NE(drawn([&] { Rectangle(dc, 0, 0, 10, 10); })[0].find("fill:brush=90909 "), std::string::npos);
    ASSERT_TRUE(RestoreDC(dc, saved));
    // The restore undoes the 9, 9, 9 set after SaveDC and brings back the colour that was current
    // when the state was saved.
    EXPECT_EQ(GetDCBrushColor(dc), RGB(1, 2, 3));
    HDC other = CreateDCW(nullptr, kPrinterName.c_str(), nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(GetDCBrushColor(other), RGB(255, 255, 255));
    EXPECT_TRUE(DeleteDC(other));

    EXPECT_TRUE(DeleteObject(GetStockObject(DC_BRUSH)));  // stock: ignored
    EXPECT_EQ(GetObjectType(GetStockObject(DC_BRUSH)), DWORD(OBJ_BRUSH));
    EXPECT_EQ(GetObjectType(GetStockObject(DC_PEN)), DWORD(OBJ_PEN));
    EXPECT_EQ(SetDCBrushColor(nullptr, 0), CLR_INVALID);
    EXPECT_EQ(GetDCPenColor(nullptr), CLR_INVALID);
}

TEST_F(DrawingTest, TheDefaultPaletteHoldsTheStaticColours) {
    HPALETTE palette = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(GetObjectType(palette), DWORD(OBJ_PAL));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PAL), palette);
    // With no buffer and a count of zero the call returns the size of the palette.
    EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 20u);
    PALETTEENTRY entries[20]{};
    ASSERT_EQ(GetPaletteEntries(palette, 0, 20, entries), 20u);
    struct Case {
        int index;
        BYTE red, green, blue;
    };
    const Case cases[] = {{0, 0, 0, 0}, {1, 128, 0, 0}, {7, 192, 192, 192}, {8, 192, 220, 192}, {12, 128, 128, 128},
                          {13, 255, 0, 0}, {16, 0, 0, 255}, {19, 255, 255, 255}};
    for (const Case& c : cases) {
        const PALETTEENTRY& e = entries[c.index];
        EXPECT_EQ(e.peRed, c.red) << c.index;
        EXPECT_EQ(e.peGreen, c.green) << c.index;
        EXPECT_EQ(e.peBlue, c.blue) << c.index;
        EXPECT_EQ(e.peFlags, 0) << c.index;
    }
    // Asking for five entries from 18 yields 18 and 19. They land at the start of the buffer, so
    // entries[1] is now palette entry 19, which is white.
    EXPECT_EQ(GetPaletteEntries(palette, 18, 5, entries), 2u);  // only what is there
    EXPECT_EQ(entries[1].peRed, 255);
    // 20 is one past the last entry, so nothing is copied.
    EXPECT_EQ(GetPaletteEntries(palette, 20, 1, entries), 0u);
    EXPECT_EQ(SelectObject(dc, palette), nullptr);  // a palette is no pen or brush
    // A handle of another object type counts as having no entries.
    EXPECT_EQ(GetPaletteEntries(reinterpret_cast<HPALETTE>(GetStockObject(WHITE_BRUSH)), 0, 0, nullptr), 0u);
}

// A one-bit 8 x 8 DIB whose table holds two palette indices.
struct IndexedDib {
    // The members must follow each other without gaps, as in a packed DIB: 40 bytes of header, 4
    // of indices, then the pixels at offset 44.
    BITMAPINFOHEADER header;
    WORD indices[2];
    // Eight rows of one byte each, padded to the four bytes that DIB rows are aligned to.
    BYTE rows[32];
};

TEST_F(DrawingTest, PaletteIndexPatternBrushesTakeTheDefaultPalettesColours) {
    struct Case {
        WORD zero, one;
        const char* xlate;
    };
    // Each index is looked up in the default palette and printed as hex: 19 is white, ffffff, and
    // 2 has green 128, 0x00008000, printed as 8000. Index 300 lies past the 20 entries.
    const Case cases[] = {
        {13, 16, "xlate=ff,ff0000"},  // red and blue (colour values are 0x00BBGGRR)
        {19, 2, "xlate=ffffff,8000"},
        {300, 1, "xlate=0,80"},  // beyond the palette: black
    };
    for (const Case& c : cases) {
        IndexedDib dib{{40, 8, 8, 1, 1, BI_RGB, 32, 0, 0, 2, 0}, {c.zero, c.one}, {}};
        // Only the first byte of each four holds pixels. 0xf0 sets the left four, and since all
        // rows are equal the bottom-up order of the DIB does not show in the log.
        for (int y = 0; y < 8; ++y) dib.rows[y * 4] = 0xf0;
        HBRUSH brush = CreateDIBPatternBrushPt(&dib, DIB_PAL_COLORS);
        ASSERT_NE(brush, nullptr) << c.zero;
        SelectObject(dc, brush);
        Log log = drawn([&] { EXPECT_TRUE(Rectangle(dc, 0, 0, 10, 10)); });
        // Two lines, because the driver realises the brush while it is still putting the Rectangle
        // line together.
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[0], std::string("RealizeBrush pdev1 hatch=7 pattern=8x8 format=1 rows=f0.f0.f0.f0.f0.f0.f0.f0 ") + c.xlate);
        // The brush must leave the DC before it is deleted, since a selected object is still in
        // use.
        SelectObject(dc, GetStockObject(WHITE_BRUSH));
        EXPECT_TRUE(DeleteObject(brush));
    }
    // More indices than one bit can choose between make no brush.
    IndexedDib tooMany{{40, 8, 8, 1, 1, BI_RGB, 32, 0, 0, 3, 0}, {1, 2}, {}};
    EXPECT_EQ(CreateDIBPatternBrushPt(&tooMany, DIB_PAL_COLORS), nullptr);
}

}  // namespace
