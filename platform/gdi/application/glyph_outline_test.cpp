// GetGlyphOutlineW of the machine's DejaVu Sans: closed contours inside
// the glyph metrics, the size asked for equal to the bytes written.
#include "dxtest/memory_canvas.h"
#include "win/errors.h"
#include "win/gdi.h"
#include "win/gdi_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using dx::test::MemoryCanvas;

// The fraction is unsigned and adds upward from the whole part, so negative numbers carry a lower
// whole part: value -1 with fract 0xc000 is -1 + 0.75 = -0.25.
double value(const FIXED& f) { return f.value + f.fract / 65536.0; }
FIXED fixed(double v) {
    // Scales to 16.16 and splits the bits: 1.5 becomes 0x18000, giving fract 0x8000 and value 1.
    // The matrix entries used here, 0, 1 and 2, convert exactly.
    long long f = static_cast<long long>(v * 65536);
    return FIXED{WORD(f & 0xffff), SHORT(f >> 16)};
}

// What walk() found. Both flags start true and are only ever cleared, so one bad point or record
// decides the result. With wellFormed false the counts cover just the part read before the bad
// record.
struct Outline {
    int contours = 0;
    int points = 0;
    bool inside = true;
    bool wellFormed = true;
};

// Walks the TTPOLYGONHEADER records and checks every point against the box.
Outline walk(const std::vector<BYTE>& bytes, const GLYPHMETRICS& gm) {
    Outline o;
    // The origin is the box's top left corner with y pointing up, so the bottom is the top minus
    // the height.
    double left = gm.gmptGlyphOrigin.x, top = gm.gmptGlyphOrigin.y;
    double right = left + gm.gmBlackBoxX, bottom = top - gm.gmBlackBoxY;
    auto check = [&](const POINTFX& p) {
        ++o.points;
        double x = value(p.x), y = value(p.y);
        // The slack of 0.01 pixel is far above the 1/65536 step of a FIXED, so rounding a
        // coordinate cannot put a point outside.
        if (x < left - 0.01 || x > right + 0.01 || y > top + 0.01 || y < bottom - 0.01) o.inside = false;
    };
    size_t at = 0;
    while (at < bytes.size()) {
        TTPOLYGONHEADER h;
        // The comma expression clears the flag first and then returns the whole Outline.
        if (bytes.size() - at < sizeof h) return o.wellFormed = false, o;
        std::memcpy(&h, bytes.data() + at, sizeof h);
        // cb counts the header and its curve records together. Requiring at least the header's
        // size also keeps the outer loop moving, since a cb of 0 would leave it at the same offset
        // for good.
        if (h.dwType != TT_POLYGON_TYPE || h.cb < sizeof h || h.cb > bytes.size() - at) return o.wellFormed = false, o;
        ++o.contours;
        check(h.pfxStart);
        size_t end = at + h.cb;
        size_t c = at + sizeof h;
        while (c < end) {
            WORD type, count;
            std::memcpy(&type, bytes.data() + c, 2);
            std::memcpy(&count, bytes.data() + c + 2, 2);
            // The record must end within its own contour, not merely within the buffer. A record
            // of 3 points takes 4 + 3 * 8 = 28 bytes, and its points are read only after this
            // test.
            if (type < TT_PRIM_LINE || type > TT_PRIM_CSPLINE || c + 4 + count * sizeof(POINTFX) > end) return o.wellFormed = false, o;
            for (WORD i = 0; i < count; ++i) {
                POINTFX p;
                std::memcpy(&p, bytes.data() + c + 4 + i * sizeof p, sizeof p);
                check(p);
            }
            c += 4 + count * sizeof(POINTFX);
        }
        at = end;
    }
    return o;
}

TEST(GlyphOutlines, ContoursOfDejaVuSansInsideTheirMetrics) {
    MemoryCanvas canvas(4, 4);
    // A negative height asks for the em size, not the cell height, so the em is 64 pixels.
    HFONT font = CreateFontW(-64, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, u"DejaVu Sans");
    HGDIOBJ old = SelectObject(canvas.dc(), font);
    const MAT2 identity{fixed(1), fixed(0), fixed(0), fixed(1)};
    struct Case {
        WCHAR c;
        // The letter O has an outer and an inner contour, the l a single one.
        int contours;
    } cases[] = {{u'O', 2}, {u'l', 1}};
    for (const Case& c : cases) {
        GLYPHMETRICS gm{};
        DWORD size = GetGlyphOutlineW(canvas.dc(), c.c, GGO_NATIVE, &gm, 0, nullptr, &identity);
        // Must stop the test here: GDI_ERROR is the largest DWORD, and adding 16 to it below would
        // wrap to a 15-byte buffer.
        ASSERT_NE(size, GDI_ERROR);
        ASSERT_GT(size, sizeof(TTPOLYGONHEADER));
        // The 16 spare bytes hold a marker, so a write just past the reported size shows up in
        // bytes[size].
        std::vector<BYTE> bytes(size + 16, 0xee);
        EXPECT_EQ(GetGlyphOutlineW(canvas.dc(), c.c, GGO_NATIVE, &gm, size + 16, bytes.data(), &identity), size);
        EXPECT_EQ(bytes[size], 0xee);
        // Drops the spare bytes, which walk() would otherwise try to read as another polygon
        // header.
        bytes.resize(size);
        Outline o = walk(bytes, gm);
        EXPECT_TRUE(o.wellFormed) << char(c.c);
        EXPECT_EQ(o.contours, c.contours) << char(c.c);
        EXPECT_TRUE(o.inside) << char(c.c);
        EXPECT_GT(gm.gmBlackBoxY, 40u);  // a capital or ascender of a 64-pixel em
        SIZE extent{};
        GetTextExtentPointW(canvas.dc(), &c.c, 1, &extent);
        // Both widths are whole pixels that may be rounded separately, hence the tolerance of one.
        EXPECT_NEAR(gm.gmCellIncX, extent.cx, 1);
        EXPECT_EQ(gm.gmCellIncY, 0);
        // GGO_METRICS tells the same metrics and writes nothing.
        GLYPHMETRICS only{};
        EXPECT_EQ(GetGlyphOutlineW(canvas.dc(), c.c, GGO_METRICS, &only, 0, nullptr, &identity), 0u);
        EXPECT_EQ(only.gmBlackBoxX, gm.gmBlackBoxX);
        EXPECT_EQ(only.gmptGlyphOrigin.y, gm.gmptGlyphOrigin.y);
        // A short buffer is refused.
        EXPECT_EQ(GetGlyphOutlineW(canvas.dc(), c.c, GGO_NATIVE, &gm, size - 1, bytes.data(), &identity), GDI_ERROR);
        // A MAT2 doubling the width doubles the black box's.
        const MAT2 wide{fixed(2), fixed(0), fixed(0), fixed(1)};
        GLYPHMETRICS doubled{};
        ASSERT_NE(GetGlyphOutlineW(canvas.dc(), c.c, GGO_METRICS, &doubled, 0, nullptr, &wide), GDI_ERROR);
        // Box edges are rounded outward after scaling, so the width is not exactly doubled: 10.4
        // to 50.4 gives 41 pixels, while 20.8 to 100.8 gives 81, not 82.
        EXPECT_NEAR(double(doubled.gmBlackBoxX), 2.0 * gm.gmBlackBoxX, 2.0);
        EXPECT_EQ(doubled.gmBlackBoxY, gm.gmBlackBoxY);
    }
    // By glyph index: index 0 is the face's missing glyph.
    GLYPHMETRICS gm{};
    EXPECT_NE(GetGlyphOutlineW(canvas.dc(), 0, GGO_NATIVE | GGO_GLYPH_INDEX, &gm, 0, nullptr, &identity), GDI_ERROR);
    // The matrix is required even for a size query, and bitmap formats are refused.
    EXPECT_EQ(GetGlyphOutlineW(canvas.dc(), u'O', GGO_NATIVE, &gm, 0, nullptr, nullptr), GDI_ERROR);
    EXPECT_EQ(GetGlyphOutlineW(canvas.dc(), u'O', GGO_BITMAP, &gm, 0, nullptr, &identity), GDI_ERROR);
    // The font has to leave the DC before it is deleted.
    SelectObject(canvas.dc(), old);
    DeleteObject(font);
}

int familyCounter(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM count) {
    // The LPARAM carries the address of the caller's int. Returning nonzero afterwards keeps the
    // enumeration going; 0 would end it at the first font.
    ++*reinterpret_cast<int*>(count);
    return 1;
}

TEST(GlyphOutlines, EnumFontFamiliesNamesFamiliesThenStyles) {
    MemoryCanvas canvas(4, 4);
    int families = 0, styles = 0;
    EnumFontFamiliesW(canvas.dc(), nullptr, familyCounter, reinterpret_cast<LPARAM>(&families));
    EnumFontFamiliesW(canvas.dc(), u"DejaVu Sans", familyCounter, reinterpret_cast<LPARAM>(&styles));
    // Needs at least two font families installed on the machine.
    EXPECT_GT(families, 1);
    EXPECT_GE(styles, 1);
}

TEST(GlyphOutlines, CharacterPlacementAdvancesAsTextExtentsDo) {
    MemoryCanvas canvas(4, 4);
    HFONT font = CreateFontW(-20, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, u"DejaVu Sans");
    HGDIOBJ old = SelectObject(canvas.dc(), font);
    const char16_t text[] = u"Wall";
    int dx[4]{}, caret[4]{};
    UINT order[4]{};
    WCHAR glyphs[4]{};
    // On input nGlyphs is the capacity of the arrays, on return the number of glyphs written. The
    // two null members, lpOutString and lpClass, ask for nothing.
    GCP_RESULTSW results{sizeof results, nullptr, order, dx, caret, nullptr, glyphs, 4, 0};
    DWORD answer = GetCharacterPlacementW(canvas.dc(), text, 4, 0, &results, 0);
    SIZE extent{};
    GetTextExtentPointW(canvas.dc(), text, 4, &extent);
    // The answer packs the width in the low word and the height in the high word.
    EXPECT_EQ(LONG(answer & 0xffff), extent.cx);
    EXPECT_EQ(LONG(answer >> 16), extent.cy);
    EXPECT_EQ(results.nGlyphs, 4u);
    EXPECT_EQ(dx[0] + dx[1] + dx[2] + dx[3], extent.cx);
    // A caret position is where its character starts, so the fourth is the sum of the first three
    // advances.
    EXPECT_EQ(caret[3], dx[0] + dx[1] + dx[2]);
    EXPECT_EQ(order[2], 2u);
    EXPECT_EQ(glyphs[2], glyphs[3]);  // the two l's
    EXPECT_NE(glyphs[0], 0);
    // GCP_MAXEXTENT: what fits.
    results.nGlyphs = 4;
    // The limit is exactly the width of the first two characters, so this also checks that a
    // character ending on the limit still fits.
    GetCharacterPlacementW(canvas.dc(), text, 4, dx[0] + dx[1], &results, GCP_MAXEXTENT);
    EXPECT_EQ(results.nMaxFit, 2);
    // A structure size too small for GCP_RESULTSW makes the call fail with 0.
    results.lStructSize = 8;
    EXPECT_EQ(GetCharacterPlacementW(canvas.dc(), text, 4, 0, &results, 0), 0u);
    EXPECT_EQ(GetFontLanguageInfo(canvas.dc()), DWORD{FLI_GLYPHS});
    EXPECT_EQ(GetFontLanguageInfo(nullptr), DWORD{GCP_ERROR});
    SelectObject(canvas.dc(), old);
    DeleteObject(font);
}

}  // namespace
