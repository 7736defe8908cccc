// The drawing calls on a memory DC: edges, frame controls, formatted text,
// focus rectangles and icons, pixel by pixel.
#include "dxtest/memory_canvas.h"
#include "win/bitmaps.h"
#include "win/errors.h"
#include "win/gdi.h"
#include "win/gdi_drawing.h"
#include "win/gdi_text.h"
#include "win/modules.h"
#include "win/user.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Draws on small white canvases and reads the pixels back. Text is checked against widths and
// metrics taken from the same DC, or against a second canvas where the expected picture is drawn
// in a plainer way, so the expectations follow whichever font is selected. Pixels read as
// 0xRRGGBB, unlike a COLORREF. The face and light colours are equal here, and so are highlight and
// the untouched white, so a check on one of a pair cannot tell it from the other.
constexpr DWORD kFace = 0xD4D0C8, kLight = 0xD4D0C8, kHighlight = 0xFFFFFF, kShadow = 0x808080, kDark = 0x404040, kWhite = 0xFFFFFF;

// The shared white canvas with the dialog font selected.
class Canvas : public dx::test::MemoryCanvas {
public:
    // The negative height asks for 11 pixels of character height, leaving out internal leading.
    // The former font is kept because the destructor has to select it back.
    Canvas(int width, int height) : MemoryCanvas(width, height) {
        font_ = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS Shell Dlg");
        oldFont_ = SelectObject(dc(), font_);
    }
    // Runs before the base destructor, while the DC still exists. The font is deselected first, as
    // GDI objects should not be deleted while selected.
    ~Canvas() {
        SelectObject(dc(), oldFont_);
        DeleteObject(font_);
    }
    // The plain GDI width with no prefix or tab handling, which makes it the yardstick for what
    // DrawTextW measures.
    SIZE extent(const std::u16string& s) const {
        SIZE size{};
        GetTextExtentPoint32W(dc(), s.c_str(), static_cast<int>(s.size()), &size);
        return size;
    }
    TEXTMETRICW metrics() const {
        TEXTMETRICW tm{};
        GetTextMetricsW(dc(), &tm);
        return tm;
    }

private:
    HFONT font_;
    HGDIOBJ oldFont_;
};

// The four colours in the order met along the diagonal from the top left corner to the bottom
// right: pixels 0, 1, 8 and 9 of a 10-pixel square.
struct EdgeCase {
    UINT edge;
    UINT flags;
    DWORD outerTopLeft, innerTopLeft, innerBottomRight, outerBottomRight;
};

// EDGE_ETCHED joins a sunken outer border to a raised inner one, so its colours alternate shadow,
// highlight, shadow, highlight; EDGE_BUMP is the opposite pair. The soft, flat and mono rows keep
// the raised edge and change the flags alone.
TEST(WindowDrawing, EdgesAreTwoBordersLitFromTheTopLeft) {
    const EdgeCase cases[] = {
        {EDGE_RAISED, BF_RECT, kLight, kHighlight, kShadow, kDark},
        {EDGE_SUNKEN, BF_RECT, kShadow, kDark, kLight, kHighlight},
        {EDGE_ETCHED, BF_RECT, kShadow, kHighlight, kShadow, kHighlight},
        {EDGE_BUMP, BF_RECT, kLight, kDark, kLight, kDark},
        {EDGE_RAISED, BF_RECT | BF_SOFT, kHighlight, kLight, kShadow, kDark},
        {EDGE_RAISED, BF_RECT | BF_FLAT, kShadow, kFace, kFace, kShadow},
        {EDGE_RAISED, BF_RECT | BF_MONO, 0x000000, kWhite, kWhite, 0x000000},
    };
    for (const EdgeCase& c : cases) {
        // A new canvas per case, or the white middle and the corners could be left from the case
        // before.
        Canvas canvas(10, 10);
        RECT r{0, 0, 10, 10};
        ASSERT_TRUE(DrawEdge(canvas.dc(), &r, c.edge, c.flags | BF_ADJUST));
        EXPECT_EQ(canvas.at(0, 0), c.outerTopLeft) << c.edge << " " << c.flags;
        EXPECT_EQ(canvas.at(1, 1), c.innerTopLeft) << c.edge << " " << c.flags;
        EXPECT_EQ(canvas.at(8, 8), c.innerBottomRight) << c.edge << " " << c.flags;
        EXPECT_EQ(canvas.at(9, 9), c.outerBottomRight) << c.edge << " " << c.flags;
        EXPECT_EQ(canvas.at(9, 0), c.outerBottomRight) << "the right side runs to the top";
        EXPECT_EQ(canvas.at(5, 5), kWhite) << "no BF_MIDDLE";
        // Both borders take a pixel off each side, hence 2 to 8. The list is there to give
        // EqualRect an address; it lives until the end of the full expression.
        EXPECT_TRUE(EqualRect(&r, std::initializer_list<RECT>{{2, 2, 8, 8}}.begin()));
    }
}

// With the bottom side alone, the border takes row 9 and the middle fills what is left, columns 0
// to 9 of rows 0 to 8. The rectangle itself must stay as passed.
TEST(WindowDrawing, EdgesOnChosenSidesFillTheMiddle) {
    Canvas canvas(10, 10);
    RECT r{0, 0, 10, 10};
    ASSERT_TRUE(DrawEdge(canvas.dc(), &r, BDR_RAISEDOUTER, BF_BOTTOM | BF_MIDDLE));
    EXPECT_EQ(canvas.at(3, 9), kDark);
    EXPECT_EQ(canvas.at(0, 3), kFace);  // the middle reaches the untouched sides
    EXPECT_EQ(canvas.at(5, 5), kFace);
    EXPECT_TRUE(EqualRect(&r, std::initializer_list<RECT>{{0, 0, 10, 10}}.begin())) << "no BF_ADJUST";
}

// A diagonal edge runs from corner to corner towards the corner its sides
// name: a '/' lit as a top-left border, a '\' shaded as a bottom-right one,
// the inner border one pixel below the outer.
TEST(WindowDrawing, DiagonalEdgesRunFromCornerToCorner) {
    struct Case {
        UINT flags;
        bool rising;
        DWORD outer, inner;
    } cases[] = {
        {BF_DIAGONAL_ENDTOPRIGHT, true, kLight, kHighlight},
        {BF_DIAGONAL_ENDBOTTOMLEFT, true, kLight, kHighlight},
        {BF_DIAGONAL_ENDBOTTOMRIGHT, false, kDark, kShadow},
        {BF_DIAGONAL_ENDTOPLEFT, false, kDark, kShadow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        Canvas canvas(10, 10);
        RECT r{0, 0, 10, 10};
        // BF_ADJUST and BF_MIDDLE are passed to show that a diagonal ignores both.
        ASSERT_TRUE(DrawEdge(canvas.dc(), &r, EDGE_RAISED, c.flags | BF_ADJUST | BF_MIDDLE));
        for (int i = 0; i < 10; ++i) {
            const int y = c.rising ? 9 - i : i;
            EXPECT_EQ(canvas.at(i, y), c.outer) << i;
            // The inner line's pixel under row 9 would fall outside the rectangle and is skipped,
            // so that line has 9 pixels against the outer's 10.
            if (y < 9) {
                EXPECT_EQ(canvas.at(i, y + 1), c.inner) << i;
            }
        }
        // The rising lines have a white inner border that cannot be told from the canvas, so 90
        // pixels count as white; the falling ones leave 81.
        EXPECT_EQ(canvas.count(kWhite), c.inner == kWhite ? 100 - 10 : 100 - 10 - 9) << "the two lines and nothing else";
        EXPECT_TRUE(EqualRect(&r, std::initializer_list<RECT>{{0, 0, 10, 10}}.begin())) << "no adjustment";
    }
    // The longer side sets the number of steps: 20 columns share 5 rows. Column 3 gives (3 * 4 +
    // 9) / 19 = 1, one row up from the bottom.
    Canvas wide(20, 5);
    RECT r{0, 0, 20, 5};
    ASSERT_TRUE(DrawEdge(wide.dc(), &r, BDR_SUNKENOUTER, BF_DIAGONAL_ENDTOPRIGHT));
    EXPECT_EQ(wide.at(0, 4), kShadow);
    EXPECT_EQ(wide.at(19, 0), kShadow);
    EXPECT_EQ(wide.count(kShadow), 20) << "one pixel per column";
    Canvas none(10, 10);
    ASSERT_TRUE(DrawEdge(none.dc(), &r, EDGE_RAISED, BF_DIAGONAL | BF_TOP | BF_BOTTOM));
    EXPECT_EQ(none.count(kWhite), 100) << "opposite sides name no corner";
}

// Black pixels stand for the glyph: an empty box has none. The check box states are drawn over one
// another without clearing, so each must repaint its inside; the black check has to be gone once
// the inactive one is drawn.
TEST(WindowDrawing, FrameControlsDrawTheirBoxesAndGlyphs) {
    Canvas canvas(13, 13);
    RECT r{0, 0, 13, 13};
    ASSERT_TRUE(DrawFrameControl(canvas.dc(), &r, DFC_BUTTON, DFCS_BUTTONCHECK));
    EXPECT_EQ(canvas.count(0x000000), 0);
    EXPECT_EQ(canvas.at(0, 0), kShadow);
    EXPECT_EQ(canvas.at(6, 6), kWhite);
    ASSERT_TRUE(DrawFrameControl(canvas.dc(), &r, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED));
    EXPECT_EQ(canvas.count(0x000000), 21);
    ASSERT_TRUE(DrawFrameControl(canvas.dc(), &r, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_INACTIVE));
    EXPECT_EQ(canvas.count(0x000000), 0);
    EXPECT_EQ(canvas.at(6, 6), kShadow);  // the check in grey
    EXPECT_EQ(canvas.at(2, 2), kFace);
    // Cleared because the radio button leaves the corner as it finds it, and the check box had
    // painted there.
    canvas.clear();
    ASSERT_TRUE(DrawFrameControl(canvas.dc(), &r, DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED));
    EXPECT_EQ(canvas.count(0x000000), 12);  // the dot
    EXPECT_EQ(canvas.at(0, 0), kWhite);     // round: the corner untouched
    canvas.clear();
    // A rectangle of its own, since DFCS_ADJUSTRECT rewrites it while `r` is used again below.
    RECT button{0, 0, 13, 13};
    ASSERT_TRUE(DrawFrameControl(canvas.dc(), &button, DFC_CAPTION, DFCS_CAPTIONCLOSE | DFCS_ADJUSTRECT));
    EXPECT_EQ(canvas.at(0, 0), kHighlight);
    EXPECT_EQ(canvas.count(0x000000), 26);  // the cross
    EXPECT_TRUE(EqualRect(&button, std::initializer_list<RECT>{{2, 2, 11, 11}}.begin()));
    // Resets the error so that the value read afterwards comes from the refused type and not from
    // an earlier call.
    SetLastError(0);
    EXPECT_FALSE(DrawFrameControl(canvas.dc(), &r, 99, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// `measured` is the text as it should count: a single '&' takes no width, a double one the width
// of one, and DT_NOPREFIX counts it as an ordinary character.
TEST(WindowDrawing, TextIsMeasuredWithoutItsPrefixes) {
    Canvas canvas(200, 60);
    TEXTMETRICW tm = canvas.metrics();
    struct Case {
        const char16_t* text;
        UINT format;
        const char16_t* measured;
    } cases[] = {
        {u"&Copies", DT_SINGLELINE, u"Copies"},
        {u"Fish && Chips", DT_SINGLELINE, u"Fish & Chips"},
        {u"&Copies", DT_SINGLELINE | DT_NOPREFIX, u"&Copies"},
        {u"Copies", DT_SINGLELINE | DT_HIDEPREFIX, u"Copies"},
    };
    for (const Case& c : cases) {
        // Empty and away from the origin: the left and top must stay while right and bottom are
        // set from them. The zero width does no harm, as a single line without ellipsis flags is
        // not fitted to it.
        RECT r{10, 5, 10, 5};
        EXPECT_EQ(DrawTextW(canvas.dc(), c.text, -1, &r, c.format | DT_CALCRECT), tm.tmHeight);
        EXPECT_EQ(r.right - r.left, canvas.extent(c.measured).cx) << std::string(c.measured, c.measured + 3);
        EXPECT_EQ(r.bottom - r.top, tm.tmHeight);
        EXPECT_EQ(canvas.count(0x000000), 0) << "measuring draws nothing";
    }
}

TEST(WindowDrawing, TextIsPlacedAsItsFormatSays) {
    Canvas canvas(200, 60);
    TEXTMETRICW tm = canvas.metrics();
    SetBkMode(canvas.dc(), TRANSPARENT);
    SIZE size = canvas.extent(u"Middle");
    RECT r{0, 0, 200, 60};
    // The result is the offset of the text's lower edge from the top of the rectangle, not the
    // line height.
    EXPECT_EQ(DrawTextW(canvas.dc(), u"Middle", -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER), (60 - tm.tmHeight) / 2 + tm.tmHeight);
    RECT ink = canvas.ink();
    // Ink is narrower than the advance width by the glyphs' side bearings, so the centre is
    // allowed 2 pixels either way, and the right-aligned text below may end up to 4 short of the
    // edge.
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 100.0, 2.0);
    EXPECT_GE(ink.left, (200 - size.cx) / 2);
    EXPECT_LE(ink.right, (200 + size.cx) / 2 + 1);
    EXPECT_GE(ink.top, (60 - tm.tmHeight) / 2);
    EXPECT_LE(ink.bottom, (60 + tm.tmHeight) / 2 + 1);
    canvas.clear();
    DrawTextW(canvas.dc(), u"Right", -1, &r, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM);
    ink = canvas.ink();
    EXPECT_LE(ink.right, 200);
    EXPECT_GE(ink.right, 196);
    EXPECT_GE(ink.top, 60 - tm.tmHeight);
    canvas.clear();
    // Ten pixels wide, too narrow for the text: with clipping the ink stops at 20, and with
    // DT_NOCLIP the same call must run past 30.
    RECT small{10, 10, 20, 20};
    DrawTextW(canvas.dc(), u"Clipped text", -1, &small, DT_SINGLELINE);
    ink = canvas.ink();
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 20);
    EXPECT_LE(ink.bottom, 20);
    canvas.clear();
    DrawTextW(canvas.dc(), u"Clipped text", -1, &small, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(canvas.ink().right, 30);
}

// DT_RTLREADING draws a line in the order the Unicode bidirectional
// algorithm gives a right-to-left paragraph: Hebrew runs reversed, a Latin
// run kept, the runs from right to left.
TEST(WindowDrawing, RightToLeftReadingOrdersALineByTheBidiAlgorithm) {
    struct Case {
        const char16_t* logical;
        const char16_t* shown;
    };
    // In the second case "abc" comes first in logical order and so stands rightmost, with the
    // reversed Hebrew on its left.
    const Case cases[] = {
        {u"\u05D0\u05D1\u05D2", u"\u05D2\u05D1\u05D0"},
        {u"abc \u05D0\u05D1\u05D2", u"\u05D2\u05D1\u05D0 abc"},
        {u"Latin only", u"Latin only"},
    };
    for (const Case& c : cases) {
        Canvas rtl(200, 20), plain(200, 20);
        RECT r{0, 0, 200, 20};
        // The flag changes the order but not the alignment, so both lines start at the left edge
        // and the pictures can be compared whole.
        DrawTextW(rtl.dc(), c.logical, -1, &r, DT_SINGLELINE | DT_RTLREADING);
        DrawTextW(plain.dc(), c.shown, -1, &r, DT_SINGLELINE);
        EXPECT_EQ(rtl.pixels(), plain.pixels()) << std::string(c.logical, c.logical + 3).size();
        // Guards against two blank canvases passing as equal.
        EXPECT_FALSE(IsRectEmpty(&(r = rtl.ink())));
    }
}

TEST(WindowDrawing, TheMnemonicIsUnderlinedUnlessHidden) {
    Canvas canvas(100, 30);
    TEXTMETRICW tm = canvas.metrics();
    SetBkMode(canvas.dc(), TRANSPARENT);
    RECT r{0, 0, 100, 30};
    DrawTextW(canvas.dc(), u"a&bc", -1, &r, DT_SINGLELINE);
    // The bar spans the advance of "b" alone, one row below the ascent. None of the letters has a
    // descender, so that row holds nothing but the bar.
    int left = canvas.extent(u"a").cx, right = left + canvas.extent(u"b").cx, line = tm.tmAscent + 1;
    for (int x = left; x < right; ++x) EXPECT_EQ(canvas.at(x, line), 0x000000u) << x;
    EXPECT_EQ(canvas.at(right + 1, line), kWhite);
    canvas.clear();
    DrawTextW(canvas.dc(), u"a&bc", -1, &r, DT_SINGLELINE | DT_HIDEPREFIX);
    for (int x = 0; x < 100; ++x) EXPECT_EQ(canvas.at(x, line), kWhite) << x;
    canvas.clear();
    DrawTextW(canvas.dc(), u"a&bc", -1, &r, DT_SINGLELINE | DT_PREFIXONLY);
    // With the text left out, the black pixels are the bar itself, one row high.
    EXPECT_EQ(canvas.count(0x000000), right - left);
}

// In a mirrored DC a line starts at the right and reads as it does left to
// right, its mnemonic underlined under its own glyph: the picture of the
// same line drawn right-aligned in a left-to-right DC.
TEST(WindowDrawing, AMirroredDcDrawsALineFromTheRightWithItsMnemonic) {
    Canvas mirrored(100, 30), plain(100, 30);
    // SetLayout returns the former layout; 0 is left to right.
    ASSERT_EQ(SetLayout(mirrored.dc(), LAYOUT_RTL), 0u);
    // Covers the full width, so the mirrored left edge and the plain right edge are the same place
    // on the device.
    RECT r{0, 0, 100, 30};
    for (UINT format : {UINT(DT_SINGLELINE), UINT(DT_SINGLELINE | DT_VCENTER)}) {
        mirrored.clear();
        plain.clear();
        DrawTextW(mirrored.dc(), u"a&bc", -1, &r, format);
        DrawTextW(plain.dc(), u"a&bc", -1, &r, format | DT_RIGHT);
        // Without some ink the comparison below would hold for two empty pictures.
        EXPECT_GT(plain.count(0x000000), 10);
        EXPECT_EQ(mirrored.pixels(), plain.pixels()) << format;
    }
}

// Grey text drawn through its canvases reads the right way in a mirrored
// DC too: the picture of the same text at the mirrored place.
TEST(WindowDrawing, GreyTextInAMirroredDcKeepsItsGlyphs) {
    // Neither letter is symmetrical, so glyphs flipped by the mirroring would show in the pixels.
    Canvas mirrored(100, 30), plain(100, 30);
    ASSERT_EQ(SetLayout(mirrored.dc(), LAYOUT_RTL), 0u);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    const int width = plain.extent(u"Fq").cx;
    ASSERT_TRUE(GrayStringW(mirrored.dc(), red, nullptr, reinterpret_cast<LPARAM>(u"Fq"), 2, 3, 4, 0, 0));
    // Logical 3 from the right edge is where the mirrored text begins; in the plain DC its left
    // end is then 100 - 3 - width. A text 12 pixels wide would start at 85.
    ASSERT_TRUE(GrayStringW(plain.dc(), red, nullptr, reinterpret_cast<LPARAM>(u"Fq"), 2, 100 - 3 - width, 4, 0, 0));
    EXPECT_GT(plain.count(0xFF0000), 5);
    EXPECT_EQ(mirrored.pixels(), plain.pixels());
    DeleteObject(red);
}

TEST(WindowDrawing, WordsBreakIntoLinesAndTabsExpand) {
    Canvas canvas(200, 100);
    TEXTMETRICW tm = canvas.metrics();
    // Wide enough for the longest word, with 2 pixels to spare but no room for two words, so each
    // word gets a line. The measured width then shrinks from this limit to that of "three".
    int narrow = canvas.extent(u"three").cx + 2;
    RECT r{0, 0, narrow, 0};
    EXPECT_EQ(DrawTextW(canvas.dc(), u"one two three", -1, &r, DT_WORDBREAK | DT_CALCRECT), 3 * tm.tmHeight);
    EXPECT_EQ(r.right, canvas.extent(u"three").cx);
    r = RECT{0, 0, 200, 0};
    // CR LF counts as one break, so there are three lines and no blank one between the first two.
    EXPECT_EQ(DrawTextW(canvas.dc(), u"line one\r\nline two\nthree", -1, &r, DT_CALCRECT), 3 * tm.tmHeight);
    r = RECT{0, 0, 0, 0};
    DrawTextW(canvas.dc(), u"a\tb", -1, &r, DT_SINGLELINE | DT_EXPANDTABS | DT_CALCRECT);
    // The tab after "a" goes to the first default stop, eight average characters from the line's
    // start, and "b" follows it.
    EXPECT_EQ(r.right, 8 * tm.tmAveCharWidth + canvas.extent(u"b").cx);
    // A tab stop's width in the format's second byte: it cannot measure, so the ink tells.
    r = RECT{0, 0, 200, 100};
    SetBkMode(canvas.dc(), TRANSPARENT);
    // 4 << 8 is the bit of DT_CALCRECT. The text appears only if that byte is read as a tab width
    // and taken out of the flags.
    DrawTextW(canvas.dc(), u"\tb", -1, &r, DT_SINGLELINE | DT_EXPANDTABS | DT_TABSTOP | (4 << 8));
    RECT ink = canvas.ink();
    EXPECT_GE(ink.left, 4 * tm.tmAveCharWidth);
    EXPECT_LT(ink.right, 4 * tm.tmAveCharWidth + canvas.extent(u"b").cx + 2);
}

TEST(WindowDrawing, EllipsesCutTheEndOrTheMiddleOfAPath) {
    Canvas canvas(200, 30);
    int limit = canvas.extent(u"A long title").cx;
    // The array is larger than the text because DT_MODIFYSTRING writes the shortened line back
    // into it.
    WCHAR text[64] = u"A long title that does not fit";
    RECT r{0, 0, limit, 20};
    DrawTextW(canvas.dc(), text, -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING | DT_NOPREFIX);
    std::u16string shown = text;
    // At least one character besides the dots; it also keeps the subtraction below from wrapping
    // round.
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown.substr(shown.size() - 3), u"...");
    EXPECT_EQ(shown.substr(0, 2), u"A ");
    EXPECT_LE(canvas.extent(shown).cx, limit);
    WCHAR path[64] = u"C:\\printers\\office\\floor\\report.txt";
    // The limit is the width of a possible result, so part of the directory survives. The 11
    // characters checked below are the last backslash and the file name.
    limit = canvas.extent(u"C:\\pr...\\report.txt").cx;
    r = RECT{0, 0, limit, 20};
    DrawTextW(canvas.dc(), path, -1, &r, DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_MODIFYSTRING);
    shown = path;
    EXPECT_EQ(shown.substr(shown.size() - 11), u"\\report.txt");
    EXPECT_NE(shown.find(u"..."), std::u16string::npos);
    EXPECT_LE(canvas.extent(shown).cx, limit);
}

TEST(WindowDrawing, AFocusRectangleDrawnTwiceIsGone) {
    Canvas canvas(20, 20);
    std::vector<DWORD> before = canvas.pixels();
    RECT r{2, 2, 18, 12};
    ASSERT_TRUE(DrawFocusRect(canvas.dc(), &r));
    // The frame is 16 by 10: top and bottom have 8 black pixels each, and the sides, without the
    // corner rows, 4 each. That makes 24.
    EXPECT_EQ(canvas.count(0x000000), 2 * 8 + 2 * 4);  // every other pixel of the frame inverted
    EXPECT_EQ(canvas.at(5, 5), kWhite);
    // Inverting the same pixels again restores them, which holds because no pixel, corners
    // included, is inverted twice within one call.
    ASSERT_TRUE(DrawFocusRect(canvas.dc(), &r));
    EXPECT_EQ(canvas.pixels(), before);
}

TEST(WindowDrawing, AnIconIsBlendedOverWhatIsThere) {
    Canvas canvas(40, 40);
    HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(10));
    ASSERT_NE(icon, nullptr);
    ASSERT_TRUE(DrawIcon(canvas.dc(), 4, 4, icon));
    EXPECT_EQ(canvas.at(4 + 16, 4 + 16), 0xFF0000u);  // opaque red at its centre
    EXPECT_EQ(canvas.at(4 + 1, 4 + 1), kWhite);       // its transparent border shows the white
    canvas.clear();
    // The mask alone, scaled to 16 by 16: its opaque part comes out black where the whole icon
    // showed red.
    ASSERT_TRUE(DrawIconEx(canvas.dc(), 0, 0, icon, 16, 16, 0, nullptr, DI_MASK));
    EXPECT_EQ(canvas.at(8, 8), 0x000000u);
    // A value that is no icon handle has to be refused with FALSE.
    EXPECT_FALSE(DrawIcon(canvas.dc(), 0, 0, reinterpret_cast<HICON>(static_cast<UINT_PTR>(0x7FFF))));
}

}  // namespace
