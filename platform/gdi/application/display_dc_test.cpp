// The display's DCs and the font queries a renderer asks of them: the
// screen's capabilities, text paths and glyph outlines built there, and
// the language information of a font by its character set.
#include "win/errors.h"
#include "win/gdi.h"
#include "win/gdi_drawing.h"
#include "win/gdi_text.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct SelectedFont {
    SelectedFont(HDC dc, BYTE charset) : dc(dc) {
        font = CreateFontW(-40, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, charset, 0, 0, 0, 0, u"DejaVu Sans");
        old = SelectObject(dc, font);
    }
    ~SelectedFont() {
        SelectObject(dc, old);
        DeleteObject(font);
    }
    HDC dc;
    HFONT font;
    HGDIOBJ old;
};

TEST(DisplayDc, CreateDcAndCreateIcAnswerTheScreen) {
    for (bool information : {false, true}) {
        const char16_t* driver = information ? u"display" : u"DISPLAY";
        HDC dc = information ? CreateICW(driver, nullptr, nullptr, nullptr) : CreateDCW(driver, nullptr, nullptr, nullptr);
        ASSERT_NE(dc, nullptr);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
        EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
        EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASDISPLAY);
        EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1024);
        EXPECT_EQ(GetDeviceCaps(dc, NUMCOLORS), -1);
        // A memory DC made from it is like the screen too.
        HDC memory = CreateCompatibleDC(dc);
        ASSERT_NE(memory, nullptr);
        EXPECT_EQ(GetDeviceCaps(memory, BITSPIXEL), 32);
        EXPECT_TRUE(DeleteDC(memory));
        EXPECT_TRUE(DeleteDC(dc));
        EXPECT_FALSE(DeleteDC(dc));
    }
}

TEST(DisplayDc, BuildsTextPathsAndReadsOutlines) {
    HDC dc = CreateICW(u"DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    {
        SelectedFont font(dc, DEFAULT_CHARSET);
        TEXTMETRICW tm{};
        ASSERT_TRUE(GetTextMetricsW(dc, &tm));
        EXPECT_GT(tm.tmHeight, 40);  // ascent and descent over a 40-pixel em
        SetBkMode(dc, TRANSPARENT);
        ASSERT_TRUE(BeginPath(dc));
        ASSERT_TRUE(ExtTextOutW(dc, 10, 10, 0, nullptr, u"Ox", 2, nullptr));
        ASSERT_TRUE(EndPath(dc));
        int count = GetPath(dc, nullptr, nullptr, 0);
        EXPECT_GT(count, 10);
        std::vector<POINT> points(size_t(count > 0 ? count : 1));
        std::vector<BYTE> types(points.size());
        EXPECT_EQ(GetPath(dc, points.data(), types.data(), count), count);
        EXPECT_EQ(types[0], PT_MOVETO);
        AbortPath(dc);

        MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
        GLYPHMETRICS gm{};
        EXPECT_GT(GetGlyphOutlineW(dc, u'O', GGO_NATIVE, &gm, 0, nullptr, &identity), 0u);
        // A blank glyph has no outline; a glyph index past the face's is none.
        EXPECT_EQ(GetGlyphOutlineW(dc, u' ', GGO_NATIVE, &gm, 0, nullptr, &identity), 0u);
        EXPECT_GT(gm.gmCellIncX, 0);
        EXPECT_EQ(GetGlyphOutlineW(dc, 0xfff0, GGO_NATIVE | GGO_GLYPH_INDEX, &gm, 0, nullptr, &identity), GDI_ERROR);
    }
    // No pixels to reach: the clip box is empty, not an error.
    RECT box{};
    EXPECT_EQ(GetClipBox(dc, &box), NULLREGION);
    EXPECT_TRUE(DeleteDC(dc));
}

TEST(FontLanguageInfo, ShapingCharsetsAskForGlyphShapes) {
    HDC dc = CreateICW(u"DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    const struct {
        BYTE charset;
        DWORD shaping;  // the flags the mask of GetCharacterPlacementW keeps
    } cases[] = {
        {ANSI_CHARSET, 0}, {DEFAULT_CHARSET, 0}, {RUSSIAN_CHARSET, 0}, {HEBREW_CHARSET, GCP_GLYPHSHAPE}, {ARABIC_CHARSET, GCP_GLYPHSHAPE},
    };
    for (const auto& c : cases) {
        SelectedFont font(dc, c.charset);
        DWORD info = GetFontLanguageInfo(dc);
        EXPECT_EQ(info & FLI_MASK, c.shaping) << int(c.charset);
        if (c.shaping) {
            // Glyph indices from the face's cmap, one advance a character.
            const char16_t text[] = u"\u05e9\u05dc";
            WCHAR glyphs[2]{};
            int dx[2]{};
            GCP_RESULTSW results{sizeof results, nullptr, nullptr, dx, nullptr, nullptr, glyphs, 2, 0};
            EXPECT_NE(GetCharacterPlacementW(dc, text, 2, 0, &results, info & FLI_MASK), 0u);
            EXPECT_EQ(results.nGlyphs, 2u);
            EXPECT_NE(glyphs[0], 0);
            EXPECT_NE(glyphs[0], glyphs[1]);
            EXPECT_GT(dx[0], 0);
            EXPECT_GT(dx[1], 0);
        }
    }
    EXPECT_TRUE(DeleteDC(dc));
}

}  // namespace
